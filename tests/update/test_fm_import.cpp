// The review of an update run opened from the main menu's "Raporty", offscreen,
// on the fixture run of the update tests: the counts, the marks of each list
// written to its buffer, the restore marks kept across a reopen, an ended run
// shown read-only, and the register version of a changed holder.
#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/UpdateRunsFixture.h"
#include "tests/support/WhenModal.h"
#include "tests/update/PrzegladZMenu.h"
#include "update/ModulAktualizacji.h"
#include "update/fmImport.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <QCheckBox>

using platform::ui::DBGrid;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;
using testsupport::whenModal;
namespace ui = platform::ui;

namespace {

class ImportTest : public testsupport::AppDatabaseSuite<ImportTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_update_import"); }
    static void prepareDatabase()
    {
        sql(QString::fromUtf8(kUpdateRunsFixture));
        sql(QStringLiteral("select IMP_START(IMP_OTWORZ('Aktualizacja testowa'))"));
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        ZarejestrujModulAktualizacji();
        Uprawnienia = PRAWA_WSZYSTKIE;
        kop = intOf(c(), "select kod from IMPORT");
        ui::setResponder([this](const ui::MessageRequest &r) {
            komunikaty << r.caption + ": " + r.text;
            return ui::mrOk;
        });
    }
    void TearDown() override
    {
        ui::setResponder({});
        AppDatabaseSuite::TearDown();
    }
    platform::db::Connection &c() { return *dm->ADO; }

    void wPrzegladzie(std::function<void(TfmImport *)> krok) { PrzegladZMenu(krok); }

    // Opens the review of this fixture's run by its key, whatever its state.
    void wPrzegladzieRunu(std::function<void(TfmImport *)> krok)
    {
        bool byl = false;
        whenModal<TfmImport>([&](TfmImport *f) {
            byl = true;
            krok(f);
            f->reject();
        });
        PokazImport(kop);
        EXPECT_TRUE(byl);
    }

    QString rows(const QString &select)
    {
        return valueOf(c(), "select coalesce(string_agg(r, ' | '), '') from (" + select + ") x(r)").toString();
    }
    // Every mark of the run, buffer by buffer.
    QString znaczniki()
    {
        return rows(QStringLiteral(
            "select 'O' || osoba || '=' || zapisac from (select * from IMP_OSOBA where kop = %1 order by osoba) o union all "
            "select 'D' || kd || '=' || zapisac || Przywrocic from (select * from IMP_DZIALKA where kop = %1 order by kd) d union all "
            "select 'U' || kdM || '=' || zapisac from IMP_DZIALKA_USUN where kop = %1 union all "
            "select 'P' || kodSIT || '=' || zapisac from (select * from IMP_PODMIOT where kop = %1 order by kodSIT) p union all "
            "select 'PU' || kodSIT || '=' || zapisac from IMP_PODMIOT_USUN where kop = %1").arg(kop));
    }

    int kop = 0;
    QStringList komunikaty;
};

TEST_F(ImportTest, ShowsTheCountsOfTheRun)
{
    wPrzegladzie([](TfmImport *f) {
        QStringList l;
        for (const char *k : {"nowe_f", "nowe_p", "nowe_g", "zmien_f", "zmien_p", "zmien_g", "nowe_dz", "zmien_dz",
                              "usun_dz", "nowe_podm", "zmien_podm", "usun_podm", "przywroc_dz"})
            l << f->liczniki.value(k)->text();
        EXPECT_EQ(l.join(' '), "1 0 0 1 0 0 2 1 1 3 2 1 1");
        EXPECT_TRUE(f->cbNoweDzialki->isEnabled() && f->cbNoweDzialki->isChecked());
        EXPECT_TRUE(f->cbDzialkiDoUsuniecia->isChecked());
        EXPECT_TRUE(f->cbDoPrzywrocenia->isEnabled());
        EXPECT_TRUE(f->btWydruk->isEnabled());
        EXPECT_TRUE(f->btPodglad->isEnabled());
        EXPECT_TRUE(f->statusBar->currentMessage().isEmpty());
        // The new parcels' areas read as Polish numbers, to the right.
        f->pageImport->setCurrentWidget(f->tsPodmioty);
        const QModelIndex pow = f->gridQDNP->model()->index(0, 1);
        EXPECT_TRUE(pow.data().toString().contains(u',')) << pow.data().toString().toStdString();
        EXPECT_FALSE(pow.data().toString().contains(u'.'));
        EXPECT_TRUE(pow.data(Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight));
    });
    // Changed behind the review, the counts are read again when the clerk
    // comes back to its window.
    wPrzegladzie([&](TfmImport *f) {
        exec(c(), QString("update IMP_DZIALKA_USUN set kop = -kop where kop = %1").arg(kop));
        QEvent wyjscie(QEvent::WindowDeactivate), powrot(QEvent::WindowActivate);
        QApplication::sendEvent(f, &wyjscie);
        QApplication::sendEvent(f, &powrot);
        exec(c(), QString("update IMP_DZIALKA_USUN set kop = -kop where kop = -%1").arg(kop));
        EXPECT_EQ(f->liczniki.value("usun_dz")->text(), "0");
        EXPECT_FALSE(f->cbDzialkiDoUsuniecia->isEnabled());
    });
}

// A legal person's long name and registry court break into lines: the page
// of changed legal persons still fits the clerk's 1366 pixels.
TEST_F(ImportTest, ChangedLegalPersonsFitTheScreen)
{
    wPrzegladzie([](TfmImport *f) {
        f->pageImport->setCurrentWidget(f->tsOsoby);
        f->PageOsoby->setCurrentIndex(1);
        const QString dlugi = QStringLiteral(
            "Nazwa: PRZEDSIĘBIORSTWO PRODUKCYJNO-HANDLOWO-USŁUGOWE „ZIELONKA-BUDOWNICTWO” SPÓŁKA Z OGRANICZONĄ "
            "ODPOWIEDZIALNOŚCIĄ SPÓŁKA KOMANDYTOWA\nSąd rejestrowy: SĄD REJONOWY DLA M. ST. WARSZAWY W WARSZAWIE, "
            "XIV WYDZIAŁ GOSPODARCZY KRAJOWEGO REJESTRU SĄDOWEGO");
        f->lbEGP->setText(dlugi);
        f->lbRolvanaP->setText(dlugi);
        EXPECT_LE(f->minimumSizeHint().width(), 1366);
    });
}

// As the review opens and at the clerk's 1366 pixels, the changed persons'
// pages give the room to what they show: the mark's column as narrow as its
// title, the name beside it whole, and the two panes of a page without rows
// still readable.
TEST_F(ImportTest, ChangedPersonsPagesShareTheirWidth)
{
    wPrzegladzie([](TfmImport *f) {
        for (const int szerokosc : {f->width(), 1366}) {
            SCOPED_TRACE(szerokosc);
            f->resize(szerokosc, 700);
            f->pageImport->setCurrentWidget(f->tsOsoby);
            f->PageOsoby->setCurrentIndex(0);
            QApplication::processEvents();
            DBGrid *g = f->QFZ.grid;
            ASSERT_EQ(g->model()->rowCount(), 1);
            EXPECT_LT(g->columnWidth(0), g->columnWidth(1));
            EXPECT_LE(g->columnWidth(0), g->horizontalHeader()->sectionSizeHint(0));
            // The width the view's own delegate needs to draw the name uncut.
            const int calaNazwa = static_cast<QAbstractItemView *>(g)->sizeHintForColumn(1);
            EXPECT_GE(g->columnWidth(1), calaNazwa) << g->model()->index(0, 1).data().toString().toStdString();
            EXPECT_LE(g->columnViewportPosition(1) + g->columnWidth(1), g->viewport()->width());

            f->PageOsoby->setCurrentIndex(1);
            QApplication::processEvents();
            ASSERT_EQ(f->QPZ.grid->model()->rowCount(), 0);
            for (QLabel *panel : {f->lbEGP, f->lbRolvanaP})
                EXPECT_GE(panel->parentWidget()->width(), 200);
        }
    });
}

// Each list's buttons write that list's rows of its buffer, and nothing else.
TEST_F(ImportTest, EachListsButtonsWriteItsBuffer)
{
    struct Przypadek {
        const char *lista;
        std::function<TfmImport::Lista &(TfmImport *)> otworz;
        QString wszystkie, zadne, przelacz; // marks after all, none, then the toggle
    };
    const QString nic = "O11=0 | O13=0 | D101=00 | D102=00 | D104=00 | D105=01 | U3=0 | "
                        "P1001=0 | P1002=0 | P1005=0 | P1006=0 | P1007=0 | PU1004=0";
    auto z = [&](std::initializer_list<const char *> jedynki) {
        QString s = nic;
        for (const char *j : jedynki)
            s.replace(QString(j) + "=0", QString(j) + "=1");
        return s;
    };
    const std::vector<Przypadek> przypadki = {
        {"QFZ", [](TfmImport *f) -> TfmImport::Lista & {
             f->pageImport->setCurrentWidget(f->tsOsoby);
             return f->QFZ;
         }, z({"O11"}), nic, z({"O11"})},
        {"QDU", [](TfmImport *f) -> TfmImport::Lista & {
             f->pageImport->setCurrentWidget(f->tsDzialki);
             return f->QDU;
         }, z({"U3"}), nic, z({"U3"})},
        {"QPN", [](TfmImport *f) -> TfmImport::Lista & { // the first new parcel, 104
             f->pageImport->setCurrentWidget(f->tsPodmioty);
             return f->QPN;
         }, z({"P1005"}), nic, z({"P1005"})},
        {"QPZ1", [](TfmImport *f) -> TfmImport::Lista & { // parcel 101: two changed shares
             f->pageImport->setCurrentWidget(f->tsPodmioty);
             f->PagePodmioty->setCurrentIndex(1);
             return f->QPZ1;
         }, z({"P1001", "P1002"}), nic, z({"P1001"})},
        {"QPU", [](TfmImport *f) -> TfmImport::Lista & { // vanished parcel 3
             f->pageImport->setCurrentWidget(f->tsPodmioty);
             f->PagePodmioty->setCurrentIndex(2);
             return f->QPU;
         }, z({"PU1004"}), nic, z({"PU1004"})},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.lista);
        wPrzegladzie([&](TfmImport *f) {
            TfmImport::Lista &l = p.otworz(f);
            ASSERT_FALSE(l.q->isEmpty());
            l.btWszystkie->click();
            EXPECT_EQ(znaczniki(), p.wszystkie);
            l.btZadne->click();
            EXPECT_EQ(znaczniki(), p.zadne);
            l.btZaznacz->click();
            EXPECT_EQ(znaczniki(), p.przelacz);
            l.btZaznacz->click();
            EXPECT_EQ(znaczniki(), nic);
        });
    }
}

TEST_F(ImportTest, RestoreMarksStayAcrossAReopen)
{
    wPrzegladzie([&](TfmImport *f) {
        f->pageImport->setCurrentWidget(f->tsDzialki);
        ASSERT_EQ(f->qrDzialkiDoPrzywrocenia->recordCount(), 1);
        const int kolumna = 2; // "Przywrócić"
        f->DBGrid13CellClick(0, kolumna);
        EXPECT_EQ(komunikaty.last(), "Informacja: Działka o numerze 5 nie bedzie przywracana do zasobu!");
        EXPECT_EQ(f->qrDzialkiDoPrzywrocenia->field("przyw").toString(), "Nie");
    });
    // The clerk's cleared mark is kept when he opens the review again.
    wPrzegladzie([&](TfmImport *f) {
        EXPECT_EQ(f->qrDzialkiDoPrzywrocenia->field("przyw").toString(), "Nie");
        f->UpdateStatus(true);
        EXPECT_EQ(f->qrDzialkiDoPrzywrocenia->field("przyw").toString(), "Tak");
        f->DBGrid13CellClick(0, 2);
        f->DBGrid13CellClick(0, 2);
        EXPECT_EQ(komunikaty.last(), "Informacja: Działka 5 zostanie przywrócona do zasobu!");
    });
    EXPECT_EQ(intOf(c(), QString("select Przywrocic from IMP_DZIALKA where kop = %1 and kd = 105").arg(kop)), 1);
}

TEST_F(ImportTest, DoubleClickShowsTheRegistersHolderOfAChangedOneOnly)
{
    wPrzegladzie([&](TfmImport *f) {
        f->pageImport->setCurrentWidget(f->tsPodmioty);
        f->PagePodmioty->setCurrentIndex(1);
        ASSERT_TRUE(f->QDPZ->locate("kd", {102}));
        ASSERT_EQ(f->QPZ1.q->field("status").toString(), "N");
        komunikaty.clear();
        f->DBGrid6DblClick();
        EXPECT_TRUE(komunikaty.isEmpty());
        ASSERT_TRUE(f->QDPZ->locate("kd", {101}));
        ASSERT_EQ(f->QPZ1.q->field("status").toString(), "Z");
        f->DBGrid6DblClick();
        EXPECT_EQ(komunikaty.value(0),
                  "STAN Z BAZY ROLVANA: rodzaj:OSOBA FIZYCZNA\rch.st.wł.:UŻYTKOWANIE WIECZYSTE\rudział:1/2");
    });
}

// Runs last in the suite: it moves the run on.
TEST_F(ImportTest, ZEndedRunIsShownReadOnlyAndMarksAreRefused)
{
    exec(c(), QString("update IMPORT set krok = 2, stan = 1 where kod = %1").arg(kop));
    wPrzegladzie([&](TfmImport *f) {
        // Persons applied: a person mark is refused by the server, nothing written.
        const QString przed = znaczniki();
        f->pageImport->setCurrentWidget(f->tsOsoby);
        komunikaty.clear();
        f->QFZ.btWszystkie->click();
        EXPECT_EQ(znaczniki(), przed);
        ASSERT_EQ(komunikaty.size(), 1);
        EXPECT_TRUE(komunikaty[0].contains(
            QString("Aktualizacja nr %1 została już zastosowana - zaznaczenia nie zostały zmienione.").arg(kop)))
            << komunikaty[0].toStdString();
    });
    EXPECT_THROW(exec(c(), QString("select IMP_ZAZNACZ(%1, 'QFZ', (select kod from IMP_OSOBA where kop = %1 "
                                   "limit 1), true)").arg(kop)),
                 std::exception);
    exec(c(), QString("update IMPORT set krok = 4, stan = 2 where kod = %1").arg(kop));
    // "Raporty" opens only the open run; an ended run is shown when the review
    // is asked for it by its key.
    wPrzegladzieRunu([&](TfmImport *f) {
        EXPECT_EQ(f->statusBar->currentMessage(), "Aktualizacja zakończona - tylko podgląd.");
        EXPECT_FALSE(f->QFZ.btZaznacz->isEnabled());
        EXPECT_FALSE(f->QDU.btZadne->isEnabled());
    });
    try {
        exec(c(), QString("select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QDU', true)").arg(kop));
        FAIL();
    } catch (const std::exception &) {
    }
    EXPECT_EQ(intOf(c(), QString("select count(*) from IMP_DZIALKA_USUN where kop = %1 and zapisac = 1").arg(kop)), 0);
}

} // namespace
