/*
 * Edits one natural person: names, sex, identifiers, a residence address, a separate
 * correspondence address and a single remark. The first show reads the person, or clears the
 * fields when Kod is below 1. For a new person, typing a surname can open a search, and picking
 * someone there closes this editor with that person's code. btZapiszClick checks the fields and
 * writes the address, person and remark in one transaction, treating the correspondence address as
 * a nested step whose failure is only reported. The resulting code ends up in WybranyKod. done()
 * remembers a saved residence address so the next editor can insert it with one button.
 */
#include "persons/editors/fmED_OSOBAF.h"

#include "app/DMsp.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/TextFormatting.h"
#include "app/dmRolvana.h"
#include "persons/editors/PolaOsoby.h"
#include "persons/editors/fmWybOF.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::Query;
using platform::db::TransactionGuard;
namespace ui = platform::ui;

namespace {

// This value must match the literal 236 in CzytajOsobe's remark query, or the remark that is read
// and the one that is saved will differ.
constexpr int RodzajUwagOsoby = 236;
// This length is checked only in btZapiszClick, and it applies on top of the column limit that
// OgraniczUwagi sets.
constexpr int DlugoscUwag = 8000;

int kluczCombo(const QComboBox *combo)
{
    // Returns 0 when nothing is selected.
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

void ustawKlucz(QComboBox *combo, int klucz)
{
    // A positive key selects the item holding it, or nothing if no item has it. Key 0 selects item
    // 0 only when that item's data is 0. A street list, whose first item is the empty one with
    // data 0, therefore goes to index 0. A place list normally goes to -1 (no selection).
    combo->setCurrentIndex(klucz > 0 ? combo->findData(klucz) : (combo->count() && !combo->itemData(0).toInt() ? 0 : -1));
}

QLineEdit *poleTekstu(QWidget *rodzic, int dlugosc)
{
    auto *edit = new QLineEdit(rodzic);
    edit->setMaxLength(dlugosc);
    return edit;
}

KodPocztowyEdit *poleKodu(QWidget *rodzic)
{
    auto *edit = new KodPocztowyEdit(rodzic);
    edit->setMaximumWidth(80);
    return edit;
}

} // namespace

int EdytujOsobeFizyczna(int kod, QWidget *wlasciciel)
{
    WybranyKod = 0;
    // The dialog carries WA_DeleteOnClose, so the QPointer is tested before deleting, to avoid
    // deleting twice if the dialog is already gone.
    QPointer<TfmED_OSOBAF> fm = new TfmED_OSOBAF(wlasciciel);
    fm->Kod = kod;
    fm->exec();
    if (fm)
        delete fm.data();
    // The result is the code left by a save or by the surname search, or 0 when the clerk gave up.
    return WybranyKod;
}

TfmED_OSOBAF::TfmED_OSOBAF(QWidget *parent)
    : QDialog(parent),
      edNazwisko(poleTekstu(this, 40)),
      edImie1(poleTekstu(this, 20)),
      edImie2(poleTekstu(this, 20)),
      edImieO(poleTekstu(this, 20)),
      edImieM(poleTekstu(this, 20)),
      cbPlec(new QComboBox(this)),
      edPesel(poleTekstu(this, 11)),
      cbRodzaj(new QComboBox(this)),
      edDokument(poleTekstu(this, 20)),
      edObywatel(poleTekstu(this, 20)),
      cbMiasto(new QComboBox(this)),
      cbUlica(new QComboBox(this)),
      edNrd(poleTekstu(this, 40)),
      edNrm(poleTekstu(this, 10)),
      edKodP(poleKodu(this)),
      btUsunAdres(new QPushButton(QStringLiteral("&Usuń adres"), this)),
      btWstawMiasto(new QPushButton(QStringLiteral("Wstaw miasto"), this)),
      btWstawMiastoIUlice(new QPushButton(QStringLiteral("Wstaw miasto i ulicę"), this)),
      btWstawAdres(new QPushButton(QStringLiteral("Wstaw cały adres"), this)),
      lbOstMiasto(new QLabel(this)),
      lbOstUlica(new QLabel(this)),
      lbOstKodP(new QLabel(this)),
      lbOstNrd(new QLabel(this)),
      lbOstNrm(new QLabel(this)),
      meUwagi(new QPlainTextEdit(this)),
      cbMiastoK(new QComboBox(this)),
      cbUlicaK(new QComboBox(this)),
      edKodPK(poleKodu(this)),
      edNrdK(poleTekstu(this, 50)),
      edNrlK(poleTekstu(this, 50)),
      btUsunAdresK(new QPushButton(QStringLiteral("Usuń adres"), this)),
      btZapisz(new QPushButton(QStringLiteral("&Zapisz"), this)),
      btPorzuc(new QPushButton(QStringLiteral("&Porzuć"), this)),
      SB(new QStatusBar(this)),
      Panel0(new QLabel(this))
{
    // Callers that keep a pointer must guard it, because closing deletes the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Osoba fizyczna"));
    cbPlec->addItems({QStringLiteral("K"), QStringLiteral("M")});
    cbRodzaj->addItems({QStringLiteral("NIP"), QStringLiteral("NR DOWODU OSOBISTEGO"),
                        QStringLiteral("NR PASZPORTU"), QStringLiteral("INNY")});
    for (QComboBox *c : {cbMiasto, cbUlica, cbMiastoK, cbUlicaK}) {
        c->setMinimumWidth(220);
        c->setMaxVisibleItems(25);
    }
    btPorzuc->setAutoDefault(false);
    btZapisz->setAutoDefault(false);
    SB->addWidget(Panel0, 1);
    SB->setSizeGripEnabled(false);
    SB->setAutoFillBackground(true);

    // Persons.
    auto *osoba = new QGridLayout;
    int w = 0;
    // Each call fills one grid row. The first label and field go into columns 0 and 1, and the
    // optional second pair into columns 2 and 3.
    auto wiersz = [&](const QString &etykieta, QWidget *pole, const QString &etykieta2 = {},
                      QWidget *pole2 = nullptr) {
        osoba->addWidget(new QLabel(etykieta, this), w, 0);
        osoba->addWidget(pole, w, 1);
        if (pole2) {
            osoba->addWidget(new QLabel(etykieta2, this), w, 2);
            osoba->addWidget(pole2, w, 3);
        }
        ++w;
    };
    wiersz(QStringLiteral("Nazwisko:"), edNazwisko, QStringLiteral("Płeć:"), cbPlec);
    wiersz(QStringLiteral("Imię:"), edImie1, QStringLiteral("Drugie imię:"), edImie2);
    wiersz(QStringLiteral("Imię ojca:"), edImieO, QStringLiteral("Imię matki:"), edImieM);
    wiersz(QStringLiteral("PESEL:"), edPesel, QStringLiteral("Obywatelstwo:"), edObywatel);
    wiersz(QStringLiteral("Identyfikator:"), cbRodzaj, QStringLiteral("Numer:"), edDokument);

    auto *adres = new QGridLayout;
    adres->addWidget(new QLabel(QStringLiteral("Miejscowość:"), this), 0, 0);
    adres->addWidget(cbMiasto, 0, 1, 1, 3);
    adres->addWidget(new QLabel(QStringLiteral("Ulica:"), this), 1, 0);
    adres->addWidget(cbUlica, 1, 1, 1, 3);
    adres->addWidget(new QLabel(QStringLiteral("Nr domu:"), this), 2, 0);
    adres->addWidget(edNrd, 2, 1);
    adres->addWidget(new QLabel(QStringLiteral("Nr lokalu:"), this), 2, 2);
    adres->addWidget(edNrm, 2, 3);
    adres->addWidget(new QLabel(QStringLiteral("Kod pocztowy:"), this), 3, 0);
    adres->addWidget(edKodP, 3, 1);
    auto *przyciskiAdresu = new QHBoxLayout;
    for (QPushButton *b : {btUsunAdres, btWstawMiasto, btWstawMiastoIUlice, btWstawAdres}) {
        b->setAutoDefault(false);
        przyciskiAdresu->addWidget(b);
    }
    adres->addLayout(przyciskiAdresu, 4, 0, 1, 4);
    auto *grAdres = new QGroupBox(QStringLiteral("Adres zamieszkania"), this);
    grAdres->setLayout(adres);

    auto *ostatni = new QVBoxLayout;
    for (QLabel *l : {lbOstMiasto, lbOstUlica, lbOstKodP, lbOstNrd, lbOstNrm})
        ostatni->addWidget(l);
    ostatni->addStretch();
    auto *grOstatni = new QGroupBox(QStringLiteral("Ostatnio użyty adres"), this);
    grOstatni->setLayout(ostatni);

    auto *koresp = new QGridLayout;
    koresp->addWidget(new QLabel(QStringLiteral("Miejscowość:"), this), 0, 0);
    koresp->addWidget(cbMiastoK, 0, 1, 1, 3);
    koresp->addWidget(new QLabel(QStringLiteral("Ulica:"), this), 1, 0);
    koresp->addWidget(cbUlicaK, 1, 1, 1, 3);
    koresp->addWidget(new QLabel(QStringLiteral("Nr domu:"), this), 2, 0);
    koresp->addWidget(edNrdK, 2, 1);
    koresp->addWidget(new QLabel(QStringLiteral("Nr lokalu:"), this), 2, 2);
    koresp->addWidget(edNrlK, 2, 3);
    koresp->addWidget(new QLabel(QStringLiteral("Kod pocztowy:"), this), 3, 0);
    koresp->addWidget(edKodPK, 3, 1);
    btUsunAdresK->setAutoDefault(false);
    koresp->addWidget(btUsunAdresK, 3, 3);
    auto *grKoresp = new QGroupBox(QStringLiteral("Adres do korespondencji"), this);
    grKoresp->setLayout(koresp);

    auto *grUwagi = new QGroupBox(QStringLiteral("Uwagi"), this);
    auto *uwagi = new QVBoxLayout(grUwagi);
    uwagi->addWidget(meUwagi);

    auto *adresy = new QHBoxLayout;
    adresy->addWidget(grAdres, 3);
    adresy->addWidget(grOstatni, 1);
    auto *dol = new QHBoxLayout;
    dol->addWidget(grKoresp, 3);
    dol->addWidget(grUwagi, 2);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btZapisz);
    przyciski->addWidget(btPorzuc);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(osoba);
    uklad->addLayout(adresy);
    uklad->addLayout(dol);
    uklad->addLayout(przyciski);
    uklad->addWidget(SB);

    connect(edNazwisko, &QLineEdit::editingFinished, this, &TfmED_OSOBAF::edNazwiskoExit);
    for (QLineEdit *e : {edImie1, edImie2, edImieO, edImieM, edDokument})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edNazwaExit(e); });
    // currentIndexChanged also fires on programmatic changes, so any change of place refills that
    // address's street list.
    connect(cbMiasto, &QComboBox::currentIndexChanged, this, &TfmED_OSOBAF::cbMiastoChange);
    connect(cbMiastoK, &QComboBox::currentIndexChanged, this, &TfmED_OSOBAF::cbMiastoKChange);
    // activated and textEdited fire only on the clerk's own actions. As a result, filling the
    // correspondence fields in CzytajAdresKoresp does not count as a change.
    connect(cbMiastoK, &QComboBox::activated, this, &TfmED_OSOBAF::ZmianaKoresp);
    connect(cbUlicaK, &QComboBox::activated, this, &TfmED_OSOBAF::ZmianaKoresp);
    for (QLineEdit *e : {static_cast<QLineEdit *>(edKodPK), edNrdK, edNrlK})
        connect(e, &QLineEdit::textEdited, this, &TfmED_OSOBAF::ZmianaKoresp);
    // Needed because a double-click clear emits no textEdited.
    connect(edKodPK, &KodPocztowyEdit::wyczyszczony, this, &TfmED_OSOBAF::ZmianaKoresp);
    BlokujKlawiszeFunkcyjne(meUwagi);
    OgraniczUwagi(meUwagi);
    connect(btZapisz, &QPushButton::clicked, this, &TfmED_OSOBAF::btZapiszClick);
    connect(btPorzuc, &QPushButton::clicked, this, &TfmED_OSOBAF::btPorzucClick);
    connect(btUsunAdres, &QPushButton::clicked, this, &TfmED_OSOBAF::btUsunAdresClick);
    connect(btWstawMiasto, &QPushButton::clicked, this, &TfmED_OSOBAF::btWstawMiastoClick);
    connect(btWstawMiastoIUlice, &QPushButton::clicked, this, &TfmED_OSOBAF::btWstawMiastoIUliceClick);
    connect(btWstawAdres, &QPushButton::clicked, this, &TfmED_OSOBAF::btWstawAdresClick);
    connect(btUsunAdresK, &QPushButton::clicked, this, &TfmED_OSOBAF::btUsunAdresKClick);
    FormCreate();
}

void TfmED_OSOBAF::FormCreate()
{
    NowyAdresKoresp_ = false;
    ZmianaAdresuKoresp_ = false;
    WybranyKod = 0;
    // Both address parts offer every place, a new person's correspondence
    // address included.
    WypelnijMiasta();
    // With key 0 a place list usually ends with nothing selected.
    ustawKlucz(cbMiasto, 0);
    ustawKlucz(cbMiastoK, 0);
    btUsunAdresK->setEnabled(false);
    // This shows the address that done() remembered, if any.
    PokazOstatniAdres();
}

void TfmED_OSOBAF::WypelnijMiasta()
{
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select kod, nazwa, teryt from M_miasto order by nazwa, kod"));
    q.open();
    for (QComboBox *c : {cbMiasto, cbMiastoK}) {
        // Signals are blocked so that clearing and adding items does not run the street-refill
        // slots once per item.
        const QSignalBlocker blokada(c);
        c->clear();
    }
    for (q.first(); !q.eof(); q.next()) {
        const QString tekst = q.field(QStringLiteral("nazwa")).toString() + QStringLiteral("  ")
                              + q.field(QStringLiteral("teryt")).toString();
        const int kod = q.field(QStringLiteral("kod")).toInt();
        for (QComboBox *c : {cbMiasto, cbMiastoK}) {
            const QSignalBlocker blokada(c);
            c->addItem(tekst, kod);
        }
    }
    for (QComboBox *c : {cbMiasto, cbMiastoK}) {
        const QSignalBlocker blokada(c);
        c->setCurrentIndex(-1);
    }
    // The street lists are reset explicitly because the blocked signals never told their slots
    // that the place changed.
    WypelnijUlice(cbUlica, 0);
    WypelnijUlice(cbUlicaK, 0);
}

// The streets of a place, after an empty item for "no street". The place's
// nameless street (an address without a street) is that empty item.
void TfmED_OSOBAF::WypelnijUlice(QComboBox *ulice, int km)
{
    // Blocking the signal keeps the refill itself from counting as a street change.
    const QSignalBlocker blokada(ulice);
    ulice->clear();
    ulice->addItem(QString(), 0);
    if (km > 0) {
        Query q(dmRolvana->ADO);
        q.setSql(QStringLiteral("select kod, nazwa, przed from M_ULICA "
                                "where km = :km and coalesce(nazwa, '') <> '' order by nazwa, kod"));
        q.setParam(QStringLiteral("km"), km);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString przed = q.field(QStringLiteral("przed")).toString().trimmed();
            const QString nazwa = q.field(QStringLiteral("nazwa")).toString();
            // A non-empty prefix is joined to the name with a single space.
            ulice->addItem(przed.isEmpty() ? nazwa : przed + u' ' + nazwa,
                           q.field(QStringLiteral("kod")).toInt());
        }
    }
    ulice->setCurrentIndex(0);
}

void TfmED_OSOBAF::PokazOstatniAdres()
{
    // A remembered place of 0 or less means there is no remembered address, so all five labels are
    // cleared.
    if (OstatniAdres.Miasto <= 0) {
        for (QLabel *l : {lbOstMiasto, lbOstUlica, lbOstKodP, lbOstNrd, lbOstNrm})
            l->clear();
        return;
    }
    lbOstMiasto->setText(NazwaMiasta(OstatniAdres.Miasto));
    lbOstUlica->setText(OstatniAdres.Ulica > 0 ? NazwaUlicy(OstatniAdres.Ulica) : QString());
    lbOstKodP->setText(OstatniAdres.KodPocztowy);
    lbOstNrd->setText(OstatniAdres.NrDomu);
    lbOstNrm->setText(OstatniAdres.NrLokalu);
}

void TfmED_OSOBAF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The person is read once: a return from the surname search must not
    // empty what the clerk has typed.
    if (pokazany_)
        return;
    pokazany_ = true;
    FormShow();
    FormActivate();
}

void TfmED_OSOBAF::FormShow()
{
    // A new person has no correspondence address to read.
    if (Kod > 0)
        CzytajAdresKoresp();
}

void TfmED_OSOBAF::CzytajAdresKoresp()
{
    adresKoresp_ = ::CzytajAdresKoresp(dmRolvana->ADO, Kod);
    // With no stored address the fields are filled from a default TAdresKoresp.
    const TAdresKoresp adres = adresKoresp_ ? adresKoresp_->adres : TAdresKoresp{};
    ustawKlucz(cbMiastoK, adres.km);
    // This is called explicitly because the index may not change (for example from -1 to -1), and
    // then no signal refills the streets. The street list must be filled before the street is
    // selected on the next line.
    cbMiastoKChange();
    ustawKlucz(cbUlicaK, adres.ku);
    edKodPK->setKod(adres.kod_p);
    edNrdK->setText(adres.nrd);
    edNrlK->setText(adres.nrl);
    // Deletion is offered only when an address was actually read.
    btUsunAdresK->setEnabled(adresKoresp_.has_value());
}

void TfmED_OSOBAF::CzyscPola()
{
    for (QLineEdit *e : {edNazwisko, edImie1, edImie2, edImieO, edImieM, edPesel, edDokument, edObywatel,
                         edNrd, edNrm})
        e->clear();
    edKodP->clear();
    // Index 0 is the first sex option, "K".
    cbPlec->setCurrentIndex(0);
    cbRodzaj->setCurrentIndex(-1);
    ustawKlucz(cbMiasto, 0);
    meUwagi->clear();
    // The remembered remark text is cleared so that a later save compares the typed remark with an
    // empty one.
    tekstUwag_.clear();
    KodUwagi_ = 0;
}

void TfmED_OSOBAF::FormActivate()
{
    if (Kod < 1)
        CzyscPola();
    else
        CzytajOsobe();
    edNazwisko->setFocus();
}

void TfmED_OSOBAF::CzytajOsobe()
{
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral(
        "select o.kod, n.opis as nazwisko, i1.opis as imie1, i2.opis as imie2, io.opis as imieo,\n"
        "       im.opis as imiem, o.plec, o.pesel, o.rodzaj, o.dokument, o.obywatel, o.nrm,\n"
        "       a.nrd, a.kod_p, u.kod as ku, u.nazwa as ulica, u.km,\n"
        "       uw.kod as kod_uwagi, uw.tresc, o.xmin::text as wersja\n"
        "from M_OSF o\n"
        "left join M_SLOWNIK n on n.kod = o.kn\n"
        "left join M_SLOWNIK i1 on i1.kod = o.ki1\n"
        "left join M_SLOWNIK i2 on i2.kod = o.ki2\n"
        "left join M_SLOWNIK io on io.kod = o.kio\n"
        "left join M_SLOWNIK im on im.kod = o.kim\n"
        "left join M_ADRES a on a.kod = o.ka and o.ka > 0\n"
        "left join M_ULICA u on u.kod = a.ku\n"
        "left join lateral (select w.kod, w.tresc from M_UWAGI w\n"
        "                    where w.obiekt = o.kod and w.rodzaj = 236 and w.kz is null\n"
        "                    order by w.kod limit 1) uw on true\n"
        "where o.kod = :kod"));
    q.setParam(QStringLiteral("kod"), Kod);
    q.open();
    if (q.isEmpty())
        throw platform::db::DbError(QStringLiteral("Brak osoby fizycznej o kodzie %1.").arg(Kod));
    auto t = [&q](const char *pole) { return q.field(QLatin1String(pole)).toString(); };
    edNazwisko->setText(t("nazwisko"));
    edImie1->setText(t("imie1"));
    edImie2->setText(t("imie2"));
    edImieO->setText(t("imieo"));
    edImieM->setText(t("imiem"));
    edPesel->setText(t("pesel").trimmed());
    edDokument->setText(t("dokument"));
    edObywatel->setText(t("obywatel"));
    // Stored value 1 maps to index 1 ("M"), and any other value maps to index 0.
    cbPlec->setCurrentIndex(q.field(QStringLiteral("plec")).toInt() == 1 ? 1 : 0);
    const int rodzaj = q.field(QStringLiteral("rodzaj")).toInt();
    // Stored kinds 1 to 4 map to indexes 0 to 3, so 3 selects the third item. Any other value
    // leaves no kind selected, and btZapiszClick sends 0 for that.
    cbRodzaj->setCurrentIndex(rodzaj >= 1 && rodzaj <= 4 ? rodzaj - 1 : -1);
    const int km = q.field(QStringLiteral("km")).toInt();
    // The place is taken from the address's street, so a person without an address, or whose
    // street has no place, shows an empty residence address.
    if (km < 1) {
        ustawKlucz(cbMiasto, 0);
        edNrd->clear();
        edNrm->clear();
        edKodP->clear();
    } else {
        ustawKlucz(cbMiasto, km);
        // The streets are refilled before the street is selected, for the same reason as in
        // CzytajAdresKoresp.
        cbMiastoChange();
        edNrd->setText(t("nrd"));
        // The flat number is read from the person row and not from the address.
        edNrm->setText(t("nrm"));
        edKodP->setKod(t("kod_p"));
        // The place's nameless street is the empty item.
        ustawKlucz(cbUlica, q.field(QStringLiteral("ku")).toInt() > 0 && !t("ulica").isEmpty()
                                ? q.field(QStringLiteral("ku")).toInt()
                                : 0);
    }
    tekstUwag_ = t("tresc");
    meUwagi->setPlainText(tekstUwag_);
    KodUwagi_ = q.field(QStringLiteral("kod_uwagi")).toInt();
    Wersja_ = q.field(QStringLiteral("wersja")).toString();
}

void TfmED_OSOBAF::cbMiastoChange() { WypelnijUlice(cbUlica, kluczCombo(cbMiasto)); }

void TfmED_OSOBAF::cbMiastoKChange() { WypelnijUlice(cbUlicaK, kluczCombo(cbMiastoK)); }

void TfmED_OSOBAF::ZmianaKoresp()
{
    // An address that was read counts as changed, and the lack of one marks a new address, so the
    // save knows whether to insert or update.
    if (adresKoresp_)
        ZmianaAdresuKoresp_ = true;
    else
        NowyAdresKoresp_ = true;
}

void TfmED_OSOBAF::edNazwaExit(QLineEdit *edit)
{
    // Only text the clerk edited since the last reset is formatted. A second editingFinished, for
    // example Enter followed by leaving the field, finds the flag already cleared.
    if (!edit->isModified())
        return;
    if (!edit->text().trimmed().isEmpty())
        edit->setText(FormatNazwy(edit->text()));
    // setText already clears the flag, but an emptied field skips setText, so the flag is cleared
    // here as well.
    edit->setModified(false);
}

void TfmED_OSOBAF::edNazwiskoExit()
{
    // The flag is tested here because edNazwaExit clears it.
    if (!edNazwisko->isModified())
        return;
    edNazwaExit(edNazwisko);
    const QString nazwisko = edNazwisko->text().trimmed();
    // Any person that already has a code, even a negative one, is never searched for.
    if (nazwisko.isEmpty() || Kod != 0)
        return;
    WyszukajPoNazwisku(nazwisko);
}

void TfmED_OSOBAF::WyszukajPoNazwisku(const QString &nazwisko)
{
    QPalette paleta = SB->palette();
    paleta.setColor(QPalette::Window, paleta.color(QPalette::HighlightedText));
    SB->setPalette(paleta);
    Panel0->setText(QStringLiteral("Wyszukiwanie osób po nazwisku.Proszę czekać..."));
    // User input is excluded so the clerk cannot act while the search message is painted before
    // the query runs.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const auto przywroc = [this] {
        QPalette p = SB->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Button));
        SB->setPalette(p);
        Panel0->clear();
    };
    QPointer<TfmWybOF> wyb = new TfmWybOF(this);
    try {
        // WybranyKod is reset so that only a code set while the search window runs can close this
        // editor.
        WybranyKod = 0;
        wyb->QW->setParam(QStringLiteral("n"), nazwisko);
        wyb->QW->open();
        // When no person matches, no window is shown and the clerk goes on typing.
        if (wyb->QW->isEmpty()) {
            delete wyb.data();
        } else {
            wyb->exec();
            delete wyb.data();
        }
    } catch (...) {
        delete wyb.data();
        przywroc();
        throw;
    }
    przywroc();
    if (WybranyKod > 0)
        accept();
}

void TfmED_OSOBAF::NormalizujNazwy()
{
    for (QLineEdit *e : {edNazwisko, edImie1, edImie2, edImieO, edImieM, edDokument})
        edNazwaExit(e);
}

TAdresKoresp TfmED_OSOBAF::AdresKorespZPol() const
{
    TAdresKoresp adres;
    adres.obiekt = Kod;
    adres.rodzaj_obiekt = ADRES_KORESP_OSOBA_FIZYCZNA;
    adres.km = kluczCombo(cbMiastoK);
    // The empty item stands for no street and gives 0.
    adres.ku = cbUlicaK->currentText().isEmpty() ? 0 : kluczCombo(cbUlicaK);
    // Six characters is the length of a full "00-000" code. The numbers are cut to 50 characters,
    // which is their boxes' limit.
    adres.kod_p = edKodPK->kod().left(6);
    adres.nrd = edNrdK->text().left(50);
    adres.nrl = edNrlK->text().left(50);
    return adres;
}

void TfmED_OSOBAF::btZapiszClick()
{
    // Pending name formatting is applied before the mandatory-field test, because clicking the
    // button may not have ended editing.
    NormalizujNazwy();
    if (edNazwisko->text().trimmed().isEmpty() || edImie1->text().trimmed().isEmpty()
        || cbPlec->currentIndex() < 0) {
        ui::messageBox(QStringLiteral("Pola przymusowe niewypełnione !"), QStringLiteral("INFO"),
                       ui::Icon::Information);
        return;
    }
    const bool korespondencja = NowyAdresKoresp_ || ZmianaAdresuKoresp_;
    const TAdresKoresp adresK = AdresKorespZPol();
    // A changed address without a place is refused. The only exception is a new address for which
    // pusty() holds, which is then simply not saved.
    if (korespondencja && !adresK.maMiejscowosc() && !(NowyAdresKoresp_ && adresK.pusty())) {
        ui::messageBox(QStringLiteral("Wybierz miejscowość adresu do korespondencji !"), QStringLiteral("INFO"),
                       ui::Icon::Information);
        cbMiastoK->setFocus();
        return;
    }
    const QString uwagi = meUwagi->toPlainText();
    if (uwagi.size() > DlugoscUwag) {
        ui::messageBox(QStringLiteral("Uwagi mogą mieć najwyżej %1 znaków !").arg(DlugoscUwag),
                       QStringLiteral("INFO"), ui::Icon::Information);
        meUwagi->setFocus();
        return;
    }

    const int km = kluczCombo(cbMiasto);
    int ku = cbUlica->currentText().isEmpty() ? 0 : kluczCombo(cbUlica);
    // A place with the empty street item is saved through that place's nameless street. If there
    // is none, the save is refused.
    if (km > 0 && ku <= 0) {
        ku = KodBezUlicy(km);
        if (ku == 0) {
            ui::messageBox(QStringLiteral("Brak w tej miejscowości adresu bez ulicy !"), QStringLiteral("INFO"),
                           ui::Icon::Information);
            return;
        }
    } else if (km <= 0) {
        ku = 0;
    }

    // The person, its address and remark are one piece of work: a failure
    // leaves nothing half-written and the editor open with what was typed.
    int kod = 0;
    // This flag is reset inside the lambda, so each run of the work starts with it false.
    bool adresZapisany = false;
    platform::db::saveTriedTwice(dmRolvana->ADO, [&] {
        TransactionGuard transakcja(dmRolvana->ADO);
        int ka = 0;
        if (ku > 0)
            ka = KodAdresu(ku, edNrd->text().trimmed(), edKodP->kod(), KodZmiany);

        platform::db::StoredProc sp(dmRolvana->ADO);
        sp.setProcName(QStringLiteral("M_zapisz_osobaF"));
        sp.setParameter(QStringLiteral("@kz"), KodZmiany);
        sp.setParameter(QStringLiteral("@kod"), Kod);
        sp.setParameter(QStringLiteral("@plec"), cbPlec->currentIndex() == 1 ? 1 : 0);
        sp.setParameter(QStringLiteral("@nazwisko"), edNazwisko->text().trimmed());
        sp.setParameter(QStringLiteral("@imie1"), edImie1->text().trimmed());
        sp.setParameter(QStringLiteral("@imie2"), edImie2->text().trimmed());
        sp.setParameter(QStringLiteral("@imieO"), edImieO->text().trimmed());
        sp.setParameter(QStringLiteral("@imieM"), edImieM->text().trimmed());
        sp.setParameter(QStringLiteral("@pesel"), edPesel->text().trimmed());
        sp.setParameter(QStringLiteral("@ka"), ka);
        sp.setParameter(QStringLiteral("@nrm"), edNrm->text().trimmed());
        // This is the inverse of the mapping used when reading: index 2 is sent as 3.
        sp.setParameter(QStringLiteral("@rodzaj"), cbRodzaj->currentIndex() < 0 ? 0 : cbRodzaj->currentIndex() + 1);
        sp.setParameter(QStringLiteral("@dokument"), edDokument->text().trimmed());
        sp.setParameter(QStringLiteral("@obywatel"), edObywatel->text().trimmed());
        // The version read: a person another clerk saved meanwhile is refused.
        sp.setParameter(QStringLiteral("@wersja"), Kod > 0 ? QVariant(Wersja_) : QVariant());
        sp.execProc();
        kod = sp.parameter(QStringLiteral("@RETURN_VALUE")).toInt();

        // The remark is written only when its text changed. The new person's code is used as its
        // object, so a new person's remark is attached to that person, and KodUwagi_ is 0 when no
        // remark existed.
        if (uwagi != tekstUwag_) {
            platform::db::StoredProc spu(dmRolvana->ADO);
            spu.setProcName(QStringLiteral("m_zapisz_uwagi"));
            spu.setParameter(QStringLiteral("@kz"), KodZmiany);
            spu.setParameter(QStringLiteral("@kod"), KodUwagi_);
            spu.setParameter(QStringLiteral("@obiekt"), kod);
            spu.setParameter(QStringLiteral("@rodzaj"), RodzajUwagOsoby);
            spu.setParameter(QStringLiteral("@tresc"), uwagi);
            spu.execProc();
        }

        // A failing correspondence address is reported and leaves the person
        // saved.
        adresZapisany = false;
        // A new address for which pusty() holds and which has no place is skipped here without any
        // message.
        if (korespondencja && adresK.maMiejscowosc()) {
            TAdresKoresp adres = adresK;
            adres.obiekt = kod;
            const bool nowy = NowyAdresKoresp_ && !adresKoresp_;
            try {
                // The nested guard undoes only the address work when it fails, so the outer
                // transaction can still commit the person.
                TransactionGuard punkt(dmRolvana->ADO);
                if (nowy)
                    WstawAdresKoresp(dmRolvana->ADO, adres);
                else
                    ZmienAdresKoresp(dmRolvana->ADO, adres);
                punkt.commit();
                adresZapisany = true;
            } catch (const platform::db::DbError &e) {
                ui::messageBox((nowy ? QStringLiteral("Błąd dodawania adresu korespondencyjnego : ")
                                     : QStringLiteral("Błąd aktualizacji adresu korespondencyjnego : "))
                                   + e.message(),
                               QStringLiteral("Błąd"), ui::Icon::Error);
            }
        }
        transakcja.commit();
    });

    // This runs only after the work completes. If it fails, the state stays as it was and the
    // dialog stays open.
    Kod = kod;
    WybranyKod = Kod;
    zapisany_ = true;
    tekstUwag_ = uwagi;
    if (korespondencja) {
        NowyAdresKoresp_ = false;
        ZmianaAdresuKoresp_ = false;
        // The correspondence address is re-read only after a successful write, so adresKoresp_
        // points to the stored row and a later save updates it instead of inserting it again.
        if (adresZapisany)
            CzytajAdresKoresp();
    }
    accept();
}

void TfmED_OSOBAF::btPorzucClick() { reject(); }

void TfmED_OSOBAF::btUsunAdresClick()
{
    // Clearing the place also fires the street refill. The street is then set to the empty item.
    ustawKlucz(cbMiasto, 0);
    ustawKlucz(cbUlica, 0);
    edKodP->clear();
    edNrd->clear();
    edNrm->clear();
}

void TfmED_OSOBAF::WstawOstatniAdres(bool ulica, bool numery)
{
    // Without a remembered place nothing is inserted.
    if (OstatniAdres.Miasto <= 0)
        return;
    ustawKlucz(cbMiasto, OstatniAdres.Miasto);
    // The street list is filled before the street is chosen. The street goes to the empty item
    // when only the place is wanted.
    cbMiastoChange();
    ustawKlucz(cbUlica, ulica ? OstatniAdres.Ulica : 0);
    edKodP->setKod(OstatniAdres.KodPocztowy);
    // The house and flat numbers are copied only for the full-address button.
    if (numery) {
        edNrd->setText(OstatniAdres.NrDomu);
        edNrm->setText(OstatniAdres.NrLokalu);
    }
}

void TfmED_OSOBAF::btWstawMiastoClick() { WstawOstatniAdres(false, false); }

void TfmED_OSOBAF::btWstawMiastoIUliceClick() { WstawOstatniAdres(true, false); }

void TfmED_OSOBAF::btWstawAdresClick() { WstawOstatniAdres(true, true); }

void TfmED_OSOBAF::btUsunAdresKClick()
{
    if (!adresKoresp_)
        return;
    // The question defaults to No.
    if (ui::messageBox(QStringLiteral("Usunąć adres do korespondencji?"), QStringLiteral("Pytanie"),
                       ui::Icon::Question, ui::btYesNo, ui::mrNo)
        != ui::mrYes)
        return;
    try {
        UsunAdresKoresp(dmRolvana->ADO, adresKoresp_->kod);
    } catch (const platform::db::DbError &e) {
        ui::messageBox(QStringLiteral("Błąd usuwania adresu korespondencyjnego : ") + e.message(),
                       QStringLiteral("Błąd"), ui::Icon::Error);
        return;
    }
    // The address is re-read after deletion, which normally leaves adresKoresp_ empty and disables
    // this button. The fields are then cleared and both flags reset, so a following save does not
    // insert the address again.
    CzytajAdresKoresp();
    ustawKlucz(cbMiastoK, 0);
    cbMiastoKChange();
    edKodPK->clear();
    edNrdK->clear();
    edNrlK->clear();
    NowyAdresKoresp_ = false;
    ZmianaAdresuKoresp_ = false;
}

void TfmED_OSOBAF::done(int result)
{
    // An address is remembered only after this editor saved a person and a place was chosen.
    // Cancelling, or saving with no place, keeps the previous remembered address.
    if (zapisany_ && WybranyKod > 0) {
        const int km = kluczCombo(cbMiasto);
        if (km > 0) {
            OstatniAdres.Miasto = km;
            OstatniAdres.Ulica = cbUlica->currentText().isEmpty() ? 0 : kluczCombo(cbUlica);
            // The postal code is remembered as the box's text, not through kod().
            OstatniAdres.KodPocztowy = edKodP->text();
            OstatniAdres.NrDomu = edNrd->text();
            OstatniAdres.NrLokalu = edNrm->text();
        }
    }
    QDialog::done(result);
}
