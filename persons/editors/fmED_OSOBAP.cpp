/*
 * Edits one legal person or group entity kept in M_OSP, with its seat address and one remark. The
 * constructor builds the queries, widgets and connections; on first showing FormActivate opens the
 * lists and either clears the fields or reads the entity through QOSP. For a new entity, leaving
 * the REGON, NIP or name box runs a duplicate search in the TfmWybOP picker, and a pick closes the
 * editor with that entity. btZapiszClick writes the address, entity and remark in one transaction.
 * Every close passes done, which asks FormCloseQuery and turns the modal result into the person
 * kind of the result.
 */
#include "persons/editors/fmED_OSOBAP.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "persons/editors/PolaOsoby.h"
#include "persons/editors/fmSklad_grupy.h"
#include "persons/editors/fmWybOP.h"
#include "platform/db/LikePattern.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using platform::db::Query;
using platform::db::StoredProc;

namespace {

// Remark kind of an entity; the same 236 is also written literally in the QOSP and czytajKodUwagi
// SQL, so all three must change together.
constexpr int UWAGI_OSOBY = 236;

void info(const QString &tekst)
{
    platform::ui::messageBox(tekst, QStringLiteral("INFO"), platform::ui::Icon::Information);
}

} // namespace

// Every query and widget gets this dialog as parent, so each is freed with it; each lookup list is
// keyed by its "kod" column.
TfmED_OSOBAP::TfmED_OSOBAP(QWidget *parent)
    : QDialog(parent),
      spRodzaje(new StoredProc(dmRolvana->ADO, this)),
      QRejestr(new Query(dmRolvana->ADO, this)),
      QSad(new Query(dmRolvana->ADO, this)),
      QMiasta(new Query(dmRolvana->ADO, this)),
      QUlice(new Query(dmRolvana->ADO, this)),
      QOSP(new Query(dmRolvana->ADO, this)),
      sp_zapisz_osobaP(new StoredProc(dmRolvana->ADO, this)),
      sp_zapisz_uwagi(new StoredProc(dmRolvana->ADO, this)),
      edNazwa(new QLineEdit(this)),
      dblRodzaj(
          new LookupComboBox(spRodzaje, QStringLiteral("kod"), {QStringLiteral("opis")}, this)),
      edRegon(new QLineEdit(this)),
      edNIP(new QLineEdit(this)),
      dblRejestr(
          new LookupComboBox(QRejestr, QStringLiteral("kod"), {QStringLiteral("opis")}, this)),
      edNrRejestr(new QLineEdit(this)),
      dblSad(new LookupComboBox(QSad, QStringLiteral("kod"), {QStringLiteral("opis")}, this)),
      dblMiasto(new LookupComboBox(QMiasta, QStringLiteral("kod"),
                                   {QStringLiteral("nazwa"), QStringLiteral("teryt")}, this)),
      dblUlica(new LookupComboBox(QUlice, QStringLiteral("kod"), {QStringLiteral("nazwa")}, this)),
      edNrDomu(new QLineEdit(this)),
      edNrLokalu(new QLineEdit(this)),
      edKodP(new KodPocztowyEdit(this)),
      meUwagi(new QPlainTextEdit(this)),
      btZapisz(new QPushButton(QStringLiteral("&Zapisz"), this)),
      btPorzuc(new QPushButton(QStringLiteral("&Porzuć"), this)),
      btSklad(new QPushButton(QStringLiteral("S&Kład"), this)),
      btZamknij(new QPushButton(QStringLiteral("Zamkni&J"), this)),
      btKasujRodzaj(new QPushButton(QStringLiteral("Kasuj rodzaj"), this)),
      btUsunAdres(new QPushButton(QStringLiteral("usuń adres"), this))
{
    setWindowTitle(QStringLiteral("Osoba prawna"));
    spRodzaje->setProcName(QStringLiteral("M_rodzaje_osob"));
    QRejestr->setSql(
        QStringLiteral("select kod, opis from M_SLOWNIK where typ = 18 order by opis"));
    QSad->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ = 19 order by opis"));
    QMiasta->setSql(QStringLiteral("select kod, nazwa, teryt from M_miasto order by nazwa"));
    // Builds the street's display name as prefix, space and name, trimmed; a null prefix or name
    // drops out instead of nulling the whole text.
    QUlice->setSql(QStringLiteral(
        "select kod, trim(coalesce(przed || ' ', '') || coalesce(nazwa, '')) as nazwa\n"
        "from M_ULICA where km = :km order by nazwa"));
    // The inner join on dictionary typ 12 means an entity whose kind is not in that dictionary
    // gives no row and is treated as gone. The address joins only for ka above 0, the lateral
    // subquery takes the lowest-keyed open remark of kind 236, and xmin comes back as text for the
    // version check.
    QOSP->setSql(QStringLiteral(
        "select p.kod, p.rodzaj_osoby, p.nazwa, p.ka, p.nrl, p.regon, p.nip, p.rejestr,\n"
        " p.nr_rejestr, p.sad_rejestr, p.polska, a.nrd, a.kod_p, a.ku, u.km,\n"
        " uw.kod as kod_uwagi, uw.tresc, p.xmin::text as wersja\n"
        "from M_OSP p\n"
        "join M_SLOWNIK r on r.kod = p.rodzaj_osoby and r.typ = 12\n"
        "left join M_ADRES a on a.kod = p.ka and p.ka > 0\n"
        "left join M_ULICA u on u.kod = a.ku\n"
        "left join lateral (select w.kod, w.tresc from M_UWAGI w\n"
        "  where w.obiekt = p.kod and w.rodzaj = 236 and w.kz is null\n"
        "  order by w.kod limit 1) uw on true\n"
        "where p.kod = :kod"));
    sp_zapisz_osobaP->setProcName(QStringLiteral("M_zapisz_osobaP;1"));
    sp_zapisz_uwagi->setProcName(QStringLiteral("m_zapisz_uwagi;1"));

    edNazwa->setMaxLength(150);
    edRegon->setMaxLength(20);
    edNIP->setMaxLength(13);
    edNrRejestr->setMaxLength(20);
    edNrDomu->setMaxLength(40);
    edNrLokalu->setMaxLength(5);
    BlokujKlawiszeFunkcyjne(meUwagi);
    OgraniczUwagi(meUwagi);
    meUwagi->setTabChangesFocus(true);

    auto *rodzaj = new QHBoxLayout;
    rodzaj->addWidget(dblRodzaj, 1);
    rodzaj->addWidget(btKasujRodzaj);
    auto *dane = new QFormLayout;
    dane->addRow(QStringLiteral("REGON:"), edRegon);
    dane->addRow(QStringLiteral("NIP:"), edNIP);
    dane->addRow(QStringLiteral("Nazwa:"), edNazwa);
    dane->addRow(QStringLiteral("Rodzaj:"), rodzaj);
    dane->addRow(QStringLiteral("Rejestr:"), dblRejestr);
    dane->addRow(QStringLiteral("Nr w rejestrze:"), edNrRejestr);
    dane->addRow(QStringLiteral("Sąd rejestrowy:"), dblSad);

    auto *adres = new QGroupBox(QStringLiteral("Adres siedziby"), this);
    auto *polaAdresu = new QFormLayout(adres);
    polaAdresu->addRow(QStringLiteral("Miejscowość:"), dblMiasto);
    polaAdresu->addRow(QStringLiteral("Ulica:"), dblUlica);
    auto *numery = new QHBoxLayout;
    numery->addWidget(edNrDomu);
    numery->addWidget(new QLabel(QStringLiteral("lokal:"), adres));
    numery->addWidget(edNrLokalu);
    polaAdresu->addRow(QStringLiteral("Nr domu:"), numery);
    auto *kod = new QHBoxLayout;
    kod->addWidget(edKodP);
    kod->addStretch();
    kod->addWidget(btUsunAdres);
    polaAdresu->addRow(QStringLiteral("Kod pocztowy:"), kod);

    auto *uwagi = new QGroupBox(QStringLiteral("Uwagi"), this);
    (new QVBoxLayout(uwagi))->addWidget(meUwagi);

    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btSklad);
    przyciski->addStretch();
    przyciski->addWidget(btZapisz);
    przyciski->addWidget(btZamknij);
    przyciski->addWidget(btPorzuc);

    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(dane);
    uklad->addWidget(adres);
    uklad->addWidget(uwagi, 1);
    uklad->addLayout(przyciski);
    // Widgets were created with edNazwa first, so without these calls Tab would start at the name;
    // REGON and NIP come first so their lookups run before the name search.
    setTabOrder(edRegon, edNIP);
    setTabOrder(edNIP, edNazwa);
    // Without this, Enter in a line box would press Zapisz or Porzuć as the dialog's default
    // button.
    btZapisz->setAutoDefault(false);
    btPorzuc->setAutoDefault(false);

    connect(edRegon, &QLineEdit::editingFinished, this, &TfmED_OSOBAP::edRegonExit);
    connect(edNIP, &QLineEdit::editingFinished, this, &TfmED_OSOBAP::edNIPExit);
    connect(edNazwa, &QLineEdit::editingFinished, this, &TfmED_OSOBAP::edNazwaExit);
    // activated fires only on a user's choice, so setting the place key in code never reloads
    // streets here; ustawMiasto and btUsunAdresClick reload them explicitly.
    connect(dblMiasto, &QComboBox::activated, this, [this] { wczytajUlice(); });
    connect(btZapisz, &QPushButton::clicked, this, &TfmED_OSOBAP::btZapiszClick);
    connect(btPorzuc, &QPushButton::clicked, this, &TfmED_OSOBAP::btPorzucClick);
    connect(btSklad, &QPushButton::clicked, this, &TfmED_OSOBAP::btSkladClick);
    connect(btZamknij, &QPushButton::clicked, this, &TfmED_OSOBAP::btZamknijClick);
    connect(btKasujRodzaj, &QPushButton::clicked, this, &TfmED_OSOBAP::btKasujRodzajClick);
    connect(btUsunAdres, &QPushButton::clicked, this, &TfmED_OSOBAP::btUsunAdresClick);
    FormCreate();
}

void TfmED_OSOBAP::FormCreate()
{
    // Lists start with key 0, which kluczListy reads as "nothing chosen".
    Kod = 0;
    WybranyKod = 0;
    for (LookupComboBox *lista : {dblRodzaj, dblRejestr, dblSad, dblMiasto, dblUlica})
        lista->setKeyValue(0);
}

// Activation reads the entity once, after the window is up, so that an
// entity that is gone can close the editor again.
void TfmED_OSOBAP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    AktywujPoPokazaniu(this, aktywowano_, [this] { FormActivate(); });
}

void TfmED_OSOBAP::FormActivate()
{
    // Set first, so activation runs only once per dialog.
    aktywowano_ = true;
    btSklad->setVisible(PodmiotGrupowy);
    btZamknij->setVisible(PodmiotGrupowy);
    // Closing and clearing before setting @jakie lets a changed PodmiotGrupowy take effect on
    // reopening.
    spRodzaje->close();
    spRodzaje->clearParameters();
    spRodzaje->setParameter(QStringLiteral("@jakie"), PodmiotGrupowy ? 2 : 3);
    spRodzaje->openProc();
    QRejestr->open();
    QSad->open();
    QMiasta->open();
    // The place key is still 0 here, so this loads the streets of place 0 until an entity is read
    // or a place is chosen.
    wczytajUlice();

    // Any key below 1, negatives included, opens an empty new entity.
    if (Kod < 1) {
        wyczysc();
    } else if (!wczytaj()) {
        // The entity is gone: this editor closes, the program goes on.
        platform::ui::messageBox(QStringLiteral("Brak osoby !"), QStringLiteral("BŁĄD SYSTEMU"),
                                 platform::ui::Icon::Error);
        // Lets FormCloseQuery pass, so the member check cannot block this reject.
        brakOsoby_ = true;
        WybranyKod = 0;
        reject();
        return;
    }
    edRegon->setFocus();
}

void TfmED_OSOBAP::wyczysc()
{
    // Clears to the state of a new entity; the cleared "read" strings mean the first change of
    // REGON, NIP or name triggers a search.
    for (QLineEdit *ed : {edNazwa, edRegon, edNIP, edNrRejestr, edNrDomu, edNrLokalu})
        ed->clear();
    edKodP->setKod(QString());
    meUwagi->clear();
    for (LookupComboBox *lista : {dblRodzaj, dblRejestr, dblSad, dblMiasto, dblUlica})
        lista->setKeyValue(0);
    wczytajUlice();
    KodUwagi = 0;
    regonWczytany_ = nipWczytany_ = nazwaWczytana_ = uwagiWczytane_ = QString();
}

bool TfmED_OSOBAP::wczytaj()
{
    QOSP->close();
    QOSP->setParam(QStringLiteral("kod"), Kod);
    QOSP->open();
    // No row (missing entity or kind outside dictionary typ 12) reports failure and leaves the
    // fields as they were.
    if (QOSP->isEmpty()) {
        QOSP->close();
        return false;
    }
    auto pole = [this](const char *nazwa) { return QOSP->field(QString::fromLatin1(nazwa)); };
    dblRodzaj->setKeyValue(pole("rodzaj_osoby").toInt());
    edNazwa->setText(pole("nazwa").toString());
    edRegon->setText(pole("regon").toString());
    edNIP->setText(pole("nip").toString());
    dblRejestr->setKeyValue(pole("rejestr").toInt());
    edNrRejestr->setText(pole("nr_rejestr").toString());
    dblSad->setKeyValue(pole("sad_rejestr").toInt());
    // The place is set and its streets reloaded before the street key, so the street key is looked
    // up in that place's list.
    ustawMiasto(pole("km").toInt());
    dblUlica->setKeyValue(pole("ku").toInt());
    edNrDomu->setText(pole("nrd").toString());
    edNrLokalu->setText(pole("nrl").toString());
    edKodP->setKod(pole("kod_p").toString());
    meUwagi->setPlainText(pole("tresc").toString());
    // 0 when the entity has no open remark; the remark save then creates one.
    KodUwagi = pole("kod_uwagi").toInt();
    Wersja_ = pole("wersja").toString();
    QOSP->close();
    // Remembered texts: a later save writes the remark only if the text differs from
    // uwagiWczytane_.
    regonWczytany_ = edRegon->text();
    nipWczytany_ = edNIP->text();
    nazwaWczytana_ = edNazwa->text();
    uwagiWczytane_ = meUwagi->toPlainText();
    return true;
}

void TfmED_OSOBAP::ustawMiasto(int km)
{
    dblMiasto->setKeyValue(km);
    wczytajUlice();
}

// The street list holds the streets of the place in the place box.
void TfmED_OSOBAP::wczytajUlice()
{
    QUlice->close();
    QUlice->setParam(QStringLiteral("km"), kluczListy(dblMiasto));
    QUlice->open();
}

// The key a list shows; 0 when it shows nothing.
int TfmED_OSOBAP::kluczListy(const LookupComboBox *lista) const
{
    // No selection gives 0, and negative keys are clamped to 0.
    if (lista->currentIndex() < 0)
        return 0;
    return qMax(0, lista->keyValue().toInt());
}

// ---- Duplicate search ------------------------------------------------------

void TfmED_OSOBAP::edRegonExit()
{
    const QString regon = edRegon->text().trimmed();
    // Searches only for a new entity and only when the raw text differs from the last one seen;
    // the text is stored before the empty check, so emptying the box and leaving again searches
    // nothing. The comparison is untrimmed, so adding a trailing space searches the same trimmed
    // value again.
    if (Kod != 0 || edRegon->text() == regonWczytany_)
        return;
    regonWczytany_ = edRegon->text();
    if (regon.isEmpty())
        return;
    // Cleared so a key left from earlier is not taken in szukaj as a pick.
    WybranyKod = 0;
    szukaj(QStringLiteral(" where p.regon = :regon order by p.nazwa"),
           {{QStringLiteral("regon"), regon}});
}

void TfmED_OSOBAP::edNIPExit()
{
    const QString nip = edNIP->text().trimmed();
    if (Kod != 0 || edNIP->text() == nipWczytany_)
        return;
    nipWczytany_ = edNIP->text();
    if (nip.isEmpty())
        return;
    WybranyKod = 0;
    szukaj(QStringLiteral(" where p.nip = :nip order by p.nazwa"), {{QStringLiteral("nip"), nip}});
}

// Entities whose name contains the text anywhere, without regard to letter
// case; of the chosen kind only, when one is chosen.
void TfmED_OSOBAP::edNazwaExit()
{
    const QString nazwa = edNazwa->text().trimmed();
    if (Kod != 0 || edNazwa->text() == nazwaWczytana_)
        return;
    nazwaWczytana_ = edNazwa->text();
    if (nazwa.isEmpty())
        return;
    QString ogon = QStringLiteral(" where p.nazwa ilike :nazwa ");
    QVariantHash parametry{{QStringLiteral("nazwa"), platform::db::likeContains(nazwa)}};
    const int rodzaj = kluczListy(dblRodzaj);
    // With kind 3 chosen, the tail becomes "where p.nazwa ilike :nazwa and p.rodzaj_osoby =
    // :rodzaj order by p.nazwa" with rodzaj = 3.
    if (rodzaj > 0) {
        ogon += QStringLiteral(" and p.rodzaj_osoby = :rodzaj");
        parametry.insert(QStringLiteral("rodzaj"), rodzaj);
    }
    szukaj(ogon + QStringLiteral(" order by p.nazwa "), parametry);
}

void TfmED_OSOBAP::szukaj(const QString &ogon, const QVariantHash &parametry)
{
    auto fm = std::make_unique<TfmWybOP>(this);
    fm->Szukaj(ogon, parametry);
    // With no match the picker is never shown and the editor stays as it is.
    if (fm->QOSP->isEmpty())
        return;
    // The picker's modal result is kept as the kind of the picked entity; the picker is destroyed
    // before accept.
    const int wynik = fm->exec();
    fm.reset();
    if (WybranyKod > 0) {
        RodzajWybrany = wynik;
        accept();
    }
}

// ---- Saving ----------------------------------------------------------------

void TfmED_OSOBAP::btZapiszClick()
{
    const int rodzaj = kluczListy(dblRodzaj);
    // The kind is the only field whose absence blocks the save.
    if (rodzaj == 0) {
        info(QStringLiteral("Pola przymusowe niewypełnione !"));
        return;
    }
    const int km = kluczListy(dblMiasto);
    // A blank street text means no street even if the list still holds a key. With place 5 and no
    // street, the address goes under KodBezUlicy(5); if that returns 0 the save is refused before
    // any write.
    int ku = dblUlica->currentText().trimmed().isEmpty() ? 0 : kluczListy(dblUlica);
    if (km > 0 && ku <= 0) {
        ku = KodBezUlicy(km);
        if (ku == 0) {
            info(QStringLiteral("Brak w tej miejscowości adresu bez ulicy !"));
            return;
        }
    }
    const int rejestr = kluczListy(dblRejestr);
    const int sad = kluczListy(dblSad);
    const bool zmienioneUwagi = meUwagi->toPlainText() != uwagiWczytane_;

    // The entity, its address and its remark are one save.
    int zapisany = 0;
    platform::db::saveTriedTwice(dmRolvana->ADO, [&] {
        platform::db::TransactionGuard transakcja(dmRolvana->ADO);
        // Without a street no address is written and the entity gets ka 0.
        int ka = 0;
        if (ku > 0)
            ka = KodAdresu(ku, edNrDomu->text().trimmed(), edKodP->kod(), KodZmiany);
        StoredProc *sp = sp_zapisz_osobaP;
        sp->clearParameters();
        sp->setParameter(QStringLiteral("@kod"), Kod);
        sp->setParameter(QStringLiteral("@rodzaj"), rodzaj);
        sp->setParameter(QStringLiteral("@nazwa"), edNazwa->text().trimmed());
        sp->setParameter(QStringLiteral("@ka"), ka);
        sp->setParameter(QStringLiteral("@nrl"), edNrLokalu->text().trimmed());
        sp->setParameter(QStringLiteral("@regon"), edRegon->text().trimmed());
        sp->setParameter(QStringLiteral("@nip"), edNIP->text().trimmed());
        sp->setParameter(QStringLiteral("@rejestr"), rejestr);
        sp->setParameter(QStringLiteral("@nr_rejestr"), edNrRejestr->text().trimmed());
        sp->setParameter(QStringLiteral("@sad_rejestr"), sad);
        sp->setParameter(QStringLiteral("@kz"), KodZmiany);
        // The version read: an entity another clerk saved meanwhile is refused.
        sp->setParameter(QStringLiteral("@wersja"), Kod > 0 ? QVariant(Wersja_) : QVariant());
        sp->execProc();
        // The procedure's return value is the saved entity's key, used as the remark's owner and
        // as the editor's result.
        zapisany = sp->parameter(QStringLiteral("@RETURN_VALUE")).toInt();
        // KodUwagi 0 asks for a new remark; otherwise the existing one is written with the new
        // text.
        if (zmienioneUwagi) {
            StoredProc *u = sp_zapisz_uwagi;
            u->clearParameters();
            u->setParameter(QStringLiteral("@kz"), KodZmiany);
            u->setParameter(QStringLiteral("@kod"), KodUwagi);
            u->setParameter(QStringLiteral("@obiekt"), zapisany);
            u->setParameter(QStringLiteral("@rodzaj"), UWAGI_OSOBY);
            u->setParameter(QStringLiteral("@tresc"), meUwagi->toPlainText());
            u->execProc();
        }
        transakcja.commit();
    });
    // Only a committed entity is the editor's result.
    Kod = zapisany;
    WybranyKod = Kod;

    // An ordinary entity closes with accepted; done then replaces the result by its kind.
    if (!PodmiotGrupowy) {
        accept();
        return;
    }
    // A group entity stays open for its members, and a new one is no longer
    // looked up as a duplicate.
    KodUwagi = czytajKodUwagi();
    Wersja_ = czytajWersje();
    uwagiWczytane_ = meUwagi->toPlainText();
    regonWczytany_ = edRegon->text();
    nipWczytany_ = edNIP->text();
    nazwaWczytana_ = edNazwa->text();
}

QString TfmED_OSOBAP::czytajWersje() const
{
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select xmin::text from M_OSP where kod = :kod"));
    q.setParam(QStringLiteral("kod"), Kod);
    q.open();
    // An empty string when the row is gone.
    return q.isEmpty() ? QString() : q.field(0).toString();
}

int TfmED_OSOBAP::czytajKodUwagi() const
{
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select kod from M_UWAGI where obiekt = :obiekt and rodzaj = 236 "
                            "and kz is null order by kod limit 1"));
    q.setParam(QStringLiteral("obiekt"), Kod);
    q.open();
    return q.isEmpty() ? 0 : q.field(0).toInt();
}

// ---- Other buttons ---------------------------------------------------------

void TfmED_OSOBAP::btPorzucClick()
{
    WybranyKod = 0;
    reject();
}

void TfmED_OSOBAP::btSkladClick()
{
    // Members are stored under the entity's key, so an unsaved entity cannot get any.
    if (Kod == 0) {
        info(QStringLiteral("Zapisz najpierw opis podmiotu grupowego !"));
        return;
    }
    EdytujSkladGrupy(Kod, true, this);
}

void TfmED_OSOBAP::btZamknijClick()
{
    // An unsaved entity closes with WybranyKod as it stands, so done keeps the plain accepted
    // result.
    if (Kod > 0)
        WybranyKod = Kod;
    accept();
}

void TfmED_OSOBAP::btKasujRodzajClick()
{
    dblRodzaj->setKeyValue(0);
}

void TfmED_OSOBAP::btUsunAdresClick()
{
    // The place goes first and the streets are reloaded for place 0 before the street key is
    // cleared, so the key is not set in the old place's list.
    dblMiasto->setKeyValue(0);
    wczytajUlice();
    dblUlica->setKeyValue(0);
    edKodP->setKod(QString());
    edNrDomu->clear();
    edNrLokalu->clear();
}

bool TfmED_OSOBAP::FormCloseQuery()
{
    // Only a saved group entity that still exists is checked.
    if (brakOsoby_ || !PodmiotGrupowy || Kod <= 0)
        return true;
    // Uses the shared query dmRolvana->Q, closed before and after so its previous state does not
    // matter.
    Query *q = dmRolvana->Q;
    q->close();
    q->setSql(QStringLiteral("select count(*) as ile from M_GRUPA where kgr = :kgr"));
    q->setParam(QStringLiteral("kgr"), Kod);
    q->open();
    const int ile = q->field(QStringLiteral("ile")).toInt();
    q->close();
    // Example: a group with no rows in M_GRUPA under kgr = Kod gives ile 0 and refuses the close.
    if (ile > 0)
        return true;
    platform::ui::messageBox(QStringLiteral("Brak składników podmiotu grupowego !"),
                             QStringLiteral("BŁĄD"), platform::ui::Icon::Error);
    return false;
}

// Every way of closing passes here. The modal result is the person kind of
// the result: of the entity chosen in the duplicate search, else the kind
// chosen in the kind box.
void TfmED_OSOBAP::done(int result)
{
    // A refusal keeps the dialog open for every way of closing, Porzuć included, so a saved group
    // entity without members can neither be abandoned nor closed.
    if (!FormCloseQuery())
        return;
    // Example: a pick whose picker returned 4 gives result 4; a save without a pick gives the kind
    // box key. With WybranyKod 0 the plain accepted or rejected result stays.
    if (WybranyKod > 0)
        result = RodzajWybrany > 0 ? RodzajWybrany : kluczListy(dblRodzaj);
    // The cast is needed because the braced list takes one element type.
    for (Query *q : {static_cast<Query *>(spRodzaje), QRejestr, QSad, QMiasta, QUlice, QOSP})
        q->close();
    QDialog::done(result);
}

// Returns the modal result; the editor is deleted when fm goes out of scope after exec, and an
// empty title keeps "Osoba prawna".
int EdytujOsobePrawna(int kod, bool podmiotGrupowy, const QString &tytul, QWidget *wlasciciel)
{
    auto fm = std::make_unique<TfmED_OSOBAP>(wlasciciel);
    fm->Kod = kod;
    fm->PodmiotGrupowy = podmiotGrupowy;
    if (!tytul.isEmpty())
        fm->setWindowTitle(tytul);
    return fm->exec();
}
