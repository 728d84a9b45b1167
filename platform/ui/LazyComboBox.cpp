/*
 * Runs the fill callback only when the list drops down: on the first drop-down, or on every one
 * when everyTime is set.
 */
#include "platform/ui/LazyComboBox.h"

namespace platform::ui {

LazyComboBox::LazyComboBox(std::function<void(QComboBox *)> fill, bool editable, QWidget *parent,
                           bool everyTime)
    : QComboBox(parent), fill_(std::move(fill)), everyTime_(everyTime)
{
    setEditable(editable);
    if (editable)
        setInsertPolicy(QComboBox::NoInsert);
}

void LazyComboBox::showPopup()
{
    if (!filled_ || everyTime_) {
        filled_ = true;
        const QString text = currentText();
        fill_(this);
        // An editable list gets its typed text back; a fixed one reselects the entry with that
        // text, or none (findText gives -1) when the new rows lack it.
        if (isEditable())
            setEditText(text);
        else
            setCurrentIndex(findText(text));
    }
    QComboBox::showPopup();
}

} // namespace platform::ui
