#include "platform/db/PgStatement.h"

#include "platform/db/ClerkMessage.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWatch.h"
#include "platform/db/SqlExecutor.h"
#include "platform/db/StatementParser.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <libpq-fe.h>

namespace platform::db {

namespace {

const char *const queryCanceled = "57014";

// Statements the server accepts bound parameters for; others (DO, SET, DDL)
// get their values as literals through the one quoting routine.
bool takesParameters(const QString &text)
{
    static const QStringList verbs{"select", "insert", "update", "delete", "values",
                                   "with",   "table",  "merge"};
    const QString trimmed = text.trimmed();
    int end = 0;
    while (end < trimmed.size() && trimmed[end].isLetter())
        ++end;
    return verbs.contains(trimmed.left(end).toLower());
}

// A bound value: its text and its type (0 lets the server infer it, as for
// a quoted literal).
struct Bound {
    QByteArray text;
    unsigned type = 0;
    bool null = false;
};

Bound bind(const QVariant &value)
{
    Bound b;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        b.type = 16;
        b.text = value.toBool() ? "t" : "f";
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        b.type = 23;
        b.text = value.toByteArray();
        break;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        b.type = 20;
        b.text = value.toByteArray();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.type = 1700; // as the literal 1.5 would be
        b.text = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QDate:
        b.type = 1082;
        b.text = value.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QDateTime:
        b.text = value.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QTime:
        b.type = 1083;
        b.text = value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QByteArray:
        b.type = 17;
        b.text = "\\x" + value.toByteArray().toHex();
        break;
    default:
        b.text = value.toString().toUtf8();
        break;
    }
    b.null = value.isNull();
    return b;
}

DbError errorOf(pg_result *result, pg_conn *conn)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString sqlState = QString::fromLatin1(state ? state : "");
    QString text = QString::fromUtf8(primary ? primary : "").trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Błąd bazy danych.");
    logServerError(sqlState, text);
    if (sqlState == QLatin1String(queryCanceled))
        return DbError(PgStatement::timeoutMessage(), sqlState);
    const auto diag = [result](int field) {
        const char *v = result ? PQresultErrorField(result, field) : nullptr;
        return QString::fromUtf8(v ? v : "");
    };
    // A text the database's own functions raised is the program's, already
    // in Polish; only the server's own errors are told in other words.
    DbError e = diag(PG_DIAG_SOURCE_FILE) == QLatin1String("pl_exec.c")
        ? DbError(text, sqlState)
        : DbError(clerkMessage(sqlState, text, diag(PG_DIAG_COLUMN_NAME), diag(PG_DIAG_CONSTRAINT_NAME)), sqlState);
    e.setContext(diag(PG_DIAG_CONTEXT));
    return e;
}

PgResultPtr check(pg_result *raw, pg_conn *conn)
{
    PgResultPtr result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
        throw errorOf(raw, conn);
    return result;
}

PgResultPtr exec(pg_conn *conn, const QString &text)
{
    return check(PQexec(conn, text.toUtf8().constData()), conn);
}

PgResultPtr runOne(pg_conn *conn, const StatementParser::Statement &s,
                   const PgStatement::ParamLookup &params)
{
    const auto value = [&](int k) { return params ? params(s.params[k]) : QVariant(); };
    QString text;
    int from = 0;
    const bool bound = takesParameters(s.text);
    for (int k = 0; k < int(s.positions.size()); ++k) {
        text += s.text.mid(from, s.positions[size_t(k)] - from);
        text += bound ? QStringLiteral("$%1").arg(k + 1) : SqlExecutor::literal(value(k));
        from = s.positions[size_t(k)] + 1;
    }
    text += s.text.mid(from);
    if (!bound || s.params.isEmpty())
        return exec(conn, text);

    std::vector<Bound> values;
    values.reserve(size_t(s.params.size()));
    for (int k = 0; k < s.params.size(); ++k)
        values.push_back(bind(value(k)));
    std::vector<Oid> types;
    std::vector<const char *> texts;
    for (const Bound &b : values) {
        types.push_back(b.type);
        texts.push_back(b.null ? nullptr : b.text.constData());
    }
    return check(PQexecParams(conn, text.toUtf8().constData(), int(values.size()), types.data(),
                              texts.data(), nullptr, nullptr, 0),
                 conn);
}

} // namespace

QString PgStatement::timeoutMessage()
{
    return QStringLiteral("Przekroczono czas wykonania polecenia.");
}

pg_conn *PgStatement::handle(Connection *connection)
{
    if (!connection || !connection->isOpen())
        throw DbError(QStringLiteral("Brak połączenia z bazą danych."));
    const QVariant v = connection->database().driver()->handle();
    if (!v.isValid() || !v.data())
        throw DbError(QStringLiteral("Brak połączenia z bazą danych."));
    return *static_cast<pg_conn *const *>(v.constData());
}

PgResultPtr PgStatement::run(Connection *connection, const QString &sql, const ParamLookup &params,
                             int timeoutMs)
{
    const std::vector<StatementParser::Statement> statements = StatementParser::parse(sql);
    if (statements.empty())
        throw DbError(QStringLiteral("Brak polecenia SQL."));
    if (connection)
        connection->ensureOpen(); // reconnects once after a lost server
    pg_conn *conn = handle(connection);
    LockWatch::Scope watched(connection->lockWatch(), connection->inTransaction());
    try {
        try {
            return runOn(conn, statements, params, timeoutMs);
        } catch (const DbError &e) {
            // A lone statement outside a transaction that met a deadlock or
            // a serialization failure: tried once more.
            if (!e.retryable() || statements.size() != 1 || connection->inTransaction()
                || PQtransactionStatus(conn) != PQTRANS_IDLE)
                throw;
            QThread::msleep(retryPauseMs());
            return runOn(conn, statements, params, timeoutMs);
        }
    } catch (const DbError &e) {
        // The connection decides: a lost server closes it and says so, and
        // the first error of a transaction is kept for its commit. The text
        // is the clerk's already (a raised one the program's own).
        throw connection->statementFailed(e);
    }
}

PgResultPtr PgStatement::runOn(pg_conn *conn, const std::vector<StatementParser::Statement> &statements,
                               const ParamLookup &params, int timeoutMs)
{

    const auto runAll = [&] {
        PgResultPtr last;
        for (const StatementParser::Statement &s : statements)
            last = runOne(conn, s, params);
        return last;
    };
    if (timeoutMs <= 0)
        return runAll();

    // SET LOCAL lasts until the end of the transaction: in a transaction of
    // the caller the previous setting is put back afterwards; otherwise the
    // statements run in a transaction of their own that takes it away.
    const QString limit = QStringLiteral("set local statement_timeout = %1").arg(timeoutMs);
    if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
        exec(conn, QStringLiteral("begin"));
        try {
            exec(conn, limit);
            PgResultPtr result = runAll();
            exec(conn, QStringLiteral("commit"));
            return result;
        } catch (...) {
            PQclear(PQexec(conn, "rollback"));
            throw;
        }
    }
    PgResultPtr saved = exec(conn, QStringLiteral("select current_setting('statement_timeout')"));
    const QByteArray previous = PQgetvalue(saved.get(), 0, 0);
    const auto putBack = [&] {
        if (PQtransactionStatus(conn) != PQTRANS_INTRANS)
            return; // a failed transaction forgets the setting at its rollback
        const char *values[] = {previous.constData()};
        PQclear(PQexecParams(conn, "select set_config('statement_timeout', $1, true)", 1, nullptr,
                             values, nullptr, nullptr, 0));
    };
    exec(conn, limit);
    try {
        PgResultPtr result = runAll();
        putBack();
        return result;
    } catch (...) {
        putBack();
        throw;
    }
}

int PgStatement::affectedRows(pg_result *result)
{
    if (!result)
        return 0;
    if (PQresultStatus(result) == PGRES_TUPLES_OK)
        return PQntuples(result);
    return QByteArray(PQcmdTuples(result)).toInt();
}

} // namespace platform::db
