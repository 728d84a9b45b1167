/*
 * Shows one message box with only an OK button, captioned with the library's name.
 */
#include "rtf/LibraryMessage.h"

void ShowLibraryMessage(const QString &text, platform::ui::Icon icon)
{
    platform::ui::messageBox(text, QStringLiteral("KxRtf"), icon, platform::ui::btOk);
}
