// Today's item encoder, kept as the reference that the differential fuzz
// target holds the encoder against. Test code only.

#include "reference/ReferenceItemCodec.h"

#include <bit>
#include <cstdint>

#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemHeader.h"
#include "reference/ReferenceListText.h"

namespace reference {

namespace {

// How the values after the type token become bytes; the token alone decides the kind.
enum class ValueKind { List, Ascii, Binary, Hex, Boolean, Signed, Unsigned, Float };

// A chosen item format with its value kind and the byte count of one value; width is 0 for a list
// and 1 for text, hex, binary and boolean items.
struct ItemType {
    unsigned char format;
    ValueKind kind;
    std::size_t width; // bytes per value
};

bool ChooseType(std::string_view token, ItemType& type)
{
    // 0xFF marks a width the family lacks, so F1 and F2 store a type but report failure.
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

using Bytes = std::vector<unsigned char>;

// Writes only the low width bytes of bits, most significant first, so higher bits are dropped:
// bits 0x1234 with width 1 puts the single byte 0x34.
void PutBigEndian(Bytes& out, uint64_t bits, std::size_t width)
{
    for (std::size_t i = width; i-- > 0;)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

// A size of 0 from WriteItemHeader means the length does not fit; that is reported as
// KEST_ERR_ITEM_TOO_LONG and nothing is appended.
int PutHeader(Bytes& out, unsigned char format, std::size_t length)
{
    unsigned char header[4];
    const std::size_t size = WriteItemHeader(header, format, length);
    if (size == 0)
        return KEST_ERR_ITEM_TOO_LONG;
    out.insert(out.end(), header, header + size);
    return 0;
}

// The bits of one integer value of the given width, by the reading rules of
// the header.
uint64_t IntegerBits(const std::string& text, ValueKind kind, std::size_t width)
{
    // One- and two-byte values are read as 32-bit signed and cut down by PutBigEndian, so "-1" for
    // I1 becomes 0xFFFFFFFF and then the byte 0xFF.
    if (width <= 2)
        return static_cast<uint32_t>(ReadInt32(text.c_str()));
    if (width == 4)
        return kind == ValueKind::Unsigned ? ReadUnsigned32(text.c_str())
                                           : static_cast<uint32_t>(ReadInt32(text.c_str()));
    // Eight-byte unsigned values go through the unsigned reader, so values above INT64_MAX keep
    // their bits.
    return kind == ValueKind::Unsigned ? ReadUnsigned64(text.c_str())
                                       : static_cast<uint64_t>(ReadInt64(text.c_str()));
}

uint64_t FloatBits(const std::string& text, std::size_t width)
{
    // Four-byte floats are read as double and narrowed to float before their bits are taken.
    const double value = ReadDouble(text.c_str());
    if (width == 4)
        return std::bit_cast<uint32_t>(static_cast<float>(value));
    return std::bit_cast<uint64_t>(value);
}

int EncodeElements(const std::vector<std::string>& elements, int depth, Bytes& out);

// Each child after the token is encoded into out first, and only children that added bytes are
// counted, so a child with an empty or blank token is neither written nor counted. On an error out
// keeps the partial children; EncodeSplit drops them.
int EncodeList(const std::vector<std::string>& elements, int depth, Bytes& out)
{
    const std::size_t start = out.size();
    std::size_t children = 0;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        std::vector<std::string> child;
        if (const int code = ListSplit(elements[i], child); code != 0)
            return code;
        const std::size_t before = out.size();
        if (const int code = EncodeElements(child, depth + 1, out); code != 0)
            return code;
        if (out.size() != before)
            ++children;
    }
    // The count is known only now: put the header in front of the children.
    unsigned char header[4];
    const std::size_t size = WriteItemHeader(header, ITEM_FORMAT_LIST, children);
    if (size == 0)
        return KEST_ERR_ITEM_TOO_LONG;
    // Inserting at start moves the children behind the header; two children give an L header with
    // count 2 in front of both.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), header, header + size);
    return 0;
}

int EncodeValues(const ItemType& type, const std::vector<std::string>& elements, Bytes& out)
{
    // elements[0] is the type token, so count is the number of values; EncodeElements has already
    // made sure elements is not empty.
    const std::size_t count = elements.size() - 1;
    switch (type.kind) {
    case ValueKind::Ascii: {
        const std::string empty;
        // A text item takes only the first value; further values are ignored, and no value gives
        // an empty item.
        const std::string& text = count > 0 ? elements[1] : empty;
        if (const int code = PutHeader(out, type.format, text.size()); code != 0)
            return code;
        out.insert(out.end(), text.begin(), text.end());
        return 0;
    }
    case ValueKind::Hex: {
        const std::string digits = count > 0 ? elements[1] : std::string();
        // Two hex digits make one byte and a trailing odd digit is dropped, so "ABC" gives the
        // single byte 0xAB.
        const std::size_t n = digits.size() / 2;
        if (const int code = PutHeader(out, type.format, n); code != 0)
            return code;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(HexPairToByte(digits[2 * i], digits[2 * i + 1]));
        return 0;
    }
    case ValueKind::Binary:
    case ValueKind::Boolean: {
        if (const int code = PutHeader(out, type.format, count); code != 0)
            return code;
        for (std::size_t i = 1; i <= count; ++i) {
            if (type.kind == ValueKind::Boolean) {
                // Only the exact text "1" is true; anything else gives 0.
                out.push_back(elements[i] == "1" ? 1 : 0);
                continue;
            }
            int error = 0;
            // The byte is pushed before the error is checked; EncodeSplit removes it along with
            // the rest.
            out.push_back(ParseBinaryValue(elements[i], error));
            if (error != 0)
                return error;
        }
        return 0;
    }
    default: {
        // Comparing against ITEM_MAX_LENGTH divided by width before multiplying keeps count times
        // width from overflowing.
        if (count > ITEM_MAX_LENGTH / type.width)
            return KEST_ERR_ITEM_TOO_LONG;
        if (const int code = PutHeader(out, type.format, count * type.width); code != 0)
            return code;
        for (std::size_t i = 1; i <= count; ++i) {
            const uint64_t bits = type.kind == ValueKind::Float
                                      ? FloatBits(elements[i], type.width)
                                      : IntegerBits(elements[i], type.kind, type.width);
            PutBigEndian(out, bits, type.width);
        }
        return 0;
    }
    }
}

// Recursion is bounded: a list deeper than ITEM_MAX_DEPTH is refused before
// its children are looked at.
int EncodeElements(const std::vector<std::string>& elements, int depth, Bytes& out)
{
    if (elements.empty())
        return 0;
    // An empty or all-blank token gives no bytes and no error, which is how a list child adds
    // nothing.
    const std::string_view token = TrimSpaces(elements[0]);
    if (token.empty())
        return 0;
    ItemType type{};
    if (!ChooseType(token, type))
        return KEST_ERR_BAD_TYPE;
    // The type is checked before the depth, so an unknown token deeper than ITEM_MAX_DEPTH still
    // gives KEST_ERR_BAD_TYPE; leaf items are held to the depth limit too.
    if (depth > ITEM_MAX_DEPTH)
        return KEST_ERR_TOO_DEEP;
    if (type.kind == ValueKind::List)
        return EncodeList(elements, depth, out);
    return EncodeValues(type, elements, out);
}

// A split error returns before body is touched; on an encoding error body is cut back to its size
// on entry, so bytes already there stay and nothing partial follows them.
int EncodeSplit(int splitCode, const std::vector<std::string>& elements, Bytes& body)
{
    if (splitCode != 0)
        return splitCode;
    const std::size_t start = body.size();
    const int code = EncodeElements(elements, 1, body);
    if (code != 0)
        body.resize(start);
    return code;
}

}  // namespace

int EncodeItemText(const char* itemText, std::vector<unsigned char>& body)
{
    std::vector<std::string> elements;
    const int split = ListSplit(itemText, elements);
    return EncodeSplit(split, elements, body);
}

// ListSplit's string form passes c_str, so text after an embedded zero byte is never read.
int EncodeItemText(const std::string& itemText, std::vector<unsigned char>& body)
{
    std::vector<std::string> elements;
    const int split = ListSplit(itemText, elements);
    return EncodeSplit(split, elements, body);
}

// Surrounding blanks are trimmed first. 0x or 0X with one or two hex digits is hex, "0x5" giving
// 0x05; a bare "0x" or three or more digits give KEST_ERR_BAD_HEX. Otherwise only decimal digits
// are accepted and the low byte is kept, so "256" gives 0.
unsigned char ParseBinaryValue(std::string_view value, int& error)
{
    error = 0;
    value = TrimSpaces(value);
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        if (value.size() == 3)
            return HexPairToByte('0', value[2]);
        if (value.size() == 4)
            return HexPairToByte(value[2], value[3]);
        error = KEST_ERR_BAD_HEX;
        return 0;
    }
    for (const char c : value) {
        if (c < '0' || c > '9') {
            error = KEST_ERR_BAD_DECIMAL;
            return 0;
        }
    }
    return static_cast<unsigned char>(ReadInt32(std::string(value).c_str()));
}

unsigned char HexPairToByte(char high, char low)
{
    // A character that is not a hex digit counts as 0, so the pair 'G','1' gives 0x01 with no
    // error.
    auto digit = [](char c) -> unsigned {
        if (c >= '0' && c <= '9')
            return static_cast<unsigned>(c - '0');
        if (c >= 'A' && c <= 'F')
            return static_cast<unsigned>(c - 'A' + 10);
        if (c >= 'a' && c <= 'f')
            return static_cast<unsigned>(c - 'a' + 10);
        return 0;
    };
    return static_cast<unsigned char>(digit(high) * 16 + digit(low));
}

std::string_view TrimSpaces(std::string_view text)
{
    // Only the blank character is trimmed, not tabs or newlines; an all-blank text gives an empty
    // view.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace reference
