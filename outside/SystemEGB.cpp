// Stand-in of the land-register system library. It exports all fifteen entry
// points that the program binds. A connect accepts any complete set of
// credentials (it has no land-register server of its own to ask) and returns
// its reason through the message pointer when one is missing; the map display
// VL_raport shows the parcels it was given in a plain window.
//
// For tests: EGB_Stan tells the last call of the connect functions (without
// the password), and a text in the environment variable SYSTEMEGB_ODMOWA
// makes every connect fail with that text, as an unreachable land-register
// server would.

#include "app/BibliotekaIntegracjiInterfejs.h"

#include "platform/text/Cp1250.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#define EGB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool polaczony = false;
int32_t trybHosta = 0;
QByteArray stan;
QPointer<QWidget> oknoMapy;

// A text handed to the program, given back through EDIFree.
char *Tekst(const QString &tekst)
{
    const QByteArray bajty = platform::text::toCp1250(tekst);
    char *kopia = static_cast<char *>(std::malloc(size_t(bajty.size()) + 1));
    if (kopia)
        std::memcpy(kopia, bajty.constData(), size_t(bajty.size()) + 1);
    return kopia;
}

int32_t Odmowa(char **komunikat, const QString &tekst)
{
    if (komunikat)
        *komunikat = Tekst(tekst);
    polaczony = false;
    return 0;
}

// The refusal that a test asked for, else 1.
int32_t Polacz(char **komunikat)
{
    const QString odmowa = qEnvironmentVariable("SYSTEMEGB_ODMOWA");
    if (!odmowa.isEmpty())
        return Odmowa(komunikat, odmowa);
    polaczony = true;
    return 1;
}

QString Z(const char *tekst) { return platform::text::fromCp1250(tekst); }

} // namespace

EGB_EXPORT int32_t EDIConnect(const char *polaczenie, char **komunikat)
{
    // "server;login;password": the password is the rest, so it may hold ";".
    const QString tekst = Z(polaczenie);
    const int p1 = int(tekst.indexOf(QLatin1Char(';')));
    const int p2 = p1 < 0 ? -1 : int(tekst.indexOf(QLatin1Char(';'), p1 + 1));
    const QString serwer = p1 < 0 ? tekst : tekst.left(p1);
    const QString login = p1 < 0 ? QString() : tekst.mid(p1 + 1, p2 < 0 ? -1 : p2 - p1 - 1);
    const QString haslo = p2 < 0 ? QString() : tekst.mid(p2 + 1);
    stan = platform::text::toCp1250(QStringLiteral("EDIConnect;%1;%2").arg(serwer, login));
    if (serwer.trimmed().isEmpty() || login.trimmed().isEmpty() || haslo.isEmpty())
        return Odmowa(komunikat, QStringLiteral("System EGB: niepełne dane logowania (serwer, "
                                                "login i hasło są wymagane)."));
    return Polacz(komunikat);
}

EGB_EXPORT int32_t EDIConnectExt(const char *link, const char *login, const char *haslo,
                                 const char *katalogProjektu, char **komunikat)
{
    stan = platform::text::toCp1250(QStringLiteral("EDIConnectExt;%1;%2;%3")
                                        .arg(Z(link), Z(login), Z(katalogProjektu)));
    if (Z(link).trimmed().isEmpty() || Z(login).trimmed().isEmpty() || Z(haslo).isEmpty())
        return Odmowa(komunikat, QStringLiteral("System EGB: niepełne dane logowania (łącze, "
                                                "login i hasło są wymagane)."));
    return Polacz(komunikat);
}

EGB_EXPORT void EDIFree(char *tekst) { std::free(tekst); }

EGB_EXPORT int32_t EDIDisconnect(void)
{
    polaczony = false;
    return 1;
}

EGB_EXPORT int32_t EDIChangeStatus(void) { return polaczony ? 1 : 0; }
EGB_EXPORT int32_t EDIGetLastError(void) { return 0; }
EGB_EXPORT int32_t EDICloseChange(void) { return polaczony ? 1 : 0; }
EGB_EXPORT int32_t EDIDoChange(void) { return polaczony ? 1 : 0; }
EGB_EXPORT int32_t CloseChange(void) { return polaczony ? 1 : 0; }

EGB_EXPORT int32_t VL_change_host(int32_t host)
{
    trybHosta = host;
    return 1;
}

EGB_EXPORT int32_t VL_pow_geodezyjna(void) { return 0; }
EGB_EXPORT int32_t VL_zmien_katalog(void) { return 0; }
// Its presence marks a library of a usable version.
EGB_EXPORT int32_t VL_data(void) { return 20130402; }
EGB_EXPORT int32_t VL_test(void) { return polaczony ? 1 : 0; }

EGB_EXPORT int32_t VL_raport(const char *raport, const TDzialkaVL *dzialki, int32_t liczba,
                             uintptr_t okno)
{
    if (!qApp || !dzialki || liczba < 0)
        return 0;
    if (!oknoMapy) {
        oknoMapy = new QWidget(nullptr, Qt::Window);
        oknoMapy->setObjectName(QStringLiteral("VL_raport"));
        oknoMapy->setAttribute(Qt::WA_DeleteOnClose);
        oknoMapy->resize(420, 480);
        auto *uklad = new QVBoxLayout(oknoMapy);
        uklad->addWidget(new QLabel(oknoMapy));
        auto *lista = new QListWidget(oknoMapy);
        lista->setObjectName(QStringLiteral("Dzialki"));
        uklad->addWidget(lista);
    }
    const QString nazwa = Z(raport);
    oknoMapy->setWindowTitle(QStringLiteral("Mapa systemu EGB - %1").arg(nazwa));
    oknoMapy->findChild<QLabel *>()->setText(
        QStringLiteral("Działki przekazane do pokazania: %1").arg(liczba));
    auto *lista = oknoMapy->findChild<QListWidget *>(QStringLiteral("Dzialki"));
    lista->clear();
    for (int32_t i = 0; i < liczba; ++i) {
        const TDzialkaVL &d = dzialki[i];
        const QByteArray warstwa(d.Warstwa, int(strnlen(d.Warstwa, sizeof d.Warstwa)));
        const QByteArray id(d.Identyfikator, int(strnlen(d.Identyfikator, sizeof d.Identyfikator)));
        lista->addItem(platform::text::fromCp1250(warstwa) + QStringLiteral(": ") +
                       platform::text::fromCp1250(id));
    }
    oknoMapy->show();
    oknoMapy->raise();
    return 1;
}

EGB_EXPORT const char *EGB_Stan(void) { return stan.constData(); }
