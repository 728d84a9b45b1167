#pragma once
// Boxes and ways that the person editors share.

#include "platform/ui/EditMask.h"

#include <QLineEdit>
#include <functional>

class QPlainTextEdit;

// A postal code typed through the mask "00-000". A double click empties it,
// and leaving it with nothing typed (the mask's lone dash) empties it too.
class KodPocztowyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KodPocztowyEdit(QWidget *parent = nullptr);
    // The code as typed, "" when nothing was typed.
    QString kod() const;
    void setKod(const QString &kod);

signals:
    // The clerk emptied the box with a double click.
    void wyczyszczony();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    platform::ui::EditMask mask_;
};

// Ctrl+F1 to Ctrl+F12 (also with Alt) in a remarks box show "Błąd odczytu
// klawisza !" and change nothing.
void BlokujKlawiszeFunkcyjne(QPlainTextEdit *uwagi);

// A person's remarks take no more than their column holds.
void OgraniczUwagi(QPlainTextEdit *uwagi);

// Runs a person window's activation once, after the window is first shown:
// queued, so that the window is up and its activation may close it again
// (a modal loop then ends at once).
void AktywujPoPokazaniu(QWidget *okno, bool &aktywowano, const std::function<void()> &aktywacja);
