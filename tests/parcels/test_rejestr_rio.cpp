// "Obiekty" > "Działki wyłączone z zasobu": the stock and the excluded
// parcels (singly and through a switched-off group, green), excluding and
// restoring, the refusal for group parcels and the configurator it opens,
// the search kept across moves, the print's work rows, kz2 inside a change.
#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "parcels/ModulDzialek.h"
#include "parcels/details/fmED_uwagi.h"
#include "parcels/excluded/RejestrRIO.h"
#include "parcels/excluded/frmRejestrRIO.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "parcels/register/fmOpcjeDrukDzialki.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QCheckBox>
#include "tests/support/GridMarks.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using platform::ui::DBGrid;
using platform::ui::ScriptedResponder;
using sqltest::intOf;

namespace {

class RejestrRIOTest : public testsupport::AppDatabaseSuite<RejestrRIOTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_rejestr_rio"); }
    static bool usesDMsp() { return true; }
    static void prepareDatabase()
    {
        sql(QStringLiteral(
            "insert into M_JE (kod, teryt, nazwa) overriding system value values (1, '1412011', 'Miasto');"
            "insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values "
            "(1, 1, 'M', '0001', 'Centrum', 0);"
            "insert into M_OSP (kod, nazwa) values (90001, 'Gmina Wzorcowa');"
            "insert into gmina.sl_grupa (kod, symbol, opis) values (2, '1.2', 'gminy');"));
    }

protected:
    void SetUp() override
    {
        testsupport::AppDatabaseSuite<RejestrRIOTest>::SetUp();
        Uprawnienia = PRAWA_WSZYSTKIE;
        KodZmiany = 0;
        // 1, 2, 5 in the stock; 3 off through group 2 (also with rio = 0);
        // 4 excluded singly; 6 closed.
        sql(QStringLiteral(
            "delete from M_PODMIOT; delete from M_UWAGI; delete from S_DZIALKA; delete from M_DZIALKA;"
            "insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl, rio, kz) overriding system value values "
            "(1, 1, 1, '1', 0.1, 4, 0, null), (2, 1, 2, '2', 0.2, 2, 0, null), (3, 1, 3, '3', 0.3, 4, 0, null), "
            "(4, 1, 4, '4', 0.4, 4, 1, null), (5, 1, 5, '5', 0.5, 4, 0, null), (6, 1, 6, '6', 0.6, 4, 0, 3);"
            "insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, grupa, grupa_wybor, kz) values "
            "(3, 1, 90001, 2, 0, null), (1, 1, 90001, 2, 0, 5);"
            "insert into M_UWAGI (rodzaj, obiekt, tresc) values (10, 2, 'ogrodzona'), (1, 2, 'z EGiB');"));
    }
    void TearDown() override
    {
        Uprawnienia = 0;
        KodZmiany = 0;
        testsupport::AppDatabaseSuite<RejestrRIOTest>::TearDown();
    }

    static QStringList numery(platform::db::Query *q)
    {
        QStringList n;
        const int f = q->fieldIndex(QStringLiteral("numer"));
        for (int w = 0; w < q->recordCount(); ++w)
            n << q->valueAt(w, f).toString();
        return n;
    }
    // Ctrl+click on each row of a list that has no marks yet.
    static void zaznacz(DBGrid *g, std::initializer_list<int> wiersze)
    {
        EXPECT_FALSE(g->hasMarks());
        testsupport::markGridRows(g, wiersze);
    }
    int rio(int kod) { return intOf(*dm->ADO, QStringLiteral("select rio from M_DZIALKA where kod = %1").arg(kod)); }
};

// The two lists as the menu opens them: contents, areas, remarks, status
// panels, green rows.
TEST_F(RejestrRIOTest, ListyZMenu)
{
    ZarejestrujModulDzialek();
    const OtwieraczAkcji akcja = OtwieraczAkcjiMenu(QStringLiteral("actionRejestrRIO"));
    ASSERT_TRUE(bool(akcja));
    bool byl = false;
    testsupport::whenModal<TfrmRejestrRIO>([&](TfrmRejestrRIO *f) {
        byl = true;
        EXPECT_EQ(numery(f->qrDzialki), (QStringList{"1", "2", "5"}));
        EXPECT_EQ(numery(f->qrRIO), (QStringList{"3", "4"}));
        EXPECT_EQ(f->qrDzialki->valueAt(1, f->qrDzialki->fieldIndex(QStringLiteral("pow_dz"))).toString(),
                  QStringLiteral("0,20"));
        EXPECT_EQ(f->qrDzialki->valueAt(1, f->qrDzialki->fieldIndex(QStringLiteral("uwagi"))).toString(),
                  QStringLiteral("ogrodzona\nz EGiB"));
        EXPECT_EQ(f->Panel1->text(), QStringLiteral("Działki w zasobie : 3"));
        EXPECT_EQ(f->Panel2->text(), QStringLiteral("Działki wyłączone z zasobu : 2 w tym wg grup rejestrowych : 1"));
        EXPECT_TRUE(f->CheckBox3->isEnabled());
        EXPECT_TRUE(f->DBGridRIO->cellStyle(0, 0).background.isValid());
        EXPECT_FALSE(f->DBGridRIO->cellStyle(1, 0).background.isValid());
        // The current row is no mark: nothing to print until a row is marked.
        testsupport::clickGridRow(f->DBGridRIO, 1);
        EXPECT_FALSE(f->btnDrukujDzialkiRIO->isEnabled());
        testsupport::clickGridRow(f->DBGridRIO, 1, Qt::ControlModifier);
        EXPECT_TRUE(f->btnDrukujDzialkiRIO->isEnabled());
        testsupport::clickGridRow(f->DBGridRIO, 1, Qt::ControlModifier);
        EXPECT_FALSE(f->btnDrukujDzialkiRIO->isEnabled());
        f->CheckBox3->setChecked(true);
        EXPECT_EQ(numery(f->qrRIO), (QStringList{"3"}));
        f->CheckBox3->setChecked(false);
        f->btnZamknij->click();
    });
    akcja();
    EXPECT_TRUE(byl);
}

// "Dodaj -->" without a selection takes the current row; with one, every
// selected row. "<-- Usuń" restores a selection of single exclusions.
TEST_F(RejestrRIOTest, WylaczanieIPrzywracanie)
{
    TfrmRejestrRIO f;
    f.show();
    f.btnDodajClick();
    EXPECT_EQ(rio(1), 1);
    EXPECT_EQ(numery(f.qrDzialki), (QStringList{"2", "5"}));
    zaznacz(f.DBGridDzialki, {0, 1});
    f.btnDodaj->click();
    EXPECT_EQ(rio(2), 1);
    EXPECT_EQ(rio(5), 1);
    EXPECT_TRUE(f.qrDzialki->isEmpty());
    EXPECT_FALSE(f.btnDodaj->isEnabled());
    EXPECT_EQ(f.Panel1->text(), QStringLiteral("Brak działek spełniajacych podane kryteria!"));
    EXPECT_EQ(numery(f.qrRIO), (QStringList{"1", "2", "3", "4", "5"}));
    // Parcels 1, 4 and 5, all excluded singly.
    zaznacz(f.DBGridRIO, {0, 3, 4});
    f.btnUsunx->click();
    EXPECT_EQ(rio(1), 0);
    EXPECT_EQ(rio(4), 0);
    EXPECT_EQ(rio(5), 0);
    EXPECT_EQ(numery(f.qrDzialki), (QStringList{"1", "4", "5"}));
    EXPECT_EQ(numery(f.qrRIO), (QStringList{"2", "3"}));
}

// A selection with one group parcel restores none and asks; "Nie" leaves
// everything, "Tak" opens the configurator and both lists are refreshed
// whatever it returns.
TEST_F(RejestrRIOTest, GrupaOdmowaIKonfigurator)
{
    TfrmRejestrRIO f;
    f.show();
    int konfigurator = 0;
    f.PokazKonfigurator = [&] {
        ++konfigurator;
        // Its "Zastosuj" switched the group on, then "Anuluj".
        sql(QStringLiteral("update M_PODMIOT set grupa_wybor = 1 where grupa = 2 and kz is null"));
        return int(platform::ui::mrCancel);
    };
    zaznacz(f.DBGridRIO, {0, 1});
    {
        ScriptedResponder odpowiedzi({platform::ui::mrNo});
        f.btnUsunx->click();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Pytanie"));
        EXPECT_TRUE(odpowiedzi.shown()[0].text.startsWith(QStringLiteral("Brak możliwości przywrócenia")));
    }
    EXPECT_EQ(rio(4), 1);
    EXPECT_EQ(konfigurator, 0);
    {
        ScriptedResponder odpowiedzi({platform::ui::mrYes});
        f.btnUsunx->click();
    }
    EXPECT_EQ(konfigurator, 1);
    EXPECT_EQ(rio(4), 1);
    EXPECT_EQ(numery(f.qrDzialki), (QStringList{"1", "2", "3", "5"}));
    EXPECT_EQ(numery(f.qrRIO), (QStringList{"4"}));
    EXPECT_FALSE(f.CheckBox3->isEnabled());
}

// The search condition keeps the left list restricted after moves; one
// filter dialog serves every search.
TEST_F(RejestrRIOTest, SzukanieZostajePoPrzeniesieniu)
{
    TfrmRejestrRIO f;
    f.show();
    int pokazan = 0;
    TfmFILTR_dzialka *pierwszy = nullptr;
    f.PokazFiltr = [&](TfmFILTR_dzialka &filtr) {
        ++pokazan;
        if (!pierwszy)
            pierwszy = &filtr;
        EXPECT_EQ(&filtr, pierwszy);
        filtr.Warunek = QStringLiteral("d.numer in ('2', '5')");
        return int(platform::ui::mrOk);
    };
    f.btnFiltrClick();
    EXPECT_EQ(numery(f.qrDzialki), (QStringList{"2", "5"}));
    f.btnDodajClick();
    EXPECT_EQ(numery(f.qrDzialki), (QStringList{"5"}));
    f.qrRIO->locate(QStringLiteral("kod"), {2});
    f.btnUsunxClick();
    EXPECT_EQ(numery(f.qrDzialki), (QStringList{"2", "5"}));
    f.btnFiltrClick();
    EXPECT_EQ(pokazan, 2);
}

// "Uwagi..." follows the row scrolled to, in either list, and opens the
// remarks of that parcel (new ones of kind 10); a double click on the right
// grid does the same.
TEST_F(RejestrRIOTest, UwagiDzialki)
{
    TfrmRejestrRIO f;
    f.show();
    EXPECT_FALSE(f.btnUwagi->isEnabled()); // the right list's first row has none
    f.qrDzialki->locate(QStringLiteral("kod"), {2});
    EXPECT_EQ(f.AktualnaDzialka(), 2);
    EXPECT_TRUE(f.btnUwagi->isEnabled());
    int obiekt = 0, rodzaj = 0;
    testsupport::whenModal<TfmED_uwagi>([&](TfmED_uwagi *u) {
        obiekt = u->Obiekt;
        rodzaj = u->RodzajObiektu;
        u->reject();
    });
    f.btnUwagi->click();
    EXPECT_EQ(obiekt, 2);
    EXPECT_EQ(rodzaj, 10);
}

// The keyboard and the mouse as the clerk uses them in the form opened from
// the menu: Ctrl+F searches from inside a grid, a double click on the right
// grid opens the remarks of the row clicked even while "Uwagi..." is
// disabled, and Esc pressed in a grid closes the form.
TEST_F(RejestrRIOTest, KlawiszeIPodwojneKlikniecie)
{
    ZarejestrujModulDzialek();
    const OtwieraczAkcji akcja = OtwieraczAkcjiMenu(QStringLiteral("actionRejestrRIO"));
    ASSERT_TRUE(bool(akcja));
    int szukan = 0, obiekt = 0;
    bool uwagiWlaczone = true, zamknieta = false;
    testsupport::whenModal<TfrmRejestrRIO>([&](TfrmRejestrRIO *f) {
        f->PokazFiltr = [&](TfmFILTR_dzialka &) {
            ++szukan;
            return int(platform::ui::mrCancel);
        };
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->DBGridDzialki->setFocus();
        QTest::keyClick(f->DBGridDzialki, Qt::Key_F, Qt::ControlModifier);
        f->DBGridRIO->setFocus();
        QTest::keyClick(f->DBGridRIO, Qt::Key_F, Qt::ControlModifier);

        // Parcel 4, the right list's second row, has no remarks.
        const QRect wiersz = f->DBGridRIO->visualRect(f->DBGridRIO->model()->index(1, 0));
        QTest::mouseClick(f->DBGridRIO->viewport(), Qt::LeftButton, {}, wiersz.center());
        uwagiWlaczone = f->btnUwagi->isEnabled();
        testsupport::whenModal<TfmED_uwagi>([&](TfmED_uwagi *u) {
            obiekt = u->Obiekt;
            u->reject();
        });
        QTest::mouseDClick(f->DBGridRIO->viewport(), Qt::LeftButton, {}, wiersz.center());

        f->DBGridDzialki->setFocus();
        QTest::keyClick(f->DBGridDzialki, Qt::Key_Escape);
        zamknieta = !f->isVisible();
        if (!zamknieta)
            f->reject();
    });
    akcja();
    EXPECT_EQ(szukan, 2);
    EXPECT_FALSE(uwagiWlaczone);
    EXPECT_EQ(obiekt, 4);
    EXPECT_TRUE(zamknieta);
}

// Printing the selected excluded parcels: the options form gets them with the
// criterion and no work rows of the key are left.
TEST_F(RejestrRIOTest, DrukBezWierszyRoboczych)
{
    TfrmRejestrRIO f;
    f.show();
    zaznacz(f.DBGridRIO, {0, 1});
    EXPECT_TRUE(f.btnDrukujDzialkiRIO->isEnabled());
    int wybrane = -1;
    QString kryterium;
    testsupport::whenModal<TfmOpcjeDrukDzialki>([&](TfmOpcjeDrukDzialki *o) {
        wybrane = intOf(*dm->ADO, QStringLiteral("select count(*) from T_WYBOR where co = 5 and kop = %1").arg(o->Kop));
        kryterium = o->Kryterium();
        o->reject();
    });
    f.btnDrukujDzialkiRIO->click();
    EXPECT_EQ(wybrane, 2);
    EXPECT_EQ(kryterium, QStringLiteral("DZIAŁKI WYŁĄCZONE Z ZASOBU"));
    EXPECT_EQ(intOf(*dm->ADO, QStringLiteral("select count(*) from T_WYBOR")), 0);
    EXPECT_EQ(intOf(*dm->ADO, QStringLiteral("select count(*) from T_DZIALKA_UDZIAL")), 0);
}

// Inside an open register change rio carries kz2, and the kept version names
// the change; outside it kz2 stays.
TEST_F(RejestrRIOTest, RioWZmianieNiesieKz2)
{
    KodZmiany = 41;
    SetRIO({1, 2}, 1);
    EXPECT_EQ(intOf(*dm->ADO, QStringLiteral("select count(*) from M_DZIALKA where kz2 = 41 and rio = 1")), 2);
    EXPECT_EQ(intOf(*dm->ADO, QStringLiteral("select count(*) from S_DZIALKA where kz = 41 and rio = 0")), 2);
    KodZmiany = 0;
    SetRIO({5}, 1);
    EXPECT_EQ(intOf(*dm->ADO, QStringLiteral("select kz2 is null from M_DZIALKA where kod = 5")), 1);
}

} // namespace
