#include "platform/db/DbError.h"
#include "platform/db/ClerkMessage.h"

#include <QRegularExpression>
#include <QSqlError>

namespace platform::db {

namespace {

// The driver reports "ERROR:  text\nDETAIL:  ...\nCONTEXT:  ...\n(SQLSTATE)"
// for a statement and "connection to server at ... failed: FATAL:  text" for
// a connection; the user is shown the server's own text only.
QString stripSeverity(QString text)
{
    static const char *const severities[] = {"FATAL:  ", "ERROR:  ", "PANIC:  "};
    for (const char *severity : severities) {
        const int at = text.indexOf(QLatin1String(severity));
        if (at >= 0)
            return text.mid(at + int(qstrlen(severity)));
    }
    return text;
}

QString cutAtTrailer(QString text, const QString &sqlState)
{
    static const char *const trailers[] = {"\nDETAIL:  ", "\nHINT:  ", "\nCONTEXT:  ",
                                           "\nLINE ", "\nQUERY:  "};
    for (const char *trailer : trailers) {
        const int at = text.indexOf(QLatin1String(trailer));
        if (at >= 0)
            text.truncate(at);
    }
    text = text.trimmed();
    const QString code = "(" + sqlState + ")";
    if (!sqlState.isEmpty() && text.endsWith(code))
        text.chop(code.size());
    return text.trimmed();
}

} // namespace

DbError::DbError(const QString &message, const QString &sqlState)
    : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState)
{
}

bool DbError::retryable() const { return sqlState_ == u"40P01" || sqlState_ == u"40001"; }

namespace {

QString contextOf(const QString &databaseText)
{
    const int at = databaseText.indexOf(QLatin1String("\nCONTEXT:  "));
    if (at < 0)
        return QString();
    QString context = databaseText.mid(at + 11);
    for (const char *trailer : {"\nLINE ", "\nQUERY:  ", "\nDETAIL:  ", "\nHINT:  "}) {
        const int end = context.indexOf(QLatin1String(trailer));
        if (end >= 0)
            context.truncate(end);
    }
    return context.trimmed();
}

} // namespace

DbError DbError::fromSqlError(const QSqlError &error, const QString &login, const QString &database)
{
    const QString state = error.nativeErrorCode();
    QString text = cutAtTrailer(stripSeverity(error.databaseText()), state);
    if (text.isEmpty())
        text = error.driverText().isEmpty() ? QStringLiteral("Błąd bazy danych.")
                                            : error.driverText();
    // A failed login carries no SQLSTATE as a rule, only the server's text
    // (its detail lines too, which tell a missing right from a missing
    // database).
    if (error.type() == QSqlError::ConnectionError
        && (state.isEmpty() || state == u"42501" || state == u"3D000" || state.startsWith(u"28"))) {
        logConnectionError(text);
        const QString whole = error.databaseText().isEmpty() ? text : error.databaseText();
        return DbError(clerkConnectionMessage(whole, login, database, state));
    }
    logServerError(state, text);
    // Raised by the database's own functions (their context names the
    // PL/pgSQL function "at RAISE", or "w RAISE" on a Polish server): the
    // program's text, already in Polish. Any other error inside a function is
    // the server's English and is told like one outside.
    static const QRegularExpression raised(QStringLiteral("PL/pgSQL[^\n]* RAISE"));
    DbError e = error.databaseText().contains(raised) ? DbError(text, state) : DbError(clerkMessage(state, text), state);
    e.setContext(contextOf(error.databaseText()));
    return e;
}

QString rowChangedMessage()
{
    return QStringLiteral("Nie można odnaleźć wiersza do aktualizacji. Wartości mogły zostać "
                          "zmienione od ostatniego odczytu.");
}

} // namespace platform::db
