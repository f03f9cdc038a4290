#pragma once

#include <array>
#include <optional>
#include <string>

#include "morvane/app/LOG_MSG_DATA.h"
#include "morvane/app/RECV_MSG_DATA.h"
#include "morvane/app/SharedText.h"
#include "morvane/app/SharedTextFuture.h"

// One row of the history list: its five column texts. The SML column is the
// message's whole display text, shared with the log, not copied; the cell
// shows its start (HistoryCell). No state beyond the row itself; any thread.
struct CHistoryRow
{
    std::string time;       // LocalTimeText when the row was added
    std::string sxfy;
    std::string name;       // the stored message's name, "recv:S6F11" for a received one
    std::string direction;  // "S" or "R"
    SharedText sml;         // the SML display text, CR LF and tabs included
    // Or that text while a worker still makes it (a large message): `sml`
    // stays empty, and the view fills the cell once the text is ready.
    SharedTextFuture smlLater;

    static CHistoryRow Make(const std::string& timeText, const LOG_MSG_DATA& record);

    // The row a hint asks for, or none: HINT_RECV_MSG and HINT_SEND_MSG
    // (always shown as sent).
    static std::optional<CHistoryRow> ForHint(long hint, const void* pointer,
                                              const std::string& timeText);

    bool operator==(const CHistoryRow&) const = default;
};

// The list's columns, in order.
struct CHistoryColumn
{
    const char* title;
    int width;  // pixels
    bool centred;
};
inline constexpr std::array<CHistoryColumn, 5> kHistoryColumns = {{
    {"时间", 200, false},
    {"SxFy", 100, false},
    {"名称", 200, false},
    {"Send/Recv", 100, true},
    {"SML", 600, false},
}};
