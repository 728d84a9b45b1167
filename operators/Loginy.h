#pragma once
// Server logins, database users and roles, over PostgreSQL's one kind of role:
// - a server login is a role with LOGIN; login names are lower case;
// - its database user is the same role, a member of the database's access
//   group (the owner of the database and the superusers are "dbo"); a
//   database user's id (uid) and its sid are the role's OID;
// - a server administrator (sysadmin) is a role with CREATEROLE, or a
//   superuser;
// - database roles are the program's group roles (m_adm, ...) and the few
//   predefined roles that stand for SQL Server's fixed ones (RoleBD.h).
// Every change goes through the server functions of sql/0610_operator_roles.sql
// with its values as parameters; a password reaches the server only as its
// SCRAM verifier, and a statement that failed is reported without the values.
//
// Each routine catches its own errors and answers with a small code, never
// raising.

#include "operators/KXVeltaUserRec.h"
#include "operators/StanOperatora.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace platform::db {
class Connection;
}

// The major part of the server's version ("15"); set by CzytajNumerWersji.
extern QString WersjaSerwera;

// 1 read, 0 error (reported).
int CzytajNumerWersji(platform::db::Connection *polaczenie);

// 1 the connection's own login is a server administrator, -1 not, 0 error.
int CzyJestemAdminem(platform::db::Connection *polaczenie);
// 0 when the connection's own login is a server administrator; otherwise asks
// whether to log in as another user: 1 Yes, -1 No.
int PytanieBrakUprawnien(platform::db::Connection *polaczenie, const QString &serwer,
                         const QString &login);

// 1 the login is a server administrator, -1 not (or no such login), 0 error.
int CzyLoginJestAdminem(platform::db::Connection *polaczenie, const QString &login);

// ---- Reads into TStanOperatora: 1 the query ran, 0 error ---------------------

int CzytajLoginSerwera(platform::db::Connection *polaczenie, const QString &login, TStanOperatora &stan);
int CzytajLoginSerweraPoOperacji(platform::db::Connection *polaczenie, const QString &login,
                                 TStanOperatora &stan);
int CzytajUzytkownikaBD(platform::db::Connection *polaczenie, int64_t uid, TStanOperatora &stan);
int LoginSerweraUzytkownikaBD(platform::db::Connection *polaczenie, int64_t uid, TStanOperatora &stan);
int LoginSerweraWgUid(platform::db::Connection *polaczenie, int64_t uid, TStanOperatora &stan);
// The whole check behind KXUGetUser: users-table row, its database user, the
// server login, its administrator flag and the password check. Always 0.
int CzytajOperatora(platform::db::Connection *polaczenie, const QString &login, TStanOperatora &stan);

// ---- Checks ------------------------------------------------------------------

// 1 no such login, 2 the login is used by a database, 10 the login exists
// and no database uses it, 0 error.
int SprawdzLogin(platform::db::Connection *polaczenie, const QString &login);
// Whether the users-table part's password opens its login: a trial
// connection to the same server. The answer goes to the record's
// password-check words; the result is 1 when it opened.
int SprawdzHaslo(platform::db::Connection *polaczenie, TStanOperatora &stan);
// 1 + the number of register changes (M_ZMIANA) opened by that login, the
// login compared without regard to case; 0 on error.
int LiczOdwolania(platform::db::Connection *polaczenie, const QString &login);

// ---- Changes: 1 done, 0 failed (reported) ------------------------------------

int UtworzLoginSerwera(platform::db::Connection *polaczenie, const QString &login, const QString &haslo);
int UsunLoginSerwera(platform::db::Connection *polaczenie, const QString &login);
// An administrator sets the new password at once; anybody else changes the
// password of their own login after the old one was proved, and nothing is
// done when the new one already opens the login.
int ZmienHaslo(platform::db::Connection *polaczenie, const QString &login, const QString &stare,
               const QString &nowe);
// Nothing for "sa" (result 1).
int UstawRoleSysadmin(platform::db::Connection *polaczenie, const QString &login, bool dodaj);

// The database user of a login is the login itself: the name must be the
// login's. Makes the login a member of this database's access group.
int UtworzUzytkownikaBD(platform::db::Connection *polaczenie, const QString &login, const QString &nazwa);
int PolaczLoginIUzytkownika(platform::db::Connection *polaczenie, const QString &login,
                            const QString &nazwa);
// -10: a database user cannot be renamed apart from its login here.
int ZmienNazweUzytkownikaBD(platform::db::Connection *polaczenie, const QString &stara, const QString &nowa);
// A database user owns no schema of its own here: 1, nothing done.
int UsunSchemat(platform::db::Connection *polaczenie, const QString &nazwa);
// Takes the login out of this database's access group.
int UsunUzytkownikaBD(platform::db::Connection *polaczenie, const QString &nazwa);

// Grants and revokes the roles whose bits differ; "public" never, nothing for
// "dbo".
int ZmienRoleBD(platform::db::Connection *polaczenie, int64_t uid, const QString &uzytkownik,
                int64_t nowa, int64_t stara);

// "update table set column = new where column = old"; table and column are
// the library's own names, the values parameters.
int ZmienPole(platform::db::Connection *polaczenie, const QString &tabela, const QString &kolumna,
              const QString &nowa, const QString &stara);
// Moves every reference to the operator that goes over to the one that stays,
// in the tables of the other programs that share the database (those present
// here), all in one transaction (or inside the caller's).
int ScalOperatorow(platform::db::Connection *polaczenie, int64_t uidUsuwany, int64_t uidPozostaje);
// The (table, column) pairs that ScalOperatorow changes, in order.
struct TPoleOperatora {
    const char *tabela;
    const char *kolumna;
};
extern const TPoleOperatora PolaOperatora[21];
// Deletes the database user and the users-table row of the record.
int UsunOperatora(platform::db::Connection *polaczenie, const TStanOperatora &stan);

// ---- Database users ------------------------------------------------------------

// One database user of the lists below (TDBUserParam).
struct TDBUserParam {
    int64_t uid = -1;
    QString name;
    QString imie, nazwisko; // the name split by PodzielNazwe
    QString sid;
    QString servlogin; // the login role of the user (the user itself here)
    QString uzytlogin; // the users-table login that refers to the user
    TUserRec rekord{}; // the user manager's operator of that login
    // 0 the user manager has no such operator, -1 it has one without a link of
    // the connection's name, 1 one with such a link.
    int32_t Polaczony = 0;
};
using TListaUzytkownikowBD = std::vector<TDBUserParam>;

// Every database user, by name, with its login and users-table login; an
// empty entry (uid -1) only when there is none. 1, or 0 on error (shown).
int ListaUzytkownikowBD(platform::db::Connection *polaczenie, TListaUzytkownikowBD &lista);
// The empty entry first, then the database users that no users-table row
// refers to. 1, or 0 on error (shown).
int ListaNiepolaczonychUzytkownikowBD(platform::db::Connection *polaczenie, TListaUzytkownikowBD &lista);

// first + " " + second when both are non-empty, else the one that is.
QString PolaczZNazwa(const QString &pierwsze, const QString &drugie);

// The name-split pattern: first name and the rest; both empty when the name
// does not split.
void PodzielNazwe(const QString &nazwa, QString &pierwsze, QString &reszta);
