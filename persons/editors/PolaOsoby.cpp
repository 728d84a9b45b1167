/*
 * Supplies the person editors with four shared pieces: a postal-code box that treats a mask-only
 * entry as empty, an event filter that swallows Ctrl with F1 to F12 in a remarks box, a length
 * limit for remarks taken from their database column, and a hook that runs a window's activation
 * once through the event queue.
 */
#include "persons/editors/PolaOsoby.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

KodPocztowyEdit::KodPocztowyEdit(QWidget *parent)
    : QLineEdit(parent), mask_(QString::fromLatin1(platform::ui::EditMask::PostalCode))
{
    setInputMask(mask_.qtMask());
}

QString KodPocztowyEdit::kod() const
{
    // Returns a null QString whenever the mask reports the displayed text as blank, so callers
    // never get the bare mask characters; otherwise it returns the trimmed text.
    return mask_.isEmpty(displayText()) ? QString() : text().trimmed();
}

void KodPocztowyEdit::setKod(const QString &kod)
{
    if (kod.trimmed().isEmpty())
        clear();
    else
        setText(kod.trimmed());
}

void KodPocztowyEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The box is cleared before the base handler runs, so the base's word selection finds nothing
    // to select.
    clear();
    QLineEdit::mouseDoubleClickEvent(event);
    // clear() is a programmatic change and does not emit textEdited, so this signal is the only
    // way listeners learn that the clerk emptied the box.
    emit wyczyszczony();
}

void KodPocztowyEdit::focusOutEvent(QFocusEvent *event)
{
    // Clearing comes before the base focus-out handling, so anything that reacts to the end of
    // editing sees an empty box rather than the mask.
    if (mask_.isEmpty(displayText()))
        clear();
    QLineEdit::focusOutEvent(event);
}

namespace {

class BlokadaKlawiszy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto *k = static_cast<QKeyEvent *>(event);
            // Only the Control bit is tested, so any other modifiers held with it still match.
            if ((k->modifiers() & Qt::ControlModifier) && k->key() >= Qt::Key_F1
                && k->key() <= Qt::Key_F12) {
                // ShortcutOverride is also accepted below, but only KeyPress shows the message, so
                // the clerk sees one message per key press and no window shortcut fires.
                if (event->type() == QEvent::KeyPress)
                    platform::ui::messageBox(QStringLiteral("Błąd odczytu klawisza !"),
                                             QStringLiteral("BŁAD"), platform::ui::Icon::Error);
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(obj, event);
    }
};

} // namespace

void BlokujKlawiszeFunkcyjne(QPlainTextEdit *uwagi)
{
    // The filter is parented to the remarks box and is deleted with it.
    uwagi->installEventFilter(new BlokadaKlawiszy(uwagi));
}

void OgraniczUwagi(QPlainTextEdit *uwagi)
{
    platform::ui::limitToColumn(uwagi, dmRolvana->ADO, QStringLiteral("M_UWAGI"), QStringLiteral("tresc"));
}

void AktywujPoPokazaniu(QWidget *okno, bool &aktywowano, const std::function<void()> &aktywacja)
{
    if (aktywowano)
        return;
    aktywowano = true;
    // The flag is set before the call is queued, so a second show event before the queue runs does
    // not queue the activation again.
    QMetaObject::invokeMethod(okno, aktywacja, Qt::QueuedConnection);
}
