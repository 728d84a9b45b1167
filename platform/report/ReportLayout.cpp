// Measuring bands: the styles of their cells, word wrapping, and the items
// (texts, rules, frames) a band lays out for the current row.
#include "platform/report/ReportLayout.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace platform::report {

namespace {

// A text keeps this far from either side of its cell, so that the texts of
// two cells side by side never touch, however full they are (a number to the
// right of its cell beside a title at the left of the next).
constexpr double kInsetMm = 0.5;

} // namespace

double Style::advance(QStringView text) const
{
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < kTable) {
            double &a = (*table)[u];
            if (a < 0)
                a = metrics->horizontalAdvance(c);
            width += a;
            continue;
        }
        auto it = advances->constFind(u);
        if (it == advances->constEnd())
            it = advances->insert(u, metrics->horizontalAdvance(c));
        width += *it;
    }
    return width;
}

const Report::Impl::DeviceFont &Report::Impl::deviceFont(QPainter &painter, int style)
{
    const int dpi = painter.device()->logicalDpiY();
    deviceFonts.resize(styles.size());
    DeviceFont &f = deviceFonts[size_t(style)];
    if (f.dpi != dpi) {
        painter.save();
        painter.setFont(styles[size_t(style)].font);
        f = DeviceFont{dpi, QRawFont::fromFont(painter.font()), GlyphMap::of(painter.font(), dpi)};
        painter.restore();
    }
    return f;
}

int Report::Impl::style(double points, bool bold, bool italic, const QColor &color)
{
    const int px = qRound(points * kDpi / 72.0 * 10);
    const auto key = std::make_tuple(px, bold, italic, color.rgba());
    auto it = styleIndex.find(key);
    if (it != styleIndex.end())
        return it->second;
    Style s;
    s.font = QFont(r->fontFamily);
    s.font.setPixelSize(qMax(1, qRound(px / 10.0)));
    s.font.setBold(bold);
    s.font.setItalic(italic);
    s.font.setKerning(false);
    // Letters are drawn one glyph each, never joined into a ligature ("fi"),
    // so that the PDF's text reads back as typed and a search finds it.
    s.font.setStyleStrategy(QFont::PreferNoShaping);
    s.color = color;
    s.metrics = std::make_shared<QFontMetricsF>(s.font);
    s.table = std::make_shared<std::array<double, Style::kTable>>();
    s.table->fill(-1);
    s.advances = std::make_shared<QHash<char16_t, double>>();
    s.ascent = s.metrics->ascent();
    s.height = s.metrics->height();
    s.widest = s.metrics->maxWidth();
    styles.push_back(s);
    styleIndex.emplace(key, int(styles.size()) - 1);
    return int(styles.size()) - 1;
}

// Lines of the text within width; a single word that fits only the whole
// cell (room, the width with the cell's insets) stays whole.
QStringList Report::Impl::wrapText(const QString &text, const Style &fm, double width, double room)
{
    QStringList out;
    for (const QString &paragraph : text.split(u'\n')) {
        QString line;
        const QStringList words = paragraph.split(u' ');
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (line.isEmpty() || fm.advance(candidate) <= width) {
                line = candidate;
                continue;
            }
            out << line;
            line = word;
        }
        // A single word wider than the cell is broken by characters.
        while (fm.advance(line) > room && line.size() > 1) {
            qsizetype n = line.size() - 1;
            while (n > 1 && fm.advance(QStringView(line).left(n)) > width)
                --n;
            out << line.left(n);
            line = line.mid(n);
        }
        out << line;
    }
    return out;
}

Laid Report::Impl::measure(const Band &band, const Context &ctx)
{
    Laid laid;
    double y = 0;
    auto rulesAt = [&](int line) {
        for (const auto &rule : band.rules_)
            if (rule.line == line) {
                Item it;
                it.kind = Item::Rule;
                it.x = dots(rule.x);
                it.width = dots(rule.width);
                it.y = y;
                laid.items.push_back(it);
            }
    };
    const int base = style(r->fontSize, false, false, Qt::black);
    size_t cells = band.rules_.size();
    for (const auto &line : band.lines_)
        cells += line.size();
    laid.items.reserve(cells);
    for (size_t li = 0; li < band.lines_.size(); ++li) {
        rulesAt(int(li));
        const auto &cells = band.lines_[li];
        if (cells.empty())
            continue;
        double lineHeight = styles[size_t(base)].height;
        std::vector<size_t> frames;
        for (const Cell &c : cells) {
            if (c.hidden_ || c.width_ <= 0 || (c.condition_ && !c.condition_()))
                continue;
            const int si = style(c.size_ > 0 ? c.size_ : r->fontSize, c.bold_, c.italic_, c.color_);
            const Style &s = styles[size_t(si)];
            const QString text = c.text_ ? c.text_(ctx) : QString();
            const double x = dots(c.x_), w = dots(c.width_);
            const double inset = std::min(dots(kInsetMm), w / 4);
            const Item::Align align = (c.align_ & Qt::AlignRight)     ? Item::Right
                                      : (c.align_ & Qt::AlignHCenter) ? Item::Centre
                                                                      : Item::Left;
            double ty = y;
            bool first = true;
            auto put = [&](const QString &part) {
                if (!part.isEmpty()) {
                    Item it;
                    it.kind = Item::Text;
                    it.align = align;
                    it.mark = c.mark_ && first;
                    first = false;
                    it.style = si;
                    it.x = x;
                    it.width = w;
                    it.y = ty;
                    it.height = s.height;
                    it.text = part;
                    // A text that fills its cell keeps what room there is on
                    // both sides alike; most texts are too short to need
                    // measuring for it.
                    const bool measured = align != Item::Left || s.widest * double(part.size()) > w - 2 * inset;
                    const double adv = measured ? s.advance(part) : 0;
                    const double pad = measured ? std::clamp((w - adv) / 2, 0.0, inset) : inset;
                    it.textX = x + pad;
                    if (align != Item::Left)
                        it.textX = align == Item::Right ? x + w - pad - adv : x + (w - adv) / 2;
                    laid.items.push_back(std::move(it));
                }
                ty += s.height;
            };
            // Most cells hold one line of text: no list is made for it.
            if (c.wrap_ || text.contains(u'\n')) {
                const QStringList parts = c.wrap_ ? wrapText(text, s, w - 2 * inset, w) : text.split(u'\n');
                for (const QString &part : parts)
                    put(part);
            } else {
                put(text);
            }
            lineHeight = std::max(lineHeight, ty - y);
            if (c.frame_) {
                Item it;
                it.kind = Item::Frame;
                it.x = x;
                it.width = w;
                it.y = y;
                frames.push_back(laid.items.size());
                laid.items.push_back(it);
            }
        }
        for (size_t f : frames)
            laid.items[f].height = lineHeight;
        y += lineHeight;
    }
    rulesAt(-1);
    rulesAt(int(band.lines_.size()));
    laid.height = std::max(y, dots(band.minHeight_)) + dots(band.spaceAfter_);
    return laid;
}

} // namespace platform::report
