#pragma once
// Opening a file or an address with the desktop's program for its type; the
// clerk is told in Polish why it did not open.

#include <QString>

class QUrl;

namespace platform::ui {

// True when handed to the desktop's program; otherwise a warning says why.
bool openFile(const QString &path);
bool openUrl(const QUrl &url);

} // namespace platform::ui
