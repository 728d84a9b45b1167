#pragma once
// The users table M_Uzytkownicy: one row per operator, tying the login to the
// database user id, with the operator's values in a sealed copy (column
// dane) keyed by the login. The plain password column is written empty and
// the masks and flags as 0; reading takes them from the sealed copy, so a row
// edited by hand, or whose login was changed, is recognised (seal status 3).
//
// On the server the table is protected by row-level security: an operator
// reads only the row of their own login, and only server administrators
// (CREATEROLE or superuser) read other rows and write.

#include "operators/StanOperatora.h"

#include <QString>
#include <cstdint>

namespace platform::db {
class Connection;
}

// The table's name (the one sql/0600_operators.sql creates).
extern const QString NazwaTabeliUzytkownikow;

// The seal's work area: the item buffer, then the sealed text.
struct TObszarPieczeci {
    uint8_t Elementy[1024];
    char Tekst[2048];
};
extern TObszarPieczeci ObszarPieczeci;

// 1 present, 0 missing, -1 error.
int CzyJestTabelaUzytkownikow(platform::db::Connection *polaczenie);
// Creates the table with its protection; 1 created, 0 failed.
int UtworzTabeleUzytkownikow(platform::db::Connection *polaczenie);
// The statements that create the table, the same as the database scripts run.
QString DefinicjaTabeliUzytkownikow();

// 1 row found, 0 no row, -1 error. Fills the users-table part of stan and,
// when given, the row record.
int CzytajUzytkownika(platform::db::Connection *polaczenie, const QString &login,
                      TCzescUzytkownika &stan, TWierszUzytkownika *wiersz = nullptr);
// 1 inserted, else 0.
int DodajUzytkownika(platform::db::Connection *polaczenie, const TWierszUzytkownika &wiersz);
// 1 updated, 0 not written (nothing changed, or a failure); *bezZmian tells
// the two apart.
int AktualizujUzytkownika(platform::db::Connection *polaczenie, const TWierszUzytkownika &wiersz,
                          const TStanOperatora &stan, bool *bezZmian = nullptr);
// 1 when the query ran; fills stan.LoginWgUid.
int LoginWgUid(platform::db::Connection *polaczenie, int64_t uid, TStanOperatora &stan);
// 1 deleted, 0 failed.
int UsunWierszUzytkownika(platform::db::Connection *polaczenie, const QString &login);

// Seals the row into the work area: 0, the item writer's error, or the
// seal's result + 100.
int ZapieczetujWiersz(const TWierszUzytkownika &wiersz, TObszarPieczeci &obszar);
// Opens the sealed text of the work area with the row's login as the key and
// fills the row: 0; the opening result + 100 (95 too short or empty, 97 a
// checksum mismatch, 96 a broken length); the item reader's error; or 98
// when the sealed user id does not belong to the row's uid.
int OtworzPieczec(TWierszUzytkownika &wiersz, TObszarPieczeci &obszar);
