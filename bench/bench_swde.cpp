// The SWDE load of a generated file of 50 000 parcels in 25 000 registration
// units, each with a natural person holding it: the importer (reading,
// checking, staging through COPY) and the append into the land register,
// against COPY of the same rows into the land register's tables by hand
// through libpq. The append and the floor run in transactions that are
// rolled back and the staged rows are dropped, so the volume database stays
// as it was; its tables are vacuumed before each side, since the dead rows a
// rollback leaves behind are not there after a clerk's load, which commits.
// Prints "swde_load_50k ours floor ratio".
#include "bench/BenchKit.h"
#include "platform/text/Cp1250.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>

namespace {

constexpr int kDzialki = 50000;
constexpr int kJednostki = kDzialki / 2;
constexpr int kObreby = 10;
constexpr int kKop = 999001;

using bench::exec;

// Outside the timing: clears what the previous rolled-back run left.
void vacuumLoadTables(PGconn *conn)
{
    exec(conn, QStringLiteral("vacuum gmina._jew, gmina._obr, gmina._jdr, gmina._dze, gmina._bud, gmina._lkl,"
                              " gmina._osf, gmina._ins, gmina._osz, gmina._mlz, gmina._udz, gmina.klucz, gmina.je,"
                              " gmina.obreby, gmina.jr, gmina.dz_arkusz, gmina.dzialka, gmina.budynek,"
                              " gmina.lokal, gmina.osf, gmina.osp, gmina.malz, gmina.sklad, gmina.udzial"));
}

QString generuj()
{
    QString s = QStringLiteral("NS,DR,\"2026-12-01\"\nRO,G5JEW,J1\nD,TERYT,\"0986282\"\nD,NAZWA,\"Zielonka - gmina\"\n");
    for (int o = 1; o <= kObreby; ++o)
        s += QStringLiteral("RO,G5OBR,O%1\nD,NUMER,\"%2\"\nD,NAZWA,\"Obręb %1\"\nR,JEW,J1\n")
                 .arg(o)
                 .arg(o, 4, 10, QLatin1Char('0'));
    for (int j = 1; j <= kJednostki; ++j) {
        s += QStringLiteral("RO,G5JDR,R%1\nD,NUMER,\"G%1\"\nD,TYP,1\n").arg(j);
        for (int d = 2 * j - 1; d <= 2 * j; ++d)
            s += QStringLiteral("RO,G5DZE,D%1\nD,NUMER,\"%2/%3\"\nD,POW,0.%4\nR,OBR,O%5\nR,JDR,R%6\n")
                     .arg(d)
                     .arg(100 + d / 7)
                     .arg(d % 7 + 1)
                     .arg(1000 + d % 9000)
                     .arg(d % kObreby + 1)
                     .arg(j);
        s += QStringLiteral("RO,G5OSF,F%1\nD,NAZWISKO,\"Wiśniewski-%1\"\nD,IMIE1,\"Łukasz\"\nD,MIASTO,\"Zielonka\"\n"
                            "D,ULICA,\"Źródlana\"\nD,NRD,\"%2\"\nD,KODP,\"05-220\"\n")
                 .arg(j)
                 .arg(j % 200 + 1);
        s += QStringLiteral("RO,G5UDZ,U%1\nR,JDR,R%1\nR,PODMIOT,F%1\nD,KCH,1\nD,UL,1\nD,UM,1\nD,GRUPA,4\n").arg(j);
    }
    return s + QStringLiteral("X,KONIEC\n");
}

double ours(PGconn *conn, const QTemporaryDir &work, const QString &plik)
{
    QFile ini(work.filePath(QStringLiteral("KXVVelta.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        std::exit(1);
    const QString serwer = qEnvironmentVariable("PGHOST") + u':' + qEnvironmentVariable("PGPORT", "5432");
    ini.write(QStringLiteral("[Import_SWDE]\nSerwer=%1\nBaza_Danych=%2\nNazwa_zbioru=%3\nkop=%4\n")
                  .arg(serwer, qEnvironmentVariable("PGDATABASE"), plik)
                  .arg(kKop)
                  .toUtf8());
    ini.close();
    exec(conn, QStringLiteral("select SWDEI_porzuc_wszystkie()"));
    vacuumLoadTables(conn);

    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setWorkingDirectory(work.path());
    p.start(QStringLiteral(RV_IMPORT_SWDE), {QStringLiteral("INI=KXVVELTA.INI")});
    p.waitForStarted(-1);
    p.write((qEnvironmentVariable("PGUSER") + u'\n' + qEnvironmentVariable("PGPASSWORD") + u'\n').toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "Import: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    exec(conn, "begin");
    const long long wynik = bench::number(conn, QStringLiteral("select SWDEI_dopisz_OBREB_NOWY(%1)").arg(kKop));
    const double ms = bench::msSince(timer);
    const long long dopisane = bench::number(conn, QStringLiteral("select count(*) from gmina._dze where kop = %1 and status = 1").arg(kKop));
    exec(conn, "rollback");
    exec(conn, QStringLiteral("select SWDEI_porzuc_wszystkie()"));
    if (wynik != 0 || dopisane != kDzialki) {
        std::fprintf(stderr, "SWDEI_dopisz_OBREB_NOWY: %lld, %lld działek\n", wynik, dopisane);
        std::exit(1);
    }
    return ms;
}

void copy(PGconn *conn, const QString &table, const QByteArray &rows)
{
    PGresult *start = PQexec(conn, ("copy " + table + " from stdin").toUtf8().constData());
    if (PQresultStatus(start) != PGRES_COPY_IN) {
        std::fprintf(stderr, "%s: %s", table.toUtf8().constData(), PQerrorMessage(conn));
        std::exit(1);
    }
    PQclear(start);
    PQputCopyData(conn, rows.constData(), int(rows.size()));
    PQputCopyEnd(conn, nullptr);
    while (PGresult *r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s: %s", table.toUtf8().constData(), PQerrorMessage(conn));
            std::exit(1);
        }
        PQclear(r);
    }
}

// The same land-register rows, keys made up beyond those in use.
double reczne(PGconn *conn)
{
    vacuumLoadTables(conn);
    exec(conn, "begin");
    QElapsedTimer timer;
    timer.start();
    const long long k = 1 + bench::number(conn, "select greatest((select max(kod) from gmina.dzialka), (select max(kod) from gmina.jr),"
                                            " (select max(kod) from gmina.osf), (select max(kod) from gmina.udzial),"
                                            " (select max(kod) from gmina.obreby), (select max(kod) from gmina.je), 0)");
    const long long je = k, ob = k + 1, jr = ob + kObreby, dz = jr + kJednostki, osf = dz + kDzialki, ud = osf + kJednostki;
    copy(conn, "gmina.je (kod, teryt, nazwa)", QByteArray::number(je) + "\t0986282\tZielonka - gmina\n");
    QByteArray b;
    for (int o = 0; o < kObreby; ++o)
        b += QStringLiteral("%1\t%2\tN\t%3\tObręb %4\n").arg(ob + o).arg(je).arg(o + 1, 4, 10, QLatin1Char('0')).arg(o + 1).toUtf8();
    copy(conn, "gmina.obreby (kod, kje, wyr, numer, nazwa)", b);
    b.clear();
    for (int j = 0; j < kJednostki; ++j)
        b += QStringLiteral("%1\t1\tG%2\n").arg(jr + j).arg(j + 1).toUtf8();
    copy(conn, "gmina.jr (kod, rodzaj, numer)", b);
    b.clear();
    for (int d = 1; d <= kDzialki; ++d)
        b += QStringLiteral("%1\t%2\t%3\t%4\t0.%5\t4\t%6\n")
                 .arg(dz + d - 1).arg(ob + d % kObreby).arg(100 + d / 7).arg(d % 7 + 1).arg(1000 + d % 9000)
                 .arg(jr + (d - 1) / 2).toUtf8();
    copy(conn, "gmina.dzialka (kod, ko, n1, n2, pow, dokl, kjr)", b);
    b.clear();
    for (int j = 1; j <= kJednostki; ++j)
        b += QStringLiteral("%1\tWiśniewski-%2\tŁukasz\tZielonka\tŹródlana\t%3\t05-220\n")
                 .arg(osf + j - 1).arg(j).arg(j % 200 + 1).toUtf8();
    copy(conn, "gmina.osf (kod, nazwisko, imie1, miasto, ulica, nrd, kod_p)", b);
    b.clear();
    for (int d = 1; d <= kDzialki; ++d)
        b += QStringLiteral("%1\t%2\t%3\t0\t1\t1\t1\t4\n").arg(ud + d - 1).arg(dz + d - 1).arg(osf + (d - 1) / 2).toUtf8();
    copy(conn, "gmina.udzial (kod, dzialka, osoba, rodzaj, kch, ul, um, grupa)", b);
    const double ms = bench::msSince(timer);
    exec(conn, "rollback");
    return ms;
}

} // namespace

int main()
{
    PGconn *conn = bench::plainConnection();
    QTemporaryDir work;
    const QString plik = work.filePath(QStringLiteral("50k.swd"));
    QFile f(plik);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(platform::text::toCp1250(generuj()));
    f.close();
    // The best of three a side: single loads of this size vary by a tenth
    // from run to run.
    bench::measure({"swde_load_50k", 3, [&] { return ours(conn, work, plik); }, [&] { return reczne(conn); }});
    PQfinish(conn);
    return 0;
}
