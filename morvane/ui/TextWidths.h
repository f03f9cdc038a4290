#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QSize>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

// Widths of one-line texts in one font, equal to what Qt's text layout
// measures, but from the advance of each character and the kerning of each
// pair of characters, each measured once: laying out 100,000 value texts, or
// one caption of a million characters, one by one takes Qt seconds.
//
// Only printable ASCII is measured this way, and no text in which two
// neighbours are drawn as one glyph (a ligature such as "ff" in some fonts):
// for any other text the answer is empty and the caller measures as Qt
// does. A long text of printable ASCII (more than kLongHead characters) may
// end in up to kMaxTail other characters, such as the mark of a cut
// caption: the tail is measured by Qt with the character before it.
// Window thread only.
class TextWidths
{
public:
    explicit TextWidths(const QFont& font);

    const QFont& Font() const { return m_font; }

    // Whether the text is one this measures.
    bool Measures(QStringView text);

    // The width a text layout gives the text on one line: the advances with
    // their kerning, and the ink of the last character where it reaches past
    // its advance.
    std::optional<qreal> NaturalWidth(QStringView text);

    // Where character `index` of the text begins (index <= size).
    struct Position
    {
        qsizetype index = 0;
        qreal x = 0;
    };
    // The first character that begins at or after x, or the end of the text
    // when none does.
    std::optional<Position> FirstAtOrAfter(QStringView text, qreal x);

    // The size a view's style gives an item holding only `text`, when it gave
    // one holding `sample` the size `sampleSize`: the widths differ by the
    // difference of the natural widths rounded up, the height is the same
    // (one line of the same font).
    std::optional<QSize> ItemSize(QStringView text, QStringView sample, QSize sampleSize);

    static constexpr qsizetype kLongHead = 1000;
    static constexpr qsizetype kMaxTail = 32;

private:
    static constexpr char16_t kFirst = 0x20;
    static constexpr char16_t kLast = 0x7e;
    static constexpr size_t kCount = kLast - kFirst + 1;

    struct Pair
    {
        bool measured = false;
        bool ligature = false;
        qreal kerning = 0;
    };

    static bool Printable(QChar c) { return c.unicode() >= kFirst && c.unicode() <= kLast; }
    static size_t Slot(QChar c) { return c.unicode() - kFirst; }
    const Pair& PairOf(QChar left, QChar right);
    // The number of printable ASCII characters the text begins with.
    static qsizetype HeadSize(QStringView text);

    QFont m_font;
    QFontMetricsF m_metrics;
    std::array<qreal, kCount> m_advance{};
    std::array<qreal, kCount> m_rightBearing{};
    std::vector<Pair> m_pairs;  // kCount x kCount, measured when first met
};
