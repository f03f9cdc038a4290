// Text widths from character advances and pair kerning: equal to what Qt's
// text layout and a list's style measure, in the program's font and in fonts
// with kerning and ligatures; texts they cannot measure exactly are refused.
#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QListWidget>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <random>

#include "morvane/ui/TextWidths.h"

namespace {

// The program's font and, where installed, two with kerning pairs and an
// "ff" ligature.
std::vector<QFont> Fonts()
{
    std::vector<QFont> fonts{QApplication::font()};
    for (const char* family : {"DejaVu Sans", "DejaVu Serif"}) {
        if (!QFontDatabase::hasFamily(QString::fromUtf8(family)))
            continue;
        QFont font(QString::fromUtf8(family));
        font.setPointSize(11);
        fonts.push_back(font);
    }
    return fonts;
}

// Values as arrays hold them, texts with kerning pairs and blanks at either
// end, and random printable ASCII of every length.
std::vector<QString> Texts()
{
    std::vector<QString> texts = {
        QStringLiteral("0"),          QStringLiteral("4294967295"), QStringLiteral("-0.25 1e+300"),
        QStringLiteral("0x0A 0x1F"),  QStringLiteral("AV To Wa LT"), QStringLiteral("  lead"),
        QStringLiteral("trail  "),    QStringLiteral(" "),           QStringLiteral("{a b} \\{"),
        QStringLiteral("U4  1 2 3"),  QStringLiteral("A \"VAT\""),   QStringLiteral("office"),
    };
    std::mt19937 random(21);
    for (int i = 0; i < 400; ++i) {
        QString text;
        const int length = 1 + static_cast<int>(random() % (i % 4 == 0 ? 120 : 16));
        for (int k = 0; k < length; ++k)
            text += QChar(static_cast<char16_t>(0x20 + random() % 95));
        texts.push_back(text);
    }
    return texts;
}

qreal LayoutWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.naturalTextWidth();
}

}  // namespace

TEST(TextWidths, NaturalWidthsAndPositionsAreTheLayoutsOwn)
{
    for (const QFont& font : Fonts()) {
        TextWidths widths(font);
        int measured = 0;
        const std::vector<QString> texts = Texts();
        for (const QString& text : texts) {
            SCOPED_TRACE(font.family().toStdString() + ": '" + text.toStdString() + "'");
            const std::optional<qreal> width = widths.NaturalWidth(text);
            if (!width)
                continue;
            ++measured;
            EXPECT_EQ(*width, LayoutWidth(text, font));

            QTextLayout layout(text, font);
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            for (int i = 0; i <= text.size(); ++i) {
                const std::optional<TextWidths::Position> at =
                    widths.FirstAtOrAfter(text, line.cursorToX(i));
                ASSERT_TRUE(at.has_value()) << i;
                EXPECT_EQ(at->x, line.cursorToX(i)) << i;
                EXPECT_LE(at->index, i);
            }
        }
        // Only texts with a ligature may be refused.
        EXPECT_GT(measured, static_cast<int>(texts.size()) * 9 / 10) << font.family().toStdString();
    }
}

TEST(TextWidths, DigitsAndBlanksAreAlwaysMeasured)
{
    for (const QFont& font : Fonts()) {
        TextWidths widths(font);
        for (const char* text : {"0123456789", "1 22 333 4444", "-1.5e+300", "0x0A 0xFF"})
            EXPECT_TRUE(widths.NaturalWidth(QString::fromUtf8(text)).has_value()) << text;
    }
}

TEST(TextWidths, RefusesTextsWithALigature)
{
    for (const QFont& font : Fonts()) {
        QTextLayout layout(QStringLiteral("ff"), font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        qsizetype glyphs = 0;
        for (const QGlyphRun& run : line.glyphRuns())
            glyphs += run.glyphIndexes().size();
        TextWidths widths(font);
        EXPECT_EQ(widths.NaturalWidth(QStringLiteral("0xff")).has_value(), glyphs == 2)
            << font.family().toStdString();
    }
}

TEST(TextWidths, RefusesWhatItCannotMeasureExactly)
{
    TextWidths widths(QApplication::font());
    for (const QString& text : {QStringLiteral("你好"), QStringLiteral("a\tb"),
                                QStringLiteral("line\nbreak"), QStringLiteral("caf\u00e9")}) {
        EXPECT_FALSE(widths.NaturalWidth(text).has_value()) << text.toStdString();
        EXPECT_FALSE(widths.ItemSize(text, QStringLiteral("0"), QSize(20, 16)).has_value());
    }
    EXPECT_FALSE(widths.ItemSize(QString(), QStringLiteral("0"), QSize(20, 16)).has_value());
    // The position of a character before the first refused one is known.
    const std::optional<TextWidths::Position> at = widths.FirstAtOrAfter(QStringLiteral("ab你"), 1);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->index, 1);
}

TEST(TextWidths, ItemSizesAreTheListStylesOwn)
{
    for (const QFont& font : Fonts()) {
        QListWidget list;
        list.setFont(font);
        list.addItem(QStringLiteral("0"));
        list.show();
        const QSize sample = list.sizeHintForIndex(list.model()->index(0, 0));
        TextWidths widths(list.font());
        for (const QString& text : Texts()) {
            const std::optional<QSize> size = widths.ItemSize(text, QStringLiteral("0"), sample);
            if (!size)
                continue;
            list.item(0)->setText(text);
            EXPECT_EQ(*size, list.sizeHintForIndex(list.model()->index(0, 0)))
                << font.family().toStdString() << ": '" << text.toStdString() << "'";
        }
    }
}

// A long caption cut with its mark: the printable head is summed, the short
// tail after it laid out by Qt; the width is the layout's, within a pixel's
// fraction, and only a long head takes a tail.
TEST(TextWidths, ALongTextMayEndInAShortTailOfOtherCharacters)
{
    for (const QFont& font : Fonts()) {
        SCOPED_TRACE(font.family().toStdString());
        TextWidths widths(font);
        QString head;
        for (int i = 0; head.size() <= TextWidths::kLongHead; ++i)
            head += QString::number(i) + QLatin1Char(' ');
        const QString text = head + QString::fromUtf8("…（共 100000 个值）");
        const std::optional<qreal> width = widths.NaturalWidth(text);
        ASSERT_TRUE(width.has_value());
        EXPECT_NEAR(*width, LayoutWidth(text, font), 0.5);
        QTextLayout layout(text, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        for (qsizetype i = head.size() - 3; i <= text.size(); ++i) {
            const std::optional<TextWidths::Position> at =
                widths.FirstAtOrAfter(text, line.cursorToX(static_cast<int>(i)) - 0.5);
            ASSERT_TRUE(at.has_value()) << i;
            EXPECT_EQ(at->index, i);
            EXPECT_NEAR(at->x, line.cursorToX(static_cast<int>(i)), 0.5) << i;
        }
        EXPECT_FALSE(widths.NaturalWidth(QStringLiteral("12 你")).has_value());
        EXPECT_FALSE(widths.NaturalWidth(head + QString(TextWidths::kMaxTail + 1, QChar(0x4f60)))
                         .has_value());
    }
}
