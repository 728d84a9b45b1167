// The row rules of change-versioned editors on a real link table
// (M_DOKUMENT_OBIEKT): deleting and editing rows in every state, with a
// register change open and without one.
#include "app/Globals.h"
#include "parcels/changes/RegulyZmian.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <gtest/gtest.h>
#include <optional>

using namespace reguly_zmian;
using platform::db::Query;

namespace {

constexpr int kOtwarta = 9; // the change open in the cases that have one
constexpr int kInna = 5;    // another change

// Each test runs against its own database, where prepareDatabase adds document 1; every link row
// the helpers create points at it through kdok 1.
class RegulyZmianTest : public testsupport::AppDatabaseSuite<RegulyZmianTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_reguly"); }
    static void prepareDatabase()
    {
        sql("insert into M_DOKUMENT (kod, rodzaj, sygnatura) overriding system value "
            "values (1, 0, 'REG/1')");
    }

protected:
    // A link row in a given state; each on an object of its own.
    int wiersz(std::optional<int> kz, std::optional<int> kz1, std::optional<int> kz2 = {})
    {
        // Static, so the counter is shared by every test in this fixture and keeps growing; it is
        // incremented before use, so the first row gets object 1001 and no two rows share an
        // object.
        static int obiekt = 1000;
        // Turns an empty optional into the SQL word null and a set one into its number, so the
        // values can be spliced straight into the insert text.
        auto liczba = [](std::optional<int> v) { return v ? QString::number(*v) : QStringLiteral("null"); };
        // The three liczba results fill %2, %3 and %4 in one arg call; the generated kod comes
        // back through "returning kod".
        return sqltest::intOf(*dm->ADO,
                              QStringLiteral("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, "
                                             "kz, kz1, kz2) values (1, %1, 1, %2, %3, %4) returning kod")
                                  .arg(++obiekt)
                                  .arg(liczba(kz), liczba(kz1), liczba(kz2)));
    }
    QVariant kolumna(int kod, const QString &nazwa)
    {
        // Returns the raw QVariant so that callers can tell an SQL null (isNull) from a zero; the
        // column name is spliced in as text.
        return sqltest::valueOf(*dm->ADO, QStringLiteral("select %1 from M_DOKUMENT_OBIEKT where kod = %2")
                                              .arg(nazwa)
                                              .arg(kod));
    }
    bool istnieje(int kod)
    {
        // True only when exactly one row has this kod; false after a physical delete.
        return sqltest::intOf(*dm->ADO,
                              QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kod = %1").arg(kod))
               == 1;
    }
};

// One delete scenario: the row's starting kz and kz1, the change code passed in (0 when none is
// open), the policy used outside a change, and the expected action, survival and kz afterwards.
struct Przypadek {
    const char *opis;
    std::optional<int> kz, kz1;
    int kodZmiany;
    PozaZmiana poza;
    Czynnosc czynnosc;
    bool zostaje;
    std::optional<int> kzPo; // kz of the row after the delete
};

TEST_F(RegulyZmianTest, UsuwanieWKazdymStanieWiersza)
{
    const std::optional<int> brak;
    const Przypadek przypadki[] = {
        // Inside a change (rule 4).
        {"biezacy, zmiana otwarta", brak, brak, kOtwarta, PozaZmiana::Zamknij, Czynnosc::Zamknij, true,
         kOtwarta},
        {"utworzony w otwartej zmianie", brak, kOtwarta, kOtwarta, PozaZmiana::Zamknij, Czynnosc::Usun,
         false, brak},
        {"zamkniety przez otwarta zmiane", kOtwarta, brak, kOtwarta, PozaZmiana::Zamknij,
         Czynnosc::Otworz, true, brak},
        {"zamkniety przez inna zmiane", kInna, brak, kOtwarta, PozaZmiana::Usun, Czynnosc::Brak, true,
         kInna},
        {"zamkniety poza zmiana, zmiana otwarta", 1, brak, kOtwarta, PozaZmiana::Usun, Czynnosc::Brak,
         true, 1},
        // Outside any change (rule 5), by the way the editor keeps rows.
        {"biezacy, bez zmiany, zamyka", brak, kInna, 0, PozaZmiana::Zamknij, Czynnosc::Zamknij, true, 1},
        {"zamkniety, bez zmiany, zamyka", kInna, brak, 0, PozaZmiana::Zamknij, Czynnosc::Brak, true,
         kInna},
        {"biezacy, bez zmiany, usuwa", brak, brak, 0, PozaZmiana::Usun, Czynnosc::Usun, false, brak},
        {"biezacy link, bez zmiany", brak, brak, 0, PozaZmiana::ZamknijAZamknieteUsun,
         Czynnosc::Zamknij, true, 1},
        {"zamkniety link, bez zmiany", 1, brak, 0, PozaZmiana::ZamknijAZamknieteUsun, Czynnosc::Usun,
         false, brak},
    };
    // Every case gets a fresh row from wiersz, so the cases cannot disturb one another.
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.opis);
        const int kod = wiersz(p.kz, p.kz1);
        EXPECT_EQ(UsunWiersz(dm->ADO, QStringLiteral("M_DOKUMENT_OBIEKT"), QStringLiteral("kod"), kod,
                             p.kodZmiany, p.poza),
                  p.czynnosc);
        // A fatal assert, because reading kz from a row that should be gone, or is wrongly gone,
        // would only add noise.
        ASSERT_EQ(istnieje(kod), p.zostaje);
        if (!p.zostaje)
            continue;
        const QVariant kz = kolumna(kod, QStringLiteral("kz"));
        // SQL null maps to an empty optional. For example, case "biezacy, bez zmiany, zamyka"
        // starts with kz null and expects kz 1 after closing outside a change.
        EXPECT_EQ(kz.isNull() ? std::optional<int>() : std::optional<int>(kz.toInt()), p.kzPo);
        // A row that was closed or reopened says when and by whom.
        if (p.czynnosc == Czynnosc::Zamknij || p.czynnosc == Czynnosc::Otworz) {
            EXPECT_FALSE(kolumna(kod, QStringLiteral("datax")).isNull());
        }
    }
    // The whole series must leave no transaction open on the shared connection.
    EXPECT_FALSE(dm->ADO->inTransaction());
}

TEST_F(RegulyZmianTest, EdycjaINowyWierszNiosaOtwartaZmiane)
{
    struct {
        const char *opis;
        std::optional<int> kz;
        int kodZmiany;
        std::optional<int> kz2Po;
    } const przypadki[] = {
        {"biezacy, zmiana otwarta", {}, kOtwarta, kOtwarta},
        {"zamkniety przez otwarta zmiane", kOtwarta, kOtwarta, kOtwarta},
        // Outside any change: stamped so, not left with the change before.
        {"biezacy, bez zmiany", {}, 0, 1},
        {"zamkniety, bez zmiany", 1, 0, 1},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.opis);
        // Every row starts with kz1 null and kz2 = kInna (5), so the stamp has to replace 5 rather
        // than keep it.
        const int kod = wiersz(p.kz, {}, kInna);
        Query q(dm->ADO);
        q.setSql(QStringLiteral("select kod, podstawa, kz1, kz2 from M_DOKUMENT_OBIEKT where kod = :kod"));
        q.setParam(QStringLiteral("kod"), kod);
        q.setUpdateTable(QStringLiteral("M_DOKUMENT_OBIEKT"), {QStringLiteral("kod")});
        q.open();
        q.edit();
        q.field(QStringLiteral("podstawa")).setValue(1);
        // Called after the field change and before post, so the stamp goes out in the same update.
        StemplujZapis(q, p.kodZmiany);
        q.post();
        EXPECT_EQ(kolumna(kod, QStringLiteral("podstawa")).toInt(), 1);
        // kz2Po is set in every case, so value_or(0) never takes effect. With the change open the
        // stamp is 9; without one it is 1.
        EXPECT_EQ(kolumna(kod, QStringLiteral("kz2")).toInt(), p.kz2Po.value_or(0));
        // Editing an existing row must never set kz1.
        EXPECT_TRUE(kolumna(kod, QStringLiteral("kz1")).isNull());
    }

    // A new row: kz1 (and kz2 where the editor asks) of the open change, none without one.
    for (int kodZmiany : {kOtwarta, 0}) {
        for (bool zKz2 : {false, true}) {
            SCOPED_TRACE(QStringLiteral("nowy, zmiana %1, kz2 %2").arg(kodZmiany).arg(zKz2).toStdString());
            Query q(dm->ADO);
            // "kod = 0" opens an empty result only to give append a record of these columns.
            q.setSql(QStringLiteral("select kod, kdok, obiekt, obiekt_rodzaj, kz1, kz2 from M_DOKUMENT_OBIEKT "
                                    "where kod = 0"));
            q.setUpdateTable(QStringLiteral("M_DOKUMENT_OBIEKT"), {QStringLiteral("kod")});
            q.open();
            q.append();
            q.field(QStringLiteral("kdok")).setValue(1);
            // The objects 5009, 5010, 5000 and 5001 keep the four combinations apart.
            q.field(QStringLiteral("obiekt")).setValue(5000 + kodZmiany + int(zKz2));
            q.field(QStringLiteral("obiekt_rodzaj")).setValue(1);
            StemplujZapis(q, kodZmiany, zKz2);
            q.post();
            // The key generated by the insert is read back from the query after post.
            const int kod = q.value(QStringLiteral("kod")).toInt();
            const QVariant kz1 = kolumna(kod, QStringLiteral("kz1"));
            const QVariant kz2 = kolumna(kod, QStringLiteral("kz2"));
            if (kodZmiany > 0) {
                EXPECT_EQ(kz1.toInt(), kodZmiany);
                EXPECT_EQ(kz2.isNull(), !zKz2);
            } else {
                EXPECT_TRUE(kz1.isNull());
                EXPECT_TRUE(kz2.isNull());
            }
        }
    }
}

// Rule 1 on the server: the current rows and those the open change closed;
// with the history switch every row.
TEST_F(RegulyZmianTest, WidocznyZbior)
{
    // Clears the table so that the counts below cover only these four rows.
    sqltest::exec(*dm->ADO, "delete from M_DOKUMENT_OBIEKT");
    const int biezacy = wiersz({}, {});
    const int zamknietyTeraz = wiersz(kOtwarta, {});
    // Closed by another change: visible only with the history switch.
    wiersz(kInna, {});
    // Closed outside any change (kz 1): also visible only with the history switch.
    wiersz(1, {});
    for (bool historia : {false, true}) {
        Query q(dm->ADO);
        q.setSql(QStringLiteral("select kod from M_DOKUMENT_OBIEKT dd where ")
                 + WarunekWidocznosci(QStringLiteral("dd"), historia) + QStringLiteral(" order by kod"));
        // The condition text refers to :kz, the open change; :arch is bound only when history is
        // asked for.
        q.setParam(QStringLiteral("kz"), kOtwarta);
        if (historia)
            q.setParam(QStringLiteral("arch"), 1);
        q.open();
        if (historia) {
            EXPECT_EQ(q.recordCount(), 4);
        } else {
            // Without history, exactly the current row and the row closed by the open change
            // remain, in kod order.
            ASSERT_EQ(q.recordCount(), 2);
            EXPECT_EQ(q.value(QStringLiteral("kod")).toInt(), biezacy);
            q.next();
            EXPECT_EQ(q.value(QStringLiteral("kod")).toInt(), zamknietyTeraz);
        }
    }
}

TEST(ZnacznikiZmian, LiteraWiersza)
{
    struct {
        int skad;
        QVariant kz;
        bool usun;
        const char *litera;
    } const przypadki[] = {
        {0, QVariant(), false, ""}, {0, 1, false, "x"}, {0, 2, false, "X"}, {0, 57, false, "X"},
        {1, 57, true, "U"},         {1, 1, false, "Z"},
    };
    for (const auto &p : przypadki)
        EXPECT_EQ(Znacznik(p.skad, p.kz, p.usun), QString::fromLatin1(p.litera))
            << p.skad << " " << p.kz.toInt();
    // Code 1 is the stamp used outside a change, so it does not count as a change.
    EXPECT_FALSE(JestZmiana(1));
    EXPECT_TRUE(JestZmiana(2));
}

TEST_F(RegulyZmianTest, NazwaTabeliSpozaKoduJestOdrzucana)
{
    // A table name with a second statement appended must be refused with DbError.
    EXPECT_THROW(UsunWiersz(dm->ADO, QStringLiteral("M_DOKUMENT_OBIEKT; drop table M_ZMIANA"),
                            QStringLiteral("kod"), 1, 0, PozaZmiana::Usun),
                 platform::db::DbError);
    // M_ZMIANA can still be queried and is empty, so the appended drop did not run.
    EXPECT_EQ(sqltest::intOf(*dm->ADO, "select count(*) from M_ZMIANA"), 0);
}

} // namespace
