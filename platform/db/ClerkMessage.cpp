/*
 * Turns a server's SQLSTATE and text into a Polish message for the clerk, and logs failures.
 * clerkMessage picks a sentence by SQLSTATE, naming the column where given and, for a check
 * violation, using the message of a known value bound; an unmatched state returns the server's
 * text. clerkConnectionMessage first looks for a denied access, then checks the SQLSTATE, then
 * scans a table of text markers, falling back to a general hint. logServerError and
 * logConnectionError write one line to standard error and to the optional function set by
 * setServerErrorLog.
 */
#include "platform/db/ClerkMessage.h"

#include "platform/db/FieldLabels.h"
#include "platform/db/ValueBounds.h"

#include <QDebug>
#include <QRegularExpression>

namespace platform::db {

namespace {

// Function-local static, built on first use and shared by every caller; empty until
// setServerErrorLog assigns it.
std::function<void(const QString &)> &serverErrorLog()
{
    static std::function<void(const QString &)> log;
    return log;
}

void logLine(const QString &line)
{
    qWarning().noquote() << line;
    // An empty function is skipped, so only standard error gets the line.
    if (serverErrorLog())
        serverErrorLog()(line);
}

// The bound a check violation broke: by the constraint the server names, or,
// where the driver gives only the text, by a quoted name in it.
const ValueBound *boundBroken(const QString &serverText, const QString &constraint)
{
    // A constraint name from the driver decides alone: if it names no known bound, the text is not
    // searched.
    if (!constraint.isEmpty())
        return boundOfConstraint(constraint);
    // Matches names in straight double quotes or in Polish „…” quotes, since the server's text may
    // be in either language. Every quoted name is tried in order and the first with a bound wins,
    // so a text quoting a table and then a constraint gives the constraint's bound when the
    // table's name has none.
    static const QRegularExpression quoted(QStringLiteral("[\"\u201E]([^\"\u201D]+)[\"\u201D]"));
    for (auto it = quoted.globalMatch(serverText); it.hasNext();)
        if (const ValueBound *bound = boundOfConstraint(it.next().captured(1)))
            return bound;
    return nullptr;
}

} // namespace

void setServerErrorLog(std::function<void(const QString &)> log) { serverErrorLog() = std::move(log); }

void logServerError(const QString &sqlState, const QString &serverText)
{
    // For example ("23505", "duplicate key") logs "Błąd serwera bazy danych (SQLSTATE 23505):
    // duplicate key"; with no state the parenthesis is left out.
    logLine(sqlState.isEmpty() ? QStringLiteral("Błąd serwera bazy danych: ") + serverText
                               : QStringLiteral("Błąd serwera bazy danych (SQLSTATE %1): %2").arg(sqlState, serverText));
}

void logConnectionError(const QString &driverText)
{
    logLine(QStringLiteral("Nieudane połączenie z serwerem bazy danych: ") + driverText);
}

QString clerkMessage(const QString &sqlState, const QString &serverText, const QString &column,
                     const QString &constraint)
{
    // Empty, or " (pole opis)" for column opis, placed inside the sentence before its full stop.
    const QString pole = column.isEmpty() ? QString() : QStringLiteral(" (pole %1)").arg(column);
    QString text;
    // The states are tested in order and the first match sets the text. A check violation (23514)
    // whose constraint or quoted name has a known bound takes that bound's own message, else the
    // generic sentence, naming the constraint if given. Classes 08 and 53 match by prefix.
    if (sqlState == u"22001")
        text = QStringLiteral("Wpisany tekst jest za długi dla tego pola%1.").arg(pole);
    else if (sqlState == u"22007" || sqlState == u"22008")
        text = QStringLiteral("Podana data nie jest poprawną datą%1.").arg(pole);
    else if (sqlState == u"22P02")
        text = QStringLiteral("Wpisana wartość nie ma postaci, jakiej wymaga to pole%1 (np. litery w polu liczbowym).")
                   .arg(pole);
    else if (sqlState == u"22003")
        text = QStringLiteral("Podana liczba jest za duża dla tego pola%1.").arg(pole);
    else if (sqlState == u"23505")
        text = QStringLiteral("Taki wpis już istnieje: wartość, która musi być jedyna, powtarza się.");
    else if (sqlState == u"23503")
        text = QStringLiteral("Operacja narusza powiązania danych: wpis jest używany w innym miejscu "
                              "albo wskazuje wpis, którego nie ma.");
    else if (sqlState == u"23514" && boundBroken(serverText, constraint))
        text = boundBroken(serverText, constraint)->message();
    else if (sqlState == u"23514")
        text = constraint.isEmpty()
            ? QStringLiteral("Wpisane wartości nie spełniają warunków poprawności danych.")
            : QStringLiteral("Wpisane wartości nie spełniają warunku poprawności danych (%1).").arg(constraint);
    else if (sqlState == u"23502")
    {
        // The driver may give no column: the server's text names it.
        const QString pole = column.isEmpty() ? requiredColumn(serverText) : column;
        // When the driver gives no column, requiredColumn reads the name from the server's text;
        // if it finds none, the sentence names no field.
        text = pole.isEmpty() ? QStringLiteral("Nie wypełniono wymaganego pola.")
                              : QStringLiteral("Nie wypełniono wymaganego pola \u201E%1\u201D.").arg(pole);
    }
    else if (sqlState == u"2201B")
        text = QStringLiteral("Niepoprawny wzorzec wyszukiwania: sprawdź nawiasy kwadratowe "
                              "i zakresy znaków (np. [a-z]).");
    else if (sqlState == u"42501")
        text = QStringLiteral("Brak uprawnień do tej operacji w bazie danych. Uprawnienia nadaje administrator.");
    else if (sqlState == u"42883" || sqlState == u"42P01" || sqlState == u"42703")
        text = QStringLiteral("Baza danych nie ma %1 potrzebnej do tej operacji: baza nie odpowiada wersji "
                              "programu. Zgłoś to administratorowi.")
                   .arg(sqlState == u"42883" ? QStringLiteral("funkcji")
                        : sqlState == u"42P01" ? QStringLiteral("tabeli")
                                               : QStringLiteral("kolumny"));
    else if (sqlState == u"40P01" || sqlState == u"55P03")
        text = QStringLiteral("Dane są właśnie zmieniane przez innego użytkownika. Spróbuj ponownie za chwilę.");
    else if (sqlState.startsWith(u"08"))
        text = QStringLiteral("Utracono połączenie z serwerem bazy danych.");
    else if (sqlState.startsWith(u"53"))
        text = QStringLiteral("Serwerowi bazy danych zabrakło miejsca lub pamięci. Zgłoś to administratorowi.");
    // Any state not listed, an empty one among them, returns the server's text unchanged.
    return text.isEmpty() ? serverText : text;
}

QString clerkConnectionMessage(const QString &driverText, const QString &login, const QString &database,
                               const QString &sqlState)
{
    // The server says "permission denied for database" both to a login that
    // is an operator of another database and, in its detail, that CONNECT is
    // missing: the database is there, the login may not enter it.
    static const char *const noAccess[] = {"permission denied for database", "odmowa dostępu do bazy",
                                           "CONNECT"};
    // A 42501 state or any marker, matched with letter case kept, ends the checks: denial comes
    // before every other kind.
    bool denied = sqlState == u"42501";
    for (const char *marker : noAccess)
        denied = denied || driverText.contains(QString::fromUtf8(marker), Qt::CaseSensitive);
    // Without both login and database the message names neither.
    if (denied)
        return (login.isEmpty() || database.isEmpty())
            ? QStringLiteral("Ten identyfikator nie ma dostępu do tej bazy danych. Dostęp nadaje administrator.")
            : QStringLiteral("Operator %1 nie ma dostępu do bazy danych %2. Dostęp nadaje administrator.")
                  .arg(login, database);
    // The SQLSTATE comes before the text, so 28P01 gives the login-or-password message whatever
    // the text says.
    if (sqlState == u"3D000")
        return QStringLiteral("Na serwerze nie ma bazy danych o podanej nazwie.");
    if (sqlState == u"28P01" || sqlState == u"28000")
        return QStringLiteral("Niepoprawny identyfikator lub hasło.");

    static const struct {
        const char *marker, *text;
    } kinds[] = {
        // A login the server does not know is answered as a wrong password:
        // the clerk is not told which of the two was wrong.
        {"password authentication failed", "Niepoprawny identyfikator lub hasło."},
        {"no password supplied", "Niepoprawny identyfikator lub hasło."},
        {"role \"", "Niepoprawny identyfikator lub hasło."},
        {"rola \"", "Niepoprawny identyfikator lub hasło."},
        {"database \"", "Na serwerze nie ma bazy danych o podanej nazwie."},
        {"baza danych \"", "Na serwerze nie ma bazy danych o podanej nazwie."},
        {"could not translate host name", "Nie znaleziono serwera o podanej nazwie."},
        {"no pg_hba.conf entry", "Serwer bazy danych nie przyjmuje połączeń z tego komputera "
                                 "lub dla tego identyfikatora. Zgłoś to administratorowi."},
        {"too many clients", "Serwer bazy danych nie ma wolnych połączeń. Spróbuj ponownie za chwilę."},
        {"remaining connection slots", "Serwer bazy danych nie ma wolnych połączeń. Spróbuj ponownie za chwilę."},
        {"the database system is", "Serwer bazy danych jest właśnie uruchamiany lub zatrzymywany. "
                                   "Spróbuj ponownie za chwilę."},
        {"timeout expired", "Serwer bazy danych nie odpowiedział w wyznaczonym czasie."},
    };
    // The first marker the text contains, ignoring case, wins in table order; "role \"" and
    // "database \"" match the opening of a quoted name. A text matching none gets the general hint
    // below.
    for (const auto &kind : kinds)
        if (driverText.contains(QString::fromUtf8(kind.marker), Qt::CaseInsensitive))
            return QString::fromUtf8(kind.text);
    return QStringLiteral("Nie można połączyć się z serwerem bazy danych: sprawdź nazwę serwera i port "
                          "oraz czy serwer działa.");
}

} // namespace platform::db
