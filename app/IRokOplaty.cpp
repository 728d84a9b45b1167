/*
 * Asks every top-level window that implements IRokOplaty to re-read its fee year.
 */
#include "app/IRokOplaty.h"

#include <QApplication>
#include <QWidget>

void OdswiezRokOplatyWszedzie()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<IRokOplaty *>(w))
            form->OdswiezRokOplaty();
}
