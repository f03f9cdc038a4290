#include "morvane/app/HistoryCell.h"

#include "morvane/app/DisplayEncoding.h"

namespace {

bool IsAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The end of the last whole UTF-8 character within `most` bytes.
size_t Utf8CharsEnd(std::string_view line, size_t most)
{
    size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

// The end of the last whole GBK character within `most` bytes: a byte from
// 0x81 to 0xFE leads a character of two.
size_t GbkCharsEnd(std::string_view line, size_t most)
{
    size_t end = 0;
    for (;;) {
        const auto lead = static_cast<unsigned char>(line[end]);
        const size_t next = end + (lead >= 0x81 && lead <= 0xFE ? 2 : 1);
        if (next > most)
            return end;
        end = next;
    }
}

HistoryCell::Line CellLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() <= HistoryCell::kLineBytes)
        return {line, IsUtf8(line), false};
    // Bytes after the shown start are read only when the start is not ASCII:
    // ASCII reads the same in both encodings.
    const std::string_view start = line.substr(0, HistoryCell::kLineBytes);
    const bool utf8 = IsAscii(start) || IsUtf8(line);
    const size_t end = utf8 ? Utf8CharsEnd(line, HistoryCell::kLineBytes)
                            : GbkCharsEnd(line, HistoryCell::kLineBytes);
    return {line.substr(0, end), utf8, true};
}

}  // namespace

HistoryCell::Cut HistoryCell::Lines(std::string_view display)
{
    Cut cut;
    if (display.empty())
        return cut;
    for (size_t start = 0;;) {
        if (cut.lines.size() == kLines) {
            cut.more = true;
            return cut;
        }
        const size_t found = display.find('\n', start);
        const size_t end = found == std::string_view::npos ? display.size() : found;
        cut.lines.push_back(CellLine(display.substr(start, end - start)));
        if (end == display.size())
            return cut;
        start = end + 1;
    }
}
