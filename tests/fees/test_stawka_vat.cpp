// The one reading of a rate, over every rate of the VAT dictionary a new
// database ships and over no rate at all: the fee document, the lease rent,
// the holder's annual fee and the server's fee list (which the fee
// statement prints) charge the same VAT on a net 1 000,00; exempt charges
// none. Text that is no rate is an error, never a silent 0, and the
// database stores none.
#include "app/ProcentStawki.h"
#include "fees/documents/OplataDokumentu.h"
#include "fees/leases/CzynszDzierzawny.h"
#include "fees/rules/OplataRoczna.h"
#include "fees/rules/StawkaVAT.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestText.h"

#include <QDate>
#include <QHash>
#include <QProcess>
#include <gtest/gtest.h>

using platform::db::Decimal;
using platform::db::Query;

namespace {

Decimal d(const char *text) { return *Decimal::fromString(QString::fromLatin1(text)); }

class StawkaVATTest : public testsupport::DatabaseSuite<StawkaVATTest> {
public:
    static QString databaseName() { return "t_fees_stawka_vat"; }
};

TEST_F(StawkaVATTest, EveryShippedRateChargesTheSameVatEverywhere)
{
    // The expected VAT of a net 1 000,00 by the dictionary's text.
    const QHash<QString, const char *> vat{{QStringLiteral("23"), "230.00"},
                                           {QStringLiteral("8"), "80.00"},
                                           {QStringLiteral("zw"), "0.00"},
                                           {QString(), "0.00"}};
    platform::db::Connection db;
    db.setParams(admin());
    db.open();
    Query q(&db);
    q.setSql(QStringLiteral("select procent, procent_liczba(procent)::text as serwer,\n"
                            "  (select k.kwota_vat::text from kwoty_oplaty(1000, procent_liczba(procent)) k) as vat\n"
                            "from M_SLOWNIK where typ = 22\n"
                            "union all select null, procent_liczba(null)::text,\n"
                            "  (select k.kwota_vat::text from kwoty_oplaty(1000, procent_liczba(null)) k)"));
    q.open();
    int stawki = 0;
    for (q.first(); !q.eof(); q.next(), ++stawki) {
        const QString tekst = q.value(QStringLiteral("procent")).toString();
        SCOPED_TRACE(tekst.toStdString());
        ASSERT_TRUE(vat.contains(tekst)) << "a shipped rate the test does not know";
        const Decimal kwota = d(vat.value(tekst));
        const Decimal procent = fees::ProcentVAT(tekst);
        EXPECT_EQ(procent, kwota.divided(Decimal(10), 2));
        // The server's fee list reads the rate alike.
        EXPECT_EQ(Decimal::fromString(q.value(QStringLiteral("serwer")).toString()), procent);

        // A fee of 1000 on the server's rule, which the letters and statements print.
        EXPECT_EQ(Decimal::fromString(q.value(QStringLiteral("vat")).toString()), kwota);
        PozycjaOplaty p; // a fee document reads the rate alike
        p.procentVat = tekst;
        EXPECT_NO_THROW(ObliczOplate(p));

        fees::DaneCzynszu c; // a typed lease rent of one year
        c.wyliczana = false;
        c.okres = 1;
        c.rodzajOkresu = 2;
        c.oplata = d("1000");
        c.procentVAT = tekst;
        c.oplataOd = QDate(2030, 1, 1);
        const fees::WynikCzynszu r = fees::PrzeliczCzynsz(c);
        EXPECT_EQ(r.kwotaVAT, kwota);
        EXPECT_EQ(r.vatRoku, kwota);

        fees::FeeInputs in; // a holder's typed annual fee
        in.oplaty = true;
        in.wyliczana = false;
        in.oplata = d("1000");
        in.vatProcent = procent;
        EXPECT_EQ(fees::OplataRoczna(in).kwotaVAT, kwota);
    }
    EXPECT_EQ(stawki, 4) << "23, 8, zw and no rate";
}

const QString kBlad = QStringLiteral(
    "Niepoprawna stawka \"%1\": stawka to liczba z kropką dziesiętną (np. 23 lub 8.5) albo zw.");

// One rule, read alike by the editor, the program's fee arithmetic and the
// server: what the editor stores for a typed text, and what each side makes
// of a stored text. refused: the editor says so and stores nothing.
TEST_F(StawkaVATTest, OneRuleForEveryRateTextOnBothSides)
{
    struct Case {
        const char *typed;
        const char *stored; // nullptr: refused
        const char *value;  // the per cent it stands for
    } cases[] = {
        {"23", "23", "23"},   {"23.5", "23.5", "23.5"}, {"0", "0", "0"},    {"zw", "zw", "0"},
        {"", "", "0"},        {" 23 ", "23", "23"},     {"23.", nullptr, nullptr},
        {"+23", nullptr, nullptr}, {".5", nullptr, nullptr},  {"1e1", nullptr, nullptr},
        {"-5", nullptr, nullptr},  {"abc", nullptr, nullptr}, {"23,5", nullptr, nullptr},
        {"ZW", nullptr, nullptr},  {" zw", nullptr, nullptr}, {"23\n", "23", "23"},
        {"2 3", nullptr, nullptr}, {"23%", nullptr, nullptr},
    };
    platform::db::Connection db;
    db.setParams(admin());
    db.open();
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(QStringLiteral("[%1]").arg(typed).toStdString());
        const std::optional<QString> stored = ProcentDoZapisu(typed);
        ASSERT_EQ(stored.has_value(), c.stored != nullptr);
        if (stored) {
            EXPECT_EQ(*stored, QString::fromUtf8(c.stored));
        }

        // The typed text as it stands, read as stored text.
        const bool valid = c.stored && typed == QString::fromUtf8(c.stored);
        EXPECT_EQ(ProcentPoprawny(typed), valid);
        Query q(&db);
        q.setSql(QStringLiteral("select procent_poprawny(:p) as ok"));
        q.setParam(QStringLiteral("p"), typed);
        q.open();
        EXPECT_EQ(q.value(QStringLiteral("ok")).toBool(), valid) << "the server's rule";

        const std::optional<Decimal> procent = ProcentLiczba(typed);
        Query liczba(&db);
        liczba.setSql(QStringLiteral("select procent_liczba(:p)::text as v"));
        liczba.setParam(QStringLiteral("p"), typed);
        if (valid) {
            ASSERT_TRUE(procent.has_value());
            EXPECT_EQ(*procent, d(c.value));
            liczba.open();
            EXPECT_EQ(Decimal::fromString(liczba.value(QStringLiteral("v")).toString()), procent);
        } else {
            EXPECT_FALSE(procent.has_value());
            EXPECT_EQ(testsupport::messageOf([t = c.typed] { fees::ProcentVAT(QString::fromUtf8(t)); }),
                      QStringLiteral("Niepoprawna stawka VAT: %1").arg(typed));
            EXPECT_EQ(testsupport::messageOf([&liczba] { liczba.open(); }), kBlad.arg(typed))
                << "the server reads no unreadable rate as 0";
        }
    }
}

// An operator who keeps the dictionaries, connected with his own login as
// psql would be, can store no rate the rule cannot read, in either rate
// dictionary; what the rule reads he stores.
TEST_F(StawkaVATTest, TheDatabaseRefusesARateTextOutsideTheRule)
{
    platform::db::Connection op;
    op.setParams(testsupport::createOperator(databaseName(), "rv_stawki_slow", "Haslo-stawki", {"m_slowniki"}));
    op.open();
    for (const int typ : {21, 22}) {
        SCOPED_TRACE(typ);
        for (const char *tekst : {"23.", "1e1", "+23", "8,5", " 8"}) {
            SCOPED_TRACE(tekst);
            EXPECT_EQ(sqltest::errorOf(op, QStringLiteral("insert into M_SLOWNIK (typ, opis, procent) values (%1, 'X', '%2')")
                                               .arg(typ)
                                               .arg(QString::fromUtf8(tekst))),
                      kBlad.arg(QString::fromUtf8(tekst)));
        }
        EXPECT_EQ(sqltest::errorOf(op, QStringLiteral("insert into M_SLOWNIK (typ, opis, procent) values (%1, 'Y', '8.5')")
                                           .arg(typ)),
                  QString());
        EXPECT_EQ(sqltest::errorOf(op, QStringLiteral("update M_SLOWNIK set procent = '8.' where typ = %1 and opis = 'Y'")
                                           .arg(typ)),
                  kBlad.arg(QStringLiteral("8.")));
        sqltest::exec(op, QStringLiteral("delete from M_SLOWNIK where typ = %1 and opis = 'Y'").arg(typ));
    }
}

// Applied to a database that holds a rate from before the rule, the rule's
// file names it in a warning and leaves it unread as 0: the fee rule refuses
// it until a clerk mends it, and then the rule holds for the stored rows too.
TEST_F(StawkaVATTest, UpgradingADatabaseReportsTheRatesThatBreakTheRule)
{
    const auto applyRule = [] {
        QProcess psql;
        psql.start(QStringLiteral("psql"), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", databaseName(), "-f",
                                            QStringLiteral(ROLVANA_SOURCE_DIR "/sql/0215_rate_texts.sql")});
        EXPECT_TRUE(psql.waitForFinished(60000));
        EXPECT_EQ(psql.exitCode(), 0);
        return QString::fromUtf8(psql.readAllStandardError());
    };
    // A database from before the rule, with a rate a clerk once saved as "23.".
    sql(QStringLiteral("alter table M_SLOWNIK drop constraint m_slownik_procent;"
                       "insert into M_SLOWNIK (kod, typ, opis, procent) overriding system value"
                       "  values (9801, 22, 'VAT 23% stary', '23.')"));
    const QString warning = applyRule();
    EXPECT_TRUE(warning.contains(QStringLiteral("kod 9801 (typ 22, VAT 23% stary): \"23.\""))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("Stawki VAT"))) << warning.toStdString();

    platform::db::Connection db;
    db.setParams(admin());
    db.open();
    EXPECT_EQ(sqltest::errorOf(db, QStringLiteral("select procent_liczba(procent) from M_SLOWNIK where kod = 9801")),
              kBlad.arg(QStringLiteral("23.")));
    EXPECT_EQ(sqltest::errorOf(db, QStringLiteral("insert into M_SLOWNIK (typ, procent) values (22, '1e1')")),
              kBlad.arg(QStringLiteral("1e1")))
        << "new texts are refused already";

    sqltest::exec(db, QStringLiteral("update M_SLOWNIK set procent = '23' where kod = 9801"));
    EXPECT_EQ(applyRule(), QString());
    EXPECT_EQ(sqltest::intOf(db, QStringLiteral("select count(*) from pg_constraint"
                                                 " where conname = 'm_slownik_procent' and convalidated")),
              1);
    sqltest::exec(db, QStringLiteral("delete from M_SLOWNIK where kod = 9801"));
}

} // namespace
