#pragma once
// The role tables behind an operator's two rights masks, the database-role
// mask of a database user read from the server, and the conversions between
// masks and the ticked lists that the operator panel shows.
//
// Database roles on this server: the program's own group roles (M_adm is the
// role m_adm, ...); db_datareader and db_datawriter are the predefined roles
// pg_read_all_data and pg_write_all_data; db_owner is the owner's rights in
// the database (its owner role, held or inherited, or a superuser); public is
// every database user. SQL Server's other fixed roles do not exist here and
// are reported as not held.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace platform::db {
class Connection;
}

struct TRola {
    const char *nazwa;
    int64_t maska;
};

extern const TRola TabelaRolBD[15];
extern const TRola TabelaRolApl[5];

// The server's role that stands for a role of TabelaRolBD; empty when none
// can be granted (db_owner, public and the roles that do not exist here).
QString RolaSerwera(const QString &rolaBD);

// One item of a ticked list (TDBRoleParam / TRoleParam: Zaznaczona).
struct TPozycjaRoli {
    QString nazwa;
    bool zaznaczona = false;
};
using TListaRol = std::vector<TPozycjaRoli>;

// The roles of this database that the user holds: the bit of each role of
// TabelaRolBD that is held is set, of each one not held cleared. 1, or 0 on
// error (reported).
int MaskaRolBD(platform::db::Connection *polaczenie, int64_t uid, int64_t &maska);
// Every role of this database (the program's own first), ticked when held.
int WypelnijRoleBD(platform::db::Connection *polaczenie, int64_t uid, TListaRol &lista);

void MaskaRolZListy(int64_t &maska, const TListaRol &lista);
void ListaRolZMaski(int64_t maska, TListaRol &lista);
void ListaRolAplZMaski(TListaRol &lista, int64_t maska);
int MaskaRolAplZListy(int64_t &maska, const TListaRol &lista);
