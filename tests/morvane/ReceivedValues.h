#pragma once

// A received S6F11 body whose values the log and the history must show as
// they came: a list of 21 children, among them U4 and U8 values with their
// top bit set, text items with zero bytes, JIS-8 items, a UTF-8 and a GBK
// text side by side, and F4 and F8 extremes.

#include <cstdint>
#include <string>
#include <vector>

struct ReceivedValue
{
    const char* what;
    std::vector<uint8_t> item;  // the item on the wire
    std::string line;           // its line of the SML display text, without indent
    std::string shown;          // that line as the screen shows it, in UTF-8
};

const std::vector<ReceivedValue>& ReceivedValues();

// The list of all of them, as a message body.
std::vector<uint8_t> ReceivedValuesBody();

// The SML display text of that body: as bytes, and as the screen shows it
// (UTF-8).
std::string ReceivedValuesDisplay();
std::string ReceivedValuesShown();
