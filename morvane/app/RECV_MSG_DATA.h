#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "morvane/app/SharedText.h"
#include "morvane/app/SharedTextFuture.h"

// One received message, read from the six elements of Kest's message list
// text. Every member has an initialiser, so that a brace list may give only
// the first ones.
struct RECV_MSG_DATA
{
    int32_t stream = 0;
    int32_t function = 0;
    bool wbit = false;          // exactly when element 2 is "1"
    int32_t systemBytes = 0;
    std::string headerHex{};    // the 10 header bytes as hex text; not shown
    std::string smlText{};      // the received item text
    // The SML display text of smlText when the sender made it already, so
    // that the log and the history, which both show it, convert it only once
    // (and share it).
    SharedText smlDisplay{};
    // Or that text still being made on a worker (a large message): the views
    // take it once it is ready. That worker holds the item text; smlText is
    // then empty.
    SharedTextFuture smlDisplayLater{};

    bool operator==(const RECV_MSG_DATA&) const = default;
};
