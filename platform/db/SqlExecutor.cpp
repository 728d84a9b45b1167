/*
 * Runs SQL text through StatementParser, executing each statement in order on one QSqlQuery:
 * parameters are bound positionally when the statement's verb is preparable, and written in as
 * literals otherwise. A failure throws the connection's statementFailed error; outside a
 * transaction a deadlock or serialization failure gets one retry after a pause. The returned query
 * holds the last statement's result.
 */
#include "platform/db/SqlExecutor.h"

#include "platform/db/ClerkMessage.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWatch.h"
#include "platform/db/StatementParser.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>

namespace platform::db {

namespace {

QSqlQuery newQuery(Connection *connection)
{
    if (!connection)
        throw DbError(QStringLiteral("Brak połączenia z bazą danych."));
    connection->ensureOpen();
    QSqlQuery query(connection->database());
    // HighPrecision returns numerics as strings rather than doubles, so no digits are lost.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return query;
}

// The server prepares only these; others (CALL, DO, SET, DDL) get their
// parameters as literals.
bool preparable(const QString &text)
{
    static const QStringList verbs{"select", "insert", "update", "delete",
                                   "values", "with",   "table",  "merge"};
    const QString trimmed = text.trimmed();
    // The verb is the leading run of letters: "  WITH x as ..." gives "with", while "(select 1)"
    // gives an empty word and so takes literals.
    int end = 0;
    while (end < trimmed.size() && trimmed[end].isLetter())
        ++end;
    return verbs.contains(trimmed.left(end).toLower());
}

QString withLiterals(const StatementParser::Statement &s, const SqlExecutor::ParamLookup &params)
{
    QString out;
    int from = 0;
    // Each "?" at its recorded offset is replaced by a literal; from skips past it. For "a = ? and
    // b = ?" the offsets are 4 and 14.
    for (size_t k = 0; k < s.positions.size(); ++k) {
        out += s.text.mid(from, s.positions[k] - from);
        out += SqlExecutor::literal(params ? params(s.params[int(k)]) : QVariant());
        from = s.positions[k] + 1;
    }
    return out + s.text.mid(from);
}

bool execStatement(QSqlQuery &query, const StatementParser::Statement &s,
                   const SqlExecutor::ParamLookup &params)
{
    if (s.params.isEmpty())
        return query.exec(s.text);
    if (!preparable(s.text))
        return query.exec(withLiterals(s, params));
    if (!query.prepare(s.text))
        return false;
    // A repeated name is bound once per occurrence, matching the order of the "?" marks.
    for (const QString &name : s.params)
        query.addBindValue(params ? params(name) : QVariant());
    return query.exec();
}

} // namespace

QSqlQuery SqlExecutor::run(Connection *connection, const QString &sql, const ParamLookup &params)
{
    const std::vector<StatementParser::Statement> statements = StatementParser::parse(sql);
    if (statements.empty())
        throw DbError(QStringLiteral("Brak polecenia SQL."));
    QSqlQuery query = newQuery(connection);
    for (const StatementParser::Statement &s : statements) {
        LockWatch::Scope watched(connection->lockWatch(), connection->inTransaction());
        if (execStatement(query, s, params))
            continue;
        // A statement outside a transaction that met a deadlock or a
        // serialization failure is tried once more.
        const QString state = query.lastError().nativeErrorCode();
        // Inside a transaction the server has already aborted the whole transaction, so only a
        // statement outside one can be retried.
        if ((state == u"40P01" || state == u"40001") && !connection->inTransaction()) {
            logServerError(state, query.lastError().databaseText().trimmed());
            // After a moment: the other side takes what it waited for first.
            QThread::msleep(retryPauseMs());
            if (execStatement(query, s, params))
                continue;
        }
        // Reached on any other error, or when the retry also failed.
        throw connection->statementFailed(query.lastError());
    }
    return query;
}

int SqlExecutor::affectedRows(QSqlQuery &query)
{
    const int affected = query.numRowsAffected();
    // A select can report -1 affected rows; it then falls back to the row count, so a select of 3
    // rows gives 3.
    return affected >= 0 || !query.isSelect() ? affected : query.size();
}

QString SqlExecutor::literal(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        // A negative number in parentheses: "a-:p" must not become the
        // comment "a--1".
        const QString number = value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float
            ? QString::number(value.toDouble(), 'g', 17)
            : value.toString();
        return number.startsWith(u'-') ? "(" + number + ")" : number;
    }
    case QMetaType::QDate:
        return quote(value.toDate().toString(Qt::ISODate)) + "::date";
    case QMetaType::QDateTime:
        // Written in local time to the millisecond, with no zone and no cast.
        return quote(value.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    case QMetaType::QByteArray:
        // Written in the hex form for bytea: bytes 01 FF become '\x01ff'::bytea.
        return quote("\\x" + QString::fromLatin1(value.toByteArray().toHex())) + "::bytea";
    default:
        return quote(value.toString());
    }
}

} // namespace platform::db
