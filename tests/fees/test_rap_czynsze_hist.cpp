// The archive printout of a holder row's leases: the amounts in force at the
// end of each chosen day, read back from the PDF.
#include "app/Globals.h"
#include "fees/leases/fm_RapOplatyCzynszeHist.h"
#include "platform/report/PrintOutput.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using sqltest::exec;
using sqltest::intOf;

namespace {

class ArchiwumCzynszowTest : public testsupport::AppDatabaseSuite<ArchiwumCzynszowTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_fees_czynsze_hist"); }
    static bool demoData() { return true; }

protected:
    platform::db::Connection &c() { return *dm->ADO; }

    // The text of the printout for the day ("" when it has no rows).
    QString wydruk(int kodp, const QDate &dzien)
    {
        Tfm_RapOplatyCzynszeHist raport(&c());
        raport.Kodp = kodp;
        raport.Dzien = dzien;
        raport.NazwaOsoby = QStringLiteral("Dzierżawca Testowy");
        raport.AdresOsoby = QStringLiteral("ul. Próbna 1");
        raport.build();
        if (!raport.hasRows())
            return QString();
        // No two texts of a line touch; no word of a heading is broken.
        for (int s = 0; s < raport.pageCount(); ++s)
            EXPECT_EQ(raport.crowdedTexts(s).join(u'/').toStdString(), "") << "page " << s + 1;
        EXPECT_TRUE(raport.pageTexts(0).contains(QStringLiteral("Wyliczana"))) << raport.pageTexts(0).join(u'/').toStdString();
        QTemporaryDir katalog;
        const QString pdf = katalog.filePath(QStringLiteral("r.pdf"));
        QString blad;
        EXPECT_TRUE(platform::report::savePdf(raport, pdf, &blad)) << blad.toStdString();
        QProcess tekst;
        tekst.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(tekst.waitForFinished());
        return QString::fromUtf8(tekst.readAllStandardOutput());
    }
};

// A lease entered on 2024-01-15 at 100, changed by document on 2024-03-10 to
// 200 and on 2024-06-20 to 300 (the history keeps the amounts before each
// change), and a second lease of the row entered on 2024-05-01 at 50 and
// deleted on 2024-06-01.
TEST_F(ArchiwumCzynszowTest, eachDayShowsTheAmountsInForceAtItsEnd)
{
    const int kodp = intOf(c(), "select min(h.kod) from M_PODMIOT h join M_DZIERZAWA l on l.kodp = h.kod"
                                " where h.kz is null");
    exec(c(), QStringLiteral(
                  "delete from A_DZIERZAWA where kodp = %1;\n"
                  "delete from M_DZIERZAWA where kodp = %1 and kod <> (select oplata_dzierzawna from M_PODMIOT"
                  " where kod = %1);\n"
                  "update M_DZIERZAWA set oplata = 300.00, data1 = '2024-01-15 10:00', wyliczana = 0,"
                  " okres_dzierzawy = 3, rodzaj_okresu = 4 where kodp = %1;\n"
                  "insert into A_DZIERZAWA (kod_dzierzawy, oplata, data1, kod_dzialka, kod_osoba, kodp, wyliczana,"
                  "  okres_dzierzawy, rodzaj_okresu, rodzaj_operacji, kz, data_modyfikacji, modyfikowal)\n"
                  "select l.kod, v.oplata, l.data1, l.kod_dzialka, l.kod_osoba, l.kodp, 0, 3, 4, 'U', 1,"
                  "  v.kiedy::timestamp, v.kto\n"
                  "  from M_DZIERZAWA l, (values (100.00, '2024-03-10 09:00', 'anna'),"
                  "                              (200.00, '2024-06-20 12:00', 'piotr')) v(oplata, kiedy, kto)\n"
                  " where l.kodp = %1;\n"
                  "insert into A_DZIERZAWA (kod_dzierzawy, oplata, data1, kod_dzialka, kod_osoba, kodp, wyliczana,"
                  "  okres_dzierzawy, rodzaj_okresu, rodzaj_operacji, data_modyfikacji)\n"
                  "select 999999, 50.00, '2024-05-01', kod_dzialka, kod_osoba, kodp, 0, 1, 3, 'D', '2024-06-01 08:00'"
                  "  from M_DZIERZAWA where kodp = %1")
                  .arg(kodp));

    struct Dzien {
        QDate dzien;
        QStringList kwoty;     // in force that day
        QStringList nieobecne; // not in force
    };
    const std::vector<Dzien> dni = {
        {{2024, 3, 9}, {"100,00"}, {"200,00", "300,00", "50,00"}},
        {{2024, 3, 10}, {"200,00"}, {"100,00", "300,00", "50,00"}},
        {{2024, 5, 15}, {"200,00", "50,00"}, {"100,00", "300,00"}},
        {{2024, 6, 19}, {"200,00"}, {"100,00", "300,00", "50,00"}},
        {{2024, 7, 1}, {"300,00"}, {"100,00", "200,00", "50,00"}},
    };
    for (const Dzien &d : dni) {
        SCOPED_TRACE(d.dzien.toString(Qt::ISODate).toStdString());
        const QString tekst = wydruk(kodp, d.dzien);
        EXPECT_TRUE(tekst.contains(QStringLiteral("ARCHIWALNY WYDRUK OPŁAT Z BAZY ROLVANY NA DZIEŃ : ")
                                   + d.dzien.toString(Qt::ISODate)));
        EXPECT_TRUE(tekst.contains(QStringLiteral("Dzierżawca Testowy")));
        EXPECT_TRUE(tekst.contains(QStringLiteral("Adres nieruchomości")));
        EXPECT_TRUE(tekst.contains(QStringLiteral("3 kwartał(y)")));
        EXPECT_TRUE(tekst.contains(QStringLiteral("Strona 1")));
        for (const QString &k : d.kwoty)
            EXPECT_TRUE(tekst.contains(k)) << k.toStdString();
        for (const QString &k : d.nieobecne)
            EXPECT_FALSE(tekst.contains(QStringLiteral(" ") + k)) << k.toStdString();
    }
    // The last change up to the day names who made it.
    EXPECT_TRUE(wydruk(kodp, {2024, 6, 19}).contains(QStringLiteral("anna")));
    // Before the lease was entered there is nothing to print.
    EXPECT_TRUE(wydruk(kodp, {2024, 1, 14}).isEmpty());
}

} // namespace
