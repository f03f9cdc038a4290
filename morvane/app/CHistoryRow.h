#pragma once

#include <array>
#include <optional>
#include <string>

#include "morvane/app/LOG_MSG_DATA.h"
#include "morvane/app/RECV_MSG_DATA.h"

// One row of the history list: its five column texts. No state beyond the
// row itself; any thread.
struct CHistoryRow
{
    std::string time;       // LocalTimeText when the row was added
    std::string sxfy;
    std::string name;       // the stored message's name, "recv:S6F11" for a received one
    std::string direction;  // "S" or "R"
    std::string sml;        // the SML display text, CR LF and tabs included; lines of
                            // megabytes cut (LongLines::CutBytes)
    // The SML display text while a worker still makes it (a large message
    // sent): `sml` stays empty, and the view fills the cell with SmlCell of
    // the text once it is ready.
    SharedTextFuture smlLater;

    std::array<std::string, 5> Columns() const { return {time, sxfy, name, direction, sml}; }

    // The SML cell's text of a display text.
    static std::string SmlCell(const SharedText& display);

    static CHistoryRow Make(const std::string& timeText, const LOG_MSG_DATA& record);

    // A received message as the history shows it: named "recv:" and its sxfy.
    static LOG_MSG_DATA FromReceived(const RECV_MSG_DATA& record);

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
