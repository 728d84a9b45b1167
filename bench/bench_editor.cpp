// Benchmarks of the parcel editor on the volume register, against the same
// statements run by hand through libpq:
//   editor_open  the list of every current parcel, opened by a search;
//   (the move to another parcel, which reopens every related list, is
//   next_parcel_all_lists in bench_relacje.cpp)
//   editor_save  a value change of a parcel with ten holders whose fees follow
//                it: the fees, their instalments and the row in one
//                transaction, and the holders read again.
//   The program and the floors run as a clerk (an operator with the
//   changes right), not as the server's administrator.
//   rolvana_bench_editor      (PG* of the environment: the volume database)
#include "app/DMsp.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "bench/BenchProgram.h"
#include "fees/ModulOplat.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "persons/ModulOsob.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using bench::one;
using bench::plainExec;
using platform::db::Query;

namespace {

const int runs = 9;
const QString kWarunek = QStringLiteral("d.kz is null");
const QString kSortowanie = QStringLiteral("d.ko, d.n1, d.n2, d.kod");

double plainTimed(PGconn *conn, const QStringList &statements)
{
    return bench::timed([&] {
        for (const QString &sql : statements)
            bench::exec(conn, sql);
    });
}

// The holder list's statement for one parcel, its parameters written in.
QString holderStatement(const QString &sql, int parcel)
{
    QString s = sql;
    const std::pair<const char *, QString> values[] = {
        {":obiekt1", "0"}, {":ro1", "0"}, {":obiekt", QString::number(parcel)}, {":ro", "1"},
        {":nazwa", "''"},  {":kz", "0"},  {":arch", "0"}};
    for (const auto &[name, value] : values)
        s.replace(QString::fromLatin1(name), value);
    return s;
}

// What the holder list reads when it shows a parcel's holders: its rows (with
// each holder's description) and the remarks of the current holder.
double plainHolders(PGconn *conn, const QString &sql)
{
    QElapsedTimer t;
    t.start();
    PGresult *r = plainExec(conn, sql);
    const int osoba = PQfnumber(r, "osoba");
    QStringList then;
    if (PQntuples(r) > 0) {
        const QString o = QString::fromUtf8(PQgetvalue(r, 0, osoba));
        then << "select left(string_agg(tresc, E'\\r\\n' order by kod), 8000) as tresc from M_uwagi "
                "where rodzaj = 236 and (obiekt = " + o + " or obiekt in (select g.osoba from M_GRUPA g "
                "where g.kgr = " + o + "))";
    }
    PQclear(r);
    for (const QString &sql2 : then)
        bench::exec(conn, sql2);
    return bench::msSince(t);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    // The settings file with the fee year, away from the checkout's own.
    QTemporaryDir work;
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year() + 1);
    // The editor and its floors as a clerk, whom the register's rules check
    // (the server's administrator passes by them); conn sets up and cleans.
    dmRolvana->ADO->close();
    dmRolvana->ADO->setParams(bench::clerkParams(conn));
    dmRolvana->ADO->open();
    PGconn *clerk = bench::clerkConnection(conn);

    // Two parcels with ten holders whose fees follow the value, one for the
    // editor and one for the floor; removed at the end.
    const auto newParcel = [&] {
        const QString kod = one(
            conn, "insert into M_DZIALKA (ko, n1, numer, pow, wartosc) select min(kod), 32000, '32000', 0.5, "
                  "100000 from M_OBREBY returning kod");
        bench::exec(
            conn, "insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, "
                  "wyliczana, stawka, vat, oplata) select " + kod
                      + ", 1, o.kod, (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0),"
                        " (select min(kod) from M_SLOWNIK where typ = 6 and opis = 'TRWAŁY ZARZĄD'), 1, 10, 1, 1,"
                        " (select min(kod) from M_SLOWNIK where typ = 21 and procent = '3'),"
                        " (select min(kod) from M_SLOWNIK where typ = 22 and procent = '23'), 300"
                        " from (select kod from M_OSF order by kod limit 10) o");
        return kod;
    };
    const QString parcel = newParcel();
    const QString floorParcel = newParcel();
    const auto cleanUp = [&] {
        const QString both = parcel + "," + floorParcel;
        bench::exec(conn, "delete from M_RATY where kodd in (" + both + ");"
                          "delete from M_PODMIOT where obiekt in (" + both + ") and rodzaj_obiekt = public.rodzaj_dzialka();"
                          "delete from S_PODMIOT where obiekt in (" + both + ") and rodzaj_obiekt = public.rodzaj_dzialka();"
                          "delete from M_DZIALKA where kod in (" + both + ");"
                          "delete from S_DZIALKA where kod in (" + both + ")");
    };

    auto *f = new TfmED_dzialka;
    f->PokazFiltr = [](TfmFILTR_dzialka &filtr) {
        filtr.Warunek = kWarunek;
        filtr.Sortowanie = kSortowanie;
        FiltrDzialekZamkniety = true;
        return 1;
    };
    f->show();
    QApplication::processEvents();
    if (!f->QD->isActive() || !f->Podmioty)
        bench::fail("editor_open", QStringLiteral("the editor did not open its list"), cleanUp);

    // editor_open
    const QString listSql = f->QD->sql();
    const bench::Best opened = bench::best({"editor_open", runs,
                                          [&] {
                                              return bench::timed([&] {
                                                  f->Szukaj();
                                                  QApplication::processEvents();
                                              });
                                          },
                                          [&] { return plainTimed(clerk, {listSql}); }});
    const int rows = f->QD->recordCount();
    if (QString::number(rows) != one(conn, "select count(*) from (" + listSql + ") x"))
        bench::fail("editor_open", QStringLiteral("%1 rows").arg(rows), cleanUp);
    bench::report("editor_open", opened);
    const QString holdersSql = f->Podmioty->QP->sql();

    // editor_save: the value alternates between 100 000 and 150 000.
    if (!f->QD->locate(QStringLiteral("kod"), {parcel.toInt()}))
        bench::fail("editor_save", QStringLiteral("the parcel is not listed"), cleanUp);
    QStringList holders, persons;
    {
        PGresult *r =
            plainExec(conn, "select kod, osoba from M_PODMIOT where obiekt = " + floorParcel + " order by kod");
        for (int i = 0; i < PQntuples(r); ++i) {
            holders << QString::fromUtf8(PQgetvalue(r, i, 0));
            persons << QString::fromUtf8(PQgetvalue(r, i, 1));
        }
        PQclear(r);
    }
    const QString year = QString::number(QDate::currentDate().year() + 1);
    int value = 100000, floorValue = 100000;
    const bench::Best saved = bench::best({"editor_save", runs,
        [&] {
            value = value == 100000 ? 150000 : 100000;
            return bench::timed([&] {
                f->QD->edit();
                f->QD->field(QStringLiteral("wartosc")).setValue(value);
                f->QD->post();
                QApplication::processEvents();
            });
        },
        [&] {
            floorValue = floorValue == 100000 ? 150000 : 100000;
            QStringList kody, kwoty, raty;
            for (const QString &h : holders) {
                kody << h;
                kwoty << QString::number(floorValue * 3 / 1000) + ".00";
                raty << "0";
            }
            const double writes = plainTimed(
                clerk,
                {"begin",
                 "update M_PODMIOT p set oplata = v.oplata, raty = coalesce(v.raty, p.raty), kz2 = "
                 "coalesce(null, p.kz2) from unnest(cast('{" + kody.join(',') + "}' as integer[]), cast('{"
                     + kwoty.join(',') + "}' as numeric[]), cast('{" + raty.join(',')
                     + "}' as smallint[])) v(kod, oplata, raty) where p.kod = v.kod",
                 "select M_DeleteRaty(v.osoba, " + floorParcel + ", '" + year + "', v.kod) from unnest(cast('{"
                     + persons.join(',') + "}' as integer[]), cast('{" + kody.join(',')
                     + "}' as integer[])) v(osoba, kod)",
                 "update M_DZIALKA set wartosc=" + QString::number(floorValue) + " where kod=" + floorParcel,
                 "commit"});
            return writes + plainHolders(clerk, holderStatement(holdersSql, floorParcel.toInt()));
        }});
    // The editor's last save wrote 3 % of a tenth of its value.
    const QString fee = one(conn, "select min(oplata)::numeric(14,2)::text from M_PODMIOT where obiekt = " + parcel);
    const bool written = fee == QString::number(value * 3 / 1000) + ".00";
    if (holders.size() != 10 || !written)
        bench::fail("editor_save", QStringLiteral("%1 holders, fee %2").arg(holders.size()).arg(fee), cleanUp);
    bench::report("editor_save", saved);

    delete f;
    cleanUp();
    PQfinish(clerk);
    PQfinish(conn);
    return 0;
}
