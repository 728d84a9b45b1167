/*
 * Provides a list widget whose items are check boxes, each item carrying a value under
 * Qt::UserRole. The class turns the list's itemChanged into checkChanged, with the row and the new
 * state. An optional pop-up menu has a single action that checks or unchecks every item through
 * setAllChecked. allChecked_ remembers what that action did last and sets its label.
 */
#include "platform/ui/CheckListBox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace platform::ui {

namespace {

QString selectAllText(bool allChecked)
{
    return allChecked ? QStringLiteral("Odznacz wszystko") : QStringLiteral("Zaznacz wszystko");
}

} // namespace

CheckListBox::CheckListBox(QWidget *parent)
    : QListWidget(parent), menu_(new QMenu(this)), selectAll_(menu_->addAction(selectAllText(false)))
{
    connect(selectAll_, &QAction::triggered, this, &CheckListBox::toggleAll);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // Each item check change emits this, setAllChecked emitting per item as it works through
        // the rows.
        emit checkChanged(row(item), item->checkState() == Qt::Checked);
    });
}

int CheckListBox::addItem(const QString &text, const QVariant &data, bool checked)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setData(Qt::UserRole, data);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // Signals are blocked while the item is appended, so adding an item emits no checkChanged. The
    // new item is the last one, hence count() - 1.
    const QSignalBlocker quiet(this);
    QListWidget::addItem(item);
    return count() - 1;
}

void CheckListBox::clearItems()
{
    clear();
    // After clearing, the menu action offers "Zaznacz wszystko" again.
    allChecked_ = false;
    selectAll_->setText(selectAllText(false));
}

QVariant CheckListBox::itemData(int index) const
{
    const QListWidgetItem *it = item(index);
    // An out-of-range index finds no item, which gives an invalid QVariant here, false from
    // isChecked, and no effect in setChecked.
    return it ? it->data(Qt::UserRole) : QVariant();
}

bool CheckListBox::isChecked(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void CheckListBox::setChecked(int index, bool checked)
{
    if (QListWidgetItem *it = item(index))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QVariantList CheckListBox::checkedData() const
{
    QVariantList values;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i))
            values << itemData(i);
    return values;
}

int CheckListBox::checkedCount() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        n += isChecked(i) ? 1 : 0;
    return n;
}

void CheckListBox::setAllChecked(bool checked)
{
    for (int i = 0; i < count(); ++i)
        setChecked(i, checked);
    // Only this call changes the flag. If a single item is unchecked by hand after checking all,
    // the menu still offers "Odznacz wszystko".
    allChecked_ = checked;
    selectAll_->setText(selectAllText(checked));
}

void CheckListBox::toggleAll() { setAllChecked(!allChecked_); }

void CheckListBox::setSelectAllMenu(bool enabled) { selectAllMenu_ = enabled; }

void CheckListBox::contextMenuEvent(QContextMenuEvent *event)
{
    // With the menu turned off, the list's usual context-menu handling applies.
    if (!selectAllMenu_) {
        QListWidget::contextMenuEvent(event);
        return;
    }
    menu_->popup(event->globalPos());
    event->accept();
}

} // namespace platform::ui
