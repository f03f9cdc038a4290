#include "morvane/app/CHistoryRow.h"

#include "morvane/app/LongLines.h"
#include "morvane/app/SwitchSemiSML.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/SxFyText.h"

std::string CHistoryRow::SmlCell(const SharedText& display)
{
    // A cell cannot show a line of megabytes anyway, so overlong lines are
    // cut here, before the text is copied and read on.
    return LongLines::CutBytes(*display);  // not copied first
}

namespace {

std::string SmlCellOf(const SharedText& display, const std::string& smlText)
{
    return CHistoryRow::SmlCell(display ? display : SharedText(SmlDisplayText(smlText)));
}

}  // namespace

CHistoryRow CHistoryRow::Make(const std::string& timeText, const LOG_MSG_DATA& record)
{
    CHistoryRow row{timeText, record.sxfy, record.name, record.isSend ? "S" : "R", {}, {}};
    if (!record.smlDisplay && record.smlDisplayLater)
        row.smlLater = record.smlDisplayLater;  // not waited for
    else
        row.sml = SmlCellOf(record.smlDisplay, record.smlText);
    return row;
}

LOG_MSG_DATA CHistoryRow::FromReceived(const RECV_MSG_DATA& record)
{
    const std::string sxfy = NumbersToSxFy(record.stream, record.function);
    return LOG_MSG_DATA{sxfy, "recv:" + sxfy, false, record.smlText, record.smlDisplay, {}};
}

std::optional<CHistoryRow> CHistoryRow::ForHint(long hint, const void* pointer,
                                                const std::string& timeText)
{
    if (hint == HINT_RECV_MSG) {
        const auto& received = *static_cast<const RECV_MSG_DATA*>(pointer);
        // Named as FromReceived names it, without a copy of the body first.
        CHistoryRow row =
            Make(timeText, FromReceived(RECV_MSG_DATA{received.stream, received.function}));
        row.sml = SmlCellOf(received.smlDisplay, received.smlText);
        return row;
    }
    if (hint == HINT_SEND_MSG) {
        CHistoryRow row = Make(timeText, *static_cast<const LOG_MSG_DATA*>(pointer));
        row.direction = "S";
        return row;
    }
    return std::nullopt;
}
