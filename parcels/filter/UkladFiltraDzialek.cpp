/*
 * Builds the parcel filter dialog's widgets from static tables instead of laying each one out by
 * hand. A PoleKryterium describes one criterion row, with a member pointer naming the dialog field
 * that receives the created control. A StronaKryteriow lists one tab's rows, an optional group box
 * and an optional extra builder method; ParaKryteriow gives the paired "z"/"bez" tick boxes.
 * zbudujUklad must run first, because it stores the dialog in okno_, which the combo-box factories
 * and page builders use as a parent. Dictionary and list combo boxes are LazyComboBoxes whose fill
 * callbacks reload a query through fillFromQuery.
 */
#include "parcels/filter/UkladFiltraDzialek.h"

#include "app/GlobalProcedures.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/LazyComboBox.h"
#include "platform/ui/TabRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

using platform::db::Query;
using platform::ui::CheckListBox;
using platform::ui::LazyComboBox;
using U = UkladFiltraDzialek;

// One row of a criteria page: the control, its object name (a refused
// criterion names it) and the caption before it.
struct UkladFiltraDzialek::PoleKryterium {
    // Tekst and Data become line edits, the latter with a date mask. Slownik and Lista become
    // combo boxes fed from a dictionary type or a query column. Znacznik becomes a tick box and
    // Napis a plain caption, and both span two grid columns without a separate caption.
    enum Rodzaj { Tekst, Data, Slownik, Lista, Znacznik, Napis };
    Rodzaj rodzaj;
    const char *nazwa;
    const char *etykieta; // the caption of a tick box
    // The alternative held must match rodzaj, because zbudujPole reads it with std::get, which
    // throws std::bad_variant_access on a mismatch. Napis holds monostate because it fills no
    // field.
    std::variant<std::monostate, QLineEdit *U::*, QComboBox *U::*, QCheckBox *U::*> cel;
    int typ = 0;                        // Slownik: the dictionary type
    // The pointer-to-member is resolved against the dialog only when the row is built, so the
    // query member must already be set by then.
    Query *U::*zrodlo = nullptr;        // Lista: the query and its column
    const char *kolumna = nullptr;
    // When true, the row shares the previous row's grid line, two columns to the right.
    bool obok = false;                  // to the right of the row before
};

// A page of the criteria: its rows, in a box of their own when a "z"/"bez"
// tick shows them, and what the page adds to them.
struct UkladFiltraDzialek::StronaKryteriow {
    // Receives the tab's page widget when the tab is built.
    QWidget *U::*strona;
    const char *tytul;
    // Null means the rows go straight onto the page; otherwise they go into this group box, which
    // starts hidden.
    QGroupBox *U::*grupa;
    const char *tytulGrupy;
    QList<PoleKryterium> pola;
    // Called after the rows with the container and its grid; the grid is null when pola is empty.
    void (U::*dodatek)(QWidget *, QGridLayout *) = nullptr;
    // With 1, column 0 stays free for the list the dodatek method adds at the left.
    int kolumna = 0; // of the first caption; the page's own list left of them
};

namespace {

using Pole = U::PoleKryterium;

// The factory helpers rely on aggregate order: rodzaj, nazwa, etykieta, cel, then typ, zrodlo and
// kolumna.
Pole tekst(const char *nazwa, const char *etykieta, QLineEdit *U::*cel)
{
    return {Pole::Tekst, nazwa, etykieta, cel};
}
Pole data(const char *nazwa, const char *etykieta, QLineEdit *U::*cel)
{
    return {Pole::Data, nazwa, etykieta, cel};
}
Pole slownik(int typ, const char *nazwa, const char *etykieta, QComboBox *U::*cel)
{
    return {Pole::Slownik, nazwa, etykieta, cel, typ};
}
// The column name is kept as a raw pointer and read later by the combo box's fill callback, so it
// must be a string that lives for the whole program, such as a literal.
Pole lista(Query *U::*zrodlo, const char *kolumna, const char *nazwa, const char *etykieta, QComboBox *U::*cel)
{
    return {Pole::Lista, nazwa, etykieta, cel, 0, zrodlo, kolumna};
}
Pole znacznik(const char *nazwa, const char *etykieta, QCheckBox *U::*cel)
{
    return {Pole::Znacznik, nazwa, etykieta, cel};
}
// A heading with no control, so the name is empty and cel is monostate.
Pole napis(const char *etykieta) { return {Pole::Napis, "", etykieta, std::monostate()}; }
// Takes the row by value and returns a changed copy, so it can wrap any factory call inside a
// table initializer.
Pole obok(Pole p)
{
    p.obok = true;
    return p;
}

// The parcel's own rows, before and after the value kind and the stock.
const QList<Pole> PolaDzialki = {
    tekst("edn1", "Nr działki :", &U::edn1),
    obok(tekst("EDn2", "Arkusz :", &U::EDn2)),
    tekst("ED_stary_NRDZ", "Stary :", &U::ED_stary_NRDZ),
    obok(tekst("EDkarta", "Zbiór dok. :", &U::EDkarta)),
    slownik(1, "edKomuna1", "Sposób pozyskania :", &U::edKomuna1),
    obok(tekst("edtNrInwentarzowy", "Nr inwentarzowy:", &U::edtNrInwentarzowy)),
    tekst("ED_pow_OD", "Powierzchnia działki [ha]  od :", &U::ED_pow_OD),
    obok(tekst("ED_pow_DO", "do :", &U::ED_pow_DO)),
    tekst("ED_wartosc_szacunek_OD", "Wartość działki od :", &U::ED_wartosc_szacunek_OD),
    obok(tekst("ED_wartosc_szacunek_DO", "do :", &U::ED_wartosc_szacunek_DO)),
    tekst("ED_WARTOSC_M2_OD", "Wartość 1 [m2] działki od :", &U::ED_WARTOSC_M2_OD),
    obok(tekst("ed_WARTOSC_M2_DO", "do :", &U::ed_WARTOSC_M2_DO)),
};
// zbudujDzialke places these after the value-kind and stock line, continuing from the row number
// returned for PolaDzialki.
const QList<Pole> PolaDzialkiDalej = {
    tekst("edUwagi", "Uwagi :", &U::edUwagi),
    data("me_data_akt_oplaty_od", "Data aktualizacji opłaty: Od:", &U::me_data_akt_oplaty_od),
    obok(data("me_data_akt_oplaty_do", "Do:", &U::me_data_akt_oplaty_do)),
};

// QM and QUL also feed the legal-person tab and the address tab, so several combo boxes reload the
// same query.
const QList<Pole> PolaOsobyFizycznej = {
    slownik(16, "cbNazwisko", "Nazwisko :", &U::cbNazwisko),
    slownik(17, "cbImie", "Imię :", &U::cbImie),
    lista(&U::QPESEL, "pesel", "cbPESEL", "PESEL :", &U::cbPESEL),
    lista(&U::QFINNY, "dokument", "cbINNY", "Inny ID:", &U::cbINNY),
    lista(&U::QM, "nazwa", "cbMiastoF", "Miasto :", &U::cbMiastoF),
    lista(&U::QUL, "nazwa", "cbULICAF", "Ulica :", &U::cbULICAF),
    tekst("cbKODPF", "Kod pocztowy :", &U::cbKODPF),
    tekst("edNRDF", "NRD:", &U::edNRDF),
    tekst("ednrMF", "M:", &U::ednrMF),
};
const QList<Pole> PolaOsobyPrawnej = {
    lista(&U::QOSP, "nazwa", "edNazwaP1", "Nazwa :", &U::edNazwaP1),
    lista(&U::QNIP, "nip", "cbNIP", "NIP:", &U::cbNIP),
    lista(&U::QREGON, "regon", "cbREGON", "REGON:", &U::cbREGON),
    lista(&U::QM, "nazwa", "cbMiastoP", "Miasto :", &U::cbMiastoP),
    lista(&U::QUL, "nazwa", "cbUlicaP", "Ulica :", &U::cbUlicaP),
    tekst("cbKODPP", "Kod pocztowy :", &U::cbKODPP),
    tekst("edNrdP", "NRD:", &U::edNrdP),
    tekst("edNrLP", "M:", &U::edNrLP),
};

// Setting the object name lets a refused criterion name its control.
QLineEdit *edit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QCheckBox *check(const char *name, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

CheckListBox *checkList(const char *name, QWidget *parent)
{
    auto *l = new CheckListBox(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The stretch after the group keeps it at the top of the page. The group starts hidden, so the
// page shows nothing until some other code makes the group visible.
QGroupBox *groupIn(QWidget *page, const QString &caption)
{
    auto *layout = new QVBoxLayout(page);
    auto *g = new QGroupBox(caption, page);
    layout->addWidget(g);
    layout->addStretch();
    g->setVisible(false);
    return g;
}

} // namespace

// Every criteria page, in the order of the tabs.
const QList<U::StronaKryteriow> &UkladFiltraDzialek::stronyKryteriow()
{
    // The table is a function-local static, built once on the first call and shared by every
    // dialog. Pages with an empty row list and a dodatek method, such as Zmiany, get their content
    // only from that method. Dokumenty and Władający pass kolumna 1 so their dodatek can span
    // column 0.
    static const QList<U::StronaKryteriow> strony = {
        {&U::tsZmiany, "Zmiany", nullptr, nullptr, {}, &U::stronaZmian},
        {&U::tsPlanWyk, "Plan wyk. nieruchomości", &U::gbPlanWyk, "Plan wyk. nieruchomości", {
            tekst("edROK_od", "Rok od :", &U::edROK_od),
            tekst("edROK_do", "Rok do :", &U::edROK_do),
            slownik(28, "cbRodzaj_plan", "Rodzaj :", &U::cbRodzaj_plan),
            tekst("edPlan_opis", "Opis :", &U::edPlan_opis)}},
        {&U::tsUmowy, "Umowy", &U::gbUmowa, "Umowa", {
            slownik(26, "cbRodzaj", "Rodzaj umowy :", &U::cbRodzaj),
            tekst("edSygnatura", "Sygnatura :", &U::edSygnatura),
            data("edData_OD", "Data umowy od :", &U::edData_OD),
            data("edData_DO", "do :", &U::edData_DO),
            data("edData_koniec_OD", "Data zakończ. od :", &U::edData_koniec_OD),
            data("edData_koniec_DO", "Data zakończ. do :", &U::edData_koniec_DO),
            slownik(27, "cbSposob", "Sposób wykorzystania przedm. umowy :", &U::cbSposob),
            tekst("edOPIS", "Opis :", &U::edOPIS)}},
        {&U::tsRoszczenia, "Roszczenia", &U::gbRoszczenie, "Roszczenie", {
            slownik(24, "cbRodzajRoszczenia", "Rodzaj :", &U::cbRodzajRoszczenia),
            tekst("edTrescRoszczenia", "Treść :", &U::edTrescRoszczenia)}},
        {&U::tsPostepowania, "Postępowania", &U::gbPostepowanie, "Postepowanie", {
            slownik(25, "cbRodzajPostepowania", "Rodzaj :", &U::cbRodzajPostepowania),
            tekst("edTrescPostepowania", "Treść :", &U::edTrescPostepowania)}},
        {&U::tsAdresy, "Adresy", nullptr, nullptr, {
            lista(&U::QUL, "nazwa", "cbULICA", "Ulica :", &U::cbULICA),
            tekst("Ed_nrd", "Numer domu :", &U::Ed_nrd)}},
        {&U::tsWyceny, "Wyceny", &U::gbWycena, "Wycena", {
            data("ED_DATA_WYCENY_OD", "Data wyceny od :", &U::ED_DATA_WYCENY_OD),
            data("ED_DATA_WYCENY_DO", "do :", &U::ED_DATA_WYCENY_DO),
            slownik(2, "ED_RODZAJ_WYCENY", "Metoda ustalenia wartości :", &U::ED_RODZAJ_WYCENY),
            znacznik("chbxWartoscEwidencyna", "Wartośc ewidencyjna/księgowa", &U::chbxWartoscEwidencyna)}},
        {&U::tsDokumenty, "Dokumenty", &U::gbDokument, "Dokument", {
            tekst("ED_SYGNATURA_DOK", "Sygnatura :", &U::ED_SYGNATURA_DOK),
            slownik(11, "ed_Zrodlo1", "Źródło :", &U::ed_Zrodlo1),
            tekst("ED_OPIS_DOK", "Opis :", &U::ED_OPIS_DOK),
            data("ED_DATA_DOK_OD", "Data dokumentu od :", &U::ED_DATA_DOK_OD),
            obok(data("ED_DATA_DOK_DO", "do :", &U::ED_DATA_DOK_DO)),
            data("ED_DATA_WPLYWU_OD", "Data wplywu od :", &U::ED_DATA_WPLYWU_OD),
            obok(data("ED_DATA_WPLYWU_DO", "do :", &U::ED_DATA_WPLYWU_DO)),
            data("ED_DATA_UPRAW_OD", "Data upraw. od :", &U::ED_DATA_UPRAW_OD),
            obok(data("ED_DATA_UPRAW_DO", "do :", &U::ED_DATA_UPRAW_DO))}, &U::stronaDokumentow, 1},
        {&U::tsUzbrojenie, "Uzbrojenie", &U::gbUzbrojenie, "Uzbrojenie", {
            slownik(23, "cbUzbrojenie", "Rodzaj uzbrojenia :", &U::cbUzbrojenie),
            tekst("edOpisUzbrojenie", "Opis :", &U::edOpisUzbrojenie)}},
        {&U::tsRGR, "Rodzaje użytkowania", nullptr, nullptr, {
            lista(&U::QKRST, "krst", "edKRST", "KRŚT :", &U::edKRST),
            lista(&U::QRGR, "opis", "edGrupaN", "Grupa nadrzędna :", &U::edGrupaN),
            tekst("Ed_uzytk_opis", "Opis użytkowania :", &U::Ed_uzytk_opis),
            znacznik("cbBezGrupRodzajowych", "Bez grup rodzajowych", &U::cbBezGrupRodzajowych)}, &U::stronaGrup},
        {&U::tsPlan, "Plan", &U::gbPlanZag, "Plan zagospodarowania", {
            tekst("ED_PLAN_SYMBOL", "Symbol ustaleń :", &U::ED_PLAN_SYMBOL),
            tekst("ED_PLAN_TRESC", "Treść ustaleń :", &U::ED_PLAN_TRESC),
            tekst("ED_PLAN_INFO", "Informacje - zalecenia :", &U::ED_PLAN_INFO)}},
        {&U::tsPrawa, "&Ogr. pra&wa rzeczowe", &U::gbOgrPrawo, "Ograniczone prawo rzeczowe", {
            slownik(5, "edPrawaRodzaj", "Rodzaj :", &U::edPrawaRodzaj),
            tekst("ED_PRAWA_OPIS", "Opis :", &U::ED_PRAWA_OPIS)}},
        {&U::tsUzytki, "Użytki", nullptr, nullptr, {}, &U::stronaUzytkow},
        {&U::tsOplaty, "Opłaty", nullptr, nullptr, {}, &U::stronaOplat},
        {&U::tsWladajacy, "Władający", nullptr, nullptr, {
            slownik(6, "cbKCH", "Charakter władania :", &U::cbKCH),
            tekst("edLICZNIK", "Udział :", &U::edLICZNIK),
            obok(tekst("edMIANOWNIK", "/", &U::edMIANOWNIK)),
            slownik(12, "cbRODZAJ_OSOBY", "Rodzaj osoby :", &U::cbRODZAJ_OSOBY),
            tekst("edOsob", "Ilość osób :", &U::edOsob),
            tekst("edteczka", "Teczka :", &U::edteczka),
            napis("Okres prawa"),
            data("edOP_POCZ_OD", "Początek prawa od :", &U::edOP_POCZ_OD),
            data("edOP_POCZ_DO", "do :", &U::edOP_POCZ_DO),
            data("edOP_KON_OD", "Koniec prawa od :", &U::edOP_KON_OD),
            data("edOP_KON_DO", "do :", &U::edOP_KON_DO)}, &U::stronaWladajacych, 1},
        {&U::tsCharakter, "Char. władania", nullptr, nullptr, {}, &U::stronaCharakteru},
        {&U::tsUnikalne, "Nazwy unikalne", nullptr, nullptr, {}, &U::stronaUnikalnych},
    };
    // The order of this list is the order in which zbudujUklad adds the tabs.
    return strony;
}

const QList<U::ParaKryteriow> &UkladFiltraDzialek::paryKryteriow()
{
    // Each entry gives the "z" tick's field, object name and caption, the same three for the "bez"
    // tick, a Zachowanie value, the related group box and the related tab. Null group or tab
    // pointers mean the pair has none.
    static const QList<ParaKryteriow> pary = {
        {&U::cbOgrPrawoZ, "cbOgrPrawoZ", "Z ogr. prawem", &U::cbOgrPrawoBez, "cbOgrPrawoBez", "Bez ogr. prawa",
         Zachowanie::Grupa, &U::gbOgrPrawo, &U::tsPrawa},
        {&U::cbPlanZagZ, "cbPlanZagZ", "Z planem zagospod.", &U::cbPlanZagBez, "cbPlanZagBez",
         "Bez planu zagospod.", Zachowanie::Grupa, &U::gbPlanZag, &U::tsPlan},
        {&U::cbUzbrojenieZ, "cbUzbrojenieZ", "Z uzbrojeniem", &U::cbUzbrojenieBez, "cbUzbrojenieBez",
         "Bez uzbrojenia", Zachowanie::Grupa, &U::gbUzbrojenie, &U::tsUzbrojenie},
        {&U::cbUmowyZ, "cbUmowyZ", "Z umowami", &U::cbUmowyBez, "cbUmowyBez", "Bez umów", Zachowanie::Grupa,
         &U::gbUmowa, &U::tsUmowy},
        {&U::cbRoszczeniaZ, "cbRoszczeniaZ", "Z roszczeniami", &U::cbRoszczeniaBez, "cbRoszczeniaBez",
         "Bez roszczeń", Zachowanie::Grupa, &U::gbRoszczenie, &U::tsRoszczenia},
        {&U::cbPostepowaniaZ, "cbPostepowaniaZ", "Z postępowaniami", &U::cbPostepowaniaBez, "cbPostepowaniaBez",
         "Bez postępowań", Zachowanie::Grupa, &U::gbPostepowanie, &U::tsPostepowania},
        {&U::cbPlanWykZ, "cbPlanWykZ", "Z planem wykorzystania", &U::cbPlanWykBez, "cbPlanWykBez",
         "Bez planu wykorzystania", Zachowanie::Grupa, &U::gbPlanWyk, &U::tsPlanWyk},
        {&U::cbWycenyZ, "cbWycenyZ", "Z wycenami", &U::CBWYCENY, "CBWYCENY", "Bez wycen", Zachowanie::Grupa,
         &U::gbWycena, &U::tsWyceny},
        {&U::cbZdok, "cbZdok", "Z dokumentami", &U::cbBEZdok, "cbBEZdok", "Bez dokumentów", Zachowanie::Dokumenty,
         &U::gbDokument, &U::tsDokumenty},
        {&U::ckKlasouzytkiIN, "ckKlasouzytkiIN", "Działki z użytkami", &U::ckKlasouzytkiNOTIN,
         "ckKlasouzytkiNOTIN", "Działki bez użytków", Zachowanie::Uzytki, nullptr, &U::tsUzytki},
        {&U::chbxZnrInwentarzowym, "chbxZnrInwentarzowym", "Z nr inwentarzowym", &U::chbxBezNrInwentarzowego,
         "chbxBezNrInwentarzowego", "Bez nr inwentarzowego", Zachowanie::Wylacznie, nullptr, nullptr},
        {&U::ckbZnazwaUnik, "ckbZnazwaUnik", "Z nazwą unikalną", &U::ckbBezNazwyUnik, "ckbBezNazwyUnik",
         "Bez nazwy unikalnej", Zachowanie::Unikalne, nullptr, &U::tsUnikalne},
    };
    // The order here sets the top-to-bottom order of the ticks in both boxes.
    return pary;
}

QComboBox *UkladFiltraDzialek::nowySlownik(int typ)
{
    // Every dictionary box shares the single QSL query. The callback closes it and sets typ before
    // fillFromQuery reopens it, so each fill reads its own dictionary type rather than the last
    // one set.
    return new LazyComboBox([this, typ](QComboBox *box) {
        QSL->close();
        QSL->setParam(QStringLiteral("typ"), typ);
        fillFromQuery(QSL, box, QStringLiteral("OPIS"));
    }, true, okno_);
}

QComboBox *UkladFiltraDzialek::nowaLista(Query *zrodlo, const char *kolumna)
{
    // Captures the query pointer itself, not the member, so the box stays tied to the query held
    // at build time.
    return new LazyComboBox([zrodlo, kolumna](QComboBox *box) {
        fillFromQuery(zrodlo, box, QLatin1String(kolumna));
    }, true, okno_);
}

// Creates the control for one row, stores it in the field named by cel and returns it for placing
// in the grid. A Napis row returns a caption label and stores nothing.
QWidget *UkladFiltraDzialek::zbudujPole(QWidget *rodzic, const PoleKryterium &pole)
{
    switch (pole.rodzaj) {
    case PoleKryterium::Tekst:
    case PoleKryterium::Data: {
        QLineEdit *e = edit(pole.nazwa, rodzic);
        // One way of writing a date on every tab.
        if (pole.rodzaj == PoleKryterium::Data)
            e->setInputMask(platform::ui::EditMask(QLatin1String(platform::ui::EditMask::OptionalDate)).qtMask());
        this->*std::get<QLineEdit *U::*>(pole.cel) = e;
        return e;
    }
    case PoleKryterium::Slownik:
    case PoleKryterium::Lista: {
        // Slownik boxes are keyed by dictionary type over QSL; Lista boxes read the named column
        // of their own query.
        QComboBox *box = pole.rodzaj == PoleKryterium::Slownik ? nowySlownik(pole.typ)
                                                               : nowaLista(this->*pole.zrodlo, pole.kolumna);
        box->setObjectName(QLatin1String(pole.nazwa));
        this->*std::get<QComboBox *U::*>(pole.cel) = box;
        return box;
    }
    case PoleKryterium::Znacznik: {
        QCheckBox *c = check(pole.nazwa, QString::fromUtf8(pole.etykieta), rodzic);
        this->*std::get<QCheckBox *U::*>(pole.cel) = c;
        return c;
    }
    case PoleKryterium::Napis:
        break;
    }
    // Only Napis falls through the switch to this label.
    return new QLabel(QString::fromUtf8(pole.etykieta), rodzic);
}

// The rows in the grid from row `wiersz`, a caption and its control in the
// columns from `kolumna` on, a row's second pair two columns further; the
// next free row.
int UkladFiltraDzialek::zbudujPola(QWidget *rodzic, QGridLayout *siatka, const QList<PoleKryterium> &pola,
                                   int wiersz, int kolumna)
{
    // Worked example from wiersz 1, kolumna 0, with row A followed by obok row B. A puts its
    // caption at (1,0) and its control at (1,1), and wiersz becomes 2. B steps back to 1 and puts
    // its caption at (1,2) and its control at (1,3), and wiersz returns to 2.
    for (const PoleKryterium &pole : pola) {
        QWidget *w = zbudujPole(rodzic, pole);
        // Tick boxes and headings carry their own text, so they take both columns of a
        // caption/control pair.
        if (pole.rodzaj == PoleKryterium::Znacznik || pole.rodzaj == PoleKryterium::Napis) {
            siatka->addWidget(w, wiersz++, kolumna, 1, 2);
            continue;
        }
        const int k = pole.obok ? kolumna + 2 : kolumna;
        // An obok row steps back onto the line just written, so it must follow a non-obok row. As
        // the first entry it would use row wiersz-1.
        if (pole.obok)
            --wiersz;
        siatka->addWidget(new QLabel(QString::fromUtf8(pole.etykieta), rodzic), wiersz, k);
        siatka->addWidget(w, wiersz++, k + 1);
        // Only control columns stretch; caption columns keep their natural width.
        siatka->setColumnStretch(k + 1, 1);
    }
    return wiersz;
}

// Adds the tab, records the page and optional group in their members, lays out the rows, and then
// calls the page's dodatek. The dodatek runs last because several dodatek methods size their spans
// from siatka->rowCount().
void UkladFiltraDzialek::zbudujStrone(const StronaKryteriow &s)
{
    auto *strona = new QWidget(PageControl1);
    PageControl1->addTab(strona, QString::fromUtf8(s.tytul));
    this->*s.strona = strona;
    QWidget *pojemnik = strona;
    if (s.grupa) {
        QGroupBox *g = groupIn(strona, QString::fromUtf8(s.tytulGrupy));
        this->*s.grupa = g;
        pojemnik = g;
    }
    QGridLayout *siatka = nullptr;
    if (!s.pola.isEmpty()) {
        siatka = new QGridLayout(pojemnik);
        const int wierszy = zbudujPola(pojemnik, siatka, s.pola, 0, s.kolumna);
        // The empty stretch row below the last row keeps the rows packed at the top of the page.
        siatka->setRowStretch(wierszy, 1);
    }
    // stronaDokumentow, stronaGrup and stronaWladajacych use the grid, so their pages must have
    // rows. The other dodatek methods ignore the grid and may receive null.
    if (s.dodatek)
        (this->*s.dodatek)(pojemnik, siatka);
}

// okno_ is stored first because nowySlownik, nowaLista, zbudujDzialke and the page methods read it
// while the rest is built.
void UkladFiltraDzialek::zbudujUklad(QDialog *okno)
{
    okno_ = okno;
    auto *main = new QVBoxLayout(okno);

    // ---- the parcel and the paired boxes --------------------------------
    auto *top = new QHBoxLayout;
    main->addLayout(top);
    auto *gbDzialka = new QGroupBox(QStringLiteral("Działka"), okno);
    // Stretch factors 3:1:1 give the parcel box three fifths of the top row's width and each tick
    // box one fifth.
    top->addWidget(gbDzialka, 3);
    zbudujDzialke(new QGridLayout(gbDzialka));
    auto *gbZ = new QGroupBox(QStringLiteral("Uwzględniaj działki z :"), okno);
    auto *gbBez = new QGroupBox(QStringLiteral("Uwzględniaj działki bez :"), okno);
    top->addWidget(gbZ, 1);
    top->addWidget(gbBez, 1);
    // Filling the two boxes from one loop keeps each "z" tick level with its "bez" partner.
    zbudujPary(gbZ, gbBez);

    // ---- tabs ----------------------------------------------------------
    // The titles together are wider than a 1366-pixel screen: they take two rows,
    // and the tallest page scrolls rather than push "Szukaj" off the screen.
    PageControl1 = new platform::ui::TabRows(okno);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tabs take all spare height (stretch 1), so the parcel box and the bottom panel keep
    // their natural sizes.
    main->addWidget(PageControl1, 1);
    // Each tab's widgets exist only after this loop.
    for (const StronaKryteriow &s : stronyKryteriow())
        zbudujStrone(s);

    zbudujPanelDolny(okno, main);
}

// Call this after zbudujUklad, since it reads okno_. It never shrinks the dialog. For example,
// with 1000 px available and a current height of 700, the new height is max(700, 1000*85/100) =
// 850. Multiplying before dividing keeps the integer result exact to the pixel.
void UkladFiltraDzialek::dopasujWysokosc()
{
    // Qt opens a window at most two thirds of the screen tall, which leaves
    // the pages a few lines: the dialog takes most of the screen's height.
    const QScreen *ekran = okno_->screen();
    // A window not yet placed on a screen keeps its size.
    if (!ekran)
        return;
    okno_->resize(okno_->width(), std::max(okno_->height(), ekran->availableGeometry().height() * 85 / 100));
}

// Row layout: unit and precinct on row 0, then PolaDzialki on rows 1–6, so zbudujPola returns 7.
// The value tick and its kind go on row 7 and the stock and ownership ticks on row 8.
// PolaDzialkiDalej follows, with Uwagi on row 9 and both dates of the fee update sharing row 10.
void UkladFiltraDzialek::zbudujDzialke(QGridLayout *grid)
{
    QWidget *okno = okno_;
    lbJE = new QLabel(QStringLiteral("Jedn. Ewid .:"), okno);
    lbZASOB = new QLabel(QStringLiteral("Rodzaj zasobu :"), okno);
    cbEDje = new LookupComboBox(QJE, QStringLiteral("kod"), {QStringLiteral("nazwa")}, okno);
    cbEDje->setObjectName(QStringLiteral("cbEDje"));
    cbEDobreb = new QComboBox(okno);
    cbEDobreb->setObjectName(QStringLiteral("cbEDobreb"));
    // The precinct box accepts typed text, and NoInsert keeps that text from being added to its
    // item list.
    cbEDobreb->setEditable(true);
    cbEDobreb->setInsertPolicy(QComboBox::NoInsert);
    cbWartosc = check("cbWartosc", QStringLiteral("Uwzględniać sposób ustalania wartości"), okno);
    dblWartosc = new LookupComboBox(sp_rodzaj, QStringLiteral("kod"), {QStringLiteral("opis")}, okno);
    dblWartosc->setObjectName(QStringLiteral("dblWartosc"));
    dblZASOB = new LookupComboBox(QZASOB, QStringLiteral("rodzajSIT"), {QStringLiteral("OPIS")}, okno);
    dblZASOB->setObjectName(QStringLiteral("dblZASOB"));
    cbUwzgledniac = check("cbUwzgledniac", QStringLiteral("Uwzględniać własność ?"), okno);
    cbWlasnoscGminy = check("cbWlasnoscGminy", QStringLiteral("Własność Gminy"), okno);
    grid->addWidget(lbJE, 0, 0);
    grid->addWidget(cbEDje, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Obręb :"), okno), 0, 2);
    grid->addWidget(cbEDobreb, 0, 3);
    int row = zbudujPola(okno, grid, PolaDzialki, 1, 0);
    grid->addWidget(cbWartosc, row, 0, 1, 2);
    grid->addWidget(dblWartosc, row++, 2, 1, 2);
    grid->addWidget(lbZASOB, row, 0);
    grid->addWidget(dblZASOB, row, 1);
    grid->addWidget(cbUwzgledniac, row, 2);
    grid->addWidget(cbWlasnoscGminy, row++, 3);
    zbudujPola(okno, grid, PolaDzialkiDalej, row, 0);
}

// The ticks are parented to their own group boxes, and their pointers are written through the
// pair's member pointers, so other code reaches them under the names in paryKryteriow.
void UkladFiltraDzialek::zbudujPary(QWidget *gbZ, QWidget *gbBez)
{
    auto *zLayout = new QVBoxLayout(gbZ);
    auto *bezLayout = new QVBoxLayout(gbBez);
    for (const ParaKryteriow &p : paryKryteriow()) {
        this->*p.z = check(p.nazwaZ, QString::fromUtf8(p.opisZ), gbZ);
        this->*p.bez = check(p.nazwaBez, QString::fromUtf8(p.opisBez), gbBez);
        zLayout->addWidget(this->*p.z);
        bezLayout->addWidget(this->*p.bez);
    }
}

// The four sort orders are added in a fixed sequence, so each order's position in the box is its
// index.
void UkladFiltraDzialek::zbudujPanelDolny(QWidget *okno, QBoxLayout *main)
{
    auto *bottom = new QHBoxLayout;
    main->addLayout(bottom);
    cbSort = new QComboBox(okno);
    cbSort->setObjectName(QStringLiteral("cbSort"));
    cbSort->addItems({QStringLiteral("Jedn.ewid.,numer obrębu,działka"),
                      QStringLiteral("Jedn.ewid.,numer obrębu,arkusz,działka"),
                      QStringLiteral("Działka, numer obrębu, jedn.ewid."),
                      QStringLiteral("Działka, arkusz, numer obrebu, jedn.ewid.")});
    cbUsuniete = check("cbUsuniete", QStringLiteral("Obiekty (Działki, Podmoty itp.) Usunięte ?"), okno);
    BitBtn1 = new QPushButton(QStringLiteral("Szukaj"), okno);
    BitBtn2 = new QPushButton(QStringLiteral("Wyczyść"), okno);
    BitBtn3 = new QPushButton(QStringLiteral("Anuluj"), okno);
    // Being the default button, Szukaj is triggered when Enter is pressed in the dialog.
    BitBtn1->setDefault(true);
    bottom->addWidget(new QLabel(QStringLiteral("Sort :"), okno));
    bottom->addWidget(cbSort);
    bottom->addWidget(cbUsuniete);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);
}

// The Zmiany page has no rows, so the grid argument is null and the page builds its own vertical
// layout.
void UkladFiltraDzialek::stronaZmian(QWidget *strona, QGridLayout *)
{
    auto *l = new QVBoxLayout(strona);
    // Shows the changes read through QZ, with each pair naming a field and its column header.
    mdZ = new platform::db::QueryModel(QZ, okno_);
    mdZ->setColumns({{"rodzaj_zmiany", "Rodzaj zmiany"}, {"data_start", "Data pocz."},
                     {"data_end", "Data kon."}, {"sygnatura", "Sygnatura dok."},
                     {"rodzaj_dokumentu", "Rodzaj dok."}, {"data_dok", "Data dok."},
                     {"zrodlo_dokumentu", "Źródło dok."}});
    gridZ = new platform::ui::DBGrid(mdZ, strona);
    gridZ->setObjectName(QStringLiteral("gridZ"));
    l->addWidget(gridZ, 1);
    cbZMdz_wartosc = check("cbZMdz_wartosc", QStringLiteral("Działki o zmienionej wartości w zmianie"), strona);
    cbZMosoba_dopis = check("cbZMosoba_dopis", QStringLiteral("Osoby dopisane/zmienione zmianą"), strona);
    CBZMfiltr_osoby = check("CBZMfiltr_osoby", QStringLiteral("Ogranicz listę osób"), strona);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(cbZMdz_wartosc);
    boxes->addWidget(cbZMosoba_dopis);
    boxes->addWidget(CBZMfiltr_osoby);
    l->addLayout(boxes);
}

// The document kinds, left of the rows.
void UkladFiltraDzialek::stronaDokumentow(QWidget *grupa, QGridLayout *siatka)
{
    CheckListBox2 = checkList("CheckListBox2", grupa);
    // Column 0 was left free by kolumna 1; the list spans every row already built.
    siatka->addWidget(CheckListBox2, 0, 0, siatka->rowCount(), 1);
}

// Several use groups at once, right of the rows.
void UkladFiltraDzialek::stronaGrup(QWidget *strona, QGridLayout *siatka)
{
    auto *gbWiele = new QGroupBox(QStringLiteral("Wiele"), strona);
    auto *v = new QVBoxLayout(gbWiele);
    // The rows use columns 0–1 only, so the box goes into column 2 and spans all of them. That
    // column stretches while the controls share the remaining width.
    siatka->addWidget(gbWiele, 0, 2, siatka->rowCount(), 1);
    siatka->setColumnStretch(2, 1);
    cbGrupy = check("cbGrupy", QStringLiteral("Uwzględniać"), gbWiele);
    rbGrupyZ = new QRadioButton(QStringLiteral("działki Z"), gbWiele);
    rbGrupyBez = new QRadioButton(QStringLiteral("działki &Bez"), gbWiele);
    // "Z" is preselected, so the radio group always has a choice.
    rbGrupyZ->setChecked(true);
    clGrupy = checkList("clGrupy", gbWiele);
    v->addWidget(cbGrupy);
    v->addWidget(rbGrupyZ);
    v->addWidget(rbGrupyBez);
    v->addWidget(clGrupy, 1);
}

void UkladFiltraDzialek::stronaUzytkow(QWidget *strona, QGridLayout *)
{
    auto *v = new QVBoxLayout(strona);
    ckSelAllUzytki = check("ckSelAllUzytki", QStringLiteral("Zaznacz wszystkie"), strona);
    clbUzytki = checkList("clbUzytki", strona);
    v->addWidget(ckSelAllUzytki);
    v->addWidget(clbUzytki, 1);
    // Both controls start hidden, so the tab starts empty.
    ckSelAllUzytki->setVisible(false);
    clbUzytki->setVisible(false);
}

void UkladFiltraDzialek::stronaOplat(QWidget *strona, QGridLayout *)
{
    auto *v = new QVBoxLayout(strona);
    CBoplaty = check("CBoplaty", QStringLiteral("Uwzględniać opłaty ?"), strona);
    v->addWidget(CBoplaty);
    gbOplaty = new QGroupBox(strona);
    // The whole fee block starts hidden beneath its tick.
    gbOplaty->setVisible(false);
    v->addWidget(gbOplaty, 1);
    auto *g = new QHBoxLayout(gbOplaty);
    auto *left = new QVBoxLayout;
    g->addLayout(left);
    rbZOplatami = new QRadioButton(QStringLiteral("Z opłatami"), gbOplaty);
    rbBezOplat = new QRadioButton(QStringLiteral("BEZ opłat"), gbOplaty);
    rbZOplatami->setChecked(true);
    cbRaty = check("cbRaty", QStringLiteral("Uwzględniać raty?"), gbOplaty);
    // The instalments tick starts disabled.
    cbRaty->setEnabled(false);
    gbVAT = new QGroupBox(gbOplaty);
    auto *vatLayout = new QVBoxLayout(gbVAT);
    rbZVAT = new QRadioButton(QStringLiteral("Z VAT"), gbVAT);
    rbBezVAT = new QRadioButton(QStringLiteral("Bez VAT"), gbVAT);
    checkLBVAT = checkList("checkLBVAT", gbVAT);
    checkLBVAT->setVisible(false);
    vatLayout->addWidget(rbZVAT);
    vatLayout->addWidget(rbBezVAT);
    vatLayout->addWidget(checkLBVAT, 1);
    left->addWidget(rbZOplatami);
    left->addWidget(rbBezOplat);
    left->addWidget(cbRaty);
    left->addWidget(gbVAT, 1);
    pnStawki = new QWidget(gbOplaty);
    g->addWidget(pnStawki, 1);
    // The cyclic-fee part is built into its own panel at the right of the fee group.
    stronaCyklu(pnStawki, new QVBoxLayout(pnStawki));
}

// The cyclic fee's charges, rates and discount.
void UkladFiltraDzialek::stronaCyklu(QWidget *rodzic, QVBoxLayout *p)
{
    cbCykl = check("cbCykl", QStringLiteral("Opłata cykliczna"), rodzic);
    p->addWidget(cbCykl);
    auto *gbPrzypisy = new QGroupBox(QStringLiteral("Rodzaj przypisów"), rodzic);
    auto *pv = new QVBoxLayout(gbPrzypisy);
    cbPrzypisyUwzgl = check("cbPrzypisyUwzgl", QStringLiteral("Uwzględniać"), gbPrzypisy);
    pv->addWidget(cbPrzypisyUwzgl);
    p->addWidget(gbPrzypisy);
    gbCykl = new QGroupBox(rodzic);
    // The rates and discount group starts hidden.
    gbCykl->setVisible(false);
    auto *cv = new QHBoxLayout(gbCykl);
    auto *gbStawka = new QGroupBox(QStringLiteral("Stawka %"), gbCykl);
    auto *sv = new QVBoxLayout(gbStawka);
    cklbStawkiProc = checkList("cklbStawkiProc", gbStawka);
    sv->addWidget(cklbStawkiProc);
    auto *gbBonifikata = new QGroupBox(QStringLiteral("Bonifikata"), gbCykl);
    auto *bv = new QVBoxLayout(gbBonifikata);
    cbZnizka = check("cbZnizka", QStringLiteral("Uwzgledniać"), gbBonifikata);
    edZNIZKA = edit("edZNIZKA", gbBonifikata);
    bv->addWidget(cbZnizka);
    bv->addWidget(edZNIZKA);
    cv->addWidget(gbStawka);
    cv->addWidget(gbBonifikata);
    p->addWidget(gbCykl, 1);
}

// The person's own criteria, left of the holding's rows.
void UkladFiltraDzialek::stronaWladajacych(QWidget *strona, QGridLayout *siatka)
{
    auto *gbOsoba = new QGroupBox(QStringLiteral("Osoba"), strona);
    auto *ov = new QVBoxLayout(gbOsoba);
    pcOsoba = new QTabWidget(gbOsoba);
    ov->addWidget(pcOsoba);
    // The person box takes column 0, which kolumna 1 left free, and spans the holding's rows.
    // Column 0 stretches so the person tabs get the spare width.
    siatka->addWidget(gbOsoba, 0, 0, siatka->rowCount(), 1);
    siatka->setColumnStretch(0, 1);
    // Each person tab gets its own grid starting at row 0, column 0, with a stretch row after its
    // last row.
    const auto osoba = [this](const QString &tytul, const QList<PoleKryterium> &pola) {
        auto *strona = new QWidget(pcOsoba);
        pcOsoba->addTab(strona, tytul);
        auto *s = new QGridLayout(strona);
        s->setRowStretch(zbudujPola(strona, s, pola, 0, 0), 1);
    };
    osoba(QStringLiteral("Fizyczna"), PolaOsobyFizycznej);
    osoba(QStringLiteral("Prawna"), PolaOsobyPrawnej);
}

void UkladFiltraDzialek::stronaCharakteru(QWidget *strona, QGridLayout *)
{
    auto *v = new QVBoxLayout(strona);
    CBCharaktery = check("CBCharaktery", QStringLiteral("Uwzględniać ?"), strona);
    rbCharakterZ = new QRadioButton(QStringLiteral("Działki Z"), strona);
    rbCharakterBez = new QRadioButton(QStringLiteral("Działki BEZ "), strona);
    rbCharakterZ->setChecked(true);
    LBcharakter = checkList("LBcharakter", strona);
    v->addWidget(CBCharaktery);
    v->addWidget(rbCharakterZ);
    v->addWidget(rbCharakterBez);
    v->addWidget(LBcharakter, 1);
}

void UkladFiltraDzialek::stronaUnikalnych(QWidget *strona, QGridLayout *)
{
    auto *siatka = new QGridLayout(strona);
    // The callback clears the box before filling it, so a repeated fill does not duplicate items.
    cbSlownikUnik = new LazyComboBox([](QComboBox *box) {
        box->clear();
        WypelnijOpisyUnikalne(box);
    }, false, okno_, true);
    cbSlownikUnik->setObjectName(QStringLiteral("cbSlownikUnik"));
    btnSlownikUnik = new QPushButton(QStringLiteral("Słownik..."), strona);
    siatka->addWidget(new QLabel(QStringLiteral("Nazwa unikalna:"), strona), 0, 0);
    siatka->addWidget(cbSlownikUnik, 0, 1);
    siatka->addWidget(btnSlownikUnik, 1, 0, 1, 2);
    siatka->setColumnStretch(1, 1);
    siatka->setRowStretch(2, 1);
}

// Closing and reopening re-runs the query, so parameters set just before the call, such as QSL's
// typ, take effect. The text is trimmed before it is added, and the query is left closed
// afterwards.
void UkladFiltraDzialek::fillFromQuery(Query *q, QComboBox *box, const QString &field)
{
    box->clear();
    q->close();
    q->open();
    for (q->first(); !q->eof(); q->next())
        box->addItem(q->field(field).toString().trimmed());
    q->close();
}

// Same reload pattern as the combo-box overload, but for a check list: items are cleared first and
// the text is added untrimmed.
void UkladFiltraDzialek::fillFromQuery(Query *q, CheckListBox *list, const QString &field)
{
    list->clearItems();
    q->close();
    q->open();
    for (q->first(); !q->eof(); q->next())
        list->addItem(q->field(field).toString());
    q->close();
}
