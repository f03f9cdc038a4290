/*
 * Splits the display text through HistoryCell::Lines, decodes and caps each line with CellLine,
 * then joins lines until the cell's character limit is reached; one NotUtf8Reader serves every
 * line of a call.
 */
#include "morvane/ui/HistoryCellText.h"

#include "morvane/app/HistoryCell.h"
#include "morvane/ui/DisplayText.h"

namespace {

const QString kMore = QStringLiteral("…");

// One line as the cell shows it: at most kLineChars characters, never half
// a surrogate pair, and "…" when the line goes on.
QString CellLine(const HistoryCell::Line& line, NotUtf8Reader& notUtf8)
{
    const auto size = static_cast<qsizetype>(line.bytes.size());
    QString text = line.utf8 ? QString::fromUtf8(line.bytes.data(), size) : notUtf8.Read(line.bytes);
    constexpr auto kMost = static_cast<qsizetype>(HistoryCell::kLineChars);
    if (text.size() <= kMost && !line.cut)
        return text;
    if (text.size() > kMost)
        text.truncate(text[kMost].isLowSurrogate() ? kMost - 1 : kMost);
    return text + kMore;
}

}  // namespace

QString HistoryCellText(std::string_view display)
{
    const HistoryCell::Cut cut = HistoryCell::Lines(display);
    NotUtf8Reader notUtf8;
    QString cell;
    for (size_t i = 0; i < cut.lines.size(); ++i) {
        const QString text = CellLine(cut.lines[i], notUtf8);
        // The first line is taken as CellLine gave it, whatever kChars says.
        if (i == 0) {
            cell = text;
            continue;
        }
        // The 1 counts the joining newline; a line that would pass kChars is dropped along with
        // all after it, leaving a lone ellipsis line.
        if (cell.size() + 1 + text.size() > static_cast<qsizetype>(HistoryCell::kChars))
            return cell + QLatin1Char('\n') + kMore;
        cell += QLatin1Char('\n') + text;
    }
    if (cut.more)
        cell += QLatin1Char('\n') + kMore;
    return cell;
}
