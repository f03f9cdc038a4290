#include "morvane/ui/TextWidths.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>
#include <limits>

namespace {

// The glyphs a text layout draws for the text.
qsizetype GlyphCount(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    qsizetype count = 0;
    for (const QGlyphRun& run : line.glyphRuns())
        count += run.glyphIndexes().size();
    return count;
}

}  // namespace

TextWidths::TextWidths(const QFont& font)
    : m_font(font)
    , m_metrics(font)
    , m_pairs(kCount * kCount)
{
    for (char16_t c = kFirst; c <= kLast; ++c) {
        m_advance[Slot(QChar(c))] = m_metrics.horizontalAdvance(QChar(c));
        m_rightBearing[Slot(QChar(c))] = m_metrics.rightBearing(QChar(c));
    }
}

const TextWidths::Pair& TextWidths::PairOf(QChar left, QChar right)
{
    Pair& pair = m_pairs[Slot(left) * kCount + Slot(right)];
    if (!pair.measured) {
        QString text(left);
        text += right;
        pair.measured = true;
        pair.ligature = GlyphCount(text, m_font) != 2;
        pair.kerning =
            m_metrics.horizontalAdvance(text) - m_advance[Slot(left)] - m_advance[Slot(right)];
    }
    return pair;
}

bool TextWidths::Measures(QStringView text)
{
    return FirstAtOrAfter(text, std::numeric_limits<qreal>::infinity()).has_value();
}

std::optional<qreal> TextWidths::NaturalWidth(QStringView text)
{
    const std::optional<Position> end = FirstAtOrAfter(text, std::numeric_limits<qreal>::infinity());
    if (!end)
        return std::nullopt;
    // The layout counts a last glyph's ink beyond its advance; a blank has none.
    qreal width = end->x;
    if (!text.isEmpty() && text.back() != u' ') {
        const qreal bearing = Printable(text.back()) ? m_rightBearing[Slot(text.back())]
                                                     : m_metrics.rightBearing(text.back());
        width += std::max<qreal>(0, -bearing);
    }
    return width;
}

qsizetype TextWidths::HeadSize(QStringView text)
{
    qsizetype head = 0;
    while (head < text.size() && Printable(text[head]))
        ++head;
    return head;
}

std::optional<TextWidths::Position> TextWidths::FirstAtOrAfter(QStringView text, qreal x)
{
    const qsizetype head = HeadSize(text);
    const bool tail = head < text.size();
    // Summed in character order, as the layout adds its advances; kerning
    // moves the character after the pair. The last character before a tail
    // is measured with the tail.
    Position at;
    while (at.index < head && at.x < x && !(tail && at.index + 1 == head)) {
        const QChar c = text[at.index];
        at.x += m_advance[Slot(c)];
        if (at.index + 1 < head) {
            const Pair& pair = PairOf(c, text[at.index + 1]);
            if (pair.ligature)
                return std::nullopt;
            at.x += pair.kerning;
        }
        ++at.index;
    }
    if (at.x >= x || !tail)
        return at;
    if (head <= kLongHead || text.size() - head > kMaxTail)
        return std::nullopt;
    // The tail, laid out by Qt with the character before it (kerning and
    // glyphs across the joint), from that character's position on.
    const qreal joint = at.x;
    while (at.index < text.size() && at.x < x) {
        // A character outside the BMP is two code units: never one alone.
        const bool pair = text[at.index].isHighSurrogate() && at.index + 1 < text.size() &&
                          text[at.index + 1].isLowSurrogate();
        at.index += pair ? 2 : 1;
        const QStringView laidOut = text.sliced(head - 1, at.index - head + 1);
        at.x = joint + m_metrics.horizontalAdvance(laidOut.toString());
    }
    return at;
}

std::optional<QSize> TextWidths::ItemSize(QStringView text, QStringView sample, QSize sampleSize)
{
    const std::optional<qreal> width = NaturalWidth(text);
    const std::optional<qreal> sampleWidth = NaturalWidth(sample);
    if (!width || !sampleWidth || text.isEmpty() || sample.isEmpty())
        return std::nullopt;
    const int extra = sampleSize.width() - static_cast<int>(std::ceil(*sampleWidth));
    return QSize(extra + static_cast<int>(std::ceil(*width)), sampleSize.height());
}
