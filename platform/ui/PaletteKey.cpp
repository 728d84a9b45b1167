/*
 * Writes each colour role's RGBA value in hexadecimal, each followed by a comma, in role order,
 * into one string.
 */
#include "platform/ui/PaletteKey.h"

namespace platform::ui {

QString paletteKey(const QPalette &palette)
{
    QString text;
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        text += QString::number(palette.color(QPalette::ColorRole(role)).rgba(), 16) + u',';
    return text;
}

} // namespace platform::ui
