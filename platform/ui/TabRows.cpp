#include "platform/ui/TabRows.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

namespace {

// The titles left to right, a new row where the next one would not fit.
class RowsLayout : public QLayout {
public:
    using QLayout::QLayout;
    ~RowsLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    // The height the titles take at a width. Not offered to the layouts
    // around (hasHeightForWidth): they would take the tallest page for the
    // least height of the pages and squeeze the rest of the window; the
    // widget sets the bar's height itself when its width changes.
    int rowsHeight(int width) const { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    // Narrow enough for the widest title.
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem *item : items_)
            size = size.expandedTo(item->sizeHint());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    // Lays the titles out in the rectangle (or only measures); the height
    // they take.
    int place(const QRect &rect, bool apply) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        const int gap = std::max(spacing(), 0);
        int x = area.x(), y = area.y(), rowHeight = 0;
        for (QLayoutItem *item : items_) {
            const QSize size = item->sizeHint();
            if (x > area.x() && x + size.width() > area.right() + 1) {
                x = area.x();
                y += rowHeight + gap;
                rowHeight = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + gap;
            rowHeight = std::max(rowHeight, size.height());
        }
        const QMargins m = contentsMargins();
        return y + rowHeight - rect.y() + m.bottom();
    }

    QList<QLayoutItem *> items_;
};

} // namespace

TabRows::TabRows(QWidget *parent)
    : QWidget(parent), bar_(new QWidget(this)), titles_(new QButtonGroup(this)), scroll_(new QScrollArea(this)),
      pages_(new QStackedWidget)
{
    auto *rows = new RowsLayout(bar_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    titles_->setExclusive(true);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::StyledPanel);
    scroll_->setWidget(pages_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    layout->addWidget(scroll_, 1);
    connect(titles_, &QButtonGroup::idClicked, pages_, &QStackedWidget::setCurrentIndex);
    // The page may change from outside too (showPagesOf): its title follows.
    connect(pages_, &QStackedWidget::currentChanged, this, [this](int index) {
        if (QAbstractButton *title = tabButton(index))
            title->setChecked(true);
        emit currentChanged(index);
    });
}

int TabRows::addTab(QWidget *page, const QString &title)
{
    auto *button = new QToolButton(bar_);
    button->setText(title);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    const int index = pages_->addWidget(page);
    titles_->addButton(button, index);
    bar_->layout()->addWidget(button);
    if (index == pages_->currentIndex())
        button->setChecked(true);
    fitRows();
    return index;
}

void TabRows::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitRows();
}

void TabRows::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitRows();
}

void TabRows::fitRows()
{
    // Before it is shown the widget has no width of its own yet: titles one
    // under another would make the window as tall.
    if (!isVisible())
        return;
    const int height = static_cast<RowsLayout *>(bar_->layout())->rowsHeight(width());
    if (bar_->minimumHeight() != height || bar_->maximumHeight() != height)
        bar_->setFixedHeight(height);
}

int TabRows::count() const { return pages_->count(); }

QWidget *TabRows::widget(int index) const { return pages_->widget(index); }

int TabRows::indexOf(const QWidget *page) const { return pages_->indexOf(page); }

QString TabRows::tabText(int index) const
{
    const QAbstractButton *title = tabButton(index);
    return title ? title->text() : QString();
}

QAbstractButton *TabRows::tabButton(int index) const { return titles_->button(index); }

int TabRows::currentIndex() const { return pages_->currentIndex(); }

QWidget *TabRows::currentWidget() const { return pages_->currentWidget(); }

void TabRows::setCurrentIndex(int index) { pages_->setCurrentIndex(index); }

void TabRows::setCurrentWidget(QWidget *page)
{
    if (indexOf(page) >= 0)
        pages_->setCurrentWidget(page);
}

void TabRows::keyPressEvent(QKeyEvent *event)
{
    const bool next = event->key() == Qt::Key_Tab;
    const bool back = event->key() == Qt::Key_Backtab || (next && event->modifiers() & Qt::ShiftModifier);
    if ((next || back) && event->modifiers() & Qt::ControlModifier && count() > 0) {
        setCurrentIndex((currentIndex() + (back ? count() - 1 : 1)) % count());
        return;
    }
    QWidget::keyPressEvent(event);
}

void showPagesOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack)
            continue;
        // A tab widget's own bar follows only the tab widget.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

} // namespace platform::ui
