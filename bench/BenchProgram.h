#pragma once
// What the benchmarks of the program's forms share beside the kit: the
// program's modules on the volume database, a settings file with the fee year
// in a directory of their own, no message box expected, a query's statement
// as literal text for the floor.

#include "app/DMsp.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "bench/BenchKit.h"
#include "fees/ModulOplat.h"
#include "persons/ModulOsob.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlExecutor.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace bench {

// Works in `work` with the fee year given, connects the program's modules
// and a plain libpq connection (PG* of the environment). A failure, or a
// message box, ends the run.
inline PGconn *startProgram(const QTemporaryDir &work, int rokOplaty)
{
    QDir::setCurrent(work.path());
    QFile ini(QStringLiteral("KXVVelta.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        fail("start", QStringLiteral("no settings file in %1").arg(work.path()));
    ini.write(QStringLiteral("[Konfiguracja_Velta]\nRok_oplaty=%1\n").arg(rokOplaty).toUtf8());
    ini.close();
    PGconn *conn = plainConnection();
    dmRolvana = new TdmRolvana;
    openConnection(*dmRolvana->ADO);
    DMsp = new TDMsp;
    ZarejestrujModulOsob();
    ZarejestrujModulOplat();
    platform::ui::setResponder([](const platform::ui::MessageRequest &m) {
        std::fprintf(stderr, "box: %s\n", m.text.toUtf8().constData());
        std::exit(1);
        return 0;
    });
    return conn;
}

// A query's statement as it stands, its parameters written in as literals.
inline QString literal(const platform::db::Query *q)
{
    static const QRegularExpression param(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    QString s = q->sql();
    QString out;
    qsizetype from = 0;
    for (auto m = param.globalMatch(s); m.hasNext();) {
        const auto hit = m.next();
        out += s.mid(from, hit.capturedStart() - from);
        out += platform::db::SqlExecutor::literal(q->param(hit.captured(1)));
        from = hit.capturedEnd();
    }
    return out + s.mid(from);
}

// The fee-document generator's selection under a new key, as its window
// leaves it: every kind of holding (co 83), the first n persons with
// fee-paying holdings (84), their parcels (85) and their addresses (86).
// Returns the key.
inline QString feeDocumentSelection(PGconn *conn, int n)
{
    const QString kop = one(conn, "select coalesce(max(kop), 0) + 1 from T_WYBOR");
    exec(conn, QStringLiteral(R"SQL(
insert into T_WYBOR (kop, co, obiekt, obiekt1) select %1, 83, kod, 0 from M_SLOWNIK where typ = 6;
insert into T_WYBOR (kop, co, obiekt, obiekt1)
select %1, 84, osoba, min(rodzaj_osoby) from M_PODMIOT
 where kz is null and oplaty = 1 and rodzaj_obiekt = public.rodzaj_dzialka() and osoba is not null
 group by osoba order by osoba limit %2;
insert into T_WYBOR (kop, co, obiekt, obiekt1)
select distinct %1, 85, d.kod, d.kn from M_DZIALKA d join M_PODMIOT p on p.obiekt = d.kod
 where p.kz is null and p.oplaty = 1 and p.rodzaj_obiekt = public.rodzaj_dzialka()
   and p.osoba in (select obiekt from T_WYBOR where kop = %1 and co = 84);
insert into T_WYBOR (kop, co, obiekt, obiekt1)
select %1, 86, t.obiekt, coalesce(f.ka, p.ka) from T_WYBOR t
  left join M_OSF f on f.kod = t.obiekt left join M_OSP p on p.kod = t.obiekt
 where t.kop = %1 and t.co = 84 and coalesce(f.ka, p.ka, 0) > 0;
)SQL").arg(kop).arg(n));
    return kop;
}

} // namespace bench
