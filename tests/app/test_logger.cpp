/*
 * Tests TLogger: where its file lies, the stamped CRLF line format, placeholder filling, null
 * loggers and empty names, failed writes, echoing to a text control from any thread, and the
 * lifetime of the global Events logger. LoggerTest moves the working directory to a fresh
 * temporary one for each test and restores it afterwards, so logs land there and are read back
 * through logPath and content. ServerErrorLogTest adds a test database and creates the Events
 * logger around each test. It checks that database errors from the main thread, from a worker
 * thread and from a failed connection all reach the log.
 */
#include "app/Logger.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The prefix every line starts with: a bracketed date, a time whose milliseconds follow a third
// colon, then one space.
const QString kStamp = QStringLiteral(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");

// Each test works in a fresh working directory, where the logs go.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        // The starting directory is kept so TearDown can restore it before the temporary directory
        // is deleted.
        previous = QDir::currentPath();
        QDir::setCurrent(work.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString logPath(const QString &logName) const
    {
        // Expected location: the test binary's own file name, the log name and ".log", joined by
        // dots inside work; for example, a binary "tests" and log "Events" give tests.Events.log.
        return work.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName() + "."
                             + logName + ".log");
    }

    QString content(const QString &logName) const
    {
        QFile file(logPath(logName));
        // A missing file reads as an empty string, so tests compare without checking existence
        // first.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir work;
    QString previous;
};

bool matchesWhole(const QString &text, const QString &pattern)
{
    // anchoredPattern makes the pattern cover the whole text, so an extra or missing line fails
    // the match.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

} // namespace

TEST_F(LoggerTest, LogLiesInTheStartingDirectoryNamedAfterTheProgram)
{
    // The path is fixed at construction from the directory current then, and no file exists until
    // the first Log.
    TLogger logger("Events");
    EXPECT_EQ(logger.FileName(), logPath("Events"));
    EXPECT_FALSE(QFile::exists(logPath("Events")));

    QTemporaryDir elsewhere;
    // After the working directory changes, the write still goes to the first directory and nothing
    // appears in the new one.
    QDir::setCurrent(elsewhere.path());
    logger.Log("x");
    EXPECT_TRUE(QFile::exists(logPath("Events")));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(LoggerTest, EachEventIsOneStampedCrLfLineAppendedAcrossRuns)
{
    {
        // Two loggers with the same name, one after another, append to one file, and an empty
        // message still gives a stamped line.
        TLogger first("Rtf");
        first.Log("Załadowano bibliotekę KxRtf");
        first.Log("Filtr: k.kz is null");
    }
    TLogger second("Rtf");
    second.Log("");
    EXPECT_TRUE(matchesWhole(content("Rtf"), kStamp + "Załadowano bibliotekę KxRtf\r\n" + kStamp
                                                 + "Filtr: k\\.kz is null\r\n" + kStamp + "\r\n"))
        << content("Rtf").toStdString();
}

TEST_F(LoggerTest, LogFmtFillsPlaceholdersInOrder)
{
    TLogger logger("Events");
    // Placeholders take the arguments in order. "%%" gives one "%". A placeholder with no argument
    // left stays as written. An argument's own "%s" is not expanded again, and a trailing lone "%"
    // is kept.
    logger.LogFmt("Połączono do bazy: %s na serwerze: %s przez użytkownika: %s",
                  {"ROLVANA", "localhost:5432", "urzednik"});
    EXPECT_TRUE(matchesWhole(content("Events"),
                             kStamp + "Połączono do bazy: ROLVANA na serwerze: localhost:5432 przez "
                                      "użytkownika: urzednik\r\n"));

    const struct {
        const char *format;
        QStringList args;
        const char *expected;
    } cases[] = {
        {"%d plików w %s", {"3", "/tmp"}, "3 plików w /tmp"},
        {"100%% gotowe", {}, "100% gotowe"},
        {"%s i %s", {"a"}, "a i %s"},
        {"%s", {"%s"}, "%s"},
        {"koniec %", {"x"}, "koniec %"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLogger::Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected))
            << c.format;
}

TEST_F(LoggerTest, LoggingToNoLoggerDoesNothing)
{
    // The static forms take the logger as a pointer and do nothing for null; the still-empty
    // directory shows no file was made.
    TLogger::Log(nullptr, "x");
    TLogger::LogFmt(nullptr, "%s", {"x"});
    EXPECT_TRUE(QDir(work.path()).isEmpty());
}

TEST_F(LoggerTest, EmptyNameIsRefused)
{
    try {
        TLogger logger("");
        // Reached only if construction with an empty name returned normally instead of throwing.
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Nazwa loga nie może być pusta!");
    }
}

// A directory in the log's place makes every write fail, the report line too:
// one box, no exception, no endless retry.
TEST_F(LoggerTest, WriteFailureIsShownOnceAndNeverReachesTheCaller)
{
    // A directory with the log file's name makes every open for writing fail.
    ASSERT_TRUE(QDir(work.path()).mkdir(QFileInfo(logPath("Import")).fileName()));
    platform::ui::ScriptedResponder boxes;
    TLogger logger("Import");
    EXPECT_NO_THROW(logger.Log("x"));
    // Exactly one box, even though writing the report line fails as well; its text names the log
    // path.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(logPath("Import"))) << boxes.shown()[0].text.toStdString();
}

TEST_F(LoggerTest, EchoControlReceivesLinesAlsoFromAWorkerThread)
{
    QPlainTextEdit memo;
    TLogger logger("Import");
    logger.setEchoControl(&memo);
    logger.Log("z wątku głównego");
    // The worker logs through the same logger; while waiting, the loop keeps processing the main
    // thread's events so anything queued for it is delivered.
    QThread *worker = QThread::create([&logger] { logger.Log("z wątku roboczego"); });
    worker->start();
    while (!worker->wait(10))
        QCoreApplication::processEvents();
    delete worker;

    // The memo holds the file's lines with LF instead of CRLF and no final line end, hence the
    // added "\n".
    EXPECT_EQ(memo.toPlainText() + "\n", content("Import").replace("\r\n", "\n"));
    EXPECT_TRUE(matchesWhole(memo.toPlainText(),
                             kStamp + "z wątku głównego\n" + kStamp + "z wątku roboczego"));
}

TEST_F(LoggerTest, EventsLoggerLivesFromCreationToRelease)
{
    // CreateEventsLogger sets the global once; a second call keeps the same object.
    // FreeEventsLogger clears it, after which logging through the global writes nothing.
    TLogger::CreateEventsLogger();
    ASSERT_NE(EventsLogger, nullptr);
    TLogger *created = EventsLogger;
    TLogger::CreateEventsLogger();
    EXPECT_EQ(EventsLogger, created);
    EXPECT_EQ(EventsLogger->LogName(), "Events");
    TLogger::FreeEventsLogger();
    EXPECT_EQ(EventsLogger, nullptr);
    TLogger::Log(EventsLogger, "po zwolnieniu");
    EXPECT_FALSE(QFile::exists(logPath("Events")));
}

// The server's own text of a database error lands in the Events log, also
// when the clerk is shown a Polish text in its place, and also for an error
// of a worker thread's connection.
class ServerErrorLogTest : public testsupport::DatabaseSuite<ServerErrorLogTest, LoggerTest> {
public:
    static QString databaseName() { return QStringLiteral("t_app_server_error_log"); }
    // The one row with key 1 lets a second insert of 1 break the primary key.
    static void prepareDatabase() { sql("create table t_klucz (k integer primary key); insert into t_klucz values (1);"); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // When no server is configured the suite skips, and no Events logger is created.
        if (IsSkipped())
            return;
        TLogger::CreateEventsLogger();
    }
    void TearDown() override
    {
        TLogger::FreeEventsLogger();
        DatabaseSuite::TearDown();
    }

    static void run(const platform::db::ConnectionParams &params, const QString &statement)
    {
        // A new connection per call, so a worker thread uses its own; errors from open or execute
        // propagate to the caller.
        platform::db::Connection connection;
        connection.setParams(params);
        connection.open();
        platform::db::Command command(&connection);
        command.setCommandText(statement);
        command.execute();
    }
};

TEST_F(ServerErrorLogTest, TheServersTextGoesToTheEventsLog)
{
    platform::ui::ScriptedResponder boxes;
    // deliverGuarded catches the database error, shows one box and returns false. The box gets a
    // Polish text, while the log gets the server's own text with its SQLSTATE.
    EXPECT_FALSE(platform::ui::deliverGuarded([] {
        run(admin(), "insert into t_klucz values (1)");
        return true;
    }));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QString::fromUtf8("Taki wpis już istnieje")));
    EXPECT_TRUE(content("Events").contains(
        QString::fromUtf8("Błąd serwera bazy danych (SQLSTATE 23505): duplicate key value violates unique "
                          "constraint \"t_klucz_pkey\"")))
        << content("Events").toStdString();

    QThread *worker = QThread::create([] {
        try {
            // The worker swallows the error itself, so only the log line remains as evidence.
            run(admin(), "select 1 / 0");
        } catch (const platform::db::DbError &) {
        }
    });
    worker->start();
    while (!worker->wait(10))
        QCoreApplication::processEvents();
    delete worker;
    // Runs anything still queued for the main thread before the log file is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(content("Events").contains(QString::fromUtf8("(SQLSTATE 22012): division by zero")));

    platform::db::ConnectionParams wrong = admin();
    wrong.database = "t_app_bazy_nie_ma";
    // A database that does not exist makes open throw, and the log line names that database.
    EXPECT_THROW(run(wrong, "select 1"), platform::db::DbError);
    EXPECT_TRUE(content("Events").contains(QString::fromUtf8("Nieudane połączenie z serwerem bazy danych: "))
                && content("Events").contains("t_app_bazy_nie_ma"))
        << content("Events").toStdString();

    TLogger::FreeEventsLogger();
    EXPECT_THROW(run(admin(), "select 1 / 0 as po_zwolnieniu"), platform::db::DbError);
    // After the logger is freed, the error is still thrown but adds no line, so the count stays at
    // one.
    EXPECT_EQ(content("Events").count("division by zero"), 1) << "no log, no line";
}
