#pragma once

#include <optional>
#include <string>

#include "morvane/app/SharedText.h"
#include "morvane/app/SharedTextFuture.h"

// One log entry and one history row. Every member has an initialiser, so
// that a brace list may give only the first ones.
struct LOG_MSG_DATA
{
    std::string sxfy{};     // "S1F13"
    std::string name{};     // stored message's name; for a received one see the views
    bool isSend = false;    // sent by this program
    std::string smlText{};  // item list text when sent, received item text when received
    // The SML display text of smlText when the sender made it already, so
    // that the log and the history, which both show it, convert it only once
    // (and share it).
    SharedText smlDisplay{};
    // Or that text still being made on a worker (a large message sent from
    // the window): the views take it once it is ready. That worker holds
    // the item text; smlText is then empty.
    SharedTextFuture smlDisplayLater{};

    bool operator==(const LOG_MSG_DATA&) const = default;
};
