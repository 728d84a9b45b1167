// SQL text handling that needs no server: the :name parser, quoting, the
// server field of the login dialog and the cleaning of server messages.
#include "platform/db/ClerkMessage.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StatementParser.h"

#include <QSqlError>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using platform::db::StatementParser;

namespace {

struct ParseCase {
    const char *sql;
    const char *text;   // the one statement as the driver gets it
    const char *params; // names joined by ","
};

class ParserCases : public ::testing::TestWithParam<ParseCase> {};

// Each ParseCase from the instantiation below runs through this one body: the parse must give
// exactly one statement, its text must match the expected text, and its parameter names must match
// in order.
TEST_P(ParserCases, turnsNamesIntoPlaceholdersAndLeavesLookalikes)
{
    const ParseCase c = GetParam();
    // The ASSERT stops the case before statements[0] is read when the parse gives no statement or
    // more than one.
    const auto statements = StatementParser::parse(QString::fromUtf8(c.sql));
    ASSERT_EQ(statements.size(), 1u);
    // Only the ends are trimmed, so inner spacing must match exactly, including the blanks left
    // where a comment was removed ("select   ?").
    EXPECT_EQ(statements[0].text.trimmed(), QString::fromUtf8(c.text));
    EXPECT_EQ(statements[0].params.join(","), QString::fromUtf8(c.params));
    // positions gives, for each placeholder, its index in the untrimmed text. Each index must land
    // on a '?', which keeps the offsets in step with the rewritten text.
    for (size_t k = 0; k < statements[0].positions.size(); ++k)
        EXPECT_EQ(statements[0].text[statements[0].positions[k]], u'?');
}

// Postgres casts ("::int") and ":=" stay as written. Names are case-sensitive, and a repeated name
// gets a placeholder each time ("v,V,v"). Names inside quoted strings, quoted identifiers, E''
// strings and comments are left alone, and comments are dropped. A dollar-quoted body is rewritten
// as a single-quoted literal with its quotes doubled, but only when the statement has a parameter;
// otherwise it stays as written. "$1" and "a$b" are untouched. An array slice gains a blank after
// its colon only in a statement that also has a parameter.
INSTANTIATE_TEST_SUITE_P(
    Statements, ParserCases,
    ::testing::Values(
        ParseCase{"select * from t where a = :a", "select * from t where a = ?", "a"},
        ParseCase{"select :x::int, a::text from t where b=:kodSIT",
                  "select ?::int, a::text from t where b=?", "x,kodSIT"},
        ParseCase{"select * from t where a = :v or b = :V or c = :v",
                  "select * from t where a = ? or b = ? or c = ?", "v,V,v"},
        ParseCase{"select ':nie', \"a:b\" from t where x = :tak",
                  "select ':nie', \"a:b\" from t where x = ?", "tak"},
        ParseCase{"select 'it''s :nie' || :p", "select 'it''s :nie' || ?", "p"},
        ParseCase{"select E'a\\' :nie', :p", "select E'a\\' :nie', ?", "p"},
        ParseCase{"select $$ :nie; 'x' $$, :p", "select ' :nie; ''x'' ', ?", "p"},
        ParseCase{"select $f$ :nie $$ $f$ || :p", "select ' :nie $$ ' || ?", "p"},
        ParseCase{"select $$ :nie $$", "select $$ :nie $$", ""},
        ParseCase{"select a -- :nie; ani to\n from t where b = :b",
                  "select a \n from t where b = ?", "b"},
        ParseCase{"select /* :nie /* ; */ */ :b", "select   ?", "b"},
        ParseCase{"select :_a1, :ąb, x:=1", "select ?, ?, x:=1", "_a1,ąb"},
        ParseCase{"select a$b, $1 from t", "select a$b, $1 from t", ""},
        ParseCase{"select a[lo:hi], a[1:2], :p", "select a[lo: hi], a[1: 2], ?", "p"},
        ParseCase{"select a[lo:hi]", "select a[lo:hi]", ""}));

// Semicolons inside a dollar-quoted body, a quoted string or a line comment do not end a
// statement. The ";;" and the lone ";" after the comment give empty statements, which are dropped,
// so exactly two remain.
TEST(Parser, splitsStatementsOutsideQuotesAndDropsEmptyOnes)
{
    const auto statements = StatementParser::parse(
        "create function f() returns int language sql as $$ select 1; $$;\n"
        "insert into t values (';', :a);;  -- koniec; \n ;");
    ASSERT_EQ(statements.size(), 2u);
    // This dollar body has no parameter, so it stays dollar-quoted and only its presence is
    // checked.
    EXPECT_TRUE(statements[0].text.contains("$$ select 1; $$"));
    EXPECT_EQ(statements[1].text.trimmed(), "insert into t values (';', ?)");
    EXPECT_EQ(statements[1].params, QStringList{"a"});
}

// quote wraps the text in single quotes and doubles each quote. When the text has a backslash, it
// gives an E'' string with each backslash doubled, so a\b'' becomes E'a\\b''''': the backslash
// twice, each of the two quotes twice, then the closing quote.
TEST(Quote, doublesSingleQuotesAndEscapesBackslashes)
{
    EXPECT_EQ(platform::db::quote("O'Brien"), "'O''Brien'");
    // An escape string, so that standard_conforming_strings cannot matter.
    EXPECT_EQ(platform::db::quote("a\\b''"), "E'a\\\\b'''''");
    EXPECT_EQ(platform::db::quote(""), "''");
}

// Each case gives the server field as typed and the host and port expected from setServer.
TEST(ConnectionParams, serverFieldGivesHostAndPort)
{
    struct Case {
        const char *server;
        const char *host;
        int port;
    } cases[] = {{"serwer", "serwer", 0},         {"10.0.0.5:5433", "10.0.0.5", 5433},
                 {" serwer:6000 ", "serwer", 6000}, {"[::1]:5434", "::1", 5434},
                 {"fe80::1", "fe80::1", 0}};
    for (const Case &c : cases) {
        platform::db::ConnectionParams params;
        // The port is set to 1 first, so the cases with 0 show that setServer overwrites an
        // earlier port rather than keeping it.
        params.port = 1;
        params.setServer(c.server);
        EXPECT_EQ(params.host, c.host) << c.server;
        EXPECT_EQ(params.port, c.port) << c.server;
    }
}

// The common server errors reach the clerk in Polish, whatever the server's
// language; the program's own raised texts stay as they are.
TEST(DbError, commonServerErrorsAreTranslatedBySqlState)
{
    using platform::db::clerkMessage;
    // Each case gives clerkMessage a SQLSTATE, a column and a constraint; every case uses the same
    // server text, "server text".
    const struct {
        const char *state, *column, *constraint, *expected;
    } cases[] = {
        {"22001", "", "", "Wpisany tekst jest za długi dla tego pola."},
        {"22008", "", "", "Podana data nie jest poprawną datą."},
        {"22P02", "", "", "Wpisana wartość nie ma postaci, jakiej wymaga to pole (np. litery w polu liczbowym)."},
        {"23505", "", "t_pkey", "Taki wpis już istnieje: wartość, która musi być jedyna, powtarza się."},
        {"23503", "", "fk", "Operacja narusza powiązania danych: wpis jest używany w innym miejscu "
                            "albo wskazuje wpis, którego nie ma."},
        {"23514", "", "m_podmiot_ul_um", "Wpisane wartości nie spełniają warunku poprawności danych (m_podmiot_ul_um)."},
        // A bound names the field the clerk knows.
        {"23514", "", "m_podmiot_znizka", "Pole \u201EZniżka\u201D przyjmuje wartości od 0 do 100."},
        {"23514", "", "m_dzierzawa_oplata_zakres",
         "Pole \u201EOpłata\u201D przyjmuje wartości od 0 do 99 999 999 999,99."},
        {"23502", "nazwa", "", "Nie wypełniono wymaganego pola \u201Enazwa\u201D."},
        {"23502", "", "", "Nie wypełniono wymaganego pola."},
        {"2201B", "", "", "Niepoprawny wzorzec wyszukiwania: sprawdź nawiasy kwadratowe "
                          "i zakresy znaków (np. [a-z])."},
        {"42501", "", "", "Brak uprawnień do tej operacji w bazie danych. Uprawnienia nadaje administrator."},
        {"42883", "", "", "Baza danych nie ma funkcji potrzebnej do tej operacji: baza nie odpowiada wersji "
                          "programu. Zgłoś to administratorowi."},
        {"42P01", "", "", "Baza danych nie ma tabeli potrzebnej do tej operacji: baza nie odpowiada wersji "
                          "programu. Zgłoś to administratorowi."},
        {"55P03", "", "", "Dane są właśnie zmieniane przez innego użytkownika. Spróbuj ponownie za chwilę."},
        {"08006", "", "", "Utracono połączenie z serwerem bazy danych."},
        {"P0001", "", "", "server text"},
        {"40001", "", "", "server text"},
    };
    // The streamed state labels a failed case. The loop after this one gives only the server's
    // text, whose quoted constraint name decides the message.
    for (const auto &c : cases)
        EXPECT_EQ(clerkMessage(c.state, "server text", c.column, c.constraint), QString::fromUtf8(c.expected))
            << c.state;
    // Where the driver gives only the server's text, its quoted name tells
    // the bound, in English and in Polish.
    for (const char *text : {"new row for relation \"m_dzierzawa\" violates check constraint "
                             "\"m_dzierzawa_okres_dzierzawy_zakres\"",
                             "nowy rekord dla relacji \u201Em_dzierzawa\u201D narusza ograniczenie sprawdzające "
                             "\u201Em_dzierzawa_okres_dzierzawy_zakres\u201D"})
        EXPECT_EQ(clerkMessage("23514", QString::fromUtf8(text)),
                  QStringLiteral("Pole \u201EOkres dzierżawy\u201D przyjmuje wartości od 1 do 36 159."));
}

// The login window shows these: the driver's English of a failed connection
// becomes the clerk's Polish, whatever the driver put around it.
TEST(DbError, failedConnectionsAreToldInPolish)
{
    using platform::db::clerkConnectionMessage;
    // Each case gives the driver's text and the expected Polish. The text is recognised inside the
    // driver's surrounding words, in English or in Polish.
    const struct {
        const char *driver, *expected;
    } cases[] = {
        {"FATAL:  password authentication failed for user \"demo\"", "Niepoprawny identyfikator lub hasło."},
        {"FATAL:  role \"nikt\" does not exist", "Niepoprawny identyfikator lub hasło."},
        {"FATAL:  database \"ROLVANA2\" does not exist", "Na serwerze nie ma bazy danych o podanej nazwie."},
        {"BŁĄD KRYTYCZNY:  baza danych \"ROLVANA2\" nie istnieje", "Na serwerze nie ma bazy danych o podanej nazwie."},
        {"FATAL:  permission denied for database \"gmina_b\"\nDETAIL:  User does not have CONNECT privilege.",
         "Operator jan nie ma dostępu do bazy danych gmina_b. Dostęp nadaje administrator."},
        {"BŁĄD KRYTYCZNY:  odmowa dostępu do bazy \"gmina_b\"", // a Polish server's
         "Operator jan nie ma dostępu do bazy danych gmina_b. Dostęp nadaje administrator."},
        {"could not translate host name \"serwr\" to address: Name or service not known",
         "Nie znaleziono serwera o podanej nazwie."},
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running "
         "on that host and accepting TCP/IP connections?",
         "Nie można połączyć się z serwerem bazy danych: sprawdź nazwę serwera i port oraz czy serwer działa."},
        {"FATAL:  no pg_hba.conf entry for host \"10.0.0.5\"",
         "Serwer bazy danych nie przyjmuje połączeń z tego komputera lub dla tego identyfikatora. "
         "Zgłoś to administratorowi."},
        {"FATAL:  sorry, too many clients already",
         "Serwer bazy danych nie ma wolnych połączeń. Spróbuj ponownie za chwilę."},
    };
    // "jan" and "gmina_b" are passed as the operator and the database, and the access-denied
    // message is built from these two names.
    for (const auto &c : cases)
        EXPECT_EQ(clerkConnectionMessage(QString::fromUtf8(c.driver), "jan", "gmina_b"), QString::fromUtf8(c.expected))
            << c.driver;
    // The SQLSTATE decides where the driver gives one.
    EXPECT_EQ(clerkConnectionMessage("?", "jan", "gmina_b", "42501"),
              "Operator jan nie ma dostępu do bazy danych gmina_b. Dostęp nadaje administrator.");
    EXPECT_EQ(clerkConnectionMessage("?", "jan", "gmina_b", "3D000"), "Na serwerze nie ma bazy danych o podanej nazwie.");
}

TEST(DbError, showsTheServersOwnMessageWithoutDriverNoise)
{
    // The constructor takes the driver's text, the database's text, the error type and the native
    // code. The database's text carries ERROR and DETAIL lines and a trailing "(23505)".
    const QSqlError duplicate("QPSQL: Unable to create query",
                              "ERROR:  duplicate key value violates unique constraint \"t_pkey\"\n"
                              "DETAIL:  Key (a)=(1) already exists.\n(23505)",
                              QSqlError::StatementError, "23505");
    // fromSqlError gives the same Polish text as clerkMessage for 23505 and keeps the state for
    // sqlState().
    const auto e = platform::db::DbError::fromSqlError(duplicate);
    EXPECT_EQ(e.message(), QString::fromUtf8("Taki wpis już istnieje: wartość, która musi być jedyna, powtarza się."));
    EXPECT_EQ(e.sqlState(), "23505");

    // A connection error with no native code is still recognised from the failure text inside
    // "connection to server ... failed:".
    const QSqlError login("QPSQL: Unable to connect",
                          "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  "
                          "password authentication failed for user \"x\"\n",
                          QSqlError::ConnectionError);
    EXPECT_EQ(platform::db::DbError::fromSqlError(login).message(),
              QStringLiteral("Niepoprawny identyfikator lub hasło."));

    // For a RAISE (P0001), the "ERROR:  " prefix, the CONTEXT line and the trailing state are
    // removed, but the message's own line break is kept.
    const QSqlError raised("", QString::fromUtf8("ERROR:  Błąd: dwie\nlinie\nCONTEXT:  PL/pgSQL "
                                                 "function f() line 1 at RAISE\n(P0001)"),
                           QSqlError::StatementError, "P0001");
    EXPECT_EQ(platform::db::DbError::fromSqlError(raised).message(),
              QString::fromUtf8("Błąd: dwie\nlinie"));

    // The CONTEXT line is in Polish here, and the raised text under state 22007 is kept as it is.
    const QSqlError raisedPl("", QString::fromUtf8("ERROR:  Zła data\nCONTEXT:  funkcja PL/pgSQL d(text), wiersz 13 "
                                                   "w RAISE\n(22007)"),
                             QSqlError::StatementError, "22007");
    EXPECT_EQ(platform::db::DbError::fromSqlError(raisedPl).message(), QString::fromUtf8("Zła data"));

    // Not raised, only met inside a function: the server's English told in Polish.
    const QSqlError inside("", "ERROR:  invalid input syntax for type numeric: \"abc\"\n"
                               "CONTEXT:  PL/pgSQL function m_zapisz(numeric) line 4 at assignment\n(22P02)",
                           QSqlError::StatementError, "22P02");
    // 22P02 is translated even though it came from inside a function, unlike the raised texts
    // above.
    EXPECT_EQ(platform::db::DbError::fromSqlError(inside).message(),
              QString::fromUtf8("Wpisana wartość nie ma postaci, jakiej wymaga to pole (np. litery w polu liczbowym)."));
}

} // namespace
