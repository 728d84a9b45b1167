#pragma once
// The suite of the server's rules of register changes, tried as clerks
// would with psql and their own logins: clerks A and B each with an open
// change (A also with an ended one and a parcel in his open change), an
// operator with no right, and the refusals' wording. Each program of the
// rules names its own database (ChangeRules::databaseName()).
#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/SqlSuite.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

using platform::db::Connection;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

struct Case2 {
    QString sql;
    QString blad;
};

// The server's message of a refused statement, in a transaction rolled
// back afterwards; empty when it ran.
QString tried(Connection &c, const QString &sql)
{
    c.beginTrans();
    const QString blad = errorOf(c, sql);
    c.rollbackTrans();
    return blad;
}

class ChangeRules : public sqltest::SqlSuite<ChangeRules> {
public:
    static QString databaseName();
    static bool endsOpenChanges() { return true; }

protected:
    void SetUp() override
    {
        SqlSuite::SetUp();
        if (IsSkipped())
            return;
        a = polacz("zr_urzednik_a", {"m_przeglad", "m_zmiana"});
        b = polacz("zr_urzednik_b", {"m_przeglad", "m_zmiana"});
        n = polacz("zr_bez_prawa", {});
        zmianaA = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'A') returning kod");
        zmianaB = intOf(*b, "insert into M_ZMIANA (stan, opis) values (1, 'B') returning kod");
        zakonczonaA = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'A, koniec') returning kod");
        exec(*a, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(zakonczonaA));
        dzialka = intOf(owner, "select min(kod) from M_DZIALKA where kz is null");
        dzialkaA = intOf(owner, QString("select min(kod) from M_DZIALKA where kz is null and kod > %1").arg(dzialka));
        exec(*a, QString("update M_DZIALKA set numer = numer || 'a', kz2 = %1 where kod = %2").arg(zmianaA).arg(dzialkaA));
    }

    std::unique_ptr<Connection> polacz(const char *login, const QStringList &prawa)
    {
        return sqltest::connect(kto(login, prawa));
    }
    static platform::db::ConnectionParams kto(const char *login,
                                              const QStringList &prawa = {"m_przeglad", "m_zmiana"})
    {
        return clerkParams(login, prawa);
    }
    // The refusal of a write on parcel kod, which A's open change holds.
    QString nalezy(int kod)
    {
        return QString("Wiersze należą do otwartej zmiany: działka %1 — zmiana %2 operatora zr_urzednik_a. Do jej "
                       "końca zmienia je, zamyka lub usuwa tylko jej operator w tej zmianie; zapisz to po "
                       "zakończeniu lub porzuceniu tamtej zmiany.")
            .arg(valueOf(owner, QString("select opis_dzialki(%1)")
                                    .arg(kod))
                     .toString())
            .arg(zmianaA);
    }
    // Rows and history versions stamped with change kz, in every register table.
    int stemplowane(int kz)
    {
        return intOf(owner, QString("select sum((xpath('/row/n/text()', query_to_xml(format("
                                    "'select count(*) as n from %I where kz = %1 or kz1 = %1 or kz2 = %1', c.relname), "
                                    "false, true, '')))[1]::text::integer) from pg_class c "
                                    "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' "
                                    "and (c.relname like 'm\\_%' or c.relname like 's\\_%') "
                                    "and (select count(*) from pg_attribute a where a.attrelid = c.oid "
                                    "and a.attname in ('kz', 'kz1', 'kz2') and not a.attisdropped) = 3")
                                .arg(kz));
    }
    QString cudza(int zmiana) const
    {
        return QString("Zmiana %1 należy do operatora zr_urzednik_a: zapisywać w niej może tylko on.").arg(zmiana);
    }
    Connection &as(const char *kto)
    {
        switch (kto[0]) {
        case 'A': return *a;
        case 'B': return *b;
        case 'N': return *n;
        default: return owner;
        }
    }

    std::unique_ptr<Connection> a, b, n;
    int zmianaA = 0, zmianaB = 0, zakonczonaA = 0, dzialka = 0, dzialkaA = 0;
};

} // namespace
