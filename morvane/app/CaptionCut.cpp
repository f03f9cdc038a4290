#include "morvane/app/CaptionCut.h"

#include <algorithm>

#include "morvane/app/DisplayEncoding.h"

namespace {

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first byte of a GBK character of two bytes; the second is 0x40 to
// 0xFE but 0x7F.
bool IsGbkLead(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

}  // namespace

std::string CutCaptionEnd(std::size_t valueCount)
{
    if (valueCount == 0)
        return "…";
    return "…（共 " + std::to_string(valueCount) + " 个值）";
}

std::string CutCaption(std::string_view caption, std::size_t room, std::size_t valueCount)
{
    if (caption.size() <= room)
        return std::string(caption);
    return EndCutCaption(caption, room, valueCount);
}

std::string EndCutCaption(std::string_view start, std::size_t room, std::size_t valueCount)
{
    room = std::min(room, start.size());
    // Values are shown whole or not at all (a blank just after room still
    // ends a whole one); a text (an A item's) is cut at a whole character.
    std::size_t end = valueCount == 0 ? std::string_view::npos : start.rfind(' ', room);
    if (end == std::string_view::npos || end == 0)
        end = WholeCharactersEnd(start, room);
    while (end > 0 && start[end - 1] == ' ')
        --end;
    std::string shown(start.substr(0, end));
    shown += ' ';
    shown += CutCaptionEnd(valueCount);
    return shown;
}

std::size_t WholeCharactersEnd(std::string_view text, std::size_t room, bool* lineUtf8)
{
    if (lineUtf8)
        *lineUtf8 = true;
    if (room >= text.size())
        return text.size();
    const std::size_t lineFeed = room == 0 ? std::string_view::npos : text.rfind('\n', room - 1);
    const std::size_t lineStart = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
    const std::size_t nextFeed = text.find('\n', room);
    const std::size_t lineEnd = nextFeed == std::string_view::npos ? text.size() : nextFeed + 1;
    const bool utf8 = IsUtf8(text.substr(lineStart, lineEnd - lineStart));
    if (lineUtf8)
        *lineUtf8 = utf8;
    if (utf8) {
        std::size_t end = room;
        while (end > lineStart && IsUtf8Continuation(text[end]))
            --end;
        return end;
    }
    // GBK has no mark of a second byte: the characters are counted from the
    // start of the line.
    std::size_t at = lineStart;
    while (at < room) {
        const std::size_t length = IsGbkLead(text[at]) && at + 1 < lineEnd ? 2 : 1;
        if (at + length > room)
            break;
        at += length;
    }
    return at;
}
