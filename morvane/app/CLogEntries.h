#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/app/LOG_MSG_DATA.h"
#include "morvane/app/LocalTimeText.h"
#include "morvane/app/RECV_MSG_DATA.h"

// The texts of the log pane's entries. The log view only shows what these
// make, each entry on a line of its own. No state; any thread.
class CLogEntries
{
public:
    // "\t\t\t\tMorvane started at 2026/01/02 03:04:05."
    static std::string StartLine(const CLocalTime& time);

    // The time text, "  ", sxfy, "  ", "S" or "R", CR LF, the SML display
    // text of the body, CR LF, ".".
    static std::string MessageEntry(const std::string& timeText, const LOG_MSG_DATA& record);

    // The text of a connection state code; empty for a code outside 1-4.
    static std::string StateText(int code);
    // "通讯状态：" and the state text; empty (nothing to append) for an
    // unknown code.
    static std::string StateLine(int code);

    static std::string TextLine(std::string_view text) { return std::string(text); }

    // A received message as the log shows it: named by its sxfy text.
    static LOG_MSG_DATA FromReceived(const RECV_MSG_DATA& record);

    // The entry a hint asks the log for, or none: HINT_RECV_MSG,
    // HINT_SEND_MSG, HINT_COMM_STATE (known codes) and HINT_LOG_TEXT.
    static std::optional<std::string> EntryForHint(long hint, const void* pointer,
                                                   const std::string& timeText);

    // EntryForHint, made when asked: `make` may run later, on any thread, and
    // once; it shares the display text the record carries instead of copying
    // it. `bytes` is the entry's size, known before it is made; `waits` when
    // `make` waits for the display text, which a worker still makes (then
    // the size is not known: `bytes` is 0, and `make` belongs on a worker).
    struct Later
    {
        size_t bytes = 0;
        std::function<std::string()> make;
        bool waits = false;
    };
    static std::optional<Later> EntryForHintLater(long hint, const void* pointer,
                                                  const std::string& timeText);

private:
    // The message entry of the record with the given display text.
    static std::string Entry(const std::string& timeText, const LOG_MSG_DATA& record,
                             const std::string& display);
};
