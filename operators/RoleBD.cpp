/*
 * Reads which database roles a user holds through one query. The query combines the program's role
 * function, the server's predefined data roles and the owner's rights, and the server's names are
 * renamed to those of TabelaRolBD. The resulting name-to-held map feeds both the bit mask
 * (MaskaRolBD) and the ticked list (WypelnijRoleBD). The remaining functions convert between masks
 * and lists without the server.
 */
#include "operators/RoleBD.h"

#include "operators/DM.h"
#include "operators/Komunikaty.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <map>

// The program's roles take bits 0x1 to 0x10 and the server's roles bits from 0x10000 up;
// RolaSerwera tells them apart by that bound.
const TRola TabelaRolBD[15] = {
    {"M_adm", 0x1},
    {"M_przeglad", 0x2},
    {"M_slowniki", 0x4},
    {"M_wydruk", 0x8},
    {"M_zmiana", 0x10},
    {"db_accessadmin", 0x10000},
    {"db_backupoperator", 0x20000},
    {"db_datareader", 0x40000},
    {"db_datawriter", 0x80000},
    {"db_ddladmin", 0x100000},
    {"db_denydatareader", 0x200000},
    {"db_denydatawriter", 0x400000},
    {"db_owner", 0x800000},
    {"db_securityadmin", 0x1000000},
    {"public", 0x2000000},
};

// MaskaRolAplZListy pairs list items with these rows by position, so the order here is the order
// of the list.
const TRola TabelaRolApl[5] = {
    {"ADMIN TEST", 1}, {"WYDRUK TEST", 2}, {"RCIWN TEST", 4}, {"SWDE TEST", 8}, {"SLOWNIKI TEST", 16},
};

namespace {

const TRola *RolaBD(const QString &nazwa)
{
    // The lookup ignores case and returns the row, so callers can use the table's own spelling.
    for (const TRola &r : TabelaRolBD)
        if (nazwa.compare(QLatin1String(r.nazwa), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// The roles of the table held by the user, by their table names; false on error.
bool RoleUzytkownika(platform::db::Connection *polaczenie, int64_t uid, std::map<QString, bool> &role,
                     const QString &blad)
{
    // Cleared first, so a failed query leaves the map empty.
    role.clear();
    // This database's roles of the program's rights (by their usual names)
    // and the server's predefined data roles, each with whether the user
    // holds it (directly or through another).
    if (!DM->Otworz(polaczenie,
                    QStringLiteral(
                        "select rola, posiada from kxu_role_bd(:uid) "
                        "union all "
                        "select g.rolname::text, "
                        "coalesce((select pg_has_role(u.oid, g.oid, 'member') from pg_roles u "
                        "where u.oid::bigint = :uid), false) "
                        "from pg_roles g where g.rolname in ('pg_read_all_data', 'pg_write_all_data') "
                        "union all "
                        "select 'db_owner', coalesce((select pg_has_role(u.oid, 'pg_database_owner', 'usage') "
                        "from pg_roles u where u.oid::bigint = :uid), false)"),
                    {{QStringLiteral("uid"), qlonglong(uid)}})) {
        ZglosKomunikat(blad);
        return false;
    }
    platform::db::Query &q = *DM->DS_A;
    // Each row's name is brought to the table's spelling: "m_adm" becomes "M_adm" and
    // pg_read_all_data becomes db_datareader. Names outside the table are kept as they come.
    for (q.first(); !q.eof(); q.next()) {
        QString nazwa = q.field(QStringLiteral("rola")).toString();
        if (nazwa == QLatin1String("pg_read_all_data"))
            nazwa = QStringLiteral("db_datareader");
        else if (nazwa == QLatin1String("pg_write_all_data"))
            nazwa = QStringLiteral("db_datawriter");
        else if (const TRola *r = RolaBD(nazwa))
            nazwa = QString::fromLatin1(r->nazwa);
        role[nazwa] = q.field(QStringLiteral("posiada")).toBool();
    }
    q.close();
    // public is held for any uid other than -1, whatever the query returned.
    role[QStringLiteral("public")] = uid != -1;
    return true;
}

} // namespace

QString RolaSerwera(const QString &rolaBD)
{
    // An unknown name gives an empty string. "M_ADM" gives "m_adm", and db_owner (0x800000) gives
    // an empty string.
    const TRola *r = RolaBD(rolaBD);
    if (!r)
        return QString();
    // Only this database's own roles: the server's predefined data roles
    // reach every database, which no database's administrator may give.
    if (r->maska <= 0x10)
        return QString::fromLatin1(r->nazwa).toLower();
    return QString();
}

int MaskaRolBD(platform::db::Connection *polaczenie, int64_t uid, int64_t &maska)
{
    std::map<QString, bool> role;
    if (!RoleUzytkownika(polaczenie, uid, role, QStringLiteral("Błąd pobrania ról bazodanowych Int64")))
        return 0;
    // Only the table's bits change, each one set or cleared; other bits of maska keep their
    // values.
    for (const TRola &r : TabelaRolBD) {
        const auto it = role.find(QString::fromLatin1(r.nazwa));
        if (it != role.end() && it->second)
            maska |= r.maska;
        else
            maska &= ~r.maska;
    }
    return 1;
}

int WypelnijRoleBD(platform::db::Connection *polaczenie, int64_t uid, TListaRol &lista)
{
    lista.clear();
    std::map<QString, bool> role;
    if (!RoleUzytkownika(polaczenie, uid, role, QStringLiteral("Błąd pobrania rol bazodanowych")))
        return 0;
    // The program's own roles (M_...) first, the others after them, each
    // group by name.
    std::vector<QString> nazwy;
    for (const auto &[nazwa, posiada] : role)
        nazwy.push_back(nazwa);
    // Map order is case-sensitive, so the names are sorted again: {"db_owner", "M_zmiana",
    // "public", "M_adm"} becomes M_adm, M_zmiana, db_owner, public.
    std::sort(nazwy.begin(), nazwy.end(), [](const QString &a, const QString &b) {
        const bool ma = a.startsWith(QLatin1String("M_")), mb = b.startsWith(QLatin1String("M_"));
        return ma != mb ? ma : a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (const QString &nazwa : nazwy)
        lista.push_back({nazwa, role[nazwa]});
    return 1;
}

void MaskaRolZListy(int64_t &maska, const TListaRol &lista)
{
    for (const TPozycjaRoli &p : lista) {
        // Items whose names are not in TabelaRolBD leave maska alone, and so do table roles absent
        // from the list.
        if (const TRola *r = RolaBD(p.nazwa)) {
            if (p.zaznaczona)
                maska |= r->maska;
            else
                maska &= ~r->maska;
        }
    }
}

void ListaRolZMaski(int64_t maska, TListaRol &lista)
{
    lista.clear();
    // Always the 15 table rows in table order, whatever roles the server has.
    for (const TRola &r : TabelaRolBD)
        lista.push_back({QString::fromLatin1(r.nazwa), (maska & r.maska) != 0});
}

void ListaRolAplZMaski(TListaRol &lista, int64_t maska)
{
    lista.clear();
    for (const TRola &r : TabelaRolApl)
        lista.push_back({QString::fromLatin1(r.nazwa), (maska & r.maska) != 0});
}

int MaskaRolAplZListy(int64_t &maska, const TListaRol &lista)
{
    // Items match the rows of the table by position.
    for (size_t k = 0; k < lista.size() && k < std::size(TabelaRolApl); ++k) {
        if (lista[k].zaznaczona)
            maska |= TabelaRolApl[k].maska;
        else
            maska &= ~TabelaRolApl[k].maska;
    }
    // Always 1. A shorter list leaves the bits of the later rows as they were, and items beyond
    // the fifth are ignored.
    return 1;
}
