#include "operators/Komunikaty.h"

#include "operators/Biblioteka.h"
#include "operators/DM.h"
#include "operators/Loginy.h"
#include "operators/v_templog.h"
#include "platform/ui/Messages.h"

void PokazKomunikat(const QString &tekst)
{
    platform::ui::messageBox(tekst, TytulBiblioteki, platform::ui::Icon::Information);
}

void ZglosKomunikat(const QString &tekst)
{
    OstatniKomunikat = tekst;
    if (TrybCichy)
        DopiszLinieZCzasem(tekst);
    else
        PokazKomunikat(tekst);
}

bool PytanieTakNie(const QString &tekst, const QString &tytul)
{
    return platform::ui::messageBox(tekst, tytul, platform::ui::Icon::Question,
                                    platform::ui::btYesNo, platform::ui::mrNo) ==
           platform::ui::mrYes;
}

int PytanieBrakUprawnien(platform::db::Connection *polaczenie, const QString &serwer,
                         const QString &login)
{
    if (CzyJestemAdminem(polaczenie) == 1)
        return 0;
    const QString tekst =
        QStringLiteral("Zalogowany użytkownik: [") + login + QStringLiteral("]\r") +
        QStringLiteral("nie posiada odpowiednich uprawnien na serwerze [") + serwer +
        QStringLiteral("]\r") + QStringLiteral("do zarządzania użytkownikami programu ") +
        NazwaProduktu + QStringLiteral(".\r") +
        QStringLiteral("Wymagana jest rola serwerowa [sysadmin].\r\r") +
        QStringLiteral("Czy chcesz zalogować się na innego użytkownika ?");
    return PytanieTakNie(tekst, QStringLiteral("Brak uprawnień")) ? 1 : -1;
}

int PytaniePolaczeniaOperatora(const QString &nazwa)
{
    return PytanieTakNie(QStringLiteral("Czy wykonać połączenie operatora : [") + nazwa +
                             QStringLiteral("]  i użytkownika : [") + nazwa + QStringLiteral("]?"),
                         QStringLiteral("Potwierdzenie"))
               ? 1
               : -1;
}
