/*
 * Paints the tab widget's pane from a pixmap of the style's frame. paintEvent builds the frame
 * option the way QTabWidget does. frame() returns the pixmap for that option: the member copy
 * first, then the process-wide QPixmapCache, and only then a fresh drawing by the style. The paint
 * event copies just the exposed rectangles of the pixmap. In document mode the base class paints
 * unchanged.
 */
#include "platform/ui/TabWidget.h"

#include "platform/ui/PaletteKey.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace platform::ui {

namespace {

QString rectKey(const QRect &r)
{
    // Four numbers joined by commas: a 10 by 20 rectangle at (1,2) gives "1,2,10,20".
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Everything of the option the style may draw the frame by.
QString frameKey(const QStyleOptionTabWidgetFrame &o, const QStyle *style, qreal ratio)
{
    // The style's address keeps pixmaps of different styles apart, and the ratio keeps apart
    // screens of different scale. The tab rectangles are taken relative to the pane's corner, so a
    // pane that only moves finds the same key. The two corner widget sizes are packed as one
    // rectangle's point and size, and the tab bar size is appended to them in the last argument.
    return QStringLiteral("rvTabFrame|%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13")
        .arg(quintptr(style))
        .arg(ratio)
        .arg(o.rect.width())
        .arg(o.rect.height())
        .arg(paletteKey(o.palette))
        .arg(int(o.state))
        .arg(int(o.direction))
        .arg(int(o.shape))
        .arg(o.lineWidth)
        .arg(o.midLineWidth)
        .arg(rectKey(o.tabBarRect.translated(-o.rect.topLeft())))
        .arg(rectKey(o.selectedTabRect.translated(-o.rect.topLeft())))
        .arg(rectKey(QRect(QPoint(o.leftCornerWidgetSize.width(), o.leftCornerWidgetSize.height()),
                           QSize(o.rightCornerWidgetSize.width(), o.rightCornerWidgetSize.height())))
             + rectKey(QRect(QPoint(), o.tabBarSize)));
}

} // namespace

TabWidget::TabWidget(QWidget *parent) : QTabWidget(parent) {}

const QPixmap &TabWidget::frame(const QStyleOptionTabWidgetFrame &option)
{
    const qreal ratio = devicePixelRatioF();
    const QString key = frameKey(option, style(), ratio);
    // Repeated paints of the same widget with an unchanged key return the member copy without a
    // cache lookup.
    if (key == frameKey_ && !frame_.isNull())
        return frame_;
    // Another window of the same look and size draws nothing anew.
    if (!QPixmapCache::find(key, &frame_)) {
        // The pixmap holds ratio times the pane's logical size in device pixels, so the copy is
        // sharp on a scaled screen. The transparent fill leaves whatever the style does not draw
        // showing the widget behind.
        frame_ = QPixmap(option.rect.size() * ratio);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::transparent);
        QStylePainter painter(&frame_, this);
        QStyleOptionTabWidgetFrame at = option;
        // The frame is drawn at the pixmap's origin, so the pane's offset is removed from its
        // rectangle and from the tab rectangles the style may draw around.
        at.rect.moveTo(0, 0);
        at.tabBarRect.translate(-option.rect.topLeft());
        at.selectedTabRect.translate(-option.rect.topLeft());
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, at);
        painter.end();
        QPixmapCache::insert(key, frame_);
    }
    frameKey_ = key;
    return frame_;
}

void TabWidget::paintEvent(QPaintEvent *event)
{
    if (documentMode()) {
        QTabWidget::paintEvent(event);
        return;
    }
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    // Only the pane's rectangle, as the style places it beside the tab bar, comes from the pixmap;
    // the key and the pixmap's size follow this rectangle.
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    const QPixmap &drawn = frame(option);
    const qreal ratio = drawn.devicePixelRatio();
    QPainter painter(this);
    // Each rectangle of the region on its own: a copy clipped to one
    // rectangle is a plain copy, one clipped to a region goes span by span.
    for (const QRect &r : event->region()) {
        const QRect part = r & option.rect;
        if (part.isEmpty())
            continue;
        painter.setClipRect(part);
        // Take a pane at (0,30) and an exposed rectangle at (10,40), 5 by 5, at ratio 2: the
        // source is (20,20), 10 by 10, in the pixmap.
        const QPointF from = QPointF(part.topLeft() - option.rect.topLeft()) * ratio;
        painter.drawPixmap(QRectF(part), drawn, QRectF(from, QSizeF(part.size()) * ratio));
    }
}

} // namespace platform::ui
