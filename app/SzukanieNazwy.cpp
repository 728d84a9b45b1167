/*
 * Lets the user search a grid by typing a name. Each typed character extends a search text, and
 * the row set moves to a row whose field matches it. SzukajNazwy does the lookup; SzukanieNazwy
 * filters the grid's key presses into it and shows the text in an optional label.
 */
#include "app/SzukanieNazwy.h"

#include "app/TextFormatting.h"
#include "platform/db/Query.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>

bool SzukajNazwy(platform::db::Query &lista, const QString &pole, QString &tekst, QChar znak)
{
    // A character that CzyZnakNazwy rejects clears the search and is reported as not used.
    if (!CzyZnakNazwy(znak, false)) {
        tekst.clear();
        return false;
    }
    tekst += znak;
    const bool znaleziony = lista.isActive() && !lista.isEmpty()
                            && lista.locate(pole, {tekst}, platform::db::LocateOptions{true, true});
    // A character that finds nothing is dropped from the text again, yet it still counts as used,
    // so the key does not reach the grid.
    if (!znaleziony)
        tekst.chop(1);
    return true;
}

// The grid is the parent, so the filter is deleted together with the grid.
SzukanieNazwy::SzukanieNazwy(QAbstractItemView *siatka, platform::db::Query *lista, QString pole, QLabel *etykieta)
    : QObject(siatka), lista_(lista), pole_(std::move(pole)), etykieta_(etykieta)
{
    siatka->installEventFilter(this);
    pokaz();
}

bool SzukanieNazwy::KeyPress(const QString &znaki)
{
    if (znaki.size() != 1)
        return false;
    const QChar znak = znaki.front();
    const bool nalezy = SzukajNazwy(*lista_, pole_, tekst_, znak);
    pokaz();
    // Control keys (Enter, Esc, Tab, Backspace) end the search and go on to
    // the grid and the window; other characters never reach the grid.
    return nalezy || znak.isPrint();
}

void SzukanieNazwy::Wyczysc()
{
    tekst_.clear();
    pokaz();
}

void SzukanieNazwy::pokaz()
{
    if (etykieta_)
        etykieta_->setText(tekst_);
}

bool SzukanieNazwy::eventFilter(QObject *obiekt, QEvent *zdarzenie)
{
    if (zdarzenie->type() == QEvent::KeyPress) {
        auto *klawisz = static_cast<QKeyEvent *>(zdarzenie);
        // Ctrl and Alt combinations pass to the grid untouched.
        if (!(klawisz->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && KeyPress(klawisz->text()))
            return true;
    }
    return QObject::eventFilter(obiekt, zdarzenie);
}
