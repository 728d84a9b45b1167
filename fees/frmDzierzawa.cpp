/*
 * Shows one holder's lease rent rows for a single parcel and person, held in the globals that
 * PokazDzierzawe sets, and lets the clerk add, edit, delete or change them through a document.
 * qrDzierzawy drives the grid, and PokazWiersz copies its current row into the controls. The rate
 * is picked through a cascade: zone and year lead to the zone's activities (WybranoStrefe), and
 * the activity leads to the rate row (WybranoDzialalnosc). The rate and the typed values then feed
 * PrzeliczOplate. UstawStan gates every control from the browse, edit and insert states. The
 * wczytywanie_ and otwieranie_ flags keep the control handlers from entering edit or recalculating
 * while rows are loaded. Writes go through fees functions that get the row's md5 version, so a row
 * changed elsewhere is refused.
 */
#include "fees/frmDzierzawa.h"

#include "app/EdytorDokumentu.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "fees/DzierzawyPodmiotu.h"
#include "fees/OplataDzierzawna.h"
#include "fees/frmStawki.h"
#include "fees/leases/DokumentyDzierzawy.h"
#include "fees/leases/HistoriaDzierzawy.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::db::Decimal;
using platform::db::Query;
namespace ui = platform::ui;

namespace {

// Upper limit on the remarks length. UstawUwagi cuts any longer text to this size and shows the
// count, and the count label is sized for this number.
constexpr int MaksZnakowUwag = 500;

// A null field gives no value. Any other value is parsed from its text, so text that does not
// parse also gives no value.
std::optional<Decimal> Liczba(const QVariant &v)
{
    return v.isNull() ? std::nullopt : Decimal::fromString(v.toString());
}

// An amount as an edit shows it: two decimals, more only when it has them.
QString Kwota(const Decimal &d)
{
    // The check uses the normalized scale, so stored trailing zeros do not count. For example,
    // 12.50 normalizes to scale 1 and shows with two decimals, while 12.345 keeps all three.
    const Decimal n = d.normalized();
    return n.scale() <= 2 ? d.toPolishString(2) : n.toPolishString();
}

// Empty text for a null or unparsable field, so an edit over a missing value is cleared.
QString Kwota(const QVariant &v)
{
    const auto d = Liczba(v);
    return d ? Kwota(*d) : QString();
}

// Areas show in normalized form with no fixed number of decimals, unlike amounts.
QString Powierzchnia(const QVariant &v)
{
    const auto d = Liczba(v);
    return d ? d->normalized().toPolishString() : QString();
}

// The exclusive group is owned by the box and handed back through the reference. The buttons come
// later from DodajPozycje, laid out side by side.
QGroupBox *GrupaRadiowa(const QString &tytul, QButtonGroup *&grupa, QWidget *rodzic)
{
    auto *box = new QGroupBox(tytul, rodzic);
    new QHBoxLayout(box);
    grupa = new QButtonGroup(box);
    grupa->setExclusive(true);
    return box;
}

// The id is what Zaznacz and checkedId work with. For periods it is the index in OkresyStawki, and
// for units it is the dictionary kod.
void DodajPozycje(QGroupBox *box, QButtonGroup *grupa, const QString &tekst, int id)
{
    auto *b = new QRadioButton(tekst, box);
    box->layout()->addWidget(b);
    grupa->addButton(b, id);
}

// Only a changed text is set: the same text set again still repaints.
void Tekst(QLineEdit *e, const QString &tekst)
{
    if (e->text() != tekst)
        e->setText(tekst);
}

// A label whose text changes while the clerk moves between leases keeps one
// size, big enough for the longest text: a size that follows the text would
// lay out and repaint the whole page at each move.
void StalyRozmiar(QLabel *l, const QStringList &najdluzsze)
{
    // Each candidate text is set in turn to take its size hint, then the real text is restored.
    // The label is fixed to the largest size found.
    const QString tekst = l->text();
    QSize rozmiar;
    for (const QString &t : najdluzsze) {
        l->setText(t);
        rozmiar = rozmiar.expandedTo(l->sizeHint());
    }
    l->setText(tekst);
    l->setFixedSize(rozmiar);
}

// The index of each period is its radio id (0 to 3). The lease query maps stored rodzaj_okresu 1
// to 4 onto these ids, and RekordWiersza writes checkedId + 1, so "kwartał" (id 3) is stored as 4.
const QStringList OkresyStawki = {QStringLiteral("dzień"), QStringLiteral("miesiąc"), QStringLiteral("rok"),
                                  QStringLiteral("kwartał")};

} // namespace

// Every query shares the dmRolvana->ADO connection and is owned by the dialog. Kodp and
// TylkoOdczyt are not known yet at this point, so all data loading waits for the first show.
TfrmDzierzawa::TfrmDzierzawa(QWidget *owner)
    : QDialog(owner),
      pgcCzynsze(new QTabWidget(this)),
      tsCzynsze(new QWidget),
      tsHistoria(new THistoriaDzierzawy),
      tsListaDokumentow(new TDokumentyDzierzawy),
      qrDzierzawy(new Query(dmRolvana->ADO, this)),
      qrStrefa(new Query(dmRolvana->ADO, this)),
      qrRodzajDzialalnosci(new Query(dmRolvana->ADO, this)),
      qrStawka(new Query(dmRolvana->ADO, this)),
      qrStawkiVAT(new Query(dmRolvana->ADO, this)),
      qrJednostki(new Query(dmRolvana->ADO, this)),
      dsDzierzawy(new platform::db::QueryModel(qrDzierzawy, this))
{
    setWindowTitle(QStringLiteral("Dzierżawa - naliczanie czynszu dzierżawnego"));
    // The change-by-document right is read once from the Uprawnienia bit mask. btnZmien's enabling
    // and btnZmienClick both check it.
    PrawoZmiany = (Uprawnienia & PRAWO_ZMIANY) != 0;

    // The wersja column is the md5 of the whole row text, passed on save and delete so that a row
    // changed since reading is refused. A null wyliczana counts as computed. When :wyliczana is 0
    // the activity clause always holds. When it is 1, only rows whose rate has that activity pass,
    // which leaves out typed rows because their left-joined rate is null.
    qrDzierzawy->setSql(QStringLiteral(
        "select M_DZIERZAWA.*, md5(M_DZIERZAWA::text) as wersja, M_Slownik.procent,\n"
        "  coalesce(M_DZIERZAWA.wyliczana, 1) wyliczana_,\n"
        "  case st.rodzaj_okresu when 1 then 0 when 2 then 1 when 3 then 2 when 4 then 3 end rodzaj_okresu_czd,\n"
        "  st.kod_strefy, st.kod_przedmiotu, st.rok as rok_stawki\n"
        "from M_DZIERZAWA\n"
        "left outer join M_slownik on M_slownik.typ = 22 and M_slownik.kod = M_dzierzawa.kod_stawki_vat\n"
        "left outer join M_StawkiCD st on st.kod = M_DZIERZAWA.kod_stawki\n"
        "where kod_dzialka = :dzialka and kod_osoba = :osoba and kodp = :kodp\n"
        "  and (st.kod_przedmiotu = :dzialalnosc or 0 = :wyliczana)\n"
        "order by M_DZIERZAWA.kod"));
    // Only zones that have at least one rate, from dictionary type 29, sorted by description.
    qrStrefa->setSql(QStringLiteral("select distinct st.kod_strefy, sl.opis from M_StawkiCD st\n"
                                    "inner join M_slownik sl on st.kod_strefy = sl.kod where sl.typ = 29\n"
                                    "order by sl.opis"));
    // Activities, dictionary type 30, that have a rate in the zone given by :kod_strefy.
    qrRodzajDzialalnosci->setSql(QStringLiteral(
        "select distinct st.kod_przedmiotu, sl.opis from M_StawkiCD st\n"
        "inner join M_slownik sl on st.kod_przedmiotu = sl.kod where sl.typ = 30 and st.kod_strefy = :kod_strefy\n"
        "order by sl.opis"));
    // At most the rate rows of one zone, activity and year, each with the abbreviation of its unit
    // from dictionary type 31.
    qrStawka->setSql(QStringLiteral(
        "select st.kod, st.wartosc, st.rodzaj_okresu okres, st.kod_jednostki,\n"
        "  (select skrot from M_Slownik where kod = st.kod_jednostki and typ = 31) skrot\n"
        "from M_StawkiCD st where st.kod_strefy = :strefa and st.kod_przedmiotu = :przedmiot and st.rok = :rok"));
    // The extra row with a null code stands for no VAT and comes first because of "nulls first".
    // PokazWiersz and btnDodajClick select it by its "(brak)" text.
    qrStawkiVAT->setSql(QStringLiteral("select kod, procent, opis from M_Slownik where typ = 22\n"
                                       "union all select null, null, '(brak)'\n"
                                       "order by kod nulls first"));
    qrJednostki->setSql(QStringLiteral("select kod, opis, skrot from M_slownik where typ = 31 order by kod"));
    qrDzierzawy->setDisplayFormat(QStringLiteral("oplata_od"), QStringLiteral("yyyy-MM-dd"));
    qrDzierzawy->setDisplayFormat(QStringLiteral("oplata"), QStringLiteral("##########0.00"));

    pgcCzynsze->addTab(tsCzynsze, QStringLiteral("Czynsze"));
    pgcCzynsze->addTab(tsHistoria, QStringLiteral("Historia"));
    pgcCzynsze->addTab(tsListaDokumentow, QStringLiteral("Dokumenty"));

    // The lease rows of the holder row, to move through.
    gridDzierzawy = new ui::DBGrid(dsDzierzawy, tsCzynsze);
    // The grid shows only these columns, in this order.
    dsDzierzawy->setColumns({{QStringLiteral("oplata_od"), QStringLiteral("Czynsz od")},
                             {QStringLiteral("okres_dzierzawy"), QStringLiteral("Okres")},
                             {QStringLiteral("oplata"), QStringLiteral("Opłata netto")},
                             {QStringLiteral("procent"), QStringLiteral("VAT")},
                             {QStringLiteral("uwagi"), QStringLiteral("Uwagi")}});
    // The grid is only for moving between rows. Values are changed through the edits below it.
    gridDzierzawy->setReadOnly(true);
    gridDzierzawy->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridDzierzawy->setMaximumHeight(120);

    // Rate panel.
    pnlWyborStawki = new QGroupBox(QStringLiteral("Wybór stawki"), tsCzynsze);
    lookupcbStrefa = new QComboBox(pnlWyborStawki);
    cbxRokStawki = new QComboBox(pnlWyborStawki);
    lookupcbRodzajDzialalnosci = new QComboBox(pnlWyborStawki);
    edtStawka = new QLineEdit(pnlWyborStawki);
    edtStawka->setReadOnly(true);
    // The rate's own period. It is filled from the rate row and never enabled, because UstawStan
    // always disables it.
    DBRadioGroup1 = GrupaRadiowa(QStringLiteral("Stawka na"), grOkresStawki, pnlWyborStawki);
    for (int i = 0; i < OkresyStawki.size(); ++i)
        DodajPozycje(DBRadioGroup1, grOkresStawki, OkresyStawki[i], i);
    // The unit buttons are added from the unit dictionary by WypelnijJednostki below.
    DBRadioGroup2 = GrupaRadiowa(QStringLiteral("Stawka od"), grJednostkaStawki, pnlWyborStawki);
    auto *stawki = new QGridLayout(pnlWyborStawki);
    stawki->addWidget(new QLabel(QStringLiteral("Strefa"), pnlWyborStawki), 0, 0);
    stawki->addWidget(lookupcbStrefa, 0, 1);
    stawki->addWidget(new QLabel(QStringLiteral("Rok stawki"), pnlWyborStawki), 0, 2);
    stawki->addWidget(cbxRokStawki, 0, 3);
    stawki->addWidget(new QLabel(QStringLiteral("Rodzaj działalności"), pnlWyborStawki), 1, 0);
    stawki->addWidget(lookupcbRodzajDzialalnosci, 1, 1);
    stawki->addWidget(new QLabel(QStringLiteral("Stawka :"), pnlWyborStawki), 1, 2);
    stawki->addWidget(edtStawka, 1, 3);

    // Data panel.
    pnlDane = new QWidget(tsCzynsze);
    DBEdit1 = new QLineEdit(pnlDane);
    txtJednostka = new QLabel(pnlDane);
    DBEdit2 = new QLineEdit(pnlDane);
    lblOkresDzierzawy = new QLabel(pnlDane);
    DBEdit3 = new QLineEdit(pnlDane);
    DBEdit7 = new QLineEdit(pnlDane);
    // Shows the fee computed from the rate, filled only for computed rows.
    DBEdit7->setReadOnly(true);
    dtpOplataOd = new QDateEdit(pnlDane);
    dtpOplataOd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The date edit accepts only dates from the start of 1990 to the end of 2110.
    dtpOplataOd->setDateRange(QDate(1990, 1, 1), QDate(2110, 12, 31));
    dtpOplataOd->setCalendarPopup(true);
    lookupcbStawkaVAT = new QComboBox(pnlDane);
    edtKwotaVAT = new QLineEdit(pnlDane);
    edtOplataBrutto = new QLineEdit(pnlDane);
    edtKwotaNettoRok = new QLineEdit(pnlDane);
    edtKwotaVATRok = new QLineEdit(pnlDane);
    edtKwotaBruttoRok = new QLineEdit(pnlDane);
    edtObecnyRok = new QLineEdit(pnlDane);
    // These edits only show results of PrzeliczOplate.
    for (QLineEdit *e : {edtKwotaVAT, edtOplataBrutto, edtKwotaNettoRok, edtKwotaVATRok, edtKwotaBruttoRok, edtObecnyRok})
        e->setReadOnly(true);
    Label27 = new QLabel(QStringLiteral("Opłata do:"), pnlDane);
    // PrzeliczOplate gives this label a second line with the end date, so its fixed size is
    // measured on a two-line sample.
    StalyRozmiar(Label27, {QStringLiteral("Opłata do:\n0000-00-00")});
    StalyRozmiar(txtJednostka, {QStringLiteral("Opłata brutto")});
    {
        // The period label can show any of the four period descriptions, so it is sized for the
        // longest of them.
        QStringList okresy;
        for (int i = 0; i < OkresyStawki.size(); ++i)
            okresy << fees::OpisOkresu(i);
        StalyRozmiar(lblOkresDzierzawy, okresy);
    }
    auto *dane = new QGridLayout(pnlDane);
    dane->setContentsMargins(0, 0, 0, 0);
    dane->addWidget(DBRadioGroup1, 0, 0, 1, 2);
    dane->addWidget(DBRadioGroup2, 0, 2, 1, 2);
    dane->addWidget(new QLabel(QStringLiteral("Jednostka dzierżawiona"), pnlDane), 1, 0);
    dane->addWidget(DBEdit1, 1, 1);
    dane->addWidget(txtJednostka, 1, 2);
    dane->addWidget(new QLabel(QStringLiteral("Okres dzierżawy"), pnlDane), 2, 0);
    dane->addWidget(DBEdit2, 2, 1);
    dane->addWidget(lblOkresDzierzawy, 2, 2);
    dane->addWidget(new QLabel(QStringLiteral("Opłata netto za cały okres"), pnlDane), 3, 0);
    dane->addWidget(DBEdit3, 3, 1);
    dane->addWidget(new QLabel(QStringLiteral("Opłata wyliczona"), pnlDane), 3, 2);
    dane->addWidget(DBEdit7, 3, 3);
    dane->addWidget(new QLabel(QStringLiteral("Naliczać oplatę od"), pnlDane), 4, 0);
    dane->addWidget(dtpOplataOd, 4, 1);
    dane->addWidget(Label27, 4, 2, 1, 2);
    dane->addWidget(new QLabel(QStringLiteral("Stawka VAT:"), pnlDane), 5, 0);
    dane->addWidget(lookupcbStawkaVAT, 5, 1);
    dane->addWidget(new QLabel(QStringLiteral("Kwota VAT cał.ok."), pnlDane), 6, 0);
    dane->addWidget(edtKwotaVAT, 6, 1);
    dane->addWidget(new QLabel(QStringLiteral("Opłata brutto za cały okres"), pnlDane), 6, 2);
    dane->addWidget(edtOplataBrutto, 6, 3);
    dane->addWidget(new QLabel(QStringLiteral("Obecny rok:"), pnlDane), 7, 0);
    dane->addWidget(edtObecnyRok, 7, 1);
    dane->addWidget(new QLabel(QStringLiteral("Netto / VAT / brutto za rok"), pnlDane), 8, 0);
    auto *rok = new QHBoxLayout;
    rok->addWidget(edtKwotaNettoRok);
    rok->addWidget(edtKwotaVATRok);
    rok->addWidget(edtKwotaBruttoRok);
    dane->addLayout(rok, 8, 1, 1, 3);

    DBCheckBox1 = new QCheckBox(QStringLiteral("Opłata wyliczana"), tsCzynsze);
    memoUwagi = new QPlainTextEdit(tsCzynsze);
    memoUwagi->setMaximumHeight(60);
    lblUwagiZnakow = new QLabel(tsCzynsze);
    // Sized for the largest count text that UstawUwagi can produce.
    StalyRozmiar(lblUwagiZnakow, {QString::asprintf(" (Znaków %d z %d)", MaksZnakowUwag, MaksZnakowUwag)});
    edtData1 = new QLineEdit(tsCzynsze);
    edtKto1 = new QLineEdit(tsCzynsze);
    edtData1->setReadOnly(true);
    edtKto1->setReadOnly(true);
    cbxObecnyRok = new QComboBox(tsCzynsze);
    cbxObecnyRok->setToolTip(QStringLiteral("Dostępne lata dzierżawy"));
    cbxRodzajeDzialalnosciFltr = new QComboBox(tsCzynsze);
    edtTotal = new QLineEdit(tsCzynsze);
    edtTotal->setReadOnly(true);

    btnDefinicjeStawek = new QPushButton(QStringLiteral("Definicje stawek..."), this);
    btnListaDokumentow = new QPushButton(QStringLiteral("Lista dokumentów..."), this);
    btnDodaj = new QPushButton(QStringLiteral("Dodaj"), this);
    btnUsun = new QPushButton(QStringLiteral("Usuń"), this);
    btnZmien = new QPushButton(QStringLiteral("Zmień..."), this);
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    btnZapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    // With auto-default off, a focused button does not take over Enter, so Enter always reaches OK
    // and closes through done.
    for (QPushButton *b : {btnDefinicjeStawek, btnListaDokumentow, btnDodaj, btnUsun, btnZmien, btnAnuluj, btnZapisz})
        b->setAutoDefault(false);
    btnOK->setDefault(true);

    auto *filtr = new QHBoxLayout;
    filtr->addWidget(new QLabel(QStringLiteral("Rodzaj działalności:"), tsCzynsze));
    filtr->addWidget(cbxRodzajeDzialalnosciFltr, 1);
    filtr->addWidget(new QLabel(QStringLiteral("Lata dzierżawy:"), tsCzynsze));
    filtr->addWidget(cbxObecnyRok);
    filtr->addWidget(new QLabel(QStringLiteral("Razem brutto wg lat:"), tsCzynsze));
    filtr->addWidget(edtTotal);
    auto *uwagi = new QHBoxLayout;
    uwagi->addWidget(new QLabel(QStringLiteral("Uwagi"), tsCzynsze));
    uwagi->addWidget(lblUwagiZnakow);
    uwagi->addStretch();
    uwagi->addWidget(new QLabel(QStringLiteral("Data wprowadzenia"), tsCzynsze));
    uwagi->addWidget(edtData1);
    uwagi->addWidget(new QLabel(QStringLiteral("Operator"), tsCzynsze));
    uwagi->addWidget(edtKto1);
    auto *strona = new QVBoxLayout(tsCzynsze);
    strona->addLayout(filtr);
    strona->addWidget(gridDzierzawy);
    strona->addWidget(DBCheckBox1);
    strona->addWidget(pnlWyborStawki);
    strona->addWidget(pnlDane);
    strona->addLayout(uwagi);
    strona->addWidget(memoUwagi);

    auto *przyciski = new QHBoxLayout;
    for (QPushButton *b : {btnDefinicjeStawek, btnListaDokumentow})
        przyciski->addWidget(b);
    przyciski->addStretch();
    for (QPushButton *b : {btnDodaj, btnUsun, btnZmien, btnAnuluj, btnZapisz, btnOK})
        przyciski->addWidget(b);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(pgcCzynsze, 1);
    uklad->addLayout(przyciski);

    // FormCreate: everything that writes starts disabled.
    pgcCzynsze->setCurrentIndex(0);
    dtpOplataOd->setDate(QDate::currentDate());
    btnZmien->setEnabled(false);
    WypelnijJednostki();
    UstawStan(Stan::Przegladanie);

    // Moving in the grid reloads the controls only while browsing. The locate inside
    // OdswiezDzierzawe is skipped because otwieranie_ is set, and OdswiezDzierzawe calls
    // PokazWiersz itself afterwards.
    connect(qrDzierzawy, &Query::scrolled, this, [this] {
        if (stan_ == Stan::Przegladanie && !otwieranie_)
            PokazWiersz();
    });
    // A year change goes through WybranoStrefe. For the same zone it only calls
    // WybranoDzialalnosc, which rereads the rate because the year differs.
    connect(lookupcbStrefa, &QComboBox::activated, this, [this] { WybranoStrefe(); });
    connect(cbxRokStawki, &QComboBox::activated, this, [this] { WybranoStrefe(); });
    connect(lookupcbRodzajDzialalnosci, &QComboBox::activated, this, [this] { WybranoDzialalnosc(); });
    // Narrowing by activity reopens the rows with the new :dzialalnosc and :wyliczana parameters.
    connect(cbxRodzajeDzialalnosciFltr, &QComboBox::activated, this, [this] { OdswiezDzierzawe(); });
    connect(cbxObecnyRok, &QComboBox::activated, this, [this] { PrzeliczOplate(); });
    // The VAT rate and start date can be changed while browsing a row. The first change moves the
    // dialog into edit state.
    connect(lookupcbStawkaVAT, &QComboBox::activated, this, [this] {
        WejdzWEdycje();
        PrzeliczOplate();
    });
    // PokazWiersz and btnDodajClick set the date under wczytywanie_, so only the clerk's own
    // changes start editing.
    connect(dtpOplataOd, &QDateEdit::dateChanged, this, [this] {
        if (wczytywanie_)
            return;
        WejdzWEdycje();
        PrzeliczOplate();
    });
    // textEdited fires only for typing, not for setText, so the Tekst calls in PokazWiersz do not
    // trigger a recalculation.
    for (QLineEdit *e : {DBEdit1, DBEdit2, DBEdit3})
        connect(e, &QLineEdit::textEdited, this, [this] { PrzeliczOplate(); });
    // clicked fires only on a user click. PokazWiersz's setChecked relies on its own
    // UstawWyliczana call instead.
    connect(DBCheckBox1, &QCheckBox::clicked, this, [this](bool zaznaczone) {
        UstawWyliczana(zaznaczone);
        PrzeliczOplate();
    });
    connect(memoUwagi, &QPlainTextEdit::textChanged, this, &TfrmDzierzawa::UstawUwagi);
    connect(btnDodaj, &QPushButton::clicked, this, &TfrmDzierzawa::btnDodajClick);
    connect(btnUsun, &QPushButton::clicked, this, &TfrmDzierzawa::btnUsunClick);
    connect(btnAnuluj, &QPushButton::clicked, this, &TfrmDzierzawa::btnAnulujClick);
    connect(btnZapisz, &QPushButton::clicked, this, &TfrmDzierzawa::btnZapiszClick);
    connect(btnZmien, &QPushButton::clicked, this, &TfrmDzierzawa::btnZmienClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDzierzawa::btnOKClick);
    connect(btnDefinicjeStawek, &QPushButton::clicked, this, &TfrmDzierzawa::btnDefinicjeStawekClick);
    connect(btnListaDokumentow, &QPushButton::clicked, this,
            [this] { pgcCzynsze->setCurrentWidget(tsListaDokumentow); });
    connect(pgcCzynsze, &QTabWidget::currentChanged, this, &TfrmDzierzawa::pgcCzynszeChange);
    resize(820, 720);
}

TfrmDzierzawa::~TfrmDzierzawa() = default;

// Data loading runs on the first show only, because PokazDzierzawe sets Kodp and TylkoOdczyt after
// construction but before exec.
void TfrmDzierzawa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        PrzygotujFormularz();
        // The lists and the first row change what the controls need, and
        // each layout asks its parent's again one event loop pass later:
        // they settle now, deepest first, so that the page is painted once
        // and not laid out again while the clerk moves through the leases.
        const QList<QWidget *> widgety = findChildren<QWidget *>();
        for (auto w = widgety.crbegin(); w != widgety.crend(); ++w)
            QCoreApplication::sendPostedEvents(*w, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    }
}

// The unit dictionary: the rate's unit group shows its abbreviations.
void TfrmDzierzawa::WypelnijJednostki()
{
    // Runs once, from the constructor. The query stays open, and PokazOkresIJednostke walks it
    // again to build the typed fee's unit group.
    qrJednostki->open();
    for (qrJednostki->first(); !qrJednostki->eof(); qrJednostki->next())
        DodajPozycje(DBRadioGroup2, grJednostkaStawki, qrJednostki->value(QStringLiteral("skrot")).toString(),
                     qrJednostki->value(QStringLiteral("kod")).toInt());
}

// Lists the years that have rates in any zone. Signals are blocked so the refill does not start a
// rate lookup.
void TfrmDzierzawa::WypelnijLataStawek()
{
    Query lata(dmRolvana->ADO);
    lata.setSql(QStringLiteral("select distinct st.rok from M_StawkiCD st inner join M_slownik sl on st.kod_strefy = sl.kod\n"
                               "where sl.typ = 29 order by st.rok"));
    lata.open();
    const QSignalBlocker blokada(cbxRokStawki);
    cbxRokStawki->clear();
    for (lata.first(); !lata.eof(); lata.next())
        cbxRokStawki->addItem(QString::number(lata.value(QStringLiteral("rok")).toInt()));
    const QString biezacy = QString::number(QDate::currentDate().year());
    // With no rates at all, the current year is still offered.
    if (cbxRokStawki->count() == 0)
        cbxRokStawki->addItem(biezacy);
    // If the current year has no rates, findText gives -1 and nothing is selected.
    // WybranoDzialalnosc then looks up year 0.
    cbxRokStawki->setCurrentIndex(cbxRokStawki->findText(biezacy));
}

// The activities of the holder's computed leases narrow the list; the first
// item shows every lease row.
void TfrmDzierzawa::WypelnijDzialalnosci()
{
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select distinct st.kod_przedmiotu, sl.opis as dzialalnosc from M_DZIERZAWA d\n"
                            "join M_StawkiCD st on st.kod = d.kod_stawki\n"
                            "left join M_slownik sl on sl.typ = 30 and sl.kod = st.kod_przedmiotu\n"
                            "where d.kod_dzialka = :dzialka and d.kod_osoba = :osoba and d.kodp = :kodp\n"
                            "order by sl.opis"));
    q.setParam(QStringLiteral("dzialka"), DzierzawaKodDzialki);
    q.setParam(QStringLiteral("osoba"), DzierzawaKodOsoby);
    q.setParam(QStringLiteral("kodp"), Kodp);
    q.open();
    const QSignalBlocker blokada(cbxRodzajeDzialalnosciFltr);
    const int wybrana = cbxRodzajeDzialalnosciFltr->currentData().toInt();
    cbxRodzajeDzialalnosciFltr->clear();
    // Data 0 means every row. OdswiezDzierzawe turns it into :wyliczana 0, which switches off the
    // activity clause.
    cbxRodzajeDzialalnosciFltr->addItem(QStringLiteral("(wszystkie)"), 0);
    for (q.first(); !q.eof(); q.next())
        cbxRodzajeDzialalnosciFltr->addItem(q.value(QStringLiteral("dzialalnosc")).toString(),
                                            q.value(QStringLiteral("kod_przedmiotu")).toInt());
    const int i = cbxRodzajeDzialalnosciFltr->findData(wybrana);
    cbxRodzajeDzialalnosciFltr->setCurrentIndex(i >= 0 ? i : 0);
}

// Runs on first show and again after the rate definitions dialog, since rates, years and VAT rates
// may have changed there.
void TfrmDzierzawa::PrzygotujFormularz()
{
    pgcCzynsze->setCurrentIndex(0);
    WypelnijLataStawek();
    qrStawkiVAT->close();
    qrStawkiVAT->open();
    {
        const QSignalBlocker blokada(lookupcbStawkaVAT);
        lookupcbStawkaVAT->clear();
        for (qrStawkiVAT->first(); !qrStawkiVAT->eof(); qrStawkiVAT->next()) {
            const QString procent = qrStawkiVAT->value(QStringLiteral("procent")).toString();
            const QString opis = qrStawkiVAT->value(QStringLiteral("opis")).toString();
            lookupcbStawkaVAT->addItem(procent.isEmpty() ? opis : procent + QStringLiteral("  ") + opis,
                                       qrStawkiVAT->value(QStringLiteral("kod")));
            // The bare percent is kept under UserRole + 1, and DaneWiersza passes it on as the VAT
            // rate for the calculation. The "(brak)" row keeps an empty percent.
            lookupcbStawkaVAT->setItemData(lookupcbStawkaVAT->count() - 1, procent, Qt::UserRole + 1);
        }
    }
    WypelnijDzialalnosci();
    // Shows the row whose code fees::DzierzawaPodmiotu gives for Kodp. A null result leaves the
    // cursor where opening put it.
    OdswiezDzierzawe(fees::DzierzawaPodmiotu(Kodp));
}

// Closing the rate queries makes the next WybranoStrefe and WybranoDzialalnosc read them again.
// Resetting the cached holder rows makes the total use fresh data.
void TfrmDzierzawa::OdswiezDzierzawe(const QVariant &kodDoPokazania)
{
    // Everything read for the shown rows is read anew.
    qrRodzajDzialalnosci->close();
    qrStawka->close();
    wierszePodmiotu_.reset();
    qrStrefa->close();
    qrStrefa->open();
    {
        const QSignalBlocker blokada(lookupcbStrefa);
        lookupcbStrefa->clear();
        for (qrStrefa->first(); !qrStrefa->eof(); qrStrefa->next())
            lookupcbStrefa->addItem(qrStrefa->value(QStringLiteral("opis")).toString(),
                                    qrStrefa->value(QStringLiteral("kod_strefy")));
        // No zone is shown until PokazWiersz selects the zone of a computed row.
        lookupcbStrefa->setCurrentIndex(-1);
    }
    const int dzialalnosc = cbxRodzajeDzialalnosciFltr->currentData().toInt();
    qrDzierzawy->close();
    qrDzierzawy->setParam(QStringLiteral("dzialka"), DzierzawaKodDzialki);
    qrDzierzawy->setParam(QStringLiteral("osoba"), DzierzawaKodOsoby);
    qrDzierzawy->setParam(QStringLiteral("kodp"), Kodp);
    qrDzierzawy->setParam(QStringLiteral("dzialalnosc"), dzialalnosc);
    qrDzierzawy->setParam(QStringLiteral("wyliczana"), dzialalnosc > 0 ? 1 : 0);
    // otwieranie_ hides the scroll signals of open and locate. It is cleared on failure too,
    // before the exception goes on, so grid moves keep working afterwards.
    otwieranie_ = true;
    try {
        qrDzierzawy->open();
        if (!kodDoPokazania.isNull())
            qrDzierzawy->locate(QStringLiteral("kod"), {kodDoPokazania.toInt()});
    } catch (...) {
        otwieranie_ = false;
        throw;
    }
    otwieranie_ = false;
    PokazWiersz();
}

// A null group, such as grStawkaNa before its first creation, is ignored. An id with no button,
// such as -1, unchecks every button.
void TfrmDzierzawa::Zaznacz(QButtonGroup *grupa, int id)
{
    if (!grupa)
        return;
    if (QAbstractButton *b = grupa->button(id)) {
        b->setChecked(true);
        return;
    }
    // No item: every button unchecked.
    grupa->setExclusive(false);
    for (QAbstractButton *b : grupa->buttons())
        b->setChecked(false);
    grupa->setExclusive(true);
}

// Shows the current lease row (or nothing) in the controls.
void TfrmDzierzawa::PokazWiersz()
{
    // While this flag is set, the date, rate and VAT handlers neither enter edit nor recalculate.
    // One PrzeliczOplate runs at the end instead.
    wczytywanie_ = true;
    const bool jest = qrDzierzawy->isActive() && !qrDzierzawy->isEmpty();
    const auto v = [&](const char *pole) { return jest ? qrDzierzawy->value(QLatin1String(pole)) : QVariant(); };
    // With no row, the controls default to a computed fee.
    const bool wyliczana = !jest || v("wyliczana_").toInt() != 0;
    DBCheckBox1->setChecked(wyliczana);
    Tekst(DBEdit1, Powierzchnia(v("powierzchnia")));
    Tekst(DBEdit2, v("okres_dzierzawy").isNull() ? QString() : QString::number(v("okres_dzierzawy").toInt()));
    Tekst(DBEdit3, Kwota(v("oplata")));
    // The memo is refilled with signals blocked so that UstawUwagi does not run on the way. It is
    // then called once to update the count.
    if (const QString uwagi = v("uwagi").toString(); memoUwagi->toPlainText() != uwagi) {
        const QSignalBlocker blokada(memoUwagi);
        memoUwagi->setPlainText(uwagi);
    }
    UstawUwagi();
    Tekst(edtData1, jest ? qrDzierzawy->field(QStringLiteral("data1")).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString());
    Tekst(edtKto1, v("kto1").toString());
    // A null start date or no row leaves the date edit as it was.
    if (jest && !v("oplata_od").isNull()) {
        const QDate od = qrDzierzawy->field(QStringLiteral("oplata_od")).toDate();
        if (dtpOplataOd->date() != od)
            dtpOplataOd->setDate(od);
    }
    const int vat = lookupcbStawkaVAT->findData(v("kod_stawki_vat").isNull() ? QVariant() : QVariant(v("kod_stawki_vat").toInt()));
    // A null VAT code selects the "(brak)" item. A code missing from the list gives -1 and an
    // empty selection.
    lookupcbStawkaVAT->setCurrentIndex(v("kod_stawki_vat").isNull() ? lookupcbStawkaVAT->findText(QStringLiteral("(brak)")) : vat);
    // The rate of a computed row: its zone, activity and year.
    if (jest && !v("kod_strefy").isNull()) {
        const int rok = cbxRokStawki->findText(QString::number(v("rok_stawki").toInt()));
        if (rok >= 0)
            cbxRokStawki->setCurrentIndex(rok);
        lookupcbStrefa->setCurrentIndex(lookupcbStrefa->findData(v("kod_strefy").toInt()));
        WybranoStrefe();
        lookupcbRodzajDzialalnosci->setCurrentIndex(lookupcbRodzajDzialalnosci->findData(v("kod_przedmiotu").toInt()));
    } else {
        // A typed row clears the rate cascade. Closing the activity query makes the next zone pick
        // read its activities again.
        lookupcbStrefa->setCurrentIndex(-1);
        qrRodzajDzialalnosci->close();
        if (lookupcbRodzajDzialalnosci->count() > 0)
            lookupcbRodzajDzialalnosci->clear();
    }
    WybranoDzialalnosc();
    UstawWyliczana(wyliczana);
    wczytywanie_ = false;
    // Reapplies the enabling, which depends on whether a row exists and on the checkbox just set.
    UstawStan(stan_);
    if (!jest)
        WyczyscKwoty();
    else
        PrzeliczOplate();
}

// Returns when no zone is selected, since index -1 has null data.
void TfrmDzierzawa::WybranoStrefe()
{
    const QVariant strefa = lookupcbStrefa->currentData();
    if (strefa.isNull())
        return;
    // The activities of the zone listed already stay (they are read again
    // with the zones); so does its rate, unless the year is another.
    if (qrRodzajDzialalnosci->isActive() && qrRodzajDzialalnosci->param(QStringLiteral("kod_strefy")) == strefa.toInt()) {
        if (!wczytywanie_)
            WybranoDzialalnosc();
        return;
    }
    qrStawka->close();
    qrRodzajDzialalnosci->close();
    qrRodzajDzialalnosci->setParam(QStringLiteral("kod_strefy"), strefa.toInt());
    qrRodzajDzialalnosci->open();
    // The earlier activity stays selected if the new zone has it as well. Otherwise findData gives
    // -1 and nothing is selected.
    const QVariant wybrana = lookupcbRodzajDzialalnosci->currentData();
    const QSignalBlocker blokada(lookupcbRodzajDzialalnosci);
    lookupcbRodzajDzialalnosci->clear();
    for (qrRodzajDzialalnosci->first(); !qrRodzajDzialalnosci->eof(); qrRodzajDzialalnosci->next())
        lookupcbRodzajDzialalnosci->addItem(qrRodzajDzialalnosci->value(QStringLiteral("opis")).toString(),
                                            qrRodzajDzialalnosci->value(QStringLiteral("kod_przedmiotu")));
    lookupcbRodzajDzialalnosci->setCurrentIndex(wybrana.isNull() ? -1 : lookupcbRodzajDzialalnosci->findData(wybrana));
    if (!wczytywanie_)
        WybranoDzialalnosc();
}

void TfrmDzierzawa::WybranoDzialalnosc()
{
    const QVariant strefa = lookupcbStrefa->currentData();
    const QVariant przedmiot = lookupcbRodzajDzialalnosci->currentData();
    // No selected year gives 0, which matches no rate row.
    const int rok = cbxRokStawki->currentIndex() < 0 ? 0 : cbxRokStawki->currentText().toInt();
    if (strefa.isNull() || przedmiot.isNull()) {
        qrStawka->close();
    } else if (!qrStawka->isActive() || qrStawka->param(QStringLiteral("strefa")) != strefa.toInt()
               || qrStawka->param(QStringLiteral("przedmiot")) != przedmiot.toInt()
               || qrStawka->param(QStringLiteral("rok")) != rok) {
        // The rate is read again only for another zone, activity or year.
        qrStawka->close();
        qrStawka->setParam(QStringLiteral("strefa"), strefa.toInt());
        qrStawka->setParam(QStringLiteral("przedmiot"), przedmiot.toInt());
        qrStawka->setParam(QStringLiteral("rok"), rok);
        qrStawka->open();
    }
    // Each rate field is cleared when no rate row is open or found, and both rate groups are then
    // unchecked through id -1.
    const bool jest = qrStawka->isActive() && !qrStawka->isEmpty();
    Tekst(edtStawka, jest ? Kwota(qrStawka->value(QStringLiteral("wartosc"))) : QString());
    // The stored period kind is turned into a radio id by fees::RodzajOkresuOplaty.
    Zaznacz(grOkresStawki, jest ? fees::RodzajOkresuOplaty(qrStawka->value(QStringLiteral("okres")).toInt()) : -1);
    Zaznacz(grJednostkaStawki, jest ? qrStawka->value(QStringLiteral("kod_jednostki")).toInt() : -1);
    // The unit and period labels follow the rate only for computed rows. For a typed fee they
    // follow its own groups.
    if (DBCheckBox1->isChecked()) {
        txtJednostka->setText(jest ? qrStawka->value(QStringLiteral("skrot")).toString() : QString());
        lblOkresDzierzawy->setText(jest ? fees::OpisOkresu(grOkresStawki->checkedId()) : QString());
    }
    if (!wczytywanie_)
        PrzeliczOplate();
}

// Null when no rate row is found. SprawdzDane then refuses a computed row, and RekordWiersza
// stores a null rate.
QVariant TfrmDzierzawa::KodStawki() const
{
    return qrStawka->isActive() && !qrStawka->isEmpty() ? qrStawka->value(QStringLiteral("kod")) : QVariant();
}

// The typed fee's own period and unit, over the rate's read-only groups.
void TfrmDzierzawa::PokazOkresIJednostke()
{
    auto *dane = static_cast<QGridLayout *>(pnlDane->layout());
    if (!rgbStawkaNa) {
        rgbStawkaNa = GrupaRadiowa(QStringLiteral("Stawka na."), grStawkaNa, pnlDane);
        for (int i = 0; i < OkresyStawki.size(); ++i)
            DodajPozycje(rgbStawkaNa, grStawkaNa, OkresyStawki[i], i);
        dane->addWidget(rgbStawkaNa, 0, 0, 1, 2);
        // Picking a period updates the period label and recalculates at once, with no state check.
        connect(grStawkaNa, &QButtonGroup::idClicked, this, [this](int id) {
            lblOkresDzierzawy->setText(fees::OpisOkresu(id));
            PrzeliczOplate();
        });
    }
    if (!rgbStawkaOd) {
        rgbStawkaOd = GrupaRadiowa(QStringLiteral("Stawka od."), grStawkaOd, pnlDane);
        for (qrJednostki->first(); !qrJednostki->eof(); qrJednostki->next())
            DodajPozycje(rgbStawkaOd, grStawkaOd, qrJednostki->value(QStringLiteral("skrot")).toString(),
                         qrJednostki->value(QStringLiteral("kod")).toInt());
        dane->addWidget(rgbStawkaOd, 0, 2, 1, 2);
        connect(grStawkaOd, &QButtonGroup::idClicked, this, [this] {
            txtJednostka->setText(grStawkaOd->checkedButton() ? grStawkaOd->checkedButton()->text() : QString());
            PrzeliczOplate();
        });
    }
    // A new row, or no row, starts with the period that fees::RodzajOkresuOplaty gives for 0.
    const bool jest = qrDzierzawy->isActive() && !qrDzierzawy->isEmpty() && stan_ != Stan::Wstawianie;
    const int okres = fees::RodzajOkresuOplaty(jest ? qrDzierzawy->value(QStringLiteral("rodzaj_okresu")).toInt() : 0);
    Zaznacz(grStawkaNa, okres);
    const QVariant jednostka = jest ? qrDzierzawy->value(QStringLiteral("kod_jednostki")) : QVariant();
    // The stored unit is checked if it has a button. Otherwise the first unit is checked, so a
    // typed fee always has a unit when units exist.
    if (!jednostka.isNull() && grStawkaOd->button(jednostka.toInt()))
        Zaznacz(grStawkaOd, jednostka.toInt());
    else if (!grStawkaOd->buttons().isEmpty())
        grStawkaOd->buttons().first()->setChecked(true);
    lblOkresDzierzawy->setText(fees::OpisOkresu(grStawkaNa->checkedId()));
    txtJednostka->setText(grStawkaOd->checkedButton() ? grStawkaOd->checkedButton()->text() : QString());
}

void TfrmDzierzawa::UstawWyliczana(bool wyliczana)
{
    // A typed fee is shown in red, and a computed one in the window's text colour.
    QPalette paleta = DBEdit3->palette();
    paleta.setColor(QPalette::Text, wyliczana ? palette().color(QPalette::WindowText) : QColor(Qt::red));
    DBEdit3->setPalette(paleta);
    // The typed fee's groups must exist before their visibility is set below.
    if (!wyliczana)
        PokazOkresIJednostke();
    DBRadioGroup1->setVisible(wyliczana);
    DBRadioGroup2->setVisible(wyliczana);
    if (rgbStawkaNa) {
        rgbStawkaNa->setVisible(!wyliczana);
        rgbStawkaOd->setVisible(!wyliczana);
    }
    if (wyliczana) {
        const bool jest = qrStawka->isActive() && !qrStawka->isEmpty();
        txtJednostka->setText(jest ? qrStawka->value(QStringLiteral("skrot")).toString() : QString());
        lblOkresDzierzawy->setText(jest ? fees::OpisOkresu(grOkresStawki->checkedId()) : QString());
    }
    // Enabling depends on the checkbox, so it is reapplied after each switch.
    UstawStan(stan_);
}

void TfrmDzierzawa::UstawStan(Stan stan)
{
    stan_ = stan;
    // A read-only dialog never enables any editing, whatever state it is in.
    const bool edycja = stan != Stan::Przegladanie && !TylkoOdczyt;
    // The row's own values are typed only into a new row; a change of a
    // stored one goes by document.
    const bool pola = edycja && (stan == Stan::Wstawianie || DzierzawaZmianaWToku);
    // Whether a row is open and not empty also decides the VAT, date and delete enabling below.
    const bool wiersz = qrDzierzawy->isActive() && !qrDzierzawy->isEmpty();
    const bool wyliczana = DBCheckBox1->isChecked();
    pnlWyborStawki->setEnabled(pola && wyliczana);
    for (QWidget *w : {static_cast<QWidget *>(DBEdit1), static_cast<QWidget *>(DBEdit2)})
        w->setEnabled(pola);
    DBEdit3->setEnabled(pola && !wyliczana);
    if (rgbStawkaNa) {
        rgbStawkaNa->setEnabled(pola && !wyliczana);
        rgbStawkaOd->setEnabled(pola && !wyliczana);
    }
    // The rate's groups only display the rate, so they stay disabled in every state.
    DBRadioGroup1->setEnabled(false);
    DBRadioGroup2->setEnabled(false);
    DBCheckBox1->setEnabled(pola);
    memoUwagi->setEnabled(pola);
    // VAT and start date stay enabled on a browsed row, because changing them is how editing
    // starts, through WejdzWEdycje.
    lookupcbStawkaVAT->setEnabled(!TylkoOdczyt && (wiersz || edycja));
    dtpOplataOd->setEnabled(!TylkoOdczyt && (wiersz || edycja));
    // Disabling the grid and the filter during edit keeps the cursor on the row being edited.
    gridDzierzawy->setEnabled(!edycja);
    cbxRodzajeDzialalnosciFltr->setEnabled(!edycja);
    btnDodaj->setEnabled(!TylkoOdczyt && !edycja);
    btnUsun->setEnabled(!TylkoOdczyt && stan != Stan::Wstawianie && wiersz);
    btnZapisz->setEnabled(edycja);
    btnAnuluj->setEnabled(edycja);
    btnDefinicjeStawek->setEnabled(!edycja);
    btnZmien->setToolTip(QStringLiteral("Zmiana opłaty na podstawie dokumentu"));
    btnZmien->setText(DzierzawaZmianaWToku ? QStringLiteral("Porzuć zmianę") : QStringLiteral("Zmień..."));
    // The button either starts a change on a browsed row or abandons a change already open.
    btnZmien->setEnabled(!TylkoOdczyt && PrawoZmiany
                         && (DzierzawaZmianaWToku || (stan == Stan::Przegladanie && wiersz)));
}

void TfrmDzierzawa::WejdzWEdycje()
{
    // Only a clerk's change to an existing row in browse state starts editing.
    if (wczytywanie_ || TylkoOdczyt || stan_ != Stan::Przegladanie || !qrDzierzawy->isActive() || qrDzierzawy->isEmpty())
        return;
    UstawStan(Stan::Edycja);
}

void TfrmDzierzawa::UstawUwagi()
{
    // For example, pasting 520 characters keeps the first 500 and puts the cursor at the end. The
    // blocker keeps setPlainText from calling back into this method.
    if (memoUwagi->toPlainText().size() > MaksZnakowUwag) {
        const QSignalBlocker blokada(memoUwagi);
        memoUwagi->setPlainText(memoUwagi->toPlainText().left(MaksZnakowUwag));
        memoUwagi->moveCursor(QTextCursor::End);
    }
    lblUwagiZnakow->setText(QString::asprintf(" (Znaków %d z %d)", int(memoUwagi->toPlainText().size()), MaksZnakowUwag));
}

void TfrmDzierzawa::WyczyscKwoty()
{
    // Tekst only clears fields that still have text, so repeated clearing does not repaint.
    for (QLineEdit *e : {DBEdit7, edtKwotaVAT, edtOplataBrutto, edtKwotaNettoRok, edtKwotaVATRok, edtKwotaBruttoRok,
                         edtObecnyRok, edtTotal})
        Tekst(e, QString());
    if (cbxObecnyRok->count() > 0)
        cbxObecnyRok->clear();
    Label27->setText(QStringLiteral("Opłata do:"));
}

fees::DaneCzynszu TfrmDzierzawa::DaneWiersza() const
{
    fees::DaneCzynszu d;
    d.wyliczana = DBCheckBox1->isChecked();
    bool ok = false;
    // A period that is not a whole number leaves the period unset, which SprawdzDane treats as
    // missing for a computed row.
    const int okres = DBEdit2->text().trimmed().toInt(&ok);
    if (ok)
        d.okres = okres;
    d.powierzchnia = Decimal::fromUserText(DBEdit1->text());
    d.oplata = Decimal::fromUserText(DBEdit3->text());
    if (qrStawka->isActive() && !qrStawka->isEmpty())
        d.stawka = Liczba(qrStawka->value(QStringLiteral("wartosc")));
    // A group with nothing checked gives -1, which becomes period 0.
    d.rodzajOkresu = d.wyliczana ? std::max(grOkresStawki->checkedId(), 0)
                                 : (grStawkaNa ? std::max(grStawkaNa->checkedId(), 0) : 0);
    d.procentVAT = lookupcbStawkaVAT->currentData(Qt::UserRole + 1).toString();
    d.oplataOd = dtpOplataOd->date();
    return d;
}

// The holder's rows are read once and reused until OdswiezDzierzawe resets them. On failure the
// error is shown and an empty list is kept, so the same error does not repeat at every
// recalculation.
const QList<fees::WierszDzierzawy> &TfrmDzierzawa::WierszePodmiotu()
{
    if (!wierszePodmiotu_) {
        try {
            wierszePodmiotu_ = fees::WierszeDzierzawy(Kodp);
        } catch (const std::exception &e) {
            const auto *blad = dynamic_cast<const platform::db::DbError *>(&e);
            ui::error(blad ? blad->message() : QString::fromUtf8(e.what()));
            wierszePodmiotu_ = QList<fees::WierszDzierzawy>();
        }
    }
    return *wierszePodmiotu_;
}

void TfrmDzierzawa::PrzeliczOplate()
{
    // Nothing is calculated while controls are loading or before the rows are opened.
    if (wczytywanie_ || !qrDzierzawy->isActive())
        return;
    // An empty list clears the amounts unless a new row is being typed.
    if (qrDzierzawy->isEmpty() && stan_ != Stan::Wstawianie) {
        WyczyscKwoty();
        return;
    }
    const fees::DaneCzynszu dane = DaneWiersza();
    const fees::WynikCzynszu w = fees::PrzeliczCzynsz(dane);
    Tekst(DBEdit7, dane.wyliczana ? Kwota(w.oplataWyliczona) : QString());
    Decimal razem;
    // The per-year amounts show only when the calculation gives a first year and a positive gross
    // for the year.
    if (w.rokOd > 0 && w.bruttoRoku > Decimal()) {
        Tekst(edtKwotaNettoRok, w.nettoRoku.toPolishString(2));
        Tekst(edtKwotaVATRok, w.vatRoku.toPolishString(2));
        Tekst(edtKwotaBruttoRok, w.bruttoRoku.toPolishString(2));
        Tekst(edtObecnyRok, QString::number(w.rok));
        const QSignalBlocker blokada(cbxObecnyRok);
        // The years are listed again only when they are others.
        if (cbxObecnyRok->count() != w.rokDo - w.rokOd + 1
            || cbxObecnyRok->itemText(0) != QString::number(w.rokOd)) {
            cbxObecnyRok->clear();
            for (int rok = w.rokOd; rok <= w.rokDo; ++rok)
                cbxObecnyRok->addItem(QString::number(rok));
        }
        cbxObecnyRok->setCurrentIndex(cbxObecnyRok->findText(QString::number(w.rok)));
        // For a typed row the total is the year's gross. A computed row replaces it below with the
        // holder's total over all stored rows.
        razem = w.bruttoRoku;
    } else {
        for (QLineEdit *e : {edtKwotaNettoRok, edtKwotaVATRok, edtKwotaBruttoRok, edtObecnyRok})
            Tekst(e, QString());
        if (cbxObecnyRok->count() > 0)
            cbxObecnyRok->clear();
    }
    Label27->setText(w.dataDo.isValid() ? QStringLiteral("Opłata do:\n") + w.dataDo.toString(QStringLiteral("yyyy-MM-dd"))
                                        : QStringLiteral("Opłata do:"));
    Tekst(edtKwotaVAT, w.kwotaVAT.toPolishString(2));
    Tekst(edtOplataBrutto, w.brutto.toPolishString(2));
    // A computed row's total: the holder row's gross rent of the year over
    // all its stored lease rows.
    if (dane.wyliczana && w.rok > 0) {
        Decimal vat;
        razem = fees::OplataDzierzawnaBrutto(w.rok, WierszePodmiotu(), vat);
    }
    // A zero or negative total leaves the field empty.
    Tekst(edtTotal, razem > Decimal() ? razem.toPolishString(2) : QString());
}

// Gives the first problem found with focus on its control, or an empty text when the row may be
// saved.
QString TfrmDzierzawa::SprawdzDane()
{
    const auto odmowa = [](QWidget *kontrolka, const QString &komunikat) {
        kontrolka->setFocus();
        return komunikat;
    };
    // Numbers typed that are none: the field's own message.
    if (!DBEdit1->text().trimmed().isEmpty() && !Decimal::fromUserText(DBEdit1->text()))
        return odmowa(DBEdit1, QStringLiteral("Powierzchnia dzierżawiona \"%1\" nie jest poprawną liczbą.").arg(DBEdit1->text()));
    bool ok = false;
    // The comma expression parses first and then tests the flag, so any non-empty text that is not
    // an integer is refused.
    if (!DBEdit2->text().trimmed().isEmpty() && (DBEdit2->text().trimmed().toInt(&ok), !ok))
        return odmowa(DBEdit2, QStringLiteral("Okres dzierżawy \"%1\" nie jest poprawną liczbą całkowitą.").arg(DBEdit2->text()));
    // The fee text is checked only for a typed fee. A computed row replaces the fee with the
    // computed one.
    if (!DBEdit3->text().trimmed().isEmpty() && !Decimal::fromUserText(DBEdit3->text()) && !DBCheckBox1->isChecked())
        return odmowa(DBEdit3, QStringLiteral("Opłata \"%1\" nie jest poprawną kwotą.").arg(DBEdit3->text()));
    const fees::DaneCzynszu d = DaneWiersza();
    QString skrot;
    if (d.wyliczana) {
        if (!d.powierzchnia)
            return odmowa(DBEdit1, QStringLiteral("Podaj powierzchnie dzierżawioną!"));
        if (!d.okres)
            return odmowa(DBEdit2, QStringLiteral("Podaj okres dzierżawy!"));
        if (KodStawki().isNull())
            return odmowa(lookupcbStrefa, QStringLiteral("Określ rodzaj stawki!"));
        skrot = qrStawka->value(QStringLiteral("skrot")).toString();
    } else {
        if (!d.oplata)
            return odmowa(DBEdit3, QStringLiteral("Podaj wysokość opłaty!"));
        if (rgbStawkaOd && !grStawkaOd->checkedButton())
            return odmowa(rgbStawkaOd, QStringLiteral("Określ stawkę od!"));
        if (grStawkaOd && grStawkaOd->checkedButton())
            skrot = grStawkaOd->checkedButton()->text();
    }
    // The area is checked against the parcel's own area and precision, in the unit of the rate or
    // of the typed fee. A missing parcel passes no area and precision 0.
    if (d.powierzchnia && !skrot.isEmpty()) {
        Query q(dmRolvana->ADO);
        q.setSql(QStringLiteral("select pow, dokl from M_Dzialka where kod = :kod"));
        q.setParam(QStringLiteral("kod"), DzierzawaKodDzialki);
        q.open();
        const QString blad = fees::SprawdzPowierzchnie(*d.powierzchnia, q.isEmpty() ? std::nullopt : Liczba(q.value(QStringLiteral("pow"))),
                                                       q.isEmpty() ? 0 : q.value(QStringLiteral("dokl")).toInt(), skrot);
        if (!blad.isEmpty())
            return odmowa(DBEdit1, blad);
    }
    return QString();
}

// Builds the record to write from the controls. The key is 0 for a new row and the current row's
// kod otherwise.
fees::TDzierzawaRec TfrmDzierzawa::RekordWiersza() const
{
    fees::TDzierzawaRec r;
    const fees::DaneCzynszu d = DaneWiersza();
    r.kod = stan_ == Stan::Wstawianie ? 0 : qrDzierzawy->value(QStringLiteral("kod")).toInt();
    r.wyliczana = d.wyliczana;
    r.okres_dzierzawy = d.okres ? QVariant(*d.okres) : QVariant();
    r.powierzchnia = d.powierzchnia ? QVariant(d.powierzchnia->toString()) : QVariant();
    if (d.wyliczana) {
        // A computed row stores the computed fee and the rate code, so any typed fee text is
        // ignored.
        r.oplata = fees::PrzeliczCzynsz(d).oplataWyliczona.toString();
        r.kod_stawki = KodStawki();
    } else {
        r.oplata = d.oplata ? QVariant(d.oplata->toString()) : QVariant();
        // The stored period kind is the radio id plus one. With no typed fee groups it is 1.
        r.rodzaj_okresu = grStawkaNa ? QVariant(std::max(grStawkaNa->checkedId(), 0) + 1) : QVariant(1);
        if (grStawkaOd && grStawkaOd->checkedButton())
            r.kod_jednostki = grStawkaOd->checkedId();
    }
    const QString uwagi = memoUwagi->toPlainText();
    r.uwagi = uwagi.isEmpty() ? QVariant() : QVariant(uwagi);
    r.oplata_od = QDateTime(dtpOplataOd->date(), QTime(0, 0));
    r.kod_dzialka = DzierzawaKodDzialki;
    r.kod_osoba = DzierzawaKodOsoby;
    r.status = false;
    r.kod_stawki_vat = lookupcbStawkaVAT->currentData();
    return r;
}

void TfrmDzierzawa::btnDodajClick()
{
    if (TylkoOdczyt || stan_ != Stan::Przegladanie)
        return;
    // No lease fee may be added after a perpetual usufruct fee has been charged.
    if (DzierzawaOplataWUNaliczona) {
        ui::messageBox(QStringLiteral("Opłata nie może być naliczona,\n"
                                      "ponieważ naliczono już opłatę z tytułu wieczystego użytkowania."),
                       QStringLiteral("Uwaga"), ui::Icon::Error);
        return;
    }
    // The new row's defaults are set under wczytywanie_, so the date setter does not recalculate
    // or change the state halfway.
    wczytywanie_ = true;
    UstawStan(Stan::Wstawianie);
    WyczyscKwoty();
    DBCheckBox1->setChecked(true);
    DBEdit1->clear();
    DBEdit2->setText(QStringLiteral("1"));
    DBEdit3->clear();
    memoUwagi->clear();
    edtData1->clear();
    edtKto1->clear();
    // A new lease starts charging from 1 January of the current year.
    dtpOplataOd->setDate(QDate(QDate::currentDate().year(), 1, 1));
    lookupcbStawkaVAT->setCurrentIndex(lookupcbStawkaVAT->findText(QStringLiteral("(brak)")));
    wczytywanie_ = false;
    UstawWyliczana(true);
    PrzeliczOplate();
    DBEdit1->setFocus();
}

// Returns false only when the row fails validation or a document change cannot be written.
// FormCloseQuery then keeps the dialog open.
bool TfrmDzierzawa::btnZapiszClick()
{
    if (TylkoOdczyt || stan_ == Stan::Przegladanie)
        return true;
    const QString blad = SprawdzDane();
    if (!blad.isEmpty()) {
        ui::error(blad);
        return false;
    }
    const fees::TDzierzawaRec r = RekordWiersza();
    int kod = r.kod;
    if (stan_ == Stan::Wstawianie) {
        // The new row's code is kept so that the rows reopen on it.
        kod = fees::DodajDzierzawe(r, Kodp);
        Zapisano = true;
        // The lease's document, linked to the new row.
        if (std::unique_ptr<EdytorDokumentu> edytor{UtworzEdytorDokumentu(this)}) {
            edytor->TylkoOdczyt = false;
            edytor->RodzajObiektu = 100;
            edytor->Obiekt = kod;
            edytor->setWindowTitle(QStringLiteral("Wprowadzanie dokumentu dotyczacego czynszu dzierżawnego"));
            WybranyKod = 0;
            edytor->exec();
            DzierzawaKodDokumentu = edytor->Kod;
        }
    } else if (DzierzawaZmianaWToku) {
        // The history row, the row, the holder link and the closing go
        // together; when the row changed meanwhile the change stays open.
        if (!fees::ZmienDzierzaweDokumentem(r, Kodp, qrDzierzawy->value(QStringLiteral("wersja")).toString(),
                                            KodZmiany, DzierzawaKodDokumentu)) {
            ui::error(platform::db::rowChangedMessage());
            return false;
        }
        Zapisano = true;
        ZakonczZmiane();
    } else if (fees::ZmienDzierzawe(r, Kodp, qrDzierzawy->value(QStringLiteral("wersja")).toString())) {
        Zapisano = true;
    } else {
        ui::error(platform::db::rowChangedMessage());
    }
    UstawStan(Stan::Przegladanie);
    WypelnijDzialalnosci();
    // Rows are reread positioned on the saved row. Activities are refreshed first because a new
    // rate may add one.
    OdswiezDzierzawe(kod);
    return true;
}

void TfrmDzierzawa::btnUsunClick()
{
    if (TylkoOdczyt || stan_ == Stan::Wstawianie || !qrDzierzawy->isActive() || qrDzierzawy->isEmpty())
        return;
    // Nothing is deleted unless the clerk confirms.
    if (ui::messageBox(QStringLiteral("Czy usunąć wybraną opłatę?"), QStringLiteral("Usuwanie opłaty"),
                       ui::Icon::Question, ui::btYesNo) != ui::mrYes)
        return;
    // Deletion uses the row's version too, so a row changed since reading stays and a message is
    // shown.
    if (fees::UsunDzierzawe(qrDzierzawy->value(QStringLiteral("kod")).toInt(), Kodp,
                            qrDzierzawy->value(QStringLiteral("wersja")).toString()))
        Zapisano = true;
    else
        ui::error(platform::db::rowChangedMessage());
    UstawStan(Stan::Przegladanie);
    WyczyscKwoty();
    WypelnijDzialalnosci();
    // With the deleted row gone, the rows reopen on the row that fees::DzierzawaPodmiotu gives.
    OdswiezDzierzawe(fees::DzierzawaPodmiotu(Kodp));
}

void TfrmDzierzawa::pgcCzynszeChange(int strona)
{
    // The history page is closed on every move away from it and opened again, with the holder's
    // person kind, each time it is shown.
    QWidget *pokazana = pgcCzynsze->widget(strona);
    if (pokazana != tsHistoria)
        tsHistoria->Zamknij();
    if (pokazana == tsHistoria) {
        Query rodzaj(dmRolvana->ADO);
        rodzaj.setSql(QStringLiteral("select rodzaj_osoby from M_PODMIOT where kod = :kodp"));
        rodzaj.setParam(QStringLiteral("kodp"), Kodp);
        rodzaj.open();
        tsHistoria->Otworz(DzierzawaKodOsoby, DzierzawaKodDzialki, Kodp,
                           rodzaj.isEmpty() ? 0 : rodzaj.value(QStringLiteral("rodzaj_osoby")).toInt());
    } else if (pokazana == tsListaDokumentow) {
        const bool wiersz = qrDzierzawy->isActive() && !qrDzierzawy->isEmpty();
        // Documents are listed for the current row, or for code 0 when there is none.
        tsListaDokumentow->Otworz(wiersz ? qrDzierzawy->value(QStringLiteral("kod")).toInt() : 0,
                                  DzierzawaKodDzialki, DzierzawaKodOsoby);
    }
}

void TfrmDzierzawa::ZakonczZmiane()
{
    // Clears all three change fields together. The change state is these fields being set.
    KodZmiany = 0;
    DzierzawaZmianaWToku = false;
    DzierzawaKodDokumentu = 0;
}

void TfrmDzierzawa::PorzucZmiane()
{
    if (!DzierzawaZmianaWToku)
        return;
    // The codes are saved before ZakonczZmiane clears them, because the server call below needs
    // them.
    const int kz = KodZmiany;
    const int kdok = DzierzawaKodDokumentu;
    // The dialog leaves the change whatever the server answers.
    ZakonczZmiane();
    UstawStan(Stan::Przegladanie);
    PokazWiersz();
    // ostatniDokument_ was read when the change started. It goes with the change and document
    // codes to fees::PorzucZmianeDzierzawy.
    fees::PorzucZmianeDzierzawy(kz, kdok, ostatniDokument_);
}

// The same button abandons an open change. Otherwise it checks, in order, the usufruct fee, the
// change right, another open change, the state and a confirmation before opening a change.
void TfrmDzierzawa::btnZmienClick()
{
    if (DzierzawaZmianaWToku) {
        PorzucZmiane();
        return;
    }
    if (DzierzawaOplataWUNaliczona) {
        btnAnulujClick();
        ui::messageBox(QStringLiteral("Opłata nie może być zmieniona,\nponieważ naliczono już opłatę z tytułu "
                                      "wieczystego użytkowania."),
                       QStringLiteral("Uwaga"), ui::Icon::Error, ui::btOk, 0, this);
        return;
    }
    if (!PrawoZmiany || TylkoOdczyt) {
        btnAnulujClick();
        ui::error(QStringLiteral("Nie masz uprawnienia do zminy opłaty!\nOperacja zostanie przerwana"));
        return;
    }
    // A change already open under KodZmiany blocks a second one.
    if (KodZmiany > 0) {
        ui::error(QStringLiteral("Trwa zmiana w rejestrze nr %1.\nZakończ ją lub porzuć przed zmianą czynszu "
                                 "dzierżawnego.").arg(KodZmiany));
        return;
    }
    if (stan_ != Stan::Przegladanie || !qrDzierzawy->isActive() || qrDzierzawy->isEmpty())
        return;
    if (ui::messageBox(QStringLiteral("Czy chcesz dokonać zmiany czynszu dzierżawnego?\nZmiana musi być "
                                      "potwierdzona dokumentem.\nCzy chcesz kontynuować?"),
                       QStringLiteral("Zmiana czynszu dzierżawnego"), ui::Icon::Question, ui::btYesNo, 0, this)
        != ui::mrYes)
        return;
    const int kod = qrDzierzawy->value(QStringLiteral("kod")).toInt();
    std::unique_ptr<EdytorDokumentu> edytor{UtworzEdytorDokumentu(this)};
    // The last document is read before the change is opened, so abandoning can tell documents
    // added under this change.
    ostatniDokument_ = fees::OstatniDokument();
    KodZmiany = fees::OtworzZmianeDzierzawy();
    DzierzawaZmianaWToku = true;
    DzierzawaKodDokumentu = 0;
    // Any exception from the editor or the linking abandons the change before it goes on.
    try {
        if (edytor) {
            edytor->TylkoOdczyt = false;
            edytor->RodzajObiektu = 100;
            edytor->Obiekt = kod;
            edytor->setWindowTitle(QStringLiteral("Zmiana opłaty czynszu dzierżawnego na podstawie dokumentu"));
            WybranyKod = 0;
            edytor->exec();
            DzierzawaKodDokumentu = edytor->Kod;
            // A document picked through the editor's filter comes back
            // unlinked: it is linked under the change, so that abandoning
            // removes that link and nothing else.
            if (DzierzawaKodDokumentu <= 0 && WybranyKod > 0) {
                DzierzawaKodDokumentu = WybranyKod;
                WybranyKod = 0;
                PolaczDokument(dmRolvana->ADO, 100, kod, DzierzawaKodDokumentu, KodZmiany);
            }
        }
    } catch (...) {
        PorzucZmiane();
        throw;
    }
    // With no document, whether typed or picked, the change is abandoned and editing never starts.
    if (DzierzawaKodDokumentu <= 0) {
        // A change rests on its document.
        PorzucZmiane();
        ui::error(QStringLiteral("Nie wprowadzono dokumentu: zmiana czynszu dzierżawnego została porzucona."));
        return;
    }
    UstawStan(Stan::Edycja);
    DBEdit1->setFocus();
}

void TfrmDzierzawa::btnAnulujClick()
{
    // During a change, cancel abandons it, and PorzucZmiane returns to browse state.
    if (DzierzawaZmianaWToku) {
        PorzucZmiane();
        return;
    }
    if (stan_ == Stan::Przegladanie)
        return;
    UstawStan(Stan::Przegladanie);
    PokazWiersz();
}

void TfrmDzierzawa::btnOKClick()
{
    // Only OK on the first page asks the holder list to reread.
    done(pgcCzynsze->currentIndex() == 0 ? ui::mrOk : ui::mrCancel);
}

void TfrmDzierzawa::btnDefinicjeStawekClick()
{
    if (stan_ != Stan::Przegladanie)
        return;
    // Rate definitions are read-only unless the user has PRAWO_SLOWNIKI. The lists are reloaded
    // afterwards because they may have changed.
    ShowStawki(TylkoOdczyt || (Uprawnienia & PRAWO_SLOWNIKI) == 0, this);
    PrzygotujFormularz();
}

// Returns whether the dialog may close. During a change it closes only when the clerk abandons the
// change. Otherwise an offered save runs and the dialog stays open.
bool TfrmDzierzawa::FormCloseQuery()
{
    if (DzierzawaZmianaWToku) {
        if (ui::messageBox(QStringLiteral("Zmiana jest w toku!\r\nPorzucić zmianę?"), QStringLiteral("Pytanie"),
                           ui::Icon::Warning, ui::btYesNo, ui::mrNo, this)
            == ui::mrYes) {
            PorzucZmiane();
            return true;
        }
        if (stan_ != Stan::Przegladanie && !TylkoOdczyt
            && ui::messageBox(QStringLiteral("Definicja opłaty została zmieniona i nie zapisana.\nCzy zapisać?"),
                              QStringLiteral("Zapis"), ui::Icon::Warning, ui::btYesNo) == ui::mrYes)
            btnZapiszClick();
        return false;
    }
    if (TylkoOdczyt || stan_ == Stan::Przegladanie)
        return true;
    switch (ui::messageBox(QStringLiteral("Definicja opłaty została zmieniona i nie zapisana.\nCzy zapisać?"),
                           QStringLiteral("Zapis"), ui::Icon::Warning, ui::btYesNoCancel)) {
    case ui::mrYes:
        // Yes closes only if the save succeeded. No drops the edit and closes. Cancel keeps the
        // dialog open.
        return btnZapiszClick();
    case ui::mrNo:
        btnAnulujClick();
        return true;
    default:
        return false;
    }
}

// accept, reject and the OK button all end here, so every way out passes FormCloseQuery before the
// rows are closed.
void TfrmDzierzawa::done(int result)
{
    if (!FormCloseQuery())
        return;
    qrDzierzawy->close();
    QDialog::done(result);
}

QVariant PokazDzierzawe(QWidget *wlasciciel, int obiekt, int osoba, int kodp, bool oplataWUNaliczona,
                        bool tylkoOdczyt)
{
    // The parcel, person and usufruct flag are globals and must be set before the dialog is built.
    // The change flag is reset so no earlier change carries over.
    DzierzawaKodDzialki = obiekt;
    DzierzawaKodOsoby = osoba;
    DzierzawaOplataWUNaliczona = oplataWUNaliczona;
    DzierzawaZmianaWToku = false;
    TfrmDzierzawa okno(wlasciciel);
    okno.Kodp = kodp;
    okno.TylkoOdczyt = tylkoOdczyt;
    // Kodp and TylkoOdczyt are set before exec, so the first show loads with them.
    const int wynik = okno.exec();
    // The holder list rereads after OK, and whenever a lease row was written.
    return wynik == ui::mrOk || okno.Zapisano ? QVariant(true) : QVariant();
}
