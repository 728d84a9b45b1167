// Stand-in of the version library. Its one function "TestWersji" accepts the
// program when the operator's login reaches the property database: "Status"
// then begins with "20"; a login that the server refuses gives "40" and shows
// the server's reason. The server is read as the login dialog reads it
// ("host", "host:port", "[IPv6]:port"). "Wyniki_Katalog_Projektu" returns
// the project directory of the configuration file (its Katalog_Projektu,
// resolved as the program resolves it).
//
// Result 2 when the function ran (whatever its verdict), 1 when it could not
// (unknown function, a table without its result buffers).

#include "app/KonfiguracjaBibliotekSciezki.h"
#include "app/ParaParametru.h"
#include "platform/db/Connection.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#define WERSJEV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kRozmiarStatusu = 21;
constexpr size_t kRozmiarKatalogu = 500;

// The pairs of the table, names matched without regard to letter case; the
// result slots behind "Tablica_Wynikow" are skipped.
class Tablica {
public:
    explicit Tablica(TParaParametru *pierwszy) : pierwszy_(pierwszy) {}

    TParaParametru *znajdz(const char *nazwa) const
    {
        for (TParaParametru *p = pierwszy_; p && p->Nazwa; ++p) {
            if (strcasecmp(p->Nazwa, nazwa) == 0)
                return p;
            if (strcasecmp(p->Nazwa, "Tablica_Wynikow") == 0 && p->Wartosc)
                p += std::max(0, atoi(p->Wartosc));
        }
        return nullptr;
    }

    QString tekst(const char *nazwa) const
    {
        const TParaParametru *p = znajdz(nazwa);
        return p ? platform::text::fromCp1250(p->Wartosc) : QString();
    }

    char *bufor(const char *nazwa) const
    {
        TParaParametru *p = znajdz(nazwa);
        return p ? p->Wartosc : nullptr;
    }

private:
    TParaParametru *pierwszy_;
};

void Wpisz(char *bufor, size_t rozmiar, const QString &tekst)
{
    const QByteArray bajty = platform::text::toCp1250(tekst);
    const size_t n = std::min(size_t(bajty.size()), rozmiar - 1);
    std::memcpy(bufor, bajty.constData(), n);
    bufor[n] = '\0';
}

// The server's refusal, or an empty text when the login connects.
QString SprawdzLogowanie(const QString &serwer, const QString &login, const QString &haslo,
                         const QString &baza)
{
    static QAtomicInt licznik;
    const QString nazwa = QStringLiteral("WersjeV-%1").arg(licznik.fetchAndAddRelaxed(1));
    QString blad;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nazwa);
        platform::db::ConnectionParams adres;
        adres.setServer(serwer);
        db.setHostName(adres.host);
        db.setPort(adres.port > 0 ? adres.port : -1);
        db.setUserName(login.trimmed().toLower());
        db.setPassword(haslo);
        db.setDatabaseName(baza.trimmed().toLower());
        db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=WersjeV"));
        if (!db.open())
            blad = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(nazwa);
    return blad;
}

} // namespace

WERSJEV_EXPORT int32_t ProcWersjeV(TParaParametru *pierwszy)
{
    const Tablica tablica(pierwszy);
    if (tablica.tekst("Nazwa_funkcji") != QLatin1String("TestWersji"))
        return 1;
    char *status = tablica.bufor("Status");
    char *katalog = tablica.bufor("Wyniki_Katalog_Projektu");
    if (!status || !katalog)
        return 1;

    const QString ini = tablica.tekst("Sciezka_Zbioru_INI");
    Wpisz(katalog, kRozmiarKatalogu, ini.isEmpty() ? QString() : KatalogProjektu(ini));

    const QString blad = SprawdzLogowanie(tablica.tekst("Baza_serwer"), tablica.tekst("Baza_login"),
                                          tablica.tekst("Baza_haslo"),
                                          tablica.tekst("Baza_nazwaBazy"));
    if (blad.isEmpty()) {
        Wpisz(status, kRozmiarStatusu, QStringLiteral("20 Wersja zgodna"));
    } else {
        Wpisz(status, kRozmiarStatusu, QStringLiteral("40 Brak dostępu"));
        platform::ui::messageBox(
            QStringLiteral("Nie można sprawdzić wersji programu: serwer odmówił połączenia.\n") +
                blad,
            QStringLiteral("WersjeV"), platform::ui::Icon::Error);
    }
    return 2;
}
