#pragma once
// The report engine's own layout state, shared by its units: measuring bands
// into items (ReportLayout.cpp) and placing them on pages (ReportPages.cpp).
// Not for reports: they use Report.h.

#include "platform/report/GlyphMap.h"
#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class QPainter;

namespace platform::report {

// Layout happens in dots of 1/600 inch, whatever the device; painting scales
// to the device. Fonts are sized in these dots, so text measures the same on
// the PDF, the printer and the preview.
constexpr double kDpi = 600.0;
inline double dots(double mm) { return mm * kDpi / 25.4; }

// What a page that continues a group prints after the group's heading.
inline const QString kContinuedMark = QStringLiteral(" (cd.)");

struct Style {
    QFont font;
    QColor color;
    double ascent = 0;
    double height = 0;
    double widest = 0; // the widest character's advance
    // Advances of the characters met so far: with kerning off a text's width
    // is the sum of its characters', and a statement measures the same
    // characters hundreds of thousands of times. Those of the Latin letters
    // in a table (-1 until met), the rest in a hash.
    static constexpr char16_t kTable = 0x180;
    std::shared_ptr<QFontMetricsF> metrics;
    std::shared_ptr<std::array<double, kTable>> table;
    std::shared_ptr<QHash<char16_t, double>> advances;

    double advance(QStringView text) const;
};

struct Item {
    enum Kind : quint8 { Text, Rule, Frame };
    enum Align : quint8 { Left, Right, Centre };
    Kind kind = Text;
    Align align = Left;
    bool mark = false; // carries the continued mark when its band repeats
    int style = 0;
    double x = 0, y = 0, width = 0, height = 0; // y relative to the band, then to the page
    double textX = 0;                           // where the text starts
    QString text;
};

struct Laid {
    std::vector<Item> items;
    double height = 0;
};

struct Page {
    std::vector<Item> items;
};

struct Report::Impl {
    Report *r;
    std::vector<Style> styles;
    std::map<std::tuple<int, bool, bool, QRgb>, int> styleIndex;
    std::vector<Page> pages;
    double bodyHeight = 0; // printable height, dots
    double headerHeight = 0, footerHeight = 0;
    double cursor = 0;
    double pageTop = 0; // where the data of the current page starts
    bool contentOnPage = false;
    Laid columnHeader;

    // Bands that must not end a page: a heading, a group header, a master
    // line before its sub-details. They wait here until the band after them
    // is placed; when that one needs a new page, they move along with it.
    struct Kept {
        bool active = false;
        size_t page = 0;
        size_t item = 0; // first item of the block on the current page
        double top = 0;  // where the block starts
    } kept;

    // A row with lines under it (its sub-details, or a long detail under a
    // group header that repeats): the rows open now, outermost first. A
    // block that fits on a page moves whole to the next page; a longer one
    // begins where it is and continues on the next page under its heading
    // (the row's header, or its detail when it has none), printed again and
    // marked as continued.
    struct Block {
        Level *level = nullptr;
        int rec = 0;          // the row's record number in its level's query
        double whole = -1;    // its whole height once measured, exact up to wholeLimit
        double wholeLimit = 0;
        bool started = false; // something of it is on a page
        size_t page = 0;
        size_t item = 0; // its first item on that page
        double top = 0;
        bool headDone = false; // the heading is complete
        size_t headItems = 0;  // the heading: that many items from `item`
        double headHeight = 0;
    };
    std::vector<Block> blocks;

    // Measuring a block's row whole without placing it: bands only add
    // their heights, and the rows stop once past the limit.
    bool dry = false;
    double dryHeight = 0, dryLimit = 0;

    // Where the last band placed began.
    size_t placedPage = 0, placedItem = 0;
    double placedTop = 0;

    // The styles' fonts as resolved for the device painted on (its dpi),
    // with their glyph maps; resolving one costs more than a page's texts.
    struct DeviceFont {
        int dpi = 0;
        QRawFont raw;
        std::shared_ptr<const GlyphMap> map;
    };
    std::vector<DeviceFont> deviceFonts;
    const DeviceFont &deviceFont(QPainter &painter, int style);

    // --- measuring (ReportLayout.cpp)
    int style(double points, bool bold, bool italic, const QColor &color);
    static QStringList wrapText(const QString &text, const Style &fm, double width, double room);
    Laid measure(const Band &band, const Context &ctx);

    // --- pages (ReportPages.cpp)
    void start();
    void placeAt(const Laid &laid, double top);
    void placeAt(Laid &&laid, double top);
    void newPage(size_t continuing);
    void newPage() { newPage(startedBlocks()); }
    size_t startedBlocks() const;
    void repeatHeading(const Block &b);
    bool makeRoom(double height);
    void moveFrom(size_t item, double top);
    void place(Laid &&laid);
    void placed(bool heading);
    bool printBand(const Band &band, const Context &ctx = {}, bool keepWithNext = false, bool heading = false);
    static bool hasSubRows(Level &level, const QString &key);
    bool runLevel(Level &level, Level::Range range, const std::function<bool(int, int)> &progress, int &done,
                  int total);
    bool runRow(Level &level, int rec, const std::function<bool(int, int)> &progress, int &done, int total);
    double wholeHeight(Block &b, double limit);
    double bottom() const { return bodyHeight - footerHeight; }

    // Every item of a page as it is painted: the page header's, the page's
    // own, and the page footer's, which lies below the body (dy).
    template <class Fn>
    void eachItem(int index, Fn fn)
    {
        Context ctx;
        ctx.page = index + 1;
        ctx.pages = int(pages.size());
        if (!r->pageHeader_.isEmpty())
            for (const Item &it : measure(r->pageHeader_, ctx).items)
                fn(it, 0.0);
        for (const Item &it : pages[size_t(index)].items)
            fn(it, 0.0);
        if (!r->pageFooter_.isEmpty())
            for (const Item &it : measure(r->pageFooter_, ctx).items)
                fn(it, bottom());
    }
};

} // namespace platform::report
