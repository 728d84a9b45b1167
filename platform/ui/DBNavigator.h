#pragma once
// The data navigator: buttons that move through a query and edit it (first,
// prior, next, last, insert, delete, edit, post, cancel, refresh), a chosen
// subset of them shown, each with its hint, with an optional question before
// a deletion.

#include <QWidget>
#include <functional>
#include <initializer_list>

class QToolButton;

namespace platform::db {
class Query;
}

namespace platform::ui {

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    explicit DBNavigator(platform::db::Query *query = nullptr, QWidget *parent = nullptr);

    void setQuery(platform::db::Query *query);
    platform::db::Query *query() const { return query_; }
    QToolButton *button(Button which) const { return buttons_[which]; }

    // The buttons shown; the others are hidden and do nothing. At first the
    // nine of the program's forms: all but Refresh.
    void setVisibleButtons(std::initializer_list<Button> visible);
    bool isButtonVisible(Button which) const { return visible_[which]; }
    // Read-only use keeps only the four moving buttons; switching it off
    // brings back the buttons shown before.
    void setMovingOnly(bool movingOnly);
    bool isMovingOnly() const { return movingOnly_; }

    void setHint(Button which, const QString &hint);
    QString hint(Button which) const;

    // Asks "Usunąć rekord?" before a deletion (on at first); anything but OK
    // keeps the row.
    void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
    bool confirmDelete() const { return confirmDelete_; }

    // Runs a button's action as a click does.
    void btnClick(Button which);
    // Before a button's action; throwing platform::Abort cancels it silently.
    std::function<void(Button)> BeforeAction;
    // After a button's action.
    std::function<void(Button)> OnClick;

private:
    void applyVisibility();
    void updateButtons();

    platform::db::Query *query_ = nullptr;
    QToolButton *buttons_[ButtonCount];
    bool visible_[ButtonCount];
    bool movingOnly_ = false;
    bool confirmDelete_ = true;
};

} // namespace platform::ui
