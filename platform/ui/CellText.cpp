/*
 * Draws single-line item-view cells from per-font caches of pre-laid-out text, and hands every
 * other cell to the style. drawItem first asks cached whether the cell qualifies. If it does, the
 * style paints the background from a copy with the text removed. The text is then laid out once
 * through laidOut, and elided through elided when too wide. Finally it is drawn clipped, with the
 * focus frame on top. Each font gets its own ForFont entry holding two caches of at most 4000
 * entries each.
 */
#include "platform/ui/CellText.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace platform::ui {

namespace {

const int cacheSize = 4000;

// A null widget falls back to the application's style.
QStyle *styleOf(const QWidget *widget) { return widget ? widget->style() : QApplication::style(); }

// The text's colour as the style chooses it.
QColor textColor(const QStyleOptionViewItem &option)
{
    // A disabled item uses the Disabled colour group. An enabled item in an inactive window uses
    // Inactive. A selected item takes HighlightedText instead of Text.
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text);
}

} // namespace

bool CellText::cached(const QStyleOptionViewItem &option)
{
    // Empty, right-to-left, decorated, checkable, edited and multi-line texts go to the style. Any
    // of these would make the single-line placement below wrong.
    if (option.text.isEmpty() || option.direction != Qt::LeftToRight)
        return false;
    if (option.features & (QStyleOptionViewItem::HasCheckIndicator
                           | QStyleOptionViewItem::HasDecoration))
        return false;
    if (option.state & QStyle::State_Editing)
        return false;
    for (const QChar c : option.text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

CellText::ForFont &CellText::forFont(const QFont &font)
{
    // Fonts are matched by linear search on equality. Each ForFont lives in its own heap
    // allocation, so a returned reference stays valid when the vector grows.
    for (const auto &f : fonts_)
        if (f->font == font)
            return *f;
    fonts_.push_back(std::make_unique<ForFont>());
    ForFont &f = *fonts_.back();
    f.font = font;
    // Entries are inserted at the default cost of 1, so each cache holds up to 4000 texts before
    // dropping the least recently used.
    f.texts.setMaxCost(cacheSize);
    f.elided.setMaxCost(cacheSize);
    return f;
}

void CellText::drawItem(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *widget)
{
    QStyle *style = styleOf(widget);
    if (!cached(option)) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    // The text is placed as the style places it: inside the frame's margins,
    // elided when it does not fit on a line of its own.
    QStyleOptionViewItem empty = option;
    // The copy without text lets the style compute the text frame, and later paint the background
    // and selection, without drawing any text itself.
    empty.text.clear();
    const QRect frame = style->subElementRect(QStyle::SE_ItemViewItemText, &empty, widget);
    // Adds one pixel beyond the focus frame's margin on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = frame.adjusted(margin, 0, -margin, 0);
    ForFont &f = forFont(option.font);
    const QStaticText *t = laidOut(f, option.text);
    if (t->size().width() > area.width()) {
        // A wrapped text of more than a line is the style's to break.
        if (option.features & QStyleOptionViewItem::WrapText || option.textElideMode == Qt::ElideNone) {
            style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
            return;
        }
        t = laidOut(f, elided(f, option, area.width()));
    }

    // Background and selection by the style, the text, then the focus frame
    // over it, in the style's order.
    empty.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &empty, painter, widget);
    const QSizeF size = t->size();
    qreal x = area.left();
    // Example: area left 10, width 100, text width 40. Right alignment gives x = 70, and centring
    // gives x = 40.
    if (option.displayAlignment & Qt::AlignRight)
        x = area.left() + area.width() - size.width();
    else if (option.displayAlignment & Qt::AlignHCenter)
        x = area.left() + (area.width() - size.width()) / 2;
    int y = area.top();
    if (option.displayAlignment & Qt::AlignVCenter)
        y = area.top() + (area.height() - int(size.height())) / 2;
    else if (option.displayAlignment & Qt::AlignBottom)
        y = area.bottom() + 1 - int(size.height());

    painter->save();
    // Clipping keeps the glyphs inside the margins, even when the drawn text runs wider than the
    // area.
    painter->setClipRect(area, Qt::IntersectClip);
    painter->setFont(f.font);
    painter->setPen(textColor(option));
    painter->drawStaticText(QPointF(x, y), *t);
    painter->restore();
    if (option.state & QStyle::State_HasFocus)
        drawFocus(painter, option, style, widget);
}

void CellText::drawFocus(QPainter *painter, const QStyleOptionViewItem &option, QStyle *style, const QWidget *widget)
{
    QStyleOptionFocusRect focus;
    // Copies only the base QStyleOption part: state, palette, rect and direction.
    focus.QStyleOption::operator=(option);
    focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor =
        option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
}

const QStaticText *CellText::laidOut(ForFont &f, const QString &text)
{
    if (const QStaticText *found = f.texts.object(text))
        return found;
    auto *t = new QStaticText(text);
    t->setTextFormat(Qt::PlainText);
    t->prepare(QTransform(), f.font);
    f.texts.insert(text, t);
    return t;
}

QString CellText::elided(ForFont &f, const QStyleOptionViewItem &option, int width)
{
    // The width is part of the key, so the same text elided for a 120-pixel column and a 90-pixel
    // one is cached twice. The 0x1f separator keeps the width's digits apart from the text.
    const QString key = QString::number(width) + u'\x1f' + option.text;
    if (const QString *found = f.elided.object(key))
        return *found;
    const QString text = option.fontMetrics.elidedText(option.text, option.textElideMode, width);
    f.elided.insert(key, new QString(text));
    return text;
}

} // namespace platform::ui
