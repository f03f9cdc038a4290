#pragma once

// SEMI E5 item formats, the limits of the item codec and the codes it
// returns. Codes 2001-2004 (malformed list text) come from the list split
// and are passed up unchanged.

#include <cstddef>

// Format codes: the format byte with its two length-byte bits clear.
constexpr unsigned char ITEM_FORMAT_LIST = 0x00;
constexpr unsigned char ITEM_FORMAT_BINARY = 0x20;
constexpr unsigned char ITEM_FORMAT_BOOLEAN = 0x24;
constexpr unsigned char ITEM_FORMAT_ASCII = 0x40;
constexpr unsigned char ITEM_FORMAT_JIS8 = 0x44;
constexpr unsigned char ITEM_FORMAT_CHAR2 = 0x48;
constexpr unsigned char ITEM_FORMAT_I8 = 0x60;
constexpr unsigned char ITEM_FORMAT_I1 = 0x64;
constexpr unsigned char ITEM_FORMAT_I2 = 0x68;
constexpr unsigned char ITEM_FORMAT_I4 = 0x70;
constexpr unsigned char ITEM_FORMAT_F8 = 0x80;
constexpr unsigned char ITEM_FORMAT_F4 = 0x90;
constexpr unsigned char ITEM_FORMAT_U8 = 0xA0;
constexpr unsigned char ITEM_FORMAT_U1 = 0xA4;
constexpr unsigned char ITEM_FORMAT_U2 = 0xA8;
constexpr unsigned char ITEM_FORMAT_U4 = 0xB0;

// The largest item length that three length bytes can announce (data bytes,
// or children for a list).
constexpr std::size_t ITEM_MAX_LENGTH = 16777214;

// The deepest an item may stand: the top item is at depth 1, a child of a
// list one deeper than the list. Deeper items are refused by the encoder
// and make a received body illegal.
constexpr int ITEM_MAX_DEPTH = 256;

enum KestCodecCode : int {
    KEST_ERR_BAD_TYPE = 30040,      // the type token is not accepted
    KEST_ERR_BAD_HEX = 30045,       // a Binary value 0x.. without one or two digits
    KEST_ERR_BAD_DECIMAL = 30046,   // a Binary value with a character that is no digit
    KEST_ERR_BUFFER_FULL = 30060,   // the body is larger than a message can carry
    KEST_ERR_ITEM_TOO_LONG = 30061, // an item of ITEM_MAX_LENGTH + 1 bytes or children or more
    KEST_ERR_TOO_DEEP = 30062,      // an item deeper than ITEM_MAX_DEPTH
};
