#include "platform/report/GlyphMap.h"

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>

namespace platform::report {

namespace {

// The characters tried: what registers, addresses and amounts are written in.
QString candidates(const QRawFont &raw)
{
    QString all;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        all += QChar(c);
    all += QStringLiteral("ĄąĆćĘęŁłŃńÓóŚśŹźŻżéüöäß§°²³×·«»");
    QString out;
    for (QChar c : std::as_const(all))
        if (raw.supportsCharacter(c))
            out += c;
    return out;
}

// Glyphs and their places of a text shaped as the painter shapes it; a long
// text comes in runs of some thousand glyphs. Empty when any is of another font.
void shape(const QFont &font, const QString &family, const QString &text, QList<quint32> &indexes,
           QList<QPointF> &at)
{
    indexes.clear();
    at.clear();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e7);
    layout.endLayout();
    for (const QGlyphRun &run : line.glyphRuns()) {
        if (run.rawFont().familyName() != family) {
            indexes.clear();
            return;
        }
        indexes += run.glyphIndexes();
        at += run.positions();
    }
}

} // namespace

// The pairs first..last of `pairs` side by side, shaped; where the glyphs do
// not come one to a character (a ligature), halved until the pair is found.
void GlyphMap::probe(const QFont &font, const QString &family, const std::vector<char16_t> &pairs, size_t first,
                     size_t last, Probe &found)
{
    QString text;
    for (size_t i = first; i < last; ++i)
        text += QChar(pairs[2 * i]), text += QChar(pairs[2 * i + 1]);
    text += u' '; // gives the last one its advance
    QList<quint32> indexes;
    QList<QPointF> at;
    shape(font, family, text, indexes, at);
    if (indexes.size() == text.size() && at.size() == text.size()) {
        for (qsizetype k = 0; k + 1 < text.size(); ++k) {
            const char16_t c = text[k].unicode();
            const Glyph g{indexes[k], at[k + 1].x() - at[k].x(), true};
            Glyph &known = glyphs_[c];
            if (at[k].y() != at[0].y() || (found.seen[c] && (g.index != known.index || g.advance != known.advance)))
                found.odd[c] = true;
            if (!found.seen[c])
                known = g;
            found.seen[c] = true;
        }
        return;
    }
    if (last - first == 1) {
        joined_.insert(pairKey(pairs[2 * first], pairs[2 * first + 1]));
        return;
    }
    const size_t middle = first + (last - first) / 2;
    probe(font, family, pairs, first, middle, found);
    probe(font, family, pairs, middle, last, found);
}

std::shared_ptr<const GlyphMap> GlyphMap::of(const QFont &font, int dpi)
{
    static QHash<QString, std::shared_ptr<const GlyphMap>> made;
    const QString key = font.key() + u'@' + QString::number(dpi);
    if (auto it = made.constFind(key); it != made.constEnd())
        return *it;
    auto map = std::shared_ptr<GlyphMap>(new GlyphMap);
    const QRawFont raw = QRawFont::fromFont(font);
    const QString chars = candidates(raw);
    Probe found;
    // Every pair of the characters, a row of pairs for each first one.
    for (QChar a : chars) {
        std::vector<char16_t> pairs;
        for (QChar b : chars)
            pairs.push_back(a.unicode()), pairs.push_back(b.unicode());
        map->probe(font, raw.familyName(), pairs, 0, pairs.size() / 2, found);
    }
    for (char16_t c = 0; c < kEnd; ++c)
        map->glyphs_[c].plain = found.seen[c] && !found.odd[c];
    made.insert(key, map);
    return map;
}

bool GlyphMap::append(QStringView text, QPointF at, QList<quint32> &glyphs, QList<QPointF> &positions) const
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= kEnd || !glyphs_[c].plain || (i > 0 && joined_.contains(pairKey(text[i - 1].unicode(), c))))
            return false;
    }
    // The painter adds a run's place to each glyph's: the same sums as when
    // each text was a run of its own at `at`.
    double x = 0;
    for (const QChar ch : text) {
        const Glyph &g = glyphs_[ch.unicode()];
        glyphs.append(g.index);
        positions.append(QPointF(at.x() + x, at.y() + 0.0));
        x += g.advance;
    }
    return true;
}

} // namespace platform::report
