#include "morvane/app/CHistoryRow.h"

#include "morvane/app/SwitchSemiSML.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/SxFyText.h"

CHistoryRow CHistoryRow::Make(const std::string& timeText, const LOG_MSG_DATA& record)
{
    return CHistoryRow{timeText, record.sxfy, record.name, record.isSend ? "S" : "R",
                       record.smlDisplay ? *record.smlDisplay : SmlDisplayText(record.smlText)};
}

LOG_MSG_DATA CHistoryRow::FromReceived(const RECV_MSG_DATA& record)
{
    const std::string sxfy = NumbersToSxFy(record.stream, record.function);
    return LOG_MSG_DATA{sxfy, "recv:" + sxfy, false, record.smlText, record.smlDisplay};
}

std::optional<CHistoryRow> CHistoryRow::ForHint(long hint, const void* pointer,
                                                const std::string& timeText)
{
    if (hint == HINT_RECV_MSG)
        return Make(timeText, FromReceived(*static_cast<const RECV_MSG_DATA*>(pointer)));
    if (hint == HINT_SEND_MSG) {
        CHistoryRow row = Make(timeText, *static_cast<const LOG_MSG_DATA*>(pointer));
        row.direction = "S";
        return row;
    }
    return std::nullopt;
}
