// The one reading of a VAT rate, over every rate of the VAT dictionary a new
// database ships and over no rate at all: the fee document, the lease rent,
// the holder's annual fee and the server's fee list (which the fee
// statement prints) charge the same VAT on a net 1 000,00; exempt charges
// none. Text that is no rate is an error, never a silent 0.
#include "fees/documents/OplataDokumentu.h"
#include "fees/leases/CzynszDzierzawny.h"
#include "fees/rules/OplataRoczna.h"
#include "fees/rules/StawkaVAT.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestText.h"

#include <QDate>
#include <QHash>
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

TEST(StawkaVAT, TextThatIsNoRateIsAnError)
{
    for (const char *t : {"abc", "-5", "23%", "zwolnione"}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(fees::CzytajStawkeVAT(QString::fromUtf8(t)).has_value());
        EXPECT_EQ(testsupport::messageOf([t] { fees::ProcentVAT(QString::fromUtf8(t)); }),
                  QStringLiteral("Niepoprawna stawka VAT: %1").arg(QString::fromUtf8(t)));
        PozycjaOplaty p;
        p.procentVat = QString::fromUtf8(t);
        EXPECT_EQ(testsupport::messageOf([&p] { ObliczOplate(p); }),
                  QStringLiteral("Niepoprawna stawka VAT: %1").arg(QString::fromUtf8(t)));
    }
    EXPECT_EQ(fees::ProcentVAT(QStringLiteral(" 8,5 ")), d("8.5"));
    EXPECT_EQ(fees::ProcentVAT(QStringLiteral("ZW")), Decimal());
}

} // namespace
