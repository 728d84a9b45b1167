// The register's own SQLSTATEs are declared once for the server (a function
// per code) and once for the program (platform/db/SqlStates.h): both give the
// same codes, the server declares none the program lacks, and no file of the
// program or of sql/ writes a code of its own but a handler of sql/ that needs
// a literal, with one of those codes.
#include "platform/db/SqlStates.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/SourceLines.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace platform::db;
using sqltest::valueOf;

namespace {

struct Code {
    QString function;
    QString state;
};

const QList<Code> &codes()
{
    static const QList<Code> all = {
        {"row_changed_state", rowChangedState()},
        {"change_not_open_state", changeNotOpenState()},
        {"block_undone_state", blockUndoneState()},
    };
    return all;
}

QSet<QString> states()
{
    QSet<QString> s;
    for (const Code &c : codes())
        s.insert(c.state);
    return s;
}

class ErrorStates : public testsupport::ConnectedSuite<ErrorStates> {
public:
    static QString databaseName() { return "t_sql_error_states"; }
};

TEST_F(ErrorStates, theServerAndTheProgramDeclareTheSameCodes)
{
    QStringList names;
    for (const Code &c : codes()) {
        EXPECT_EQ(valueOf(db, QString("select public.%1()").arg(c.function)).toString(), c.state) << c.function.toStdString();
        names << c.function;
    }
    names.sort();
    // Every function of the schema that gives a code of class R is one of them.
    const QString declared =
        valueOf(db, "select string_agg(p.proname, ',' order by p.proname) from pg_catalog.pg_proc p "
                    "where p.pronamespace = 'public'::regnamespace and p.prokind = 'f' "
                    "  and pg_catalog.pg_get_functiondef(p.oid) ~* $$return\\s+'R[A-Z][0-9]{3}'$$")
            .toString();
    EXPECT_EQ(declared, names.join(','));
}

TEST(ErrorStateLiterals, sqlWritesACodeOnlyInAHandlerOfADeclaredOne)
{
    static const QRegularExpression literal(QStringLiteral("'(R[A-Z][0-9]{3})'"));
    static const QRegularExpression handler(QStringLiteral("sqlstate\\s+'(R[A-Z][0-9]{3})'"),
                                            QRegularExpression::CaseInsensitiveOption);
    ASSERT_TRUE(QFile::exists(QString(ROLVANA_SOURCE_DIR) + "/sql/0005_error_states.sql"));
    const QSet<QString> known = states();
    const auto condemned = [&](const QString &path, const QString &line) {
        if (path.endsWith("/0005_error_states.sql"))
            return false;
        int handlers = 0;
        for (auto m = handler.globalMatch(line); m.hasNext();) {
            if (!known.contains(m.next().captured(1)))
                return true;
            ++handlers;
        }
        int literals = 0;
        for (auto m = literal.globalMatch(line); m.hasNext(); m.next())
            ++literals;
        return literals != handlers;
    };
    const QStringList wrong = testsupport::sourceLines("sql", {"*.sql", "*.psql"}, condemned);
    EXPECT_TRUE(wrong.isEmpty()) << "raise with errcode = public.<code>_state(); a handler names a declared code:\n"
                                 << wrong.join('\n').toStdString();
}

TEST(ErrorStateLiterals, theProgramTakesItsCodesFromTheHeader)
{
    static const QRegularExpression literal(QStringLiteral("\"R[A-Z][0-9]{3}\""));
    QStringList wrong;
    const QDir root(ROLVANA_SOURCE_DIR);
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder.startsWith("build") || folder == "sql" || folder == "docs")
            continue;
        wrong << testsupport::sourceLines(folder, {"*.cpp", "*.h"}, [](const QString &path, const QString &line) {
            return !path.endsWith("/platform/db/SqlStates.h") && line.contains(literal);
        });
    }
    EXPECT_TRUE(wrong.isEmpty()) << "use platform/db/SqlStates.h:\n" << wrong.join('\n').toStdString();
}

} // namespace
