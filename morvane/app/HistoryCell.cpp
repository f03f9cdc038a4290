/*
 * Splits a display text at its line feeds into at most kLines cell lines, dropping a CR at each
 * line's end and cutting an overlong line at a whole character of the encoding that line reads in.
 * Lines past kLines are not looked at.
 */
#include "morvane/app/HistoryCell.h"

#include "morvane/app/CaptionCut.h"
#include "morvane/app/DisplayEncoding.h"

namespace {

bool IsAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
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
    // An ASCII start reads the same in both encodings, so the rest of a long line is not scanned
    // and the line counts as UTF-8.
    if (IsAscii(start))
        return {start, true, true};
    bool utf8 = true;
    const size_t end = WholeCharactersEnd(line, HistoryCell::kLineBytes, &utf8);
    return {line.substr(0, end), utf8, true};
}

}  // namespace

HistoryCell::Cut HistoryCell::Lines(std::string_view display)
{
    Cut cut;
    if (display.empty())
        return cut;
    for (size_t start = 0;;) {
        // The limit is checked before a line is read, so a text of exactly kLines lines without a
        // final line feed ends with more false.
        if (cut.lines.size() == kLines) {
            cut.more = true;
            return cut;
        }
        const size_t found = display.find('\n', start);
        const size_t end = found == std::string_view::npos ? display.size() : found;
        cut.lines.push_back(CellLine(display.substr(start, end - start)));
        // A final line feed yields one more, empty line: "a\n" gives "a" and "".
        if (end == display.size())
            return cut;
        start = end + 1;
    }
}
