// The bounds of what clerks write, read from the catalogue: every number and
// date of the tables the register's clerks write has a check that keeps it
// within what the readers compute with, the same that the program's editors
// hold (platform/db/ValueBounds), and a value past it is refused in Polish,
// naming the field.
#include "platform/db/ClerkMessage.h"
#include "platform/db/Connection.h"
#include "platform/db/ValueBounds.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QSet>
#include <gtest/gtest.h>

using platform::db::boundOfColumn;
using platform::db::ValueBound;
using platform::db::valueBounds;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// Whole-number columns that are no quantity: kinds and codes of
// dictionaries, flags, and the parts of numbers that order rows. Readers
// compare them and never compute with them; their type bounds them.
const char *const kCodesAndFlags[] = {
    // flags 0/1
    "m_obreby.nd_ark", "m_slownik.odliczac", "m_dokument_obiekt.ewid", "m_dokument_obiekt.podstawa",
    "m_dzialka.rio", "m_dzialka.zasob", "m_dzierzawa.wyliczana", "a_dzierzawa.wyliczana", "m_osp.polska",
    "m_podmiot.cykl", "m_podmiot.grupa_wybor", "m_podmiot.oplaty", "m_podmiot.raty", "m_podmiot.wyliczana",
    "m_raty.cykl", "m_raty.wyliczana", "m_wycena.wycena", "m_dzierzawa.status", "a_dzierzawa.status",
    // kinds and dictionary codes
    "m_slownik.typ", "m_zasob.rodzajsit", "m_stawkicd.rodzaj_okresu", "m_dzierzawa.rodzaj_okresu",
    "a_dzierzawa.rodzaj_okresu", "m_dokument.rodzaj", "m_dokument.zrodlo", "m_dz_plan_wyk.rodzaj",
    "m_dzialka.wartosc_rodzaj", "m_nie.wartosc_rodzaj", "m_grupa.rodzaj_osoby", "m_osf.plec", "m_osf.rodzaj",
    "m_osp.rodzaj_osoby", "m_podmiot.rodzaj_osoby", "m_podmiot.stawka", "m_podmiot.vat", "m_podmiot.okres",
    "m_podmiot.grupa", "m_sprawa.rodzaj", "m_sprawa.typ", "m_umowa.rodzaj", "m_umowa.sposob",
    "m_wycena.metoda", "m_zmiana.rodzaj", "m_zmiana.stan",
    // numbering and order: parcel and sheet numbers, holder numbers,
    // decimals shown, a dictionary's order
    "m_dzialka.n1", "m_dzialka.n2", "m_ar_str.np", "m_podmiot.numer", "m_dzialka.dokl", "m_slownik_rgr.sort",
    // a share's parts, bounded against each other by their own checks
    "m_podmiot.ul", "m_podmiot.um",
    // the size of a file the program reads itself
    "m_files.file_length",
};

class ValueBounds : public testsupport::ConnectedSuite<ValueBounds> {
public:
    static QString databaseName() { return "t_sql_value_bounds"; }
    static bool demoData() { return true; }
};

// The numbers and dates of the tables clerks write (the register's and the
// dictionaries'), but keys, references and the stamps the server writes.
QStringList clerkColumns(platform::db::Connection &db)
{
    platform::db::Query q(&db);
    q.setSql(R"(
with klucze as (
  select lower(tabela) as t, lower(kolumna) as k from odwolania
  union select lower(tabela), lower(rodzaj_kolumna) from odwolania where rodzaj_kolumna is not null
  union select lower(tabela), lower(kolumna) from odwolania_pominiete)
select c.relname || '.' || a.attname
  from pg_class c
  join pg_namespace n on n.oid = c.relnamespace and n.nspname = 'public'
  join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
 where c.relkind = 'r' and db_prawo_tabeli('public', c.relname) in ('m_zmiana', 'm_slowniki')
   and a.atttypid in ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype, 'numeric'::regtype,
                      'real'::regtype, 'double precision'::regtype, 'date'::regtype, 'timestamp'::regtype,
                      'timestamptz'::regtype)
   and a.attidentity = ''
   and a.attname not in ('kod', 'kz', 'kz1', 'kz2', 'data1', 'datax')
   and (c.relname, a.attname) not in (select t, k from klucze)
 order by 1)");
    q.open();
    QStringList columns;
    for (; !q.eof(); q.next())
        columns << q.field(0).toString();
    return columns;
}

TEST_F(ValueBounds, everyNumberAndDateClerksWriteHasItsBound)
{
    QSet<QString> exempt;
    for (const char *c : kCodesAndFlags)
        exempt.insert(QString::fromLatin1(c));
    const QStringList columns = clerkColumns(db);
    ASSERT_GT(columns.size(), 50);
    for (const QString &column : columns) {
        const QString table = column.section(u'.', 0, 0), name = column.section(u'.', 1);
        EXPECT_TRUE(boundOfColumn(table, name) || exempt.contains(column))
            << column.toStdString() << ": no bound, and not listed as a code or flag";
        EXPECT_FALSE(boundOfColumn(table, name) && exempt.contains(column)) << column.toStdString();
    }
    // A code or flag listed here that is gone from the catalogue is listed
    // for nothing.
    for (const QString &c : std::as_const(exempt))
        EXPECT_TRUE(columns.contains(c)) << c.toStdString();
}

// Each bound of the program is the check of the catalogue: its lowest and
// highest values pass the constraint, the next ones past them do not. The
// constraint's expression is tried on a table of the column alone.
TEST_F(ValueBounds, theProgramsBoundsAreTheDatabases)
{
    for (const ValueBound &b : valueBounds()) {
        SCOPED_TRACE(std::string(b.table) + "." + b.column);
        const QString def = valueOf(db, QStringLiteral("select pg_get_constraintdef(c.oid) from pg_constraint c "
                                                       "where c.conrelid = 'public.%1'::regclass and c.conname = '%2' "
                                                       "and c.contype = 'c' and c.convalidated")
                                             .arg(b.table, b.constraint))
                                .toString();
        ASSERT_FALSE(def.isEmpty()) << b.constraint << " is no valid check of " << b.table;
        exec(db, QStringLiteral("drop table if exists pg_temp.granica; "
                                "create temp table granica as select %1 from public.%2 limit 0; "
                                "alter table pg_temp.granica add constraint %3 %4")
                     .arg(b.column, b.table, b.constraint, def));
        const int scale = intOf(db, QStringLiteral("select coalesce(information_schema._pg_numeric_scale(a.atttypid, "
                                                   "a.atttypmod), 2) from pg_attribute a where a.attrelid = "
                                                   "'public.%1'::regclass and a.attname = '%2'")
                                        .arg(b.table, b.column));
        QStringList inside, outside;
        if (b.kind == ValueBound::Date) {
            inside = {b.earliest().toString(Qt::ISODate) + " 00:00", b.latest().toString(Qt::ISODate) + " 23:59:59.999"};
            outside = {b.earliest().addDays(-1).toString(Qt::ISODate) + " 23:59:59.999",
                       b.latest().addDays(1).toString(Qt::ISODate) + " 00:00"};
        } else {
            const platform::db::Decimal step = platform::db::Decimal::fromUnits(1, scale);
            inside = {b.lowest().toString(), b.highest().toString()};
            outside = {(b.lowest() - step).toString(), (b.highest() + step).toString()};
        }
        for (const QString &v : inside)
            EXPECT_EQ(errorOf(db, QStringLiteral("insert into pg_temp.granica values ('%1')").arg(v)).toStdString(), "")
                << v.toStdString();
        for (const QString &v : outside)
            EXPECT_EQ(errorOf(db, QStringLiteral("insert into pg_temp.granica values ('%1')").arg(v)).toStdString(),
                      b.message().toStdString())
                << v.toStdString();
    }
}

// Refused whoever writes, in the clerk's words: one case of each kind of
// bound, with the lease's period and rent.
TEST_F(ValueBounds, aValuePastItsBoundIsRefusedNamingTheField)
{
    const int dzialka = intOf(db, "select min(kod) from m_dzialka");
    const int dzierzawa = intOf(db, "select min(kod) from m_dzierzawa where kod_stawki is not null");
    const int podmiot = intOf(db, "select min(kod) from m_podmiot");
    const struct {
        QString statement, message;
    } cases[] = {
        {QString("update m_dzialka set wartosc = 100000000000 where kod = %1").arg(dzialka),
         "Pole \u201EWartość\u201D przyjmuje wartości od 0 do 99 999 999 999,99."},
        {QString("update m_dzialka set pow = 1000001 where kod = %1").arg(dzialka),
         "Pole \u201EPowierzchnia\u201D przyjmuje wartości od 0 do 1 000 000."},
        {QString("update m_dzialka set data_in = '3000-01-01' where kod = %1").arg(dzialka),
         "Pole \u201EData pozyskania\u201D przyjmuje wartości od 1800-01-01 do 2200-12-31."},
        {QString("update m_podmiot set znizka = 100.5 where kod = %1").arg(podmiot),
         "Pole \u201EZniżka\u201D przyjmuje wartości od 0 do 100."},
        {QString("insert into m_raty (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty) "
                 "select osoba, obiekt, kod, 100, 12025, 2025 from m_podmiot where kod = %1")
             .arg(podmiot),
         "Pole \u201ERata za rok\u201D przyjmuje wartości od 1800 do 2200."},
        {QString("update m_dzierzawa set oplata = 100000000000 where kod = %1").arg(dzierzawa),
         "Pole \u201EOpłata\u201D przyjmuje wartości od 0 do 99 999 999 999,99."},
        // The rate counts months: 99 years of them, whatever the row says.
        {QString("update m_dzierzawa set okres_dzierzawy = 1189, rodzaj_okresu = 1 where kod = %1").arg(dzierzawa),
         "Okres dzierżawy może wynosić najwyżej 99 lat (1188 miesięcy)."},
        {QString("update m_dzierzawa set okres_dzierzawy = 99999999 where kod = %1").arg(dzierzawa),
         "Okres dzierżawy może wynosić najwyżej 99 lat (1188 miesięcy)."},
        // Of no kind known (a typed fee without one): 99 years of days.
        {QString("update m_dzierzawa set kod_stawki = null, rodzaj_okresu = null, okres_dzierzawy = 36160 "
                 "where kod = %1").arg(dzierzawa),
         "Okres dzierżawy może wynosić najwyżej 99 lat (36159 dni)."},
        // A typed fee counts in its own kind of period.
        {QString("update m_dzierzawa set kod_stawki = null, rodzaj_okresu = 3, okres_dzierzawy = 100 where kod = %1")
             .arg(dzierzawa),
         "Okres dzierżawy może wynosić najwyżej 99 lat (99 lat)."},
        // A rate whose leases would run longer keeps its kind.
        {QString("update m_stawkicd set rodzaj_okresu = 3 where kod = (select kod_stawki from m_dzierzawa "
                 "where kod = %1)")
             .arg(dzierzawa),
         ""},
    };
    exec(db, QString("update m_dzierzawa set okres_dzierzawy = 120 where kod = %1").arg(dzierzawa));
    for (const auto &c : cases) {
        const QString blad = errorOf(db, c.statement);
        if (c.message.isEmpty())
            EXPECT_TRUE(blad.startsWith("Okres dzierżawy może wynosić najwyżej 99 lat (99 lat): dzierżawa"))
                << blad.toStdString();
        else
            EXPECT_EQ(blad.toStdString(), c.message.toStdString()) << c.statement.toStdString();
    }
    // The longest lease passes, and the fee years count to its end.
    exec(db, QString("update m_dzierzawa set okres_dzierzawy = 1188, oplata_od = '2200-12-31' where kod = %1")
                 .arg(dzierzawa));
    EXPECT_EQ(intOf(db, "select max(rok) from M_lata_oplat()"), 2299);
}

} // namespace
