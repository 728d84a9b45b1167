#pragma once
// Message boxes of the library, captioned with its name, through the
// program's message seam (so a test can answer them).

#include "platform/ui/Messages.h"

#include <QString>

void ShowLibraryMessage(const QString &text, platform::ui::Icon icon);
