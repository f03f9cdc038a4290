/*
 * Sizes, writes and parses the item header; encoders size a header before writing it, and a parsed
 * length must still be checked against the bytes that follow.
 */
#include "kest/codec/ItemHeader.h"

#include "kest/codec/ItemCodes.h"

std::size_t ItemHeaderSize(std::size_t length)
{
    if (length < 255)
        return 2;
    // Example: 300 is not below 255 but is below 65535, so it takes two length bytes and a header
    // of 3.
    if (length < 65535)
        return 3;
    if (length <= ITEM_MAX_LENGTH)
        return 4;
    return 0;
}

std::size_t WriteItemHeader(unsigned char* out, unsigned char format, std::size_t length)
{
    const std::size_t size = ItemHeaderSize(length);
    if (size == 0)
        return 0;
    const std::size_t lengthBytes = size - 1;
    // The lower two bits hold the length-byte count (1-3), so they are cleared from the format
    // first.
    out[0] = static_cast<unsigned char>((format & 0xFC) | lengthBytes);
    for (std::size_t i = 0; i < lengthBytes; ++i)
        out[1 + i] = static_cast<unsigned char>(length >> (8 * (lengthBytes - 1 - i)));
    return size;
}

ItemHeaderStatus ParseItemHeader(const unsigned char* data, std::size_t available,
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
