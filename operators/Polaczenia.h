#pragma once
// The connections the library opens for its callers and hands out as
// connection handles, and the link texts they are opened through.
//
// A link text keeps the form the programs exchange:
//   "Provider=...;Persist Security Info=True;Data Source=server;Initial Catalog=database;"
// Credentials never become part of any text: the server, database, login and
// password go to the driver as separate parameters.

#include "operators/KXVeltaUserRec.h"
#include "operators/ObiektPolaczenia.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform::db {
class Connection;
}

// One open connection.
struct TDanePolaczenia {
    std::unique_ptr<platform::db::Connection> Polaczenie;
    QString Nazwa; // link name; "?Nowe?" for one made in the new-connection dialog
    QString Lacze;
    QString LaczeMaster;
    QString Serwer, Baza;
    QString Login, Haslo;
};

// The open connections in the order they were opened.
extern std::vector<TDanePolaczenia> ListaPolaczen;
extern int LiczbaPolaczen;
// The database chosen in the new-connection dialog.
extern QString WybranaBaza;

// Parts of a link text (see Pattern.h).
struct TRozbiorLacza {
    QString Prefix, KluczSerwera, KluczBazy, Reszta, Serwer, Baza;
};

QString ZbudujLacze(const QString &dostawca, const QString &serwer, const QString &baza);
// Always 0.
int RozbierzLacze(const QString &lacze, TRozbiorLacza &czesci);
// The link with the server's own database in place of the catalog.
QString LaczeMasterZ(const TRozbiorLacza &czesci);

// Modes of OtworzPolaczenie.
enum TTrybPolaczenia { tpInteraktywny = 0, tpLancuchLogowania = 1 };

// Opens a connection through the link with the login and password. Up to
// four attempts with the login window when an administrator is required (mode
// 0); one attempt and no windows otherwise. On failure null and *komunikat a
// copy of the messages (freed with ZwolnijTekst).
platform::db::Connection *OtworzPolaczenie(const QString &login, const QString &haslo,
                                           const TLinkRec &lacze, int wymagajAdmina,
                                           char **komunikat, int tryb);
// Closes and frees a connection of the list; always 0. A handle the library
// does not know is left alone and said to be unknown.
int ZamknijPolaczenie(platform::db::Connection *polaczenie, char **komunikat);
void ZwolnijTekst(char *tekst);
// The record of an open connection, or null.
TDanePolaczenia *ZnajdzDanePolaczenia(const platform::db::Connection *polaczenie);
// 1 when the connection works on that database (reconnecting to it when it
// does not yet), 0 on any error.
int UzyjBazy(platform::db::Connection *polaczenie, const QString &baza);

// Closes every connection of the list (at process end).
void ZamknijWszystkiePolaczenia();
