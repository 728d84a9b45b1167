#pragma once
// Glyphs of plain texts without shaping each text: with kerning off, a text
// of characters that neither join nor move one another draws as the glyphs
// of its characters side by side. A statement draws some hundred thousand
// short texts, and shaping each of them cost more than writing it.
//
// Which characters qualify is found once per font and device resolution, by
// shaping every pair of them: those whose glyph and advance came out the same
// wherever they stood, and no pair that joined into one glyph (a ligature).
// Other texts are shaped as usual (glyphs() returns false).

#include <QFont>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

namespace platform::report {

class GlyphMap {
public:
    // The map of a font as set on a painter (resolved for its device of dpi); made
    // once per process and kept. Not thread-safe: for the painting thread.
    static std::shared_ptr<const GlyphMap> of(const QFont &font, int dpi);

    // Appends the glyphs of text and their places, the text starting at `at`
    // on its baseline; appends nothing and returns false when the text must
    // be shaped. Texts appended one after another make one glyph run.
    bool append(QStringView text, QPointF at, QList<quint32> &glyphs, QList<QPointF> &positions) const;

private:
    struct Glyph {
        quint32 index = 0;
        double advance = 0;
        bool plain = false;
    };
    static constexpr char16_t kEnd = 0x180; // Basic Latin to Latin Extended-A
    struct Probe {
        std::array<bool, kEnd> seen{}, odd{};
    };
    static quint32 pairKey(char16_t a, char16_t b) { return quint32(a) << 16 | b; }
    GlyphMap() = default;
    void probe(const QFont &font, const QString &family, const std::vector<char16_t> &pairs, size_t first,
               size_t last, Probe &found);

    std::array<Glyph, kEnd> glyphs_{};
    QSet<quint32> joined_; // pairs shaped into one glyph (ligatures)
};

} // namespace platform::report
