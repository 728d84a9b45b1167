#include "platform/ui/ColumnFit.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

// The widest values are looked for among the first rows only: enough for a
// list's look, and a list of 100 000 rows opens as fast as one of 300.
constexpr int kRowsMeasured = 300;

// How narrow a column of long texts may be made to fit the space.
constexpr int kLeastText = 200;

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

int contentWidth(const QTableView *view, int column, const BoldCell &boldCell)
{
    const QAbstractItemModel *model = view->model();
    const QFontMetrics metrics(view->font());
    QFont boldFont = view->font();
    boldFont.setBold(true);
    const QFontMetrics boldMetrics(boldFont);
    // The item's text margins on either side, as the item delegate draws them.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 6;
    const int rows = std::min(model->rowCount(), kRowsMeasured);
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, column);
        const QString text = index.data(Qt::DisplayRole).toString().section(u'\n', 0, 0);
        const QFontMetrics &drawn = boldCell && boldCell(row, column) ? boldMetrics : metrics;
        int width = text.isEmpty() ? 0 : drawn.horizontalAdvance(text) + margins;
        if (index.data(Qt::CheckStateRole).isValid())
            width += view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + margins;
        widest = std::max(widest, width);
    }
    return widest;
}

// Too wide for the space: the widest columns give up room, down to a common
// width but never below their least, so that every column shows on the
// screen instead of the last ones lying beyond the scroll bar. A long name
// cut with an ellipsis still reads; a column off the screen does not.
// Returns the room freed.
int narrowWidest(std::vector<int> &width, const std::vector<int> &least, const std::vector<bool> &ours, int excess)
{
    const auto taken = [&](int level) {
        int total = 0;
        for (size_t c = 0; c < width.size(); ++c)
            if (ours[c] && width[c] > std::max(level, least[c]))
                total += width[c] - std::max(level, least[c]);
        return total;
    };
    // The highest common width that frees enough room.
    int low = 0, high = *std::max_element(width.begin(), width.end());
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (taken(mid) >= excess)
            low = mid;
        else
            high = mid - 1;
    }
    int freed = 0;
    for (size_t c = 0; c < width.size(); ++c)
        if (ours[c] && width[c] > std::max(low, least[c])) {
            freed += width[c] - std::max(low, least[c]);
            width[c] = std::max(low, least[c]);
        }
    return freed;
}

class Fitter : public QObject {
public:
    Fitter(QTableView *view, BoldTitle boldTitle, BoldCell boldCell)
        : QObject(view), view_(view), boldTitle_(std::move(boldTitle)), boldCell_(std::move(boldCell))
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
    void setBoldCell(BoldCell boldCell) { boldCell_ = std::move(boldCell); }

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
        std::vector<int> least(size_t(columns), 0); // below this a column is not made
        std::vector<bool> ours(size_t(columns), false); // widths this fitter sets
        std::vector<bool> blank(size_t(columns), false); // no value among the rows measured
        std::vector<int> full(size_t(columns), 0); // the width of the widest value, uncapped
        int used = 0;
        for (int c = 0; c < columns; ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QHeaderView::ResizeMode mode = header->sectionResizeMode(c);
            if (byHand_.contains(c) || (mode != QHeaderView::Interactive && mode != QHeaderView::Stretch)) {
                // Dragged by the clerk, or sized to contents by the view: kept
                // as it is.
                width[size_t(c)] = least[size_t(c)] = header->sectionSize(c);
            } else {
                // A stretched column counts what it needs; the view gives it
                // whatever room the others leave.
                const int title = titleWidth(view_, c, boldTitle_ && boldTitle_(c));
                const int content = contentWidth(view_, c, boldCell_);
                // Short values (numbers, dates, codes) are never cut; a long
                // text keeps at least its title and a readable start.
                least[size_t(c)] = std::max(title, std::min(content, kLeastText));
                width[size_t(c)] = std::max(title, std::min(content, cap));
                full[size_t(c)] = std::max(title, content);
                ours[size_t(c)] = mode == QHeaderView::Interactive;
                blank[size_t(c)] = content == 0 && view_->model()->rowCount() > 0;
            }
            used += width[size_t(c)];
        }
        // A column with nothing to show is as wide as its title and no wider,
        // never cut: a cut title names nothing. Where one stands beside long
        // texts held to the cap, they take the room the list leaves.
        bool anyBlank = false;
        for (int c = 0; c < columns; ++c)
            anyBlank = anyBlank || (ours[size_t(c)] && blank[size_t(c)]);
        for (int c = 0; anyBlank && c < columns && used < space; ++c) {
            const int more = std::min(full[size_t(c)] - width[size_t(c)], space - used);
            if (ours[size_t(c)] && more > 0) {
                width[size_t(c)] += more;
                used += more;
            }
        }
        // Columns narrow no further than their least (a title whole, a long
        // text's readable start); what still does not fit lies beyond the
        // grid's scroll bar.
        if (used > space)
            used -= narrowWidest(width, least, ours, used - space);
        // A stretched last column would be squeezed below its title into the
        // little room the others leave: while they do not all fit it is sized
        // as the others are, and stretches again once they do.
        if (used > space && header->stretchLastSection()) {
            header->setStretchLastSection(false);
            unstretched_ = true;
        } else if (used <= space && unstretched_) {
            header->setStretchLastSection(true);
            unstretched_ = false;
        }
        // Room left goes back to the columns the form made wider.
        int spare = space - used;
        for (int c = 0; c < columns && spare > 0; ++c) {
            if (!ours[size_t(c)])
                continue;
            const int more = std::min(formWidths_[size_t(c)] - width[size_t(c)], spare);
            if (more > 0) {
                width[size_t(c)] += more;
                spare -= more;
            }
        }
        for (int c = 0; c < columns; ++c)
            if (ours[size_t(c)] && header->sectionSize(c) != width[size_t(c)])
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
    BoldCell boldCell_;
    QPointer<QAbstractItemModel> model_;
    QTimer timer_;
    std::vector<int> formWidths_;
    QSet<int> byHand_;
    bool unstretched_ = false; // the last column's stretch is off while the columns do not fit
    bool dragging_ = false;
};

const char *const kFitterName = "rvColumnFit";

Fitter *fitterOf(QTableView *view)
{
    return dynamic_cast<Fitter *>(view->findChild<QObject *>(QLatin1String(kFitterName), Qt::FindDirectChildrenOnly));
}

} // namespace

void fitColumnsAlways(QTableView *view, BoldTitle boldTitle, BoldCell boldCell)
{
    Fitter *fitter = fitterOf(view);
    if (!fitter) {
        fitter = new Fitter(view, std::move(boldTitle), std::move(boldCell));
        fitter->setObjectName(QLatin1String(kFitterName));
    } else {
        if (boldTitle)
            fitter->setBoldTitle(std::move(boldTitle));
        if (boldCell)
            fitter->setBoldCell(std::move(boldCell));
    }
    fitter->watch(view->model());
}

void fitColumns(QTableView *view, const BoldTitle &boldTitle)
{
    fitColumnsAlways(view, boldTitle);
    fitterOf(view)->fit();
}

namespace {

// The window grows by what its content lacks, as far as its screen allows,
// and moves left where it would reach past the screen's edge.
void growWindow(QWidget *window, int missing)
{
    const QScreen *screen = window->screen();
    if (missing <= 0 || !screen)
        return;
    const QRect room = screen->availableGeometry();
    const int width = std::max(window->width(), std::min(window->width() + missing, room.width()));
    window->resize(width, window->height());
    if (window->x() + width > room.right())
        window->move(std::max(room.left(), room.right() - width), window->y());
}

} // namespace

void roomForTitles(QTableView *view)
{
    const QPointer<QTableView> guarded(view);
    QTimer::singleShot(0, view, [guarded] {
        if (!guarded || !guarded->isVisible())
            return;
        const QHeaderView *header = guarded->horizontalHeader();
        int need = 0;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                need += header->sectionSizeHint(c);
        // Rows read later may bring the vertical scroll bar: room for it too.
        if (!guarded->verticalScrollBar()->isVisible())
            need += guarded->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, guarded);
        growWindow(guarded->window(), need - guarded->viewport()->width());
    });
}

void fitFileDialog(QFileDialog *dialog)
{
    // The dialog's own view (not there when the system's dialog is used).
    auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!tree || tree->property("rvFitted").toBool())
        return;
    tree->setProperty("rvFitted", true);
    QHeaderView *header = tree->header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    // Every column whole: the dialog grows by what its view lacks, as far
    // as the screen allows.
    const QPointer<QFileDialog> guarded(dialog);
    const auto widen = [guarded, tree] {
        if (!guarded || !tree->isVisible())
            return;
        QHeaderView *h = tree->header();
        int need = 0;
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c))
                need += std::max(static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(c), h->sectionSizeHint(c));
        growWindow(guarded, need - tree->viewport()->width());
    };
    if (auto *files = dialog->findChild<QFileSystemModel *>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, tree,
                         [tree, widen] { QTimer::singleShot(0, tree, widen); });
    QTimer::singleShot(0, tree, widen);
}

namespace {

class FileDialogFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                fitFileDialog(dialog);
        return false;
    }
};

} // namespace

void fitFileDialogs(QCoreApplication &app)
{
    const QString name = QStringLiteral("rvFileDialogFit");
    if (app.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *fitter = new FileDialogFitter(&app);
    fitter->setObjectName(name);
    app.installEventFilter(fitter);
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
