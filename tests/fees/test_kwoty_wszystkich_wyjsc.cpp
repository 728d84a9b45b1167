// Every holding of the demo register, through each output's own data path:
// the fee letter's lines and person totals (TdmDrukOplata), the holder list's
// live amounts (fees::OplataWiersza), the fee statement's lines (the work list
// of T_WIECZYSCI_generuj, read by fees::KwotyOplaty) and the Excel export's
// fees (parcels::WierszeSkoroszytu) agree to the grosz: net, VAT and gross.
// Each output reads all rows in one statement, the letter one per person.
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "fees/documents/dmDrukOplata.h"
#include "fees/holders/OplatyListyPodmiotow.h"
#include "fees/rules/OplataZapisywana.h"
#include "fees/statements/KwotyWykazu.h"
#include "parcels/EksportExcel.h"
#include "parcels/OplatyListy.h"
#include "platform/db/Query.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/FeeRows.h"

#include <QHash>
#include <QMap>
#include <gtest/gtest.h>

using platform::db::Decimal;
using platform::db::Query;
using testsupport::decimalOf;

namespace {

// An amount as the outputs print it: two places.
struct Kwoty {
    QString netto, vat, brutto;
    bool operator==(const Kwoty &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Kwoty &k)
{
    return os << k.netto.toStdString() << " + " << k.vat.toStdString() << " = " << k.brutto.toStdString();
}

QString grosze(const Decimal &d) { return d.toString(2); }

class KwotyWszystkichWyjsc : public testsupport::DemoRegisterSuite<KwotyWszystkichWyjsc> {
public:
    static QString databaseName() { return QStringLiteral("rv_fees_kwoty_wszystkich_wyjsc"); }

protected:
    platform::db::Connection &c() { return *dmRolvana->ADO; }

    // The holder list's amounts of every current fee-paying holder row,
    // computed as the list computes them for its grid.
    QHash<int, Kwoty> listaPodmiotow()
    {
        Query stawki(&c()), vat(&c());
        stawki.setSql(QStringLiteral("select kod, procent from M_SLOWNIK where typ = 21"));
        vat.setSql(QStringLiteral("select kod, procent from M_SLOWNIK where typ = 22"));
        stawki.open();
        vat.open();
        fees::SlownikiPodmiotow s;
        s.stawki = &stawki;
        s.vat = &vat;
        Query q(&c());
        q.setSql(QStringLiteral("select p.kod, p.oplaty, p.wyliczana, p.stawka, p.vat, p.wartosc, p.znizka, p.oplata,"
                                " p.ul, p.um,"
                                " case when n.kod is not null then n.wartosc else d.wartosc end as domyslna,"
                                " case when n.kod is null then d.znizka_generalna end as generalna"
                                " from M_PODMIOT p join M_DZIALKA d on d.kod = p.obiekt"
                                " left join M_NIE n on n.kod = d.kn"
                                " where p.kz is null and p.rodzaj_obiekt = 1 and p.oplaty = 1"));
        for (const char *pole : {"cKwotaVAT", "cKwotaBonifikaty", "cOplataBrutto", "cOplata"})
            q.addCalcField(QString::fromLatin1(pole));
        q.OnCalcFields = [&s](Query &w) {
            const fees::OtoczenieOplaty o{decimalOf(w.value("domyslna")), w.value("generalna")};
            w.field("cOplata").setValue(fees::OplataWiersza(w, s, o, Decimal(), true, true).toString(4));
        };
        q.open();
        QHash<int, Kwoty> wynik;
        for (q.first(); !q.eof(); q.next()) {
            const Decimal oplata = decimalOf(q.value("cOplata"));
            const Decimal kwotaVat = decimalOf(q.value("cKwotaVAT"));
            const Decimal brutto = decimalOf(q.value("cOplataBrutto"));
            wynik.insert(q.value("kod").toInt(), {grosze(oplata), grosze(kwotaVat), grosze(brutto)});
        }
        return wynik;
    }
};

TEST_F(KwotyWszystkichWyjsc, LetterHolderListStatementAndExcelAgreeOnEveryHolding)
{
    // The fee work set of the whole register, as "Raport opłaty" and the
    // Excel export of the parcel editor build it.
    const int kop = 97001;
    parcels::ZestawOplatListy zestaw(&c(), kop);
    parcels::WypelnijWyborListy(&c(), QStringLiteral("d.kz is null"), 9, kop);
    zestaw.DodajRodzajePraw(false);
    ASSERT_GT(zestaw.GenerujOplaty(), 150);

    // The statement's lines: the annual fee of each holder row.
    QHash<int, Kwoty> wykaz;
    QHash<int, QString> bruttoWykazu;
    {
        Query q(&c());
        q.setSql(QStringLiteral("select kodp, kwota, vat, vat_procent from T_WIECZYSCI where kop = :kop"));
        q.setParam(QStringLiteral("kop"), kop);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const fees::Kwoty k = fees::KwotyOplaty(decimalOf(q.value("kwota")), decimalOf(q.value("vat")),
                                                    decimalOf(q.value("vat_procent")), std::nullopt);
            wykaz.insert(q.value("kodp").toInt(), {grosze(k.netto), grosze(k.vat), grosze(k.brutto)});
        }
    }

    // The workbook's rows: per parcel its holders in the export's order (or
    // one row without), an empty row between parcels with holders; the gross
    // fee of each paying holder.
    QHash<int, QString> excel;
    {
        QList<parcels::DzialkaEksportu> dzialki;
        QMap<int, QList<QPair<int, bool>>> podmioty; // parcel -> (kodp, pays)
        Query q(&c());
        q.setSql(QStringLiteral("select w.obiekt, p.kod, p.oplaty from T_WYBOR w"
                                " left join M_PODMIOT p on p.obiekt = w.obiekt and p.rodzaj_obiekt = 1"
                                "  and p.kz is null"
                                " where w.kop = :kop and w.co = 9 order by w.obiekt, p.kch, p.kod"));
        q.setParam(QStringLiteral("kop"), kop);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const int kd = q.value("obiekt").toInt();
            if (dzialki.isEmpty() || dzialki.last().kod != kd) {
                parcels::DzialkaEksportu d;
                d.kod = kd;
                dzialki << d;
                podmioty[kd];
            }
            if (!q.value("kod").isNull())
                podmioty[kd] << qMakePair(q.value("kod").toInt(), q.value("oplaty").toInt() == 1);
        }
        const auto wiersze = parcels::WierszeSkoroszytu(&c(), kop, 0, dzialki);
        int i = 0;
        bool odstep = false;
        for (const parcels::DzialkaEksportu &d : dzialki) {
            const auto lista = podmioty.value(d.kod);
            if (odstep) {
                ASSERT_LT(i, wiersze.size());
                EXPECT_FALSE(wiersze[i].has_value()) << "an empty row before parcel " << d.kod;
                ++i;
            }
            odstep = !lista.isEmpty();
            for (int j = 0; j < std::max<qsizetype>(1, lista.size()); ++j, ++i) {
                ASSERT_LT(i, wiersze.size());
                ASSERT_TRUE(wiersze[i].has_value()) << "parcel " << d.kod;
                if (j < lista.size() && lista[j].second) {
                    ASSERT_TRUE(wiersze[i]->oplata.has_value()) << "holder " << lista[j].first;
                    excel.insert(lista[j].first, QString::number(*wiersze[i]->oplata, 'f', 2));
                }
            }
        }
        EXPECT_EQ(i, wiersze.size());
    }

    // The letters of a run over every person, every parcel and every kind.
    const int kopListow = 97002;
    sqltest::exec(c(), QStringLiteral("insert into T_WYBOR (kop, co, obiekt, obiekt1)"
                                      " select %1, 83, kod, 0 from M_SLOWNIK where typ = 6"
                                      " union all select distinct %1, 84, osoba, 0 from M_PODMIOT"
                                      "  where kz is null and oplaty = 1 and rodzaj_obiekt = 1"
                                      " union all select %1, 85, kod, kn from M_DZIALKA where kz is null")
                               .arg(kopListow));
    QHash<int, Kwoty> listy;
    TdmDrukOplata dm;
    dm.Kop = kopListow;
    dm.OtworzOsoby();
    int osoby = 0;
    for (dm.QOSOBA->first(); !dm.QOSOBA->eof(); dm.QOSOBA->next(), ++osoby) {
        const int osoba = dm.QOSOBA->value("osoba").toInt();
        ASSERT_EQ(dm.BladOplaty(osoba), QString());
        dm.OtworzDzialki(osoba);
        Decimal suma;
        for (dm.QDO->first(); !dm.QDO->eof(); dm.QDO->next()) {
            const Decimal brutto = TdmDrukOplata::Kwota(*dm.QDO, "cBrutto");
            suma += brutto;
            listy.insert(dm.QDO->value("kodp").toInt(),
                         {grosze(TdmDrukOplata::Kwota(*dm.QDO, "cNetto")),
                          grosze(TdmDrukOplata::Kwota(*dm.QDO, "cKwotaVAT")), grosze(brutto)});
        }
        // The person's total is the sum of its lines when every parcel is chosen.
        EXPECT_EQ(grosze(TdmDrukOplata::Kwota(*dm.QOSOBA, "cBrutto")), grosze(suma)) << "person " << osoba;
    }
    sqltest::exec(c(), QStringLiteral("delete from T_WYBOR where kop = %1").arg(kopListow));
    EXPECT_GT(osoby, 50);

    const QHash<int, Kwoty> lista = listaPodmiotow();
    ASSERT_GT(lista.size(), 150);
    int porownane = 0;
    for (auto it = lista.constBegin(); it != lista.constEnd(); ++it) {
        const int kodp = it.key();
        SCOPED_TRACE(kodp);
        ASSERT_TRUE(wykaz.contains(kodp));
        EXPECT_EQ(wykaz.value(kodp), it.value()) << "statement / holder list";
        EXPECT_EQ(excel.value(kodp), it.value().brutto) << "Excel / holder list";
        // Letters go to yearly fees only.
        if (listy.contains(kodp)) {
            EXPECT_EQ(listy.value(kodp), it.value()) << "letter / holder list";
            ++porownane;
        }
    }
    EXPECT_GT(porownane, 150);
    EXPECT_EQ(porownane, listy.size()) << "every letter line is a fee-paying holding";
}

// The one rounding rule in grosze, on the amounts that once came out a grosz
// apart: the net rounded first, its VAT rounded, the gross their sum.
TEST(KwotyOplatyRocznej, NetRoundedFirstThenVatThenTheSum)
{
    struct Case {
        const char *oplata, *vat, *netto, *kwotaVat, *brutto;
    } cases[] = {
        {"1889.7150", "23", "1889.72", "434.64", "2324.36"},
        {"1110.3750", "23", "1110.38", "255.39", "1365.77"},
        {"100", "0", "100.00", "0.00", "100.00"},
        {"0.0049", "23", "0.00", "0.00", "0.00"},
        {"0.0050", "8", "0.01", "0.00", "0.01"},
    };
    for (const Case &k : cases) {
        const fees::KwotyRoczne r = fees::KwotyOplatyRocznej(decimalOf(k.oplata), decimalOf(k.vat));
        EXPECT_EQ(grosze(r.netto), k.netto) << k.oplata;
        EXPECT_EQ(grosze(r.kwotaVAT), k.kwotaVat) << k.oplata;
        EXPECT_EQ(grosze(r.brutto), k.brutto) << k.oplata;
    }
}

} // namespace
