/*
 * Adapts QString to the char16_t rules of LongLines: BrokenLongLines copies through a view, and
 * SeparateBlocks rewrites the string's own code units in place.
 */
#include "morvane/ui/LongLineText.h"

#include <QStringView>
#include <string>
#include <string_view>

#include "morvane/app/LongLines.h"

namespace {

std::u16string_view View(const QString& text)
{
    return {QStringView(text).utf16(), static_cast<size_t>(text.size())};
}

}  // namespace

QString BrokenLongLines(const QString& text)
{
    const std::u16string_view lines = View(text);
    // Without a long line the input comes back as it is, with no copy made.
    if (!LongLines::HasLongLine(lines))
        return text;
    QString broken;
    broken.reserve(text.size() + text.size() / static_cast<qsizetype>(LongLines::kPiece) * 4);
    LongLines::BreakInto(lines, [&broken](std::u16string_view piece) {
        broken.append(QStringView(piece.data(), static_cast<qsizetype>(piece.size())));
    });
    return broken;
}

void SeparateBlocks(QString* text, qsizetype blockChars)
{
    // QChar and char16_t are both one UTF-16 code unit.
    auto* units = reinterpret_cast<char16_t*>(text->data());
    // QString::data() detaches the string first, so the separators change only this text.
    LongLines::SeparateBlocks({units, static_cast<size_t>(text->size())},
                              static_cast<size_t>(blockChars), QChar::LineSeparator,
                              QChar::ParagraphSeparator);
}
