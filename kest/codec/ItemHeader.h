#pragma once

// The SEMI E5 item header: one format byte (format code in the upper six
// bits, number of length bytes 1-3 in the lower two) followed by the length,
// most significant byte first. Lengths 0-254 take one length byte,
// 255-65534 two and 65535-16777214 three.

#include <cstddef>

// The largest header: the format byte and three length bytes.
constexpr std::size_t kItemHeaderMax = 4;

// The header size for an item of `length` (2, 3 or 4), or 0 when the length
// is above ITEM_MAX_LENGTH and no header can announce it.
std::size_t ItemHeaderSize(std::size_t length);

// Writes the header at out (room for 4 bytes) and returns its size; writes
// nothing and returns 0 when the length is above ITEM_MAX_LENGTH.
std::size_t WriteItemHeader(unsigned char* out, unsigned char format, std::size_t length);

struct ItemHeader {
    unsigned char format = 0; // format code, length-byte bits clear
    std::size_t length = 0;   // data bytes, or children of a list
    std::size_t size = 0;     // header bytes: 1 + number of length bytes
};

enum class ItemHeaderStatus {
    Ok,            // header filled; its data may still run past the end
    NoLengthBytes, // the format byte says 0 length bytes
    Truncated,     // no byte at all, or the length bytes run past the end
};

// Reads the header of the item at data, of which `available` bytes exist.
ItemHeaderStatus ParseItemHeader(const unsigned char* data, std::size_t available,
                                 ItemHeader& header);
