#include "app/IStawkiOplat.h"

#include <QApplication>
#include <QWidget>

void OdswiezStawkiWszedzie()
{
    // A holder list is a window of its editor's own: every window, not only
    // those without an owner.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<IStawkiOplat *>(w))
            form->OdswiezStawki();
}
