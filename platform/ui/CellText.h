#pragma once
// Draws a grid cell with its text taken from a cache of laid-out texts.
// A grid repaints every visible cell whenever its list is reopened, and the
// style lays each text out anew, three times over; the cache lays out a text
// once per font and then only draws its glyphs.

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QStyle;
class QStyleOptionViewItem;
class QWidget;

namespace platform::ui {

class CellText {
public:
    // Draws the item as the widget's style does. A text of one line, left to
    // right, with no icon or check box beside it, comes from the cache,
    // elided when it does not fit; anything else, and a text that wraps, is
    // left whole to the style.
    void drawItem(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *widget);

private:
    struct ForFont {
        QFont font;
        QCache<QString, QStaticText> texts;
        QCache<QString, QString> elided; // by width and text
    };
    ForFont &forFont(const QFont &font);
    static const QStaticText *laidOut(ForFont &f, const QString &text);
    static QString elided(ForFont &f, const QStyleOptionViewItem &option, int width);
    static void drawFocus(QPainter *painter, const QStyleOptionViewItem &option, QStyle *style,
                          const QWidget *widget);
    static bool cached(const QStyleOptionViewItem &option);

    std::vector<std::unique_ptr<ForFont>> fonts_;
};

} // namespace platform::ui
