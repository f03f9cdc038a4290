// Today's item decoder, kept as the reference that the differential fuzz
// target holds the decoder against. Test code only. Numbers are written by
// the codec's own AppendInteger and AppendFloat, so that a change of how
// received numbers read applies to both.

#include "reference/ReferenceItemCodec.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/ListQuoting.h"
#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemHeader.h"
#include "kest/codec/NumberText.h"
#include "reference/ReferenceListText.h"

namespace reference {

namespace {

uint64_t LoadBigEndian(const unsigned char* p, std::size_t width)
{
    uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i)
        bits = bits << 8 | p[i];
    return bits;
}

// Quotes one element by the list rules and appends it, with a blank in front
// when the list text already holds an element.
void AppendElement(std::string& list, bool first, const std::string& element)
{
    const char* pointer = element.c_str();
    if (!first)
        list.push_back(' ');
    list += ListJoin(1, &pointer);
}

// A text value as one element: one holding a zero byte in the backslash
// form, each zero byte written "\000".
void AppendTextElement(std::string& list, const std::string& element)
{
    if (element.find('\0') == std::string::npos) {
        AppendElement(list, true, element);
        return;
    }
    std::string quoted;
    ConvertElement(element, ScanElement(element) | common::ELEM_DONT_USE_BRACES, quoted);
    for (const char c : quoted)
        list += c == '\0' ? std::string("\\000") : std::string(1, c);
}

std::string Token(const char* type, std::size_t count)
{
    std::string token(type);
    token.push_back(':');
    AppendInteger(token, static_cast<int64_t>(count));
    token.push_back(' ');
    return token;
}

struct NumberFormat {
    unsigned char format;
    const char* type;
    std::size_t width;
    bool isSigned;
    bool isFloat;
};

constexpr NumberFormat kNumberFormats[] = {
    {ITEM_FORMAT_I8, "I8", 8, true, false},  {ITEM_FORMAT_I1, "I1", 1, true, false},
    {ITEM_FORMAT_I2, "I2", 2, true, false},  {ITEM_FORMAT_I4, "I4", 4, true, false},
    {ITEM_FORMAT_F8, "F8", 8, false, true},  {ITEM_FORMAT_F4, "F4", 4, false, true},
    {ITEM_FORMAT_U8, "U8", 8, true, false},  {ITEM_FORMAT_U1, "U1", 1, false, false},
    {ITEM_FORMAT_U2, "U2", 2, false, false}, {ITEM_FORMAT_U4, "U4", 4, true, false},
};

const NumberFormat* FindNumberFormat(unsigned char format)
{
    for (const NumberFormat& number : kNumberFormats)
        if (number.format == format)
            return &number;
    return nullptr;
}

// Sign-extends the low `width` bytes of bits.
int64_t SignedValue(uint64_t bits, std::size_t width)
{
    const unsigned shift = static_cast<unsigned>(64 - 8 * width);
    return static_cast<int64_t>(bits << shift) >> shift;
}

void AppendNumbers(const NumberFormat& number, const unsigned char* data, std::size_t length,
                   std::string& text)
{
    const std::size_t count = length / number.width;
    text = Token(number.type, count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t bits = LoadBigEndian(data + i * number.width, number.width);
        if (number.isFloat && number.width == 4) {
            AppendFloat(text, std::bit_cast<float>(static_cast<uint32_t>(bits)));
        } else if (number.isFloat) {
            AppendFloat(text, std::bit_cast<double>(bits));
        } else {
            AppendInteger(text, number.isSigned ? SignedValue(bits, number.width)
                                                : static_cast<int64_t>(bits));
        }
        text.push_back(' ');
    }
}

// The text of an item that is not a list; false for a format code that
// SEMI E5 does not define.
bool LeafText(unsigned char format, const unsigned char* data, std::size_t length,
              std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    switch (format) {
    case ITEM_FORMAT_BINARY:
        text = Token("B", length);
        for (std::size_t i = 0; i < length; ++i) {
            if (i > 0)
                text.push_back(' ');
            const char digits[] = {'0', 'x', kHex[data[i] >> 4], kHex[data[i] & 0x0F]};
            text.append(digits, sizeof digits);
        }
        return true;
    case ITEM_FORMAT_BOOLEAN:
        text = Token("TF", length);
        for (std::size_t i = 0; i < length; ++i)
            text.append(data[i] != 0 ? " 1" : " 0");
        return true;
    case ITEM_FORMAT_ASCII:
    case ITEM_FORMAT_JIS8:
        text = Token(format == ITEM_FORMAT_ASCII ? "A" : "J", length);
        AppendTextElement(text, std::string(reinterpret_cast<const char*>(data), length));
        return true;
    case ITEM_FORMAT_CHAR2:
        text.clear();
        return true;
    default:
        if (const NumberFormat* number = FindNumberFormat(format)) {
            AppendNumbers(*number, data, length, text);
            return true;
        }
        return false;
    }
}

// A list whose children are still being read.
struct OpenList {
    std::string text;      // token and the children read so far
    std::size_t remaining; // children still to come
    bool first;            // no child appended yet
};

}  // namespace

std::size_t DecodeItemBinary(const unsigned char* data, std::size_t length, std::string& text,
                             bool& illegal)
{
    illegal = true;
    text.clear();
    if (data == nullptr)
        return 0;
    std::vector<OpenList> open;
    std::size_t position = 0;
    for (;;) {
        if (open.size() >= static_cast<std::size_t>(ITEM_MAX_DEPTH))
            return position;
        const std::size_t left = length - position;
        ItemHeader header;
        if (left < 2 || ParseItemHeader(data + position, left, header) != ItemHeaderStatus::Ok)
            return position;
        if (header.length > left - header.size)
            return position;
        std::string item;
        if (header.format == ITEM_FORMAT_LIST) {
            position += header.size;
            item = Token("L", header.length);
            if (header.length > 0) {
                open.push_back({std::move(item), header.length, true});
                continue;
            }
        } else {
            if (!LeafText(header.format, data + position + header.size, header.length, item))
                return position;
            position += header.size + header.length;
        }
        // Hand the finished item to its list; a list that got its last child
        // is finished in turn.
        while (!open.empty()) {
            OpenList& parent = open.back();
            AppendElement(parent.text, parent.first, item);
            parent.first = false;
            if (--parent.remaining > 0)
                break;
            item = std::move(parent.text);
            open.pop_back();
        }
        if (open.empty()) {
            text = std::move(item);
            illegal = false;
            return position;
        }
    }
}

bool DecodeMessageBody(const unsigned char* body, std::size_t length, std::string& text)
{
    text.clear();
    if (body == nullptr || length == 0)
        return false;
    bool illegal = true;
    DecodeItemBinary(body, length, text, illegal);
    if (illegal)
        text.clear();
    return illegal;
}

}  // namespace reference
