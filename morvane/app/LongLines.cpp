#include "morvane/app/LongLines.h"

static_assert(LongLines::kPiece >= 2, "a piece holds a whole surrogate pair and more");

namespace {

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// The length of the character at `at`: 2 for a surrogate pair, else 1.
size_t CharacterLength(std::u16string_view text, size_t at)
{
    const bool pair =
        IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]);
    return pair ? 2 : 1;
}

// The end of the line that begins at `start`.
size_t LineEnd(std::u16string_view text, size_t start)
{
    const size_t end = text.find(u'\n', start);
    return end == std::u16string_view::npos ? text.size() : end;
}

// Where the piece of a long line that begins at `from` ends: before the last
// blank within kPiece characters, else after kPiece characters. Only the
// piece itself is searched, so that breaking a line without blanks stays
// linear in its length.
size_t PieceEnd(std::u16string_view line, size_t from)
{
    const size_t limit = from + LongLines::kPiece;
    if (limit >= line.size())
        return line.size();
    const size_t blank = line.substr(from + 1, limit - from).find_last_of(u' ');
    if (blank != std::u16string_view::npos)
        return from + 1 + blank;
    return IsLowSurrogate(line[limit]) ? limit - 1 : limit;
}

}  // namespace

void LongLines::Detail::BreakLine(std::u16string_view line,
                                  void (*hand)(void*, std::u16string_view), void* to)
{
    size_t indent = line.find_first_not_of(u'\t');
    if (indent == std::u16string_view::npos)
        indent = line.size();
    const std::u16string_view tabs = line.substr(0, indent);
    size_t from = indent;
    hand(to, tabs);
    while (true) {
        const size_t end = PieceEnd(line, from);
        hand(to, line.substr(from, end - from));
        if (end == line.size())
            return;
        hand(to, u"\n");
        hand(to, tabs);
        hand(to, u"\t");
        from = end;
    }
}

bool LongLines::HasLongLine(std::u16string_view text)
{
    for (size_t start = 0; start < text.size();) {
        const size_t end = LineEnd(text, start);
        if (end - start > kLongLine)
            return true;
        start = end + 1;
    }
    return false;
}

std::u16string LongLines::Break(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / kPiece * 8);
    BreakInto(text, [&out](std::u16string_view piece) { out.append(piece); });
    return out;
}

size_t LongLines::SliceEnd(std::u16string_view text, size_t from, size_t most,
                          char16_t lineBreak, char16_t blockBreak)
{
    if (from >= text.size() || most >= text.size() - from)
        return text.size();
    size_t end = from + most;
    for (size_t i = end; i > from + most / 2; --i) {
        if (text[i - 1] == lineBreak || text[i - 1] == blockBreak)
            return i;
    }
    if (end > from && IsHighSurrogate(text[end - 1]))
        --end;
    // A budget of one, or none, still takes a whole character: a slice that
    // ended where it began would leave the caller where it was for good.
    return end > from ? end : from + CharacterLength(text, from);
}

void LongLines::SeparateBlocks(std::span<char16_t> text, size_t blockChars, char16_t lineBreak,
                               char16_t blockBreak)
{
    const std::u16string_view view(text.data(), text.size());
    size_t block = LineEnd(view, 0);  // characters of the block so far
    for (size_t at = block; at < text.size();) {
        const size_t end = LineEnd(view, at + 1);
        const size_t line = end - at - 1;
        if (block + 1 + line > blockChars) {
            text[at] = blockBreak;
            block = line;
        } else {
            text[at] = lineBreak;
            block += 1 + line;
        }
        at = end;
    }
}
