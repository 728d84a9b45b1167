// Two clerks at once: a person open in two editors, where the second save
// must not put back what the first one changed, and the same marriage saved
// at the same moment from two connections, which must give one marriage.
#include "app/Globals.h"
#include "persons/editors/fmED_OSOBAF.h"
#include "platform/db/DbError.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <thread>

using platform::db::DbError;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// Each test gets its own database under the name below. prepareDatabase seeds three natural
// persons and one legal person, and the tests find them by first name or by company name, not by
// fixed keys.
class DwochUrzednikow : public testsupport::AppDatabaseSuite<DwochUrzednikow> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_dwoch_urzednikow"); }
    static bool usesDMsp() { return true; }
    static void prepareDatabase()
    {
        sql("select M_zapisz_osobaF(0, 0, 1, 'KOWALSKI', 'JAN', pesel => '80010112345', obywatel => 'POLSKIE');"
            "select M_zapisz_osobaF(0, 0, 0, 'NOWAK', 'EWA');"
            "select M_zapisz_osobaF(0, 0, 1, 'NOWAK', 'ADAM');"
            "select M_zapisz_osobaP(0, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 40),"
            "                       'Spółka Testowa', regon => '123456785');");
    }

protected:
    // The globals KodZmiany and WybranyKod are set back to zero after the suite's own teardown, so
    // no value leaks into the next test.
    void TearDown() override
    {
        AppDatabaseSuite::TearDown();
        KodZmiany = 0;
        WybranyKod = 0;
    }
    // Both helpers run on the application's own connection dm->ADO, so they see exactly what the
    // editors committed.
    int scalar(const QString &text) { return intOf(*dm->ADO, text); }
    QString text(const QString &query) { return valueOf(*dm->ADO, query).toString(); }
    // In Qt, setText does not emit textEdited, so the signal is emitted by hand. Editor code that
    // reacts only to user edits then behaves as if the clerk had typed the value.
    static void type(QLineEdit *edit, const QString &value)
    {
        edit->setText(value);
        emit edit->textEdited(value);
    }
    // The conninfo of the suite's database for a connection of another clerk.
    QByteArray conninfo() const
    {
        // Each part is added only when set: an empty host, user or password, or a port of zero, is
        // left out of the string, and libpq falls back to its defaults.
        const auto &p = admin();
        QString info = QStringLiteral("dbname='%1'").arg(p.database);
        if (!p.host.isEmpty())
            info += QStringLiteral(" host='%1'").arg(p.host);
        if (p.port > 0)
            info += QStringLiteral(" port=%1").arg(p.port);
        if (!p.user.isEmpty())
            info += QStringLiteral(" user='%1'").arg(p.user);
        if (!p.password.isEmpty())
            info += QStringLiteral(" password='%1'").arg(p.password);
        return info.toUtf8();
    }
};

TEST_F(DwochUrzednikow, aPersonSavedInTheSecondEditorDoesNotUndoTheFirst)
{
    // The first name is stored as a dictionary key in ki1, so the person is found through
    // M_SLOWNIK's description.
    const int kod = scalar("select o.kod from M_OSF o join M_SLOWNIK s on s.kod = o.ki1 where s.opis = 'JAN'");
    // QPointer drops to null if a form is deleted elsewhere, so a deleted form cannot be used by
    // mistake later in the test.
    QPointer<TfmED_OSOBAF> pierwszy = new TfmED_OSOBAF;
    QPointer<TfmED_OSOBAF> drugi = new TfmED_OSOBAF;
    // Both editors load the row before either one saves, so both hold the same read version of it.
    for (TfmED_OSOBAF *fm : {pierwszy.data(), drugi.data()}) {
        fm->Kod = kod;
        fm->show();
    }
    // The first clerk mends the PESEL; the second, with the old one on the
    // screen, changes the citizenship.
    type(pierwszy->edPesel, "80010112346");
    // This save commits the new PESEL, which gives the row a new version; the second editor still
    // holds the old one.
    pierwszy->btZapiszClick();
    type(drugi->edObywatel, "NIEMIECKIE");
    // The stale save must throw a DbError carrying the row-changed message. Reaching ADD_FAILURE
    // means the stale version was accepted.
    try {
        drugi->btZapiszClick();
        ADD_FAILURE() << "the second save went through";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), platform::db::rowChangedMessage());
    }
    const QString osoba = QStringLiteral(" from M_OSF where kod = %1").arg(kod);
    EXPECT_EQ(text("select pesel" + osoba), "80010112346");
    EXPECT_EQ(text("select obywatel" + osoba), "POLSKIE");
    // A refused save must not leave a transaction open on the shared connection, or the next
    // statement would run inside it.
    EXPECT_FALSE(dm->ADO->inTransaction());
    EXPECT_TRUE(drugi->isVisible()) << "the clerk keeps what was typed";

    // Opened again, the second clerk's save goes through.
    delete drugi.data();
    // A fresh editor reads the row after the first save and so carries the current version. Its
    // citizenship change then keeps the mended PESEL.
    drugi = new TfmED_OSOBAF;
    drugi->Kod = kod;
    drugi->show();
    type(drugi->edObywatel, "NIEMIECKIE");
    drugi->btZapiszClick();
    EXPECT_EQ(text("select pesel" + osoba), "80010112346");
    EXPECT_EQ(text("select obywatel" + osoba), "NIEMIECKIE");
    delete pierwszy.data();
    delete drugi.data();
}

TEST_F(DwochUrzednikow, theSaveFunctionsMatchOnTheVersionRead)
{
    const int fizyczna = scalar("select o.kod from M_OSF o join M_SLOWNIK s on s.kod = o.ki1 where s.opis = 'EWA'");
    const int prawna = scalar("select kod from M_OSP where nazwa = 'Spółka Testowa'");
    const struct {
        const char *name;
        QString save; // %2: the version
    } cases[] = {
        {"natural", QStringLiteral("select M_zapisz_osobaF(0, %1, 0, 'NOWAK', 'EWA', wersja => %2)").arg(fizyczna)},
        {"legal", QStringLiteral("select M_zapisz_osobaP(%1, (select rodzaj_osoby from M_OSP where kod = %1),"
                                 " 'Spółka Testowa', wersja => %2)").arg(prawna)},
    };
    for (const auto &c : cases) {
        const QString table = QString(c.name) == "natural" ? "M_OSF" : "M_OSP";
        const int kod = QString(c.name) == "natural" ? fizyczna : prawna;
        // The version is the row's xmin, a PostgreSQL system column that changes with every update
        // of the row.
        const QString wersja = text(QStringLiteral("select xmin::text from %1 where kod = %2").arg(table).arg(kod));
        // Any update, even from this same connection, gives the row a new xmin, so the version
        // read above becomes stale.
        exec(*dm->ADO, QStringLiteral("update %1 set kz2 = 1 where kod = %2").arg(table).arg(kod)); // another clerk
        try {
            exec(*dm->ADO, c.save.arg("'" + wersja + "'"));
            ADD_FAILURE() << c.name << ": a stale version was saved";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), platform::db::rowChangedMessage()) << c.name;
            // Final: the program does not run it again.
            EXPECT_EQ(e.sqlState(), platform::db::rowChangedState()) << c.name;
            // The refusal must be final: it is not marked retryable, so the program does not run
            // the save again.
            EXPECT_FALSE(e.retryable()) << c.name;
        }
        const QString biezaca = text(QStringLiteral("select xmin::text from %1 where kod = %2").arg(table).arg(kod));
        // The freshly read xmin matches, so the same call now goes through.
        EXPECT_NO_THROW(exec(*dm->ADO, c.save.arg("'" + biezaca + "'"))) << c.name;
        // This call comes right after the save above, which changed xmin again. A null version
        // therefore saves whatever the row's current version is.
        EXPECT_NO_THROW(exec(*dm->ADO, c.save.arg("null"))) << c.name << ": loaders pass no version";
    }
}

TEST_F(DwochUrzednikow, theSameMarriageSavedAtOnceFromTwoConnectionsIsOne)
{
    const int ewa = scalar("select o.kod from M_OSF o join M_SLOWNIK s on s.kod = o.ki1 where s.opis = 'EWA'");
    const int adam = scalar("select o.kod from M_OSF o join M_SLOWNIK s on s.kod = o.ki1 where s.opis = 'ADAM'");
    // Two libpq connections of their own, separate from dm->ADO, give two sessions whose
    // transactions overlap.
    const QByteArray info = conninfo();
    PGconn *a = PQconnectdb(info.constData());
    PGconn *b = PQconnectdb(info.constData());
    ASSERT_EQ(PQstatus(a), CONNECTION_OK) << PQerrorMessage(a);
    ASSERT_EQ(PQstatus(b), CONNECTION_OK) << PQerrorMessage(b);
    // The lambda returns the first cell of the result, or the server's error text when no rows
    // come back, so a failure shows up as text in the comparison below.
    const auto wynik = [](PGconn *c, const char *sql) {
        PGresult *r = PQexec(c, sql);
        const QString v = PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                : QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        return v;
    };
    // The first clerk's save is under way (its transaction still open) when
    // the second one saves the same pair, in the other order.
    const QByteArray pierwszy = QStringLiteral("select M_zapisz_malzenstwo(0, %1, %2)").arg(ewa).arg(adam).toUtf8();
    const QByteArray drugi = QStringLiteral("select M_zapisz_malzenstwo(0, %1, %2)").arg(adam).arg(ewa).toUtf8();
    // The explicit begin keeps the first save's transaction, and its locks, open after the call
    // returns.
    PQclear(PQexec(a, "begin"));
    const QString kluczA = wynik(a, pierwszy.constData());
    QString kluczB;
    // The second save blocks until the first commits, so it runs on its own thread.
    std::thread watek([&] { kluczB = wynik(b, drugi.constData()); });
    // The second waits for the first: give it time to reach the lock.
    for (int i = 0; i < 100 && intOf(*dm->ADO, "select count(*) from pg_stat_activity where wait_event_type = 'Lock'"
                                               " and datname = current_database()") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop above waits at most 100 × 20 ms = 2 s for a lock wait to show in pg_stat_activity,
    // then goes on either way. Only this commit lets the second save finish.
    PQclear(PQexec(a, "commit"));
    // The join must come after the commit. Joining first would wait forever on the thread that is
    // itself waiting for a's lock.
    watek.join();
    // Both connections are closed only after the join, because the thread uses b.
    PQfinish(a);
    PQfinish(b);

    // Both calls must return the same key: the second one finds the marriage the first one made.
    EXPECT_EQ(kluczA, kluczB);
    // Groups whose key is a legal person's are left out, so the count covers only the marriage
    // groups; the two persons must share exactly one.
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct kgr) from M_GRUPA where osoba in (%1, %2)"
                                    " and kgr not in (select kod from M_OSP)").arg(ewa).arg(adam)),
              1);
}

} // namespace
