#include "operators/Loginy.h"

#include "operators/Komunikaty.h"
#include "operators/DM.h"
#include "platform/db/Query.h"

QString WersjaSerwera;

int CzytajNumerWersji(platform::db::Connection *polaczenie)
{
    WersjaSerwera.clear();
    if (!DM->Otworz(polaczenie, QStringLiteral("select current_setting('server_version') as Character_Value"))) {
        ZglosKomunikat(QStringLiteral("Błąd pobrania numeru wersji SQL Server."));
        return 0;
    }
    const QString wersja = DM->DS_A->field(0).toString();
    DM->DS_A->close();
    const int kropka = int(wersja.indexOf(QLatin1Char('.')));
    WersjaSerwera = kropka > 0 ? wersja.left(kropka) : wersja;
    return 1;
}

namespace {

int Administrator(platform::db::Connection *polaczenie, const QString &sql, const QString &login)
{
    const bool ok = login.isNull() ? DM->Otworz(polaczenie, sql)
                                   : DM->Otworz(polaczenie, sql, {{QStringLiteral("login"), login}});
    if (!ok) {
        ZglosKomunikat(QStringLiteral("Błąd podczas sprawdzania uprawnień."));
        return 0;
    }
    const int wynik = DM->DS_A->isEmpty() ? -1 : 1;
    DM->DS_A->close();
    return wynik;
}

} // namespace

int CzyJestemAdminem(platform::db::Connection *polaczenie)
{
    return Administrator(polaczenie,
                         QStringLiteral("select rolname from pg_roles where rolname = session_user "
                                        "and (rolsuper or rolcreaterole)"),
                         QString());
}

int CzyLoginJestAdminem(platform::db::Connection *polaczenie, const QString &login)
{
    return Administrator(polaczenie,
                         QStringLiteral("select rolname from pg_roles where rolname = lower(:login) "
                                        "and (rolsuper or rolcreaterole)"),
                         login);
}
