// The review of an update run (Aktualizacja › Raporty) while the server is
// gone between two rows: a click on the next person or parcel moves the
// grid, the panes and the lists beside it together, with nothing of the row
// left shown beside the new one; once the server is back, "Zaznacz/Odznacz"
// marks the row highlighted.
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/UpdateRunsFixture.h"
#include "tests/update/PrzegladZMenu.h"
#include "update/ModulAktualizacji.h"
#include "update/fmImport.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace ui = platform::ui;

namespace {

const QString kDb = QStringLiteral("rv_update_przeglad_bez_serwera");

class PrzegladBezSerweraTest : public testsupport::AppDatabaseSuite<PrzegladBezSerweraTest> {
public:
    static QString databaseName() { return kDb; }
    // The fixture run, with Anna Nowak (12) moved in the land register too,
    // so that two natural persons are changed, and a third holder of parcel
    // 1/1 that the land register no longer has: parcel 101 has a holder to
    // remove, parcel 102 none.
    static void prepareDatabase()
    {
        sql(QString::fromUtf8(kUpdateRunsFixture));
        sql(QStringLiteral(
            "insert into M_PODMIOT (kod, kodSIT, obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, wyliczana, raty)"
            " select 5, 1003, 1, 12, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0),"
            " (select kod from M_SLOWNIK where typ = 6 and kodSIT = 2), 1, 4, 0, 0, 0;"
            "update gmina.osf set nrd = '9' where kod = 12;"
            "select IMP_START(IMP_OTWORZ('Aktualizacja testowa'))"));
    }

protected:
    void startTest() override
    {
        ZarejestrujModulAktualizacji();
        Uprawnienia = PRAWA_WSZYSTKIE;
    }

    // The server gone for the program (its session ended, no new one let
    // in, as while it is stopped), or back.
    void serwer(bool jest)
    {
        platform::db::ConnectionParams p = admin();
        p.database = QStringLiteral("postgres");
        platform::db::Connection a;
        a.setParams(p);
        a.open();
        sqltest::exec(a, QStringLiteral("alter database %1 allow_connections %2").arg(kDb, jest ? "true" : "false"));
        if (!jest && dmRolvana->ADO->isOpen()) {
            const int pid = sqltest::intOf(*dmRolvana->ADO, "select pg_backend_pid()");
            sqltest::exec(a, QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid));
        }
    }

    // A click on a row of a grid, delivered as the program delivers it: what
    // it throws ends in the error box. The messages shown.
    static QStringList kliknij(ui::DBGrid *siatka, int wiersz)
    {
        ui::ScriptedResponder okna;
        const QPoint punkt = siatka->visualRect(siatka->model()->index(wiersz, 0)).center();
        ui::deliverGuarded([&] {
            QTest::mouseClick(siatka->viewport(), Qt::LeftButton, {}, punkt);
            return true;
        });
        QStringList pokazane;
        for (const ui::MessageRequest &m : okna.shown())
            pokazane << m.text;
        return pokazane;
    }
    // The grid's highlighted row and its data set's row, which must agree.
    static std::pair<int, int> wiersze(const TfmImport::Lista &l)
    {
        const QModelIndexList p = l.grid->selectionModel()->selectedRows();
        return {p.size() == 1 ? p.first().row() : -1, l.q->recNo() - 1};
    }
    int zaznaczona(int osoba)
    {
        platform::db::Connection a;
        a.setParams(admin());
        a.open();
        return sqltest::intOf(a, QStringLiteral("select zapisac from IMP_OSOBA where osoba = %1").arg(osoba));
    }
};

const QStringList kUtracone{QStringLiteral("Utracono połączenie z serwerem bazy danych.")};

TEST_F(PrzegladBezSerweraTest, OsobyZmienioneFizyczne)
{
    const auto wraca = qScopeGuard([this] { serwer(true); });
    PrzegladZMenu([&](TfmImport *f) {
        f->pageImport->setCurrentWidget(f->tsOsoby);
        f->PageOsoby->setCurrentIndex(0);
        TfmImport::Lista &l = f->QFZ;
        ASSERT_EQ(l.q->recordCount(), 2);
        EXPECT_EQ(kliknij(l.grid, 0), QStringList());
        ASSERT_EQ(l.q->value("osoba").toInt(), 11);
        ASSERT_TRUE(f->lbRolvana->text().contains(QStringLiteral("70010112345")));

        serwer(false);
        EXPECT_EQ(kliknij(l.grid, 1), kUtracone);
        EXPECT_EQ(wiersze(l), std::make_pair(1, 1)) << "the grid highlights the row its list is on";
        EXPECT_TRUE(f->lbEG->text().contains(QStringLiteral("75020254321"))) << f->lbEG->text().toStdString();
        EXPECT_EQ(f->lbRolvana->text(), QString()) << "nothing of Kowalski beside Nowak";

        serwer(true);
        f->QFZ.btZaznacz->click();
        EXPECT_EQ(zaznaczona(12), 1) << "the highlighted person is marked";
        EXPECT_EQ(zaznaczona(11), 0);
        EXPECT_EQ(wiersze(l), std::make_pair(1, 1));
        // Back on Kowalski with the server: his register version again.
        EXPECT_EQ(kliknij(l.grid, 0), QStringList());
        EXPECT_TRUE(f->lbRolvana->text().contains(QStringLiteral("70010112345")));
        f->QFZ.btZaznacz->click();
        EXPECT_EQ(zaznaczona(11), 1);
        EXPECT_EQ(zaznaczona(12), 1);
    });
}

TEST_F(PrzegladBezSerweraTest, PodmiotyZmienione)
{
    const auto wraca = qScopeGuard([this] { serwer(true); });
    PrzegladZMenu([&](TfmImport *f) {
        f->pageImport->setCurrentWidget(f->tsPodmioty);
        f->PagePodmioty->setCurrentIndex(1);
        platform::db::Query *dzialki = f->QDPZ;
        ASSERT_EQ(dzialki->recordCount(), 2);
        EXPECT_EQ(kliknij(f->gridQDPZ, 0), QStringList());
        ASSERT_EQ(dzialki->value("kd").toInt(), 101);
        ASSERT_EQ(f->QPZ2.q->recordCount(), 1) << "the holder of 1/1 to remove";

        serwer(false);
        EXPECT_EQ(kliknij(f->gridQDPZ, 1), kUtracone);
        EXPECT_EQ(dzialki->value("kd").toInt(), 102);
        const QModelIndexList p = f->gridQDPZ->selectionModel()->selectedRows();
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p.first().row(), 1);
        for (const TfmImport::Lista *l : {&f->QPZ1, &f->QPZ2})
            EXPECT_EQ(l->grid->model()->rowCount(), 0) << l->nazwa.toStdString() << ": none of 101's rows";

        serwer(true);
        EXPECT_EQ(kliknij(f->gridQDPZ, 0), QStringList());
        EXPECT_EQ(f->QPZ2.q->recordCount(), 1);
        EXPECT_EQ(f->QPZ1.q->recordCount(), 2);
    });
}

} // namespace
