#include "operators/ObiektPolaczenia.h"

#include "operators/DM.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

std::unique_ptr<platform::db::Connection> NowyObiektPolaczenia()
{
    auto polaczenie = std::make_unique<platform::db::Connection>();
    polaczenie->setKeepConnection(true);
    // Every statement on a connection of the library, the callers' included,
    // may run at most 300 s.
    polaczenie->AfterConnect = [](platform::db::Connection &c) {
        platform::db::Command polecenie(&c);
        polecenie.setTimeout(0);
        polecenie.setCommandText(QStringLiteral("set statement_timeout = '%1s'").arg(kLimitCzasuPolecenia));
        polecenie.execute();
    };
    return polaczenie;
}

bool OtworzObiekt(platform::db::Connection &polaczenie, const QString &serwer, const QString &login,
                  const QString &haslo, const QString &baza, QString *blad)
{
    polaczenie.close();
    // An empty login or password would let the driver take them from the
    // environment or a password file: the server's administrator, unasked.
    // "sa" and "dbo" were names that older versions gave every right.
    const QString nazwa = login.trimmed().toLower();
    if (nazwa.isEmpty() || haslo.isEmpty() || nazwa == QLatin1String("sa") || nazwa == QLatin1String("dbo")) {
        if (blad)
            *blad = nazwa.isEmpty() || haslo.isEmpty()
                        ? QStringLiteral("Nie podano loginu lub hasła.")
                        : QStringLiteral("Login \"%1\" jest zastrzeżony i nie może być operatorem.").arg(nazwa);
        return false;
    }
    platform::db::ConnectionParams p;
    p.setServer(serwer);
    // Server logins and database names are lower case on this server.
    p.user = login.trimmed().toLower();
    p.password = haslo;
    p.database = baza.trimmed().toLower();
    p.applicationName = QStringLiteral("KXVeltaUser");
    polaczenie.setParams(p);
    try {
        polaczenie.open();
        return true;
    } catch (const platform::db::DbError &e) {
        if (blad)
            *blad = e.message();
    } catch (const std::exception &e) {
        if (blad)
            *blad = QString::fromUtf8(e.what());
    }
    return false;
}
