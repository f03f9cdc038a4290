/*
 * Builds the log pane's entry texts: message entries made of a time text, the sxfy, the direction
 * and an SML display text, plus connection-state lines and start lines. EntryForHintLater turns an
 * update hint and its pointer into a Later. Its make closure captures the time text and a
 * body-free heading, and shares the record's display text, so the entry can be built later on
 * another thread. EntryForHint just runs make at once. A record whose display text is still being
 * made gives a Later that waits for it, with no size known.
 */
#include "morvane/app/CLogEntries.h"

#include <cstdint>
#include <cstdio>

#include "morvane/app/SwitchSemiSML.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/SxFyText.h"

std::string CLogEntries::StartLine(const CLocalTime& time)
{
    char text[64];
    // With four-digit years the text is 20 characters, e.g. "2026/01/02 03:04:05.", well within
    // the 64-byte buffer.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return std::string("\t\t\t\tMorvane started at ") + text;
}

std::string CLogEntries::MessageEntry(const std::string& timeText, const LOG_MSG_DATA& record)
{
    // A ready display text is used first, then one still being made, read through Get. Only a
    // record with neither has its display made here from its SML text.
    if (record.smlDisplay)
        return Entry(timeText, record, *record.smlDisplay);
    if (record.smlDisplayLater)
        return Entry(timeText, record, *record.smlDisplayLater.Get());
    return Entry(timeText, record, SmlDisplayText(record.smlText));
}

std::string CLogEntries::Entry(const std::string& timeText, const LOG_MSG_DATA& record,
                               const std::string& display)
{
    std::string entry;
    // The fixed parts are the two pairs of spaces, the direction letter, two CR LF pairs and the
    // dot, 10 bytes in all, so 16 leaves room. EntryForHintLater reports this same sum as the
    // entry's size.
    entry.reserve(timeText.size() + record.sxfy.size() + display.size() + 16);
    entry += timeText;
    entry += "  ";
    entry += record.sxfy;
    entry += "  ";
    entry += record.isSend ? "S" : "R";
    entry += "\r\n";
    entry += display;
    entry += "\r\n.";
    return entry;
}

std::string CLogEntries::StateText(int code)
{
    switch (code) {
    case 1:
        return "建立连接";
    case 2:
        return "断开连接";
    case 3:
        return "等待对方主动连接（倾听）状态";
    case 4:
        return "基本通讯认证完成";
    default:
        return {};
    }
}

std::string CLogEntries::StateLine(int code)
{
    const std::string state = StateText(code);
    return state.empty() ? std::string() : "通讯状态：" + state;
}

LOG_MSG_DATA CLogEntries::FromReceived(const RECV_MSG_DATA& record)
{
    const std::string sxfy = NumbersToSxFy(record.stream, record.function);
    // The sxfy text built from the numbers serves as both the sxfy and the name, and the record is
    // marked as received (isSend false).
    return LOG_MSG_DATA{sxfy, sxfy, false, record.smlText, record.smlDisplay,
                        record.smlDisplayLater};
}

std::optional<std::string> CLogEntries::EntryForHint(long hint, const void* pointer,
                                                     const std::string& timeText)
{
    std::optional<Later> later = EntryForHintLater(hint, pointer, timeText);
    if (!later)
        return std::nullopt;
    return later->make();
}

namespace {

// An entry made already.
CLogEntries::Later Made(std::string entry)
{
    const size_t bytes = entry.size();
    // The size is taken before the move empties the string. The mutable closure moves the text
    // out, so only its first run returns the entry.
    return {bytes, [entry = std::move(entry)]() mutable { return std::move(entry); }};
}

}  // namespace

std::optional<CLogEntries::Later> CLogEntries::EntryForHintLater(long hint, const void* pointer,
                                                                 const std::string& timeText)
{
    // A message record's heading, without copies of the body.
    const auto later = [&timeText](LOG_MSG_DATA heading, const SharedText& display) {
        // The same sum Entry reserves, computed from the shared display's size without copying the
        // display.
        const size_t bytes = timeText.size() + heading.sxfy.size() + display->size() + 16;
        return Later{bytes, [timeText, heading = std::move(heading), display] {
                         return Entry(timeText, heading, *display);
                     }};
    };
    // A record whose display text a worker still makes: the entry waits for it.
    const auto waiting = [&timeText](LOG_MSG_DATA heading, const SharedTextFuture& display) {
        // Size 0 and waits set: the display text does not exist yet, so the caller has to run make
        // where blocking is acceptable.
        return Later{0,
                     [timeText, heading = std::move(heading), display] {
                         return Entry(timeText, heading, *display.Get());
                     },
                     true};
    };
    switch (hint) {
    case HINT_RECV_MSG: {
        const auto& received = *static_cast<const RECV_MSG_DATA*>(pointer);
        // Named as FromReceived names it.
        LOG_MSG_DATA heading = FromReceived(RECV_MSG_DATA{received.stream, received.function});
        // Three cases: display still being made gives a waiting Later, no display at all builds
        // the entry now from the SML text, and a ready display gives a Later that shares it.
        if (!received.smlDisplay && received.smlDisplayLater)
            return waiting(std::move(heading), received.smlDisplayLater);
        if (!received.smlDisplay)
            return Made(MessageEntry(timeText, FromReceived(received)));
        return later(std::move(heading), received.smlDisplay);
    }
    case HINT_SEND_MSG: {
        const auto& sent = *static_cast<const LOG_MSG_DATA*>(pointer);
        if (!sent.smlDisplay && sent.smlDisplayLater)
            return waiting(LOG_MSG_DATA{sent.sxfy, sent.name, sent.isSend}, sent.smlDisplayLater);
        if (!sent.smlDisplay)
            return Made(MessageEntry(timeText, sent));
        return later(LOG_MSG_DATA{sent.sxfy, sent.name, sent.isSend}, sent.smlDisplay);
    }
    case HINT_COMM_STATE: {
        // The state code travels in the pointer's value itself, not behind it: a pointer whose
        // value is 2 gives the line for code 2. A code outside 1 to 4 gives no entry.
        std::string line = StateLine(static_cast<int>(reinterpret_cast<intptr_t>(pointer)));
        if (line.empty())
            return std::nullopt;
        return Made(std::move(line));
    }
    case HINT_LOG_TEXT:
        // A null pointer logs an empty line.
        return Made(TextLine(pointer == nullptr ? "" : static_cast<const char*>(pointer)));
    default:
        return std::nullopt;
    }
}
