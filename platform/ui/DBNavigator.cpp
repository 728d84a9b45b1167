/*
 * Builds a row of tool buttons, one per Button, each of which calls btnClick; btnClick runs
 * BeforeAction, then the query operation, then OnClick. setQuery ties the query's open, close,
 * state, scroll and row-reset signals to updateButtons, which enables each button from the query's
 * state, record number and record count. Which buttons show comes from visible_ combined with
 * movingOnly_ in applyVisibility, which also refreshes the enabled states. The constructor fills
 * buttons_ and visible_ before calling applyVisibility and setQuery, because updateButtons reads
 * every button.
 */
#include "platform/ui/DBNavigator.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace platform::ui {

using platform::db::DatasetState;
using platform::db::Query;

namespace {

// A button's glyph and its default hint, indexed by Button.
struct Look {
    const char *text;
    const char *hint;
};

// The glyphs and the program's own hints.
const Look kLooks[DBNavigator::ButtonCount] = {
    {"|◀", "PIERWSZA POZYCJA"},
    {"◀", "POPRZEDNIA POZYCJA"},
    {"▶", "NASTĘPNA POZYCJA"},
    {"▶|", "OSTATNIA POZYCJA"},
    {"+", "NOWA POZYCJA (WSTAW)"},
    {"−", "USUŃ POZYCJĘ"},
    {"▲", "MODYFIKUJ POZYCJĘ (EDYCJA)"},
    {"✓", "ZAPISZ "},
    {"✗", "PORZUĆ MODYFIKACJĘ/NOWĄ POZYCJĘ"},
    {"↻", "ODŚWIEŻ"},
};

} // namespace

DBNavigator::DBNavigator(Query *query, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int b = 0; b < ButtonCount; ++b) {
        buttons_[b] = new QToolButton(this);
        buttons_[b]->setText(QString::fromUtf8(kLooks[b].text));
        buttons_[b]->setToolTip(QString::fromUtf8(kLooks[b].hint));
        // Clicking a button leaves the keyboard focus where it was.
        buttons_[b]->setFocusPolicy(Qt::NoFocus);
        row->addWidget(buttons_[b]);
        // The index is captured by value, so each button passes its own Button.
        connect(buttons_[b], &QToolButton::clicked, this, [this, b] { btnClick(Button(b)); });
        visible_[b] = b != Refresh;
    }
    row->addStretch();
    // query_ is still null here, so every button starts disabled until setQuery.
    applyVisibility();
    setQuery(query);
}

void DBNavigator::setQuery(Query *query)
{
    // Drops every connection from the previous query to this navigator, so a replaced query no
    // longer drives the buttons.
    if (query_)
        disconnect(query_, nullptr, this, nullptr);
    query_ = query;
    if (query_)
        for (auto signal : {&Query::opened, &Query::closed, &Query::stateChanged, &Query::scrolled,
                            &Query::rowsReset})
            connect(query_, signal, this, &DBNavigator::updateButtons);
    updateButtons();
}

void DBNavigator::setVisibleButtons(std::initializer_list<Button> visible)
{
    // The list replaces the shown set instead of adding to it; values outside the enum are
    // ignored.
    std::fill(std::begin(visible_), std::end(visible_), false);
    for (Button b : visible)
        if (b >= 0 && b < ButtonCount)
            visible_[b] = true;
    applyVisibility();
}

void DBNavigator::setMovingOnly(bool movingOnly)
{
    movingOnly_ = movingOnly;
    applyVisibility();
}

void DBNavigator::applyVisibility()
{
    for (int b = 0; b < ButtonCount; ++b)
        buttons_[b]->setVisible(visible_[b] && (!movingOnly_ || b <= Last));
    updateButtons();
}

void DBNavigator::setHint(Button which, const QString &hint) { buttons_[which]->setToolTip(hint); }

QString DBNavigator::hint(Button which) const { return buttons_[which]->toolTip(); }

void DBNavigator::btnClick(Button which)
{
    if (!query_ || which < 0 || which >= ButtonCount)
        return;
    try {
        if (BeforeAction)
            BeforeAction(which);
    } catch (const platform::Abort &) {
        return;
    }
    switch (which) {
    case First: query_->first(); break;
    case Prior: query_->prior(); break;
    case Next: query_->next(); break;
    case Last: query_->last(); break;
    case Insert: query_->insert(); break;
    case Delete:
        // A declined question returns before OnClick runs.
        if (confirmDelete_
            && confirmation(QStringLiteral("Usunąć rekord?"), btOkCancel) != mrOk)
            return;
        query_->deleteRecord();
        break;
    case Edit: query_->edit(); break;
    case Post: query_->post(); break;
    case Cancel: query_->cancel(); break;
    case Refresh: query_->requery(); break;
    case ButtonCount: break;
    }
    if (OnClick)
        OnClick(which);
}

void DBNavigator::updateButtons()
{
    const bool active = query_ && query_->isActive();
    // Edit and Insert both count as a record being changed, which turns on Post and Cancel and
    // turns off Edit and Refresh.
    const bool editing = active
                         && (query_->state() == DatasetState::Edit
                             || query_->state() == DatasetState::Insert);
    const bool rows = active && !query_->isEmpty();
    // With no rows both flags are true, so all four moving buttons go off; with 5 records at
    // record number 5, Next and Last are off and First and Prior stay on.
    const bool atFirst = !rows || query_->recNo() <= 1;
    const bool atLast = !rows || query_->recNo() >= query_->recordCount();
    const bool modify = active && !movingOnly_;
    buttons_[First]->setEnabled(!atFirst);
    buttons_[Prior]->setEnabled(!atFirst);
    buttons_[Next]->setEnabled(!atLast);
    buttons_[Last]->setEnabled(!atLast);
    buttons_[Insert]->setEnabled(modify);
    buttons_[Delete]->setEnabled(modify && rows);
    buttons_[Edit]->setEnabled(modify && rows && !editing);
    buttons_[Post]->setEnabled(modify && editing);
    buttons_[Cancel]->setEnabled(modify && editing);
    buttons_[Refresh]->setEnabled(active && !editing);
}

} // namespace platform::ui
