/*
 * Maps the interface's item type codes to SEMI E5 format codes and value widths through one fixed
 * table of 14 entries. Both lookups search the table linearly and return pointers into it, which
 * stay valid for the whole program. GetItemFormatCode is built on FindItemType.
 */
#include "quenlet/QuenletItemType.h"

#include <array>

#include "kest/codec/ItemCodes.h"
#include "quenlet/quenlet.h"

namespace {

// Lookups return the first entry that matches. The rows follow the type-code order, which is why
// F8 (32) comes before F4 (33).
constexpr std::array<QuenletItemType, 14> kItemTypes{{
    {QL_TYPE_LIST, ITEM_FORMAT_LIST, 0},
    {QL_TYPE_BINARY, ITEM_FORMAT_BINARY, 1},
    {QL_TYPE_BOOLEAN, ITEM_FORMAT_BOOLEAN, 1},
    {QL_TYPE_ASCII, ITEM_FORMAT_ASCII, 1},
    {QL_TYPE_I1, ITEM_FORMAT_I1, 1},
    {QL_TYPE_I2, ITEM_FORMAT_I2, 2},
    {QL_TYPE_I4, ITEM_FORMAT_I4, 4},
    {QL_TYPE_I8, ITEM_FORMAT_I8, 8},
    {QL_TYPE_F8, ITEM_FORMAT_F8, 8},
    {QL_TYPE_F4, ITEM_FORMAT_F4, 4},
    {QL_TYPE_U1, ITEM_FORMAT_U1, 1},
    {QL_TYPE_U2, ITEM_FORMAT_U2, 2},
    {QL_TYPE_U4, ITEM_FORMAT_U4, 4},
    {QL_TYPE_U8, ITEM_FORMAT_U8, 8},
}};

}  // namespace

// An unknown code falls through all 14 entries and gives null.
const QuenletItemType* FindItemType(int type)
{
    for (const QuenletItemType& entry : kItemTypes) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

const QuenletItemType* FindItemFormat(unsigned char format)
{
    // The format is compared whole, so the caller must clear the length-byte bits first; otherwise
    // no entry matches.
    for (const QuenletItemType& entry : kItemTypes) {
        if (entry.format == format)
            return &entry;
    }
    return nullptr;
}

unsigned char GetItemFormatCode(int type)
{
    const QuenletItemType* entry = FindItemType(type);
    // An unknown type, such as 5, gives 0 instead of a null entry.
    return entry == nullptr ? 0 : entry->format;
}
