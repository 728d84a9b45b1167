// The kinds of object a row belongs to are declared once for the server (a
// function per kind, sql/0006_object_kinds.sql) and once for the program
// (platform/db/ObjectKinds.h): both give the same numbers, the server
// declares none the program lacks, and neither sql/ nor the program's SQL
// compares a kind column with a bare number.
#include "platform/db/ObjectKinds.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/SourceLines.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace platform::db;
using sqltest::valueOf;

namespace {

struct Kind {
    QString function;
    int value;
};

const QList<Kind> &kinds()
{
    static const QList<Kind> all = {
        {"rodzaj_nieruchomosc", kRodzajNieruchomosc},
        {"rodzaj_dzialka", kRodzajDzialka},
        {"rodzaj_podmiot", kRodzajPodmiot},
        {"rodzaj_wycena", kRodzajWycena},
        {"rodzaj_zmiana", kRodzajZmiana},
        {"rodzaj_wartosc_ksiegowa", kRodzajWartoscKsiegowa},
        {"rodzaj_uwaga_dzialki", kRodzajUwagaDzialki},
        {"rodzaj_dzierzawa", kRodzajDzierzawa},
        {"rodzaj_osoba", kRodzajOsoba},
        {"rodzaj_dzialka_rejestru", kRodzajDzialkaRejestru},
    };
    return all;
}

class ObjectKinds : public testsupport::ConnectedSuite<ObjectKinds> {
public:
    static QString databaseName() { return "t_sql_object_kinds"; }
};

TEST_F(ObjectKinds, theServerAndTheProgramDeclareTheSameKinds)
{
    QStringList names;
    for (const Kind &k : kinds()) {
        EXPECT_EQ(valueOf(db, QString("select public.%1()").arg(k.function)).toInt(), k.value)
            << k.function.toStdString();
        names << k.function;
    }
    names.sort();
    // Every function of the schema that names one kind is one of them.
    const QString declared =
        valueOf(db, "select string_agg(p.proname, ',' order by p.proname) from pg_catalog.pg_proc p "
                    "where p.pronamespace = 'public'::regnamespace and p.proname like 'rodzaj\\_%' "
                    "  and p.prorettype = 'integer'::regtype and p.pronargs = 0")
            .toString();
    EXPECT_EQ(declared, names.join(','));
    // A parcel's remarks: the land register's two and the clerk's own.
    EXPECT_EQ(valueOf(db, "select public.rodzaje_uwag_dzialki()::text").toString(),
              QString("{0,1,%1}").arg(kRodzajUwagaDzialki));
}

// A kind column compared with a number, in the files under FOLDER whose names
// match PATTERNS: "path:line: text". Not a comment, not a table's generated
// column (the table's shape, which the upgrade keeps), not a correspondence
// address (a numbering of its own: 1 a natural person).
QStringList bareKinds(const QString &folder, const QStringList &patterns)
{
    static const QRegularExpression bare(QStringLiteral("\\b(obiekt_rodzaj|rodzaj_obiekt)\\s*(=|<>|!=)\\s*\\(?-?\\d"));
    static const QRegularExpression comment(QStringLiteral("^\\s*(--|//)"));
    return testsupport::sourceLines(folder, patterns, [](const QString &path, const QString &line) {
        // The steps work on old shapes; the declaration itself.
        return !path.contains("/sql/upgrade/") && !path.endsWith("/0006_object_kinds.sql") && line.contains(bare)
               && !line.contains(comment) && !line.contains("generated always")
               && !line.contains("ADRES_KORESP", Qt::CaseInsensitive);
    });
}

TEST(ObjectKindNames, sqlAndTheProgramCompareKindsByName)
{
    ASSERT_TRUE(QFile::exists(QString(ROLVANA_SOURCE_DIR) + "/sql/0006_object_kinds.sql"));
    QStringList wrong = bareKinds("sql", {"*.sql", "*.psql"});
    const QDir root(ROLVANA_SOURCE_DIR);
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder.startsWith("build") || folder == "sql" || folder == "tests" || folder.startsWith("."))
            continue;
        wrong << bareKinds(folder, {"*.cpp", "*.h"});
    }
    EXPECT_TRUE(wrong.isEmpty()) << "compare with public.rodzaj_*() (sql/0006_object_kinds.sql):\n"
                                 << wrong.join('\n').toStdString();
}

} // namespace
