#pragma once

#include <string>
#include <string_view>

// Flag texts of a stored message. Only the exact "auto" and "reply" count as
// set: files written by hand or by older versions may hold anything else.
inline constexpr std::string_view kAutoReplyFlag = "auto";
inline constexpr std::string_view kNeedsReplyFlag = "reply";
inline constexpr std::string_view kFlagNotSet = "no";

// One stored message of the library. A plain value: copies are deep and the
// record owns its texts. The texts are bytes in the file's code page and are
// never transcoded here.
struct SML_DATA
{
    std::string sxfy;       // the message's own sxfy text, as its begin line had it
    std::string name;       // unique within its group, case-sensitive
    std::string autoFlag;   // "auto" when this is the group's automatic reply
    std::string smlText;    // item list text; lines separated by CR LF
    std::string replyFlag;  // "reply" when sent with the W-bit set

    bool IsAutoReply() const { return autoFlag == kAutoReplyFlag; }
    bool NeedsReply() const { return replyFlag == kNeedsReplyFlag; }

    bool operator==(const SML_DATA&) const = default;
};
