#include "platform/ui/ColumnFit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

// The widest values are looked for among the first rows only: enough for a
// list's look, and a list of 100 000 rows opens as fast as one of 300.
constexpr int kRowsMeasured = 300;

struct Need {
    std::vector<int> width; // per column; 0 for a hidden one
    int total = 0;
};

int titleWidth(const QTableView *view, int column, bool bold)
{
    const QHeaderView *header = view->horizontalHeader();
    int width = header->sectionSizeHint(column);
    if (bold) {
        QFont font = header->font();
        font.setBold(true);
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
        width = std::max(width, QFontMetrics(font).horizontalAdvance(title) + margins);
    }
    return width;
}

int contentWidth(const QTableView *view, int column)
{
    const QAbstractItemModel *model = view->model();
    const QFontMetrics metrics(view->font());
    // The item's text margins on either side, as the item delegate draws them.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 6;
    const int rows = std::min(model->rowCount(), kRowsMeasured);
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, column);
        const QString text = index.data(Qt::DisplayRole).toString().section(u'\n', 0, 0);
        int width = text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + margins;
        if (index.data(Qt::CheckStateRole).isValid())
            width += view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + margins;
        widest = std::max(widest, width);
    }
    return widest;
}

class Fitter : public QObject {
public:
    Fitter(QTableView *view, BoldTitle boldTitle) : QObject(view), view_(view), boldTitle_(std::move(boldTitle))
    {
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &Fitter::fit);
        view->installEventFilter(this);
        view->horizontalHeader()->viewport()->installEventFilter(this);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
            if (dragging_)
                byHand_.insert(column);
        });
    }

    void setBoldTitle(BoldTitle boldTitle) { boldTitle_ = std::move(boldTitle); }

    void watch(QAbstractItemModel *model)
    {
        if (model == model_)
            return;
        if (model_)
            disconnect(model_, nullptr, this, nullptr);
        model_ = model;
        formWidths_.clear();
        byHand_.clear();
        if (!model)
            return;
        const auto later = [this] { schedule(); };
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::rowsRemoved, this, later);
        connect(model, &QAbstractItemModel::dataChanged, this, later);
        connect(model, &QAbstractItemModel::headerDataChanged, this, later);
        schedule();
    }

    void fit()
    {
        if (!view_->model() || !view_->isVisible())
            return;
        QHeaderView *header = view_->horizontalHeader();
        const int columns = header->count();
        // The widths the form gave, read when the grid is first shown.
        if (int(formWidths_.size()) != columns) {
            formWidths_.resize(size_t(columns));
            for (int c = 0; c < columns; ++c)
                formWidths_[size_t(c)] = header->sectionSize(c);
        }
        const int space = view_->viewport()->width();
        const int cap = std::max(150, space * 3 / 5);
        std::vector<int> width(size_t(columns), 0);
        int used = 0;
        for (int c = 0; c < columns; ++c) {
            if (header->isSectionHidden(c))
                continue;
            if (byHand_.contains(c) || header->sectionResizeMode(c) != QHeaderView::Interactive) {
                // Dragged by the clerk, or sized by the view itself (stretched,
                // to contents): kept as it is.
                width[size_t(c)] = header->sectionSize(c);
            } else {
                const int title = titleWidth(view_, c, boldTitle_ && boldTitle_(c));
                width[size_t(c)] = std::max(title, std::min(contentWidth(view_, c), cap));
            }
            used += width[size_t(c)];
        }
        // Room left goes back to the columns the form made wider.
        int spare = space - used;
        for (int c = 0; c < columns && spare > 0; ++c) {
            if (header->isSectionHidden(c) || byHand_.contains(c)
                || header->sectionResizeMode(c) != QHeaderView::Interactive)
                continue;
            const int more = std::min(formWidths_[size_t(c)] - width[size_t(c)], spare);
            if (more > 0) {
                width[size_t(c)] += more;
                spare -= more;
            }
        }
        for (int c = 0; c < columns; ++c)
            if (!header->isSectionHidden(c) && header->sectionResizeMode(c) == QHeaderView::Interactive
                && header->sectionSize(c) != width[size_t(c)])
                header->resizeSection(c, width[size_t(c)]);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
            if (watched == view_)
                schedule();
            break;
        case QEvent::MouseButtonPress:
            dragging_ = watched != view_;
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void schedule()
    {
        if (view_->isVisible())
            timer_.start();
    }

    QTableView *view_;
    BoldTitle boldTitle_;
    QPointer<QAbstractItemModel> model_;
    QTimer timer_;
    std::vector<int> formWidths_;
    QSet<int> byHand_;
    bool dragging_ = false;
};

const char *const kFitterName = "rvColumnFit";

Fitter *fitterOf(QTableView *view)
{
    return dynamic_cast<Fitter *>(view->findChild<QObject *>(QLatin1String(kFitterName), Qt::FindDirectChildrenOnly));
}

} // namespace

void fitColumnsAlways(QTableView *view, BoldTitle boldTitle)
{
    Fitter *fitter = fitterOf(view);
    if (!fitter) {
        fitter = new Fitter(view, std::move(boldTitle));
        fitter->setObjectName(QLatin1String(kFitterName));
    }
    else if (boldTitle)
        fitter->setBoldTitle(std::move(boldTitle));
    fitter->watch(view->model());
}

void fitColumns(QTableView *view, const BoldTitle &boldTitle)
{
    fitColumnsAlways(view, boldTitle);
    fitterOf(view)->fit();
}

void widenToMask(QLineEdit *edit)
{
    // The mask as shown: every position as its blank or literal, at its widest.
    QString shown = edit->displayText();
    if (shown.isEmpty())
        shown = QString(edit->maxLength() < 64 ? edit->maxLength() : 10, u'0');
    shown.replace(u'_', u'0');
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QSize text(edit->fontMetrics().horizontalAdvance(shown) + 2 * 2 + 4, edit->fontMetrics().height());
    const QSize needed = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit);
    edit->setMinimumWidth(std::max(edit->minimumWidth(), needed.width()));
}

} // namespace platform::ui
