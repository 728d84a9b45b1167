/*
 * Shows the library's message boxes and routes reported messages. ZglosKomunikat records each one
 * in OstatniKomunikat, then logs it with a timestamp in quiet mode or shows it in a box otherwise.
 */
#include "operators/Komunikaty.h"

#include "operators/StanBiblioteki.h"
#include "operators/v_templog.h"
#include "platform/ui/Messages.h"

QString OstatniKomunikat;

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
    // The default button is No, so Enter answers No; any answer but Yes gives false.
    return platform::ui::messageBox(tekst, tytul, platform::ui::Icon::Question,
                                    platform::ui::btYesNo, platform::ui::mrNo) ==
           platform::ui::mrYes;
}

int PytaniePolaczeniaOperatora(const QString &nazwa)
{
    // The same name fills both brackets, because the operator and the database user share it.
    return PytanieTakNie(QStringLiteral("Czy wykonać połączenie operatora : [") + nazwa +
                             QStringLiteral("]  i użytkownika : [") + nazwa + QStringLiteral("]?"),
                         QStringLiteral("Potwierdzenie"))
               ? 1
               : -1;
}
