#pragma once

// The SEMI E5 item header: one format byte (format code in the upper six
// bits, number of length bytes 1-3 in the lower two) followed by the length,
// most significant byte first. Lengths 0-254 take one length byte,
// 255-65534 two and 65535-16777214 three.

// Inline: the codec asks for every item.

#include <cstddef>

#include "kest/codec/ItemCodes.h"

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

inline std::size_t ItemHeaderSize(std::size_t length)
{
    if (length < 255)
        return 2;
    if (length < 65535)
        return 3;
    if (length <= ITEM_MAX_LENGTH)
        return 4;
    return 0;
}

inline std::size_t WriteItemHeader(unsigned char* out, unsigned char format, std::size_t length)
{
    const std::size_t size = ItemHeaderSize(length);
    if (size == 0)
        return 0;
    const std::size_t lengthBytes = size - 1;
    out[0] = static_cast<unsigned char>((format & 0xFC) | lengthBytes);
    for (std::size_t i = 0; i < lengthBytes; ++i)
        out[1 + i] = static_cast<unsigned char>(length >> (8 * (lengthBytes - 1 - i)));
    return size;
}

inline ItemHeaderStatus ParseItemHeader(const unsigned char* data, std::size_t available,
                                        ItemHeader& header)
{
    if (data == nullptr || available == 0)
        return ItemHeaderStatus::Truncated;
    const std::size_t lengthBytes = data[0] & 0x03;
    if (lengthBytes == 0)
        return ItemHeaderStatus::NoLengthBytes;
    if (1 + lengthBytes > available)
        return ItemHeaderStatus::Truncated;
    std::size_t length = 0;
    for (std::size_t i = 0; i < lengthBytes; ++i)
        length = length << 8 | data[1 + i];
    header.format = static_cast<unsigned char>(data[0] & 0xFC);
    header.length = length;
    header.size = 1 + lengthBytes;
    return ItemHeaderStatus::Ok;
}
