#include "morvane/app/CHistoryRow.h"

#include "morvane/app/SwitchSemiSML.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/SxFyText.h"

namespace {

// The display text a record carries, made or being made; made here only for
// a record that carries neither.
void TakeDisplay(CHistoryRow& row, const SharedText& display, const SharedTextFuture& later,
                 const std::string& smlText)
{
    if (display)
        row.sml = display;
    else if (later)
        row.smlLater = later;  // not waited for
    else
        row.sml = SmlDisplayText(smlText);
}

}  // namespace

CHistoryRow CHistoryRow::Make(const std::string& timeText, const LOG_MSG_DATA& record)
{
    CHistoryRow row{timeText, record.sxfy, record.name, record.isSend ? "S" : "R", {}, {}};
    TakeDisplay(row, record.smlDisplay, record.smlDisplayLater, record.smlText);
    return row;
}

std::optional<CHistoryRow> CHistoryRow::ForHint(long hint, const void* pointer,
                                                const std::string& timeText)
{
    if (hint == HINT_RECV_MSG) {
        const auto& received = *static_cast<const RECV_MSG_DATA*>(pointer);
        // A received message is named "recv:" and its sxfy.
        const std::string sxfy = NumbersToSxFy(received.stream, received.function);
        CHistoryRow row{timeText, sxfy, "recv:" + sxfy, "R", {}, {}};
        TakeDisplay(row, received.smlDisplay, received.smlDisplayLater, received.smlText);
        return row;
    }
    if (hint == HINT_SEND_MSG) {
        const auto& sent = *static_cast<const LOG_MSG_DATA*>(pointer);
        CHistoryRow row{timeText, sent.sxfy, sent.name, "S", {}, {}};
        TakeDisplay(row, sent.smlDisplay, sent.smlDisplayLater, sent.smlText);
        return row;
    }
    return std::nullopt;
}
