#pragma once

// The type of an item from the token of its item list text, decided by its
// first character (F, I and U also by the second, H only as the whole token
// "HEX"): the format code, the kind of its values and the bytes per value.
// Inline: the encoder asks it once per item.

#include <cstddef>
#include <string_view>

#include "kest/codec/ItemCodes.h"

namespace codec {

enum class ValueKind { List, Ascii, Binary, Hex, Boolean, Signed, Unsigned, Float };

struct ItemType {
    unsigned char format;
    ValueKind kind;
    std::size_t width; // bytes per value
};

// False when the token names no type.
inline bool ChooseType(std::string_view token, ItemType& type)
{
    auto widthType = [&](unsigned char f1, unsigned char f2, unsigned char f4, unsigned char f8,
                         ValueKind kind) {
        if (token.size() < 2)
            return false;
        switch (token[1]) {
        case '1': type = {f1, kind, 1}; return f1 != 0xFF;
        case '2': type = {f2, kind, 2}; return f2 != 0xFF;
        case '4': type = {f4, kind, 4}; return true;
        case '8': type = {f8, kind, 8}; return true;
        default: return false;
        }
    };
    switch (token[0]) {
    case 'A': type = {ITEM_FORMAT_ASCII, ValueKind::Ascii, 1}; return true;
    // JIS-8 text, as received item text writes it.
    case 'J': type = {ITEM_FORMAT_JIS8, ValueKind::Ascii, 1}; return true;
    case 'B': type = {ITEM_FORMAT_BINARY, ValueKind::Binary, 1}; return true;
    case 'H':
        type = {ITEM_FORMAT_BINARY, ValueKind::Hex, 1};
        return token == "HEX";
    case 'L': type = {ITEM_FORMAT_LIST, ValueKind::List, 0}; return true;
    case 'T': type = {ITEM_FORMAT_BOOLEAN, ValueKind::Boolean, 1}; return true;
    case 'F': return widthType(0xFF, 0xFF, ITEM_FORMAT_F4, ITEM_FORMAT_F8, ValueKind::Float);
    case 'I':
        return widthType(ITEM_FORMAT_I1, ITEM_FORMAT_I2, ITEM_FORMAT_I4, ITEM_FORMAT_I8,
                         ValueKind::Signed);
    case 'U':
        return widthType(ITEM_FORMAT_U1, ITEM_FORMAT_U2, ITEM_FORMAT_U4, ITEM_FORMAT_U8,
                         ValueKind::Unsigned);
    default: return false;
    }
}

}  // namespace codec
