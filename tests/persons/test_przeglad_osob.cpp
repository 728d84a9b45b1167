// The person search and the person browser as a clerk reaches them:
// "Przeglądanie" > "Osoby" on the main menu, the criteria typed into the
// search, "&Szukaj", then the browser over what was found, on the small
// register of PrzegladOsobFixture.h (every figure below is worked out there).
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "app/fmWybOB_formularz.h"
#include "fees/ModulOplat.h"
#include "fees/statements/fmOpcjeM_wieczysci.h"
#include "persons/ModulOsob.h"
#include "persons/browser/fmFiltr_osoba.h"
#include "persons/browser/fmPrzeglad_osoby.h"
#include "persons/browser/fmPrzeglad_osoby_RGR.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/persons/PrzegladOsobFixture.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "tests/support/GridMarks.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using platform::db::Query;
using platform::ui::ScriptedResponder;
using sqltest::intOf;
using testsupport::whenModal;

namespace {

class PrzegladOsob : public testsupport::AppDatabaseSuite<PrzegladOsob> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_przeglad_osob"); }
    static bool usesDMsp() { return true; }
    static void prepareDatabase() { sql(QString::fromUtf8(przeglad_osob::kFixture)); }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        KodZmiany = 0;
        Uprawnienia = PRAWA_WSZYSTKIE;
        ZarejestrujModulOsob();
        ZarejestrujModulOplat();
        sql("delete from M_ZASOB; insert into M_ZASOB (rodzajSIT) values (4)");
        menu = std::make_unique<TfmMenuG>();
        menu->FormActivate();
    }
    void TearDown() override
    {
        if (menu) {
            for (TfmPrzeglad_osoby *p : przegladarki())
                delete p;
            menu.reset();
        }
        AppDatabaseSuite::TearDown();
    }

    platform::db::Connection &c() { return *dm->ADO; }

    static QList<TfmPrzeglad_osoby *> przegladarki()
    {
        QList<TfmPrzeglad_osoby *> lista;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *p = qobject_cast<TfmPrzeglad_osoby *>(w))
                lista << p;
        return lista;
    }

    // "Przeglądanie" > "Osoby": the criteria typed by the step, then "&Szukaj"
    // (the step may search itself and answer what follows). Returns the
    // browser that opened, or null.
    TfmPrzeglad_osoby *szukaj(std::function<void(TfmFiltr_osoba *)> krok, bool klikniecie = true)
    {
        QAction *akcja = menu->Akcja(QStringLiteral("Action31"));
        EXPECT_TRUE(akcja && akcja->isEnabled());
        bool otwarte = false;
        whenModal<TfmFiltr_osoba>([&](TfmFiltr_osoba *f) {
            otwarte = true;
            kop = f->Kop;
            EXPECT_GT(kop, 1);
            krok(f);
            if (klikniecie)
                f->btSzukaj->click();
        });
        akcja->trigger();
        EXPECT_TRUE(otwarte);
        const QList<TfmPrzeglad_osoby *> p = przegladarki();
        return p.isEmpty() ? nullptr : p.last();
    }

    std::set<int> wiersze(int co)
    {
        Query q(dm->ADO);
        q.setSql(QStringLiteral("select obiekt from T_WYBOR where kop = %1 and co = %2").arg(kop).arg(co));
        q.open();
        std::set<int> s;
        for (q.first(); !q.eof(); q.next())
            s.insert(q.field(0).toInt());
        return s;
    }
    int ile(const QString &tabela, const QString &warunek = QString())
    {
        return intOf(c(), QStringLiteral("select count(*) from %1 where kop = %2 %3").arg(tabela).arg(kop).arg(warunek));
    }

    // The persons of the browser's list, by name.
    static QStringList osoby(TfmPrzeglad_osoby *p)
    {
        QStringList s;
        const int k = p->QOsoby->fieldIndex(QStringLiteral("opis"));
        for (int w = 0; w < p->QOsoby->recordCount(); ++w)
            s << p->QOsoby->valueAt(w, k).toString();
        return s;
    }
    static void ustawNa(TfmPrzeglad_osoby *p, int osoba)
    {
        ASSERT_TRUE(p->QOsoby->locate(QStringLiteral("kod"), {osoba}));
    }
    static void zaznacz(TfmPrzeglad_osoby *p, std::initializer_list<int> kody)
    {
        const int k = p->QOsoby->fieldIndex(QStringLiteral("kod"));
        for (int w = 0; w < p->QOsoby->recordCount(); ++w)
            for (int kod : kody)
                if (p->QOsoby->valueAt(w, k).toInt() == kod)
                    testsupport::clickGridRow(p->DBGrid1, w, Qt::ControlModifier);
    }
    // The parcel list's column, row by row.
    static QStringList kolumna(Query *q, const char *pole)
    {
        QStringList s;
        for (q->first(); !q->eof(); q->next())
            s << q->field(QLatin1String(pole)).toString();
        return s;
    }

    std::unique_ptr<TfmMenuG> menu;
    int kop = 0;
};

// ---- the search ------------------------------------------------------------

TEST_F(PrzegladOsob, searchCriteriaFindTheirPersonsUnderOneKey)
{
    const struct {
        const char *nazwa;
        std::function<void(TfmFiltr_osoba *)> kryteria;
        bool dodatni; // WybranyKod = Kop (else -Kop)
        std::set<int> co1, co2, co3;
        QStringList lista;
    } przypadki[] = {
        {"a quote is a plain character",
         [](TfmFiltr_osoba *f) { f->cbNazwisko->setEditText("O'Brien"); }, true, {9202}, {}, {},
         {"O'BRIEN JAN"}},
        {"Polish letters in either case",
         [](TfmFiltr_osoba *f) { f->cbImie->setEditText(QStringLiteral("łukasz")); }, true, {9203}, {}, {},
         {QStringLiteral("KOWALSKI ŁUKASZ")}},
        {"blanks only are a criterion that finds nobody",
         [](TfmFiltr_osoba *f) { f->edNrdF->setText("   "); }, true, {}, {}, {}, {}},
        {"both pages under one key, with the marriage of the persons found",
         [](TfmFiltr_osoba *f) {
             f->cbNazwisko->setEditText("NOWAK");
             f->cbNazwa->setEditText("gmina%");
         },
         true, {9201, 9204, 9210}, {9301}, {},
         {"GMINA ALFA", "NOWAK ANNA PESEL: 80010100000", "NOWAK JAN"}},
        {"holdings only",
         [](TfmFiltr_osoba *f) { f->cbKCH->setEditText(QStringLiteral(" UŻYTKOWANIE WIECZYSTE ")); }, true, {}, {},
         {9201, 9202, 9210}, {"NOWAK ANNA PESEL: 80010100000", "O'BRIEN JAN"}},
        {"no criterion", [](TfmFiltr_osoba *) {}, false, {}, {}, {}, {}},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        CzyscFiltrPodmiotu();
        TfmPrzeglad_osoby *przeglad = szukaj(p.kryteria);
        ASSERT_NE(przeglad, nullptr);
        EXPECT_EQ(WybranyKod, p.dodatni ? kop : -kop);
        EXPECT_EQ(przeglad->Kop, WybranyKod);
        EXPECT_EQ(wiersze(1), p.co1);
        EXPECT_EQ(wiersze(2), p.co2);
        EXPECT_EQ(wiersze(3), p.co3);
        // The browser lists the natural and legal persons found, no marriage;
        // a negative key lists nobody.
        EXPECT_EQ(osoby(przeglad), p.lista);
        EXPECT_EQ(przeglad->Panele[0]->text(), QStringLiteral("OSÓB:%1").arg(p.lista.size()));
        const bool wladanie = !p.co3.empty();
        EXPECT_EQ(FiltrPodmiotu.RodzajWladania, wladanie ? QStringLiteral("UŻYTKOWANIE WIECZYSTE") : QString());
        if (wladanie) {
            EXPECT_EQ(przeglad->cbKCH->currentText(), QStringLiteral("UŻYTKOWANIE WIECZYSTE"));
        }
        delete przeglad;
        // The browser's rows go with it.
        EXPECT_EQ(ile("T_WYBOR"), 0);
    }
}

TEST_F(PrzegladOsob, wrongDateIsRefusedBeforeAnySearchAndACorrectedSearchStartsAfresh)
{
    ScriptedResponder odpowiedzi;
    bool odrzucone = false;
    TfmPrzeglad_osoby *przeglad = szukaj(
        [&](TfmFiltr_osoba *f) {
            f->cbNazwisko->setEditText("KOWALSKI");
            f->cbKCH->setEditText(QStringLiteral("WŁASNOŚĆ"));
            f->edPoczatekOd->setText("2000-01-01");
            f->edPoczatekDo->setText("2030-12-31");
            f->edKoniecDo->setText("2020-02-30");
            f->btSzukaj->click();
            // Its message, the form open, nothing written, nothing found.
            odrzucone = f->isVisible();
            EXPECT_EQ(ile("T_WYBOR"), 0);
            EXPECT_EQ(WybranyKod, 0);
            f->edKoniecDo->clear();
            f->cbNazwisko->setEditText("O'BRIEN");
        });
    EXPECT_TRUE(odrzucone);
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Zła data okresu końca prawa DO"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Błąd"));
    ASSERT_NE(przeglad, nullptr);
    EXPECT_EQ(WybranyKod, kop);
    EXPECT_EQ(wiersze(1), (std::set<int>{9202}));
    // The parcel of KOWALSKI owned since no date is not found by its dates:
    // only holders with a start of the right in the period.
    EXPECT_EQ(wiersze(3), (std::set<int>{9301}));
    EXPECT_EQ(FiltrPodmiotu.PoczatekOd, przeglad->edPoczatekOd->text());
    EXPECT_EQ(przeglad->edPoczatekOd->text(), QStringLiteral("2000-01-01"));
}

TEST_F(PrzegladOsob, abandonedSearchOpensNothing)
{
    TfmPrzeglad_osoby *przeglad = szukaj(
        [](TfmFiltr_osoba *f) {
            f->cbNazwisko->setEditText("NOWAK");
            f->btPorzuc->click();
        },
        false);
    EXPECT_EQ(przeglad, nullptr);
    EXPECT_EQ(WybranyKod, 0);
    EXPECT_EQ(ile("T_WYBOR"), 0);
}

// ---- the browser -----------------------------------------------------------

TEST_F(PrzegladOsob, parcelsWithShareAreasValuesAndTheStockFilter)
{
    TfmPrzeglad_osoby *p = szukaj([](TfmFiltr_osoba *f) { f->cbNazwisko->setEditText("NOWAK"); });
    ASSERT_NE(p, nullptr);
    ustawNa(p, 9201);
    p->cbJednaOsoba->setChecked(true);
    const struct {
        bool uwzgledniac, wlasnosc;
        const char *dz;
        QString sumy;
        QStringList udzialy;
    } przypadki[] = {
        // 9401 in usufruct 1/2, 9402 owned without parts: the whole of it.
        {false, false, "DZ:2", QStringLiteral("POW.:CAŁ.:1,5000 | Z UDZ.:1,0000 | WARTOŚĆ:CAŁK.:12000,00 | Z UDZ.:7000,00"),
         {"1/2", "1/1"}},
        // Without "Uwzg. własn." the stock box changes nothing.
        {false, true, "DZ:2", QStringLiteral("POW.:CAŁ.:1,5000 | Z UDZ.:1,0000 | WARTOŚĆ:CAŁK.:12000,00 | Z UDZ.:7000,00"),
         {"1/2", "1/1"}},
        {true, true, "DZ:1", QStringLiteral("POW.:CAŁ.:1,0000 | Z UDZ.:0,5000 | WARTOŚĆ:CAŁK.:10000,00 | Z UDZ.:5000,00"),
         {"1/2"}},
        {true, false, "DZ:1", QStringLiteral("POW.:CAŁ.:0,5000 | Z UDZ.:0,5000 | WARTOŚĆ:CAŁK.:2000,00 | Z UDZ.:2000,00"),
         {"1/1"}},
    };
    for (const auto &c : przypadki) {
        SCOPED_TRACE(c.dz);
        p->cbUwzglWlasnosc->setChecked(c.uwzgledniac);
        p->cbWlasnosc->setChecked(c.wlasnosc);
        p->btDzialki->click();
        EXPECT_EQ(p->Panele[1]->text(), QString::fromUtf8(c.dz));
        EXPECT_EQ(p->Panele[2]->text(), c.sumy);
        EXPECT_EQ(kolumna(p->QDzialki, "cUdzial"), c.udzialy);
        // The persons chosen are gone once the list is read.
        EXPECT_TRUE(wiersze(4).empty());
    }
    p->cbUwzglWlasnosc->setChecked(false);
    p->btDzialki->click();
    EXPECT_EQ(kolumna(p->QDzialki, "cPow"), (QStringList{"1,0000", "0,5000"}));
    EXPECT_EQ(kolumna(p->QDzialki, "cPowUdz"), (QStringList{"0,5000", "0,5000"}));
    EXPECT_EQ(kolumna(p->QDzialki, "cWartUdz"), (QStringList{"5000,00", "2000,00"}));
    EXPECT_EQ(kolumna(p->QDzialki, "cObrebJE"), (QStringList{"0001-Alfa", "0001-Alfa"}));
    // The unit Beta holds none of them.
    p->dblJE->setKeyValue(9002);
    p->btDzialki->click();
    EXPECT_EQ(p->Panele[1]->text(), QStringLiteral("DZ:0"));
}

TEST_F(PrzegladOsob, theChosenPersonsEveryOneTheSelectedOnesAndNoneAfterTheLandUses)
{
    TfmPrzeglad_osoby *p = szukaj([](TfmFiltr_osoba *f) { f->cbNazwisko->setEditText("%"); });
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->QOsoby->recordCount(), 4);
    // Nobody marked, "Dla jednej osoby" clear: everybody listed, also when
    // the clerk moved to one of them.
    testsupport::clickGridRow(p->DBGrid1, 1);
    p->btDzialki->click();
    EXPECT_EQ(p->Panele[1]->text(), QStringLiteral("DZ:3"));
    EXPECT_EQ(kolumna(p->QDzialki, "numer"), (QStringList{"1", "1", "2", "4"}));
    // The selected persons.
    zaznacz(p, {9202, 9203});
    p->btDzialki->click();
    EXPECT_EQ(kolumna(p->QDzialki, "numer"), (QStringList{"1", "4"}));

    // A double click on the list takes the marks away. The land uses of
    // ANNA alone, in a window of their own.
    testsupport::doubleClickGridRow(p->DBGrid1, 0);
    EXPECT_FALSE(p->DBGrid1->hasMarks());
    ustawNa(p, 9201);
    p->cbJednaOsoba->setChecked(true);
    p->btRGR->click();
    auto *rgr = p->findChild<TfmPrzeglad_osoby_RGR *>();
    ASSERT_NE(rgr, nullptr);
    EXPECT_EQ(rgr->windowTitle(),
              QStringLiteral("RODZAJE UŻYTKOWANIA GRUNTU:NOWAK ANNA PESEL: 80010100000: CAŁA BAZA"));
    EXPECT_EQ(rgr->spRGR->recordCount(), 2);
    EXPECT_EQ(rgr->lbSumy->text(), QStringLiteral("SUMY: POWIERZCHNIA:1,5000  WARTOŚĆ:67500,00"));
    EXPECT_TRUE(wiersze(4).empty());
    // "Bez WU" with ANNA's kind: natural persons own 9402 and nothing of 9401.
    p->cbBezWU->setChecked(true);
    p->btRGR->click();
    const QList<TfmPrzeglad_osoby_RGR *> okna = p->findChildren<TfmPrzeglad_osoby_RGR *>();
    ASSERT_EQ(okna.size(), 2);
    EXPECT_EQ(okna.last()->lbSumy->text(), QStringLiteral("SUMY: POWIERZCHNIA:0,5000  WARTOŚĆ:12500,00"));

    // Then "Działki" for KOWALSKI: his parcel only, not ANNA's.
    ustawNa(p, 9203);
    p->btDzialki->click();
    EXPECT_EQ(kolumna(p->QDzialki, "numer"), (QStringList{"4"}));
    EXPECT_EQ(p->Panele[1]->text(), QStringLiteral("DZ:1"));
    delete p;
    EXPECT_EQ(ile("T_WYBOR"), 0);
}

// The server goes away before "Działki" is pressed again: the message is
// shown, and the status bar keeps neither the wait nor the last list's count
// and sums beside the empty list; with the server back the list comes again.
TEST_F(PrzegladOsob, aFailedReadOfTheParcelsLeavesNothingOfTheLastOne)
{
    TfmPrzeglad_osoby *p = szukaj([](TfmFiltr_osoba *f) { f->cbNazwisko->setEditText("%"); });
    ASSERT_NE(p, nullptr);
    p->btDzialki->click();
    ASSERT_EQ(p->Panele[1]->text(), QStringLiteral("DZ:3"));
    ASSERT_FALSE(p->Panele[2]->text().isEmpty());

    // From the server's own database: a database's connections are not
    // refused from inside it.
    platform::db::ConnectionParams serwer = admin();
    serwer.database = QStringLiteral("postgres");
    platform::db::Connection administrator;
    administrator.setParams(serwer);
    administrator.open();
    const auto wpusc = [&](bool tak) {
        sqltest::exec(administrator, QStringLiteral("alter database %1 allow_connections %2")
                                         .arg(databaseName(), tak ? "true" : "false"));
    };
    const auto serwerWraca = qScopeGuard([&] { wpusc(true); });
    wpusc(false);
    const int pid = intOf(c(), "select pg_backend_pid()");
    sqltest::exec(administrator, QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid));

    ScriptedResponder okna;
    platform::ui::deliverGuarded([&] {
        p->btDzialki->click();
        return true;
    });
    ASSERT_EQ(okna.shown().size(), 1u);
    EXPECT_EQ(okna.shown()[0].text, QStringLiteral("Utracono połączenie z serwerem bazy danych."));
    EXPECT_FALSE(p->QDzialki->isActive());
    EXPECT_EQ(p->Panele[1]->text(), QString());
    EXPECT_EQ(p->Panele[2]->text(), QString());

    wpusc(true);
    p->btDzialki->click();
    EXPECT_EQ(p->Panele[1]->text(), QStringLiteral("DZ:3"));
}

TEST_F(PrzegladOsob, stockSharesForTheOneStockKindAndThroughTheMenu)
{
    TfmPrzeglad_osoby *p = szukaj([](TfmFiltr_osoba *f) { f->cbNazwa->setEditText("GMINA ALFA"); });
    ASSERT_NE(p, nullptr);
    // One stock kind: no menu, the statement at once. The municipality owns
    // 9401 (1 ha, 10000, usufruct 1/2 + 1/2) and 9403 (0.20 ha, no value,
    // usufruct 1/1): ownership less usufruct is nothing.
    const QString sumy = QStringLiteral(
        "P.WŁ:1,2000 | P.WU:1,2000 | P.WŁ-WU:0,0000 | W.WŁ:10000,00 | W.WU:10000,00 | W.WŁ-WU:0,00");
    p->btZestawDzialek->click();
    EXPECT_FALSE(p->pmZasob->isVisible());
    EXPECT_EQ(p->Panele[2]->text(), sumy);
    EXPECT_EQ(kolumna(p->QUdzialy, "cPowWl"), (QStringList{"1,0000", "0,20"}));
    EXPECT_EQ(kolumna(p->QUdzialy, "cWartWl"), (QStringList{"10000,00", ""}));
    EXPECT_EQ(kolumna(p->QUdzialy, "cPowWlWu"), (QStringList{"", ""}));
    EXPECT_EQ(kolumna(p->QUdzialy, "cObrebJE"), (QStringList{"0001-Alfa", "Brzeg-Alfa"}));
    EXPECT_EQ(p->DBGrid3->maximumHeight(), 250);
    EXPECT_TRUE(wiersze(4).empty());
    EXPECT_EQ(ile("T_DZIALKA_UDZIAL"), 2);

    // With the stock filter on and the box clear: parcels outside the stock,
    // of which the municipality holds none.
    p->cbUwzglWlasnosc->setChecked(true);
    p->btZestawDzialek->click();
    EXPECT_EQ(p->QUdzialy->recordCount(), 0);
    p->cbUwzglWlasnosc->setChecked(false);

    // Two stock kinds: the menu offers those present.
    sql("insert into M_ZASOB (rodzajSIT) values (3)");
    p->btZestawDzialek->click();
    EXPECT_TRUE(p->miGmina->isEnabled());
    EXPECT_TRUE(p->miSkarb->isEnabled());
    EXPECT_FALSE(p->miPowiat->isEnabled());
    p->pmZasob->hide();
    p->miGmina->trigger();
    EXPECT_EQ(p->Panele[2]->text(), sumy);

    // A stock kind without its person kind: the message, nothing written.
    sql("delete from M_ZASOB; insert into M_ZASOB (rodzajSIT) values (38)");
    sql(QStringLiteral("delete from T_DZIALKA_UDZIAL where kop = %1").arg(kop));
    ScriptedResponder odpowiedzi;
    p->btZestawDzialek->click();
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("BRAK KODU RODAJU GMINY !"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("BŁĄD"));
    EXPECT_TRUE(wiersze(4).empty());
    EXPECT_EQ(ile("T_DZIALKA_UDZIAL"), 0);
}

TEST_F(PrzegladOsob, feePrintoutOfAPersonHoldingThroughAMarriageAndOfOneWithoutFees)
{
    TfmPrzeglad_osoby *p = szukaj([](TfmFiltr_osoba *f) { f->cbNazwisko->setEditText("%"); });
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->btOplaty->isEnabled());
    // NOWAK JAN holds 9403 only through the marriage, which pays the fee.
    ustawNa(p, 9204);
    bool opcje = false;
    whenModal<TfmOpcjeM_wieczysci>([&](TfmOpcjeM_wieczysci *o) {
        opcje = true;
        EXPECT_EQ(o->Kop, kop);
        EXPECT_EQ(o->cbRodzajOplat->currentText(), QStringLiteral("(Wszystkie prawa)"));
        EXPECT_EQ(wiersze(9), (std::set<int>{9403}));
        EXPECT_EQ(ile("T_WIECZYSCI", "and kos = 9210 and kd = 9403"), 1);
        EXPECT_EQ(p->Panele[2]->text(), QString()) << "no 'please wait' over the options";
        o->btZamknij->click();
    });
    p->btOplaty->click();
    EXPECT_TRUE(opcje);
    EXPECT_EQ(ile("T_WIECZYSCI"), 0);
    EXPECT_TRUE(wiersze(9).empty());
    EXPECT_TRUE(wiersze(10).empty());
    EXPECT_EQ(p->Panele[2]->text(), QString());

    // KOWALSKI pays nothing: the message, nothing left behind.
    ustawNa(p, 9203);
    ScriptedResponder odpowiedzi;
    p->btOplaty->click();
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("BRAK OPŁAT DLA TEJ OSOBY !"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("INFO"));
    EXPECT_TRUE(wiersze(9).empty());
    EXPECT_TRUE(wiersze(10).empty());
    delete p;

    // Without the printout right the button is off.
    Uprawnienia = PRAWO_PRZEGLADANIE;
    TfmPrzeglad_osoby *bez = szukaj([](TfmFiltr_osoba *f) { f->cbNazwisko->setEditText("%"); });
    ASSERT_NE(bez, nullptr);
    EXPECT_FALSE(bez->btOplaty->isEnabled());
}

} // namespace
