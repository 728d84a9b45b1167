/*
 * Reads the fee year through a new TSettings loaded from the file on each call, so any load or
 * year error is shown and becomes 0.
 */
#include "app/RokOplaty.h"

#include "app/Settings.h"
#include "platform/ui/Messages.h"

#include <exception>

int PobierzRokOplaty()
{
    try {
        TSettings settings;
        settings.LoadSettings();
        return settings.RokOplaty().toInt();
    } catch (const std::exception &e) {
        platform::ui::messageBox(QString::fromUtf8(e.what()), QStringLiteral("Rok opłaty"),
                                 platform::ui::Icon::Warning);
        return 0;
    }
}

QString TekstRokuOplat(const QString &rok) { return QStringLiteral("Rok opłat: ") + rok; }
