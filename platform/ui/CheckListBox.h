#pragma once
// A list of check boxes whose items carry a value each (a dictionary key), with
// an optional pop-up menu whose one item checks every item ("Zaznacz
// wszystko") or unchecks them ("Odznacz wszystko"), reading the other way
// after each use.

#include <QListWidget>
#include <QVariantList>

class QAction;
class QMenu;

namespace platform::ui {

class CheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CheckListBox(QWidget *parent = nullptr);

    int addItem(const QString &text, const QVariant &data = QVariant(), bool checked = false);
    void clearItems();
    QVariant itemData(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    // The values of the checked items, in list order.
    QVariantList checkedData() const;
    int checkedCount() const;

    // Checks or unchecks every item; the pop-up item then offers the opposite.
    void setAllChecked(bool checked);

    // The pop-up menu with "Zaznacz wszystko"/"Odznacz wszystko".
    void setSelectAllMenu(bool enabled);
    bool hasSelectAllMenu() const { return selectAllMenu_; }
    QAction *selectAllAction() const { return selectAll_; }

signals:
    // An item was checked or unchecked (one signal per item).
    void checkChanged(int index, bool checked);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void toggleAll();

    QMenu *menu_;
    QAction *selectAll_;
    bool selectAllMenu_ = false;
    bool allChecked_ = false; // what the pop-up item did last
};

} // namespace platform::ui
