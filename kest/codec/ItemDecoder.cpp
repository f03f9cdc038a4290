#include "kest/codec/ItemDecoder.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/ListQuoting.h"
#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemHeader.h"
#include "kest/codec/NumberText.h"

// The text is written straight into the caller's string, a list's children
// in place between the braces that make each of them one list element: a
// received item text always takes braces as a list element (its token
// holds a blank, and whatever it holds was quoted by the list rules, which
// leave braces balanced and no backslash without its character), so no
// child is copied or scanned again on its way into its list.

namespace {

uint64_t LoadBigEndian(const unsigned char* p, std::size_t width)
{
    uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i)
        bits = bits << 8 | p[i];
    return bits;
}

// "type:count ", in one append.
void AppendToken(std::string& text, std::string_view type, std::size_t count)
{
    char token[32];
    type.copy(token, type.size());
    token[type.size()] = ':';
    char* end = std::to_chars(token + type.size() + 1, token + sizeof token, count).ptr;
    *end++ = ' ';
    text.append(token, end);
}

struct NumberFormat {
    unsigned char format;
    const char* type;
    std::size_t width;
    bool isSigned;
    bool isFloat;
    std::size_t longest;  // characters of the longest integer value
};

constexpr NumberFormat kNumberFormats[] = {
    {ITEM_FORMAT_I8, "I8", 8, true, false, 20},  {ITEM_FORMAT_I1, "I1", 1, true, false, 4},
    {ITEM_FORMAT_I2, "I2", 2, true, false, 6},   {ITEM_FORMAT_I4, "I4", 4, true, false, 11},
    {ITEM_FORMAT_F8, "F8", 8, false, true, 0},   {ITEM_FORMAT_F4, "F4", 4, false, true, 0},
    {ITEM_FORMAT_U8, "U8", 8, true, false, 20},  {ITEM_FORMAT_U1, "U1", 1, false, false, 3},
    {ITEM_FORMAT_U2, "U2", 2, false, false, 5},  {ITEM_FORMAT_U4, "U4", 4, true, false, 11},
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

// The value as AppendInteger writes it, and a blank, in one append.
void AppendIntegerAndBlank(std::string& text, int64_t value)
{
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits - 1, value).ptr;
    *end++ = ' ';
    text.append(digits, end);
}

void AppendNumbers(const NumberFormat& number, const unsigned char* data, std::size_t length,
                   std::string& text)
{
    const std::size_t count = length / number.width;
    AppendToken(text, number.type, count);
    if (!number.isFloat)
        text.reserve(text.size() + count * (number.longest + 1));
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t bits = LoadBigEndian(data + i * number.width, number.width);
        if (number.isFloat) {
            const double value = number.width == 4
                                     ? static_cast<double>(std::bit_cast<float>(
                                           static_cast<uint32_t>(bits)))
                                     : std::bit_cast<double>(bits);
            AppendFixed(text, value);
            text.push_back(' ');
        } else {
            AppendIntegerAndBlank(text, number.isSigned ? SignedValue(bits, number.width)
                                                        : static_cast<int64_t>(bits));
        }
    }
}

// "0xHH" per byte, one blank between them.
void AppendBinary(const unsigned char* data, std::size_t length, std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    AppendToken(text, "B", length);
    if (length == 0)
        return;
    const std::size_t at = text.size();
    text.resize(at + 5 * length - 1, ' ');
    char* out = text.data() + at;
    for (std::size_t i = 0; i < length; ++i, out += 5) {
        out[0] = '0';
        out[1] = 'x';
        out[2] = kHex[data[i] >> 4];
        out[3] = kHex[data[i] & 0x0F];
    }
}

void AppendBoolean(const unsigned char* data, std::size_t length, std::string& text)
{
    AppendToken(text, "TF", length);
    const std::size_t at = text.size();
    text.resize(at + 2 * length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        text[at + 2 * i + 1] = data[i] != 0 ? '1' : '0';
}

// The bytes up to the first zero byte, as one list element.
void AppendAscii(const unsigned char* data, std::size_t length, std::string& text)
{
    AppendToken(text, "A", length);
    const void* zero = std::memchr(data, 0, length);
    const std::size_t n =
        zero == nullptr ? length : static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - data);
    common::AppendQuoted(std::string_view(reinterpret_cast<const char*>(data), n), text);
}

// Appends the text of an item that is not a list; false for a format code
// that SEMI E5 does not define.
bool AppendLeaf(unsigned char format, const unsigned char* data, std::size_t length,
                std::string& text)
{
    switch (format) {
    case ITEM_FORMAT_BINARY: AppendBinary(data, length, text); return true;
    case ITEM_FORMAT_BOOLEAN: AppendBoolean(data, length, text); return true;
    case ITEM_FORMAT_ASCII: AppendAscii(data, length, text); return true;
    case ITEM_FORMAT_JIS8:
    case ITEM_FORMAT_CHAR2: return true;
    default:
        if (const NumberFormat* number = FindNumberFormat(format)) {
            AppendNumbers(*number, data, length, text);
            return true;
        }
        return false;
    }
}

// The lists being read, innermost last: how many children each still
// awaits.
class OpenLists {
public:
    bool Empty() const { return m_count == 0; }
    bool Full() const { return m_count >= static_cast<std::size_t>(ITEM_MAX_DEPTH); }
    void Push(std::size_t children) { m_remaining[m_count++] = children; }
    // Counts one finished child of the innermost list: true when that was
    // its last, and the list is closed.
    bool FinishChild()
    {
        if (--m_remaining[m_count - 1] > 0)
            return false;
        --m_count;
        return true;
    }

private:
    std::size_t m_remaining[ITEM_MAX_DEPTH];
    std::size_t m_count = 0;
};

}  // namespace

std::size_t DecodeItemBinary(const unsigned char* data, std::size_t length, std::string& text,
                             bool& illegal)
{
    illegal = true;
    text.clear();
    if (data == nullptr)
        return 0;
    // Most bodies take less than twice their size as text; larger values
    // reserve their own room.
    text.reserve(2 * length + 16);
    OpenLists open;
    std::size_t position = 0;
    for (;;) {
        if (open.Full())
            break;
        const std::size_t left = length - position;
        ItemHeader header;
        if (left < 2 || ParseItemHeader(data + position, left, header) != ItemHeaderStatus::Ok)
            break;
        if (header.length > left - header.size)
            break;
        if (!open.Empty())
            text.push_back('{');
        if (header.format == ITEM_FORMAT_LIST) {
            position += header.size;
            AppendToken(text, "L", header.length);
            if (header.length > 0) {
                open.Push(header.length);
                continue;
            }
        } else {
            if (!AppendLeaf(header.format, data + position + header.size, header.length, text))
                break;
            position += header.size + header.length;
        }
        // Close the finished item, and every list that it was the last
        // child of.
        for (;;) {
            if (open.Empty()) {
                illegal = false;
                return position;
            }
            text.push_back('}');
            if (!open.FinishChild()) {
                text.push_back(' ');
                break;
            }
        }
    }
    text.clear();
    return position;
}

bool DecodeMessageBody(const unsigned char* body, std::size_t length, std::string& text)
{
    text.clear();
    if (body == nullptr || length == 0)
        return false;
    bool illegal = true;
    DecodeItemBinary(body, length, text, illegal);
    return illegal;
}
