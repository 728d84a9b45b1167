// Benchmark of the fee data of the fee-document generator on the volume
// register:
//   fee_data_5000   the fee data of 5 000 fee-paying persons (names and
//                   totals of all fees, then per person the address lines,
//                   the parcels with each holding's fee and the instalments)
//                   through TdmDrukOplata, against the same statements run by
//                   hand through libpq.
//   rolvana_bench_oplaty   (PG* of the environment: the volume database)
#include "bench/BenchProgram.h"
#include "fees/documents/dmDrukOplata.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

using bench::literal;
using bench::plainRows;
using platform::db::Query;

namespace {

// Number of timed runs given to bench::best.
const int runs = 3;
// The number of persons in the selection and the count the run is checked against.
const int persons = 5000;

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    const int rok = QDate::currentDate().year();
    // The same year goes to OtworzRaty for the instalments.
    PGconn *conn = bench::startProgram(work, rok);

    // The generator's selection of 5 000 persons.
    const QString kop = bench::feeDocumentSelection(conn, persons);
    // Run once, after every run of both sides, to drop the selection's work rows.
    const auto cleanUp = [&] { bench::exec(conn, "delete from T_WYBOR where kop = " + kop); };

    TdmDrukOplata dm;
    // Kop must be set before OtworzOsoby reads the selection.
    dm.Kop = kop.toInt();
    int count = 0;
    // Filled by the first pass of ours; the floor reads these, so ours must have run before it.
    QString floorSqlNames, floorSqlTotals;
    const bench::Best best = bench::best({"fee_data_5000", runs,
        [&] {
            QElapsedTimer t;
            t.start();
            dm.OtworzOsoby();
            auto &os = *dm.QOSOBA;
            count = 0;
            // The fields are read and thrown away just so every value the document needs is
            // fetched.
            for (os.first(); !os.eof(); os.next()) {
                const int osoba = os.value(QStringLiteral("osoba")).toInt();
                (void)os.value(QStringLiteral("cNazwa"));
                (void)TdmDrukOplata::Kwota(os, QStringLiteral("cBrutto"));
                for (dm.QAdresOsoby->first(); !dm.QAdresOsoby->eof(); dm.QAdresOsoby->next())
                    (void)dm.QAdresOsoby->value(QStringLiteral("cUlica"));
                dm.OtworzDzialki(osoba);
                // After the loop this holds the last parcel's kd; it is used only when the person
                // has fewer than two parcels, so it is the sole parcel, or 0 with none.
                int kodd = 0;
                for (dm.QDO->first(); !dm.QDO->eof(); dm.QDO->next()) {
                    (void)TdmDrukOplata::Kwota(*dm.QDO, QStringLiteral("cBrutto"));
                    (void)dm.QDO->value(QStringLiteral("cIDdz"));
                    kodd = dm.QDO->value(QStringLiteral("kd")).toInt();
                }
                // With two or more parcels the instalments are opened with -1 in place of a
                // parcel.
                dm.OtworzRaty(osoba, dm.QDO->recordCount() < 2 ? kodd : -1, rok);
                for (dm.QRaty->first(); !dm.QRaty->eof(); dm.QRaty->next())
                    (void)dm.QRaty->value(QStringLiteral("razem_kwota_brutto"));
                ++count;
            }
            if (floorSqlNames.isEmpty()) {
                // The person query wrapped with a join to V_OPIS_OSOBY for names and addresses.
                floorSqlNames = QStringLiteral("select q.osoba, o.opis as nazwa, o.adres from (")
                                + literal(dm.QOSOBA)
                                + QStringLiteral(") q left join V_OPIS_OSOBY o on o.kod = q.osoba");
                floorSqlTotals = literal(dm.QDOsoba);
            }
            return bench::msSince(t);
        },
        [&] {
            QElapsedTimer t;
            t.start();
            plainRows(conn, floorSqlNames);
            plainRows(conn, floorSqlTotals);
            QStringList osoby;
            // Collects the first column of each person row.
            plainRows(conn, literal(dm.QOSOBA), [&](PGresult *r, int i) { osoby << QString::fromUtf8(PQgetvalue(r, i, 0)); });
            for (const QString &osoba : osoby) {
                // The dm queries serve only to build statement text with these parameters; the
                // rows come through libpq.
                dm.QAdresOsoby->setParam(QStringLiteral("osoba"), osoba.toInt());
                dm.QAdresOsoby->setParam(QStringLiteral("osoba1"), osoba.toInt());
                plainRows(conn, literal(dm.QAdresOsoby));
                dm.QDO->setParam(QStringLiteral("osoba"), osoba.toInt());
                QString kodd;
                // kodd ends as the first column of the last parcel row.
                const int n = plainRows(conn, literal(dm.QDO), [&](PGresult *r, int i) { kodd = QString::fromUtf8(PQgetvalue(r, i, 0)); });
                // Mirrors OtworzRaty's choice. With one parcel: kod_osoba = person, kodd = parcel,
                // kod_osoba1 = -1, wiele_dzialek = -1. With three: -1, -1, person, 1.
                dm.QRaty->setParam(QStringLiteral("kod_osoba"), n < 2 ? osoba.toInt() : -1);
                dm.QRaty->setParam(QStringLiteral("kodd"), n < 2 ? kodd.toInt() : -1);
                dm.QRaty->setParam(QStringLiteral("kod_osoba1"), n < 2 ? -1 : osoba.toInt());
                dm.QRaty->setParam(QStringLiteral("wiele_dzialek"), n < 2 ? -1 : 1);
                plainRows(conn, literal(dm.QRaty));
            }
            return bench::msSince(t);
        }});
    cleanUp();
    // A short selection is only warned about; the result is still reported.
    if (count != persons)
        std::fprintf(stderr, "fee_data_5000: %d persons instead of %d\n", count, persons);
    bench::report("fee_data_5000", best);
    PQfinish(conn);
    return 0;
}
