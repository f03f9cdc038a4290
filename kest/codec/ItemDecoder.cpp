#include "kest/codec/ItemDecoder.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/BufferWriter.h"
#include "common/QuotedMeasure.h"
#include "common/ZeroBytes.h"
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

using common::TextWriter;

uint64_t LoadBigEndian(const unsigned char* p, std::size_t width)
{
    uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i)
        bits = bits << 8 | p[i];
    return bits;
}

// Writes at most `longest` characters through `write` (which returns the
// end of what it wrote) and keeps what it wrote.
template <typename Write>
void WriteUpTo(TextWriter& out, std::size_t longest, Write&& write)
{
    const std::size_t start = out.Used();
    char* at = out.Take(longest);
    out.CutTo(start + static_cast<std::size_t>(write(at) - at));
}

// "type:count ".
void AppendToken(TextWriter& out, std::string_view type, std::size_t count)
{
    WriteUpTo(out, type.size() + 32, [&](char* at) {
        at += type.copy(at, type.size());
        *at++ = ':';
        at = std::to_chars(at, at + 24, count).ptr;
        *at++ = ' ';
        return at;
    });
}

struct NumberFormat {
    unsigned char format;
    const char* type;
    std::size_t width;
    bool isSigned;
    bool isFloat;
};

// U4 and U8 are written in the signed form on purpose: Kest's callers keep
// that text of received items, and the encoder reads it back to the same bits.
constexpr NumberFormat kNumberFormats[] = {
    {ITEM_FORMAT_I8, "I8", 8, true, false},  {ITEM_FORMAT_I1, "I1", 1, true, false},
    {ITEM_FORMAT_I2, "I2", 2, true, false},  {ITEM_FORMAT_I4, "I4", 4, true, false},
    {ITEM_FORMAT_F8, "F8", 8, false, true},  {ITEM_FORMAT_F4, "F4", 4, false, true},
    {ITEM_FORMAT_U8, "U8", 8, true, false},  {ITEM_FORMAT_U1, "U1", 1, false, false},
    {ITEM_FORMAT_U2, "U2", 2, false, false}, {ITEM_FORMAT_U4, "U4", 4, true, false},
};

// The number formats by format code (the code's upper six bits), so that
// a code is looked up once per item without a search.
constexpr std::array<const NumberFormat*, 64> MakeNumberFormatTable()
{
    std::array<const NumberFormat*, 64> table{};
    for (const NumberFormat& number : kNumberFormats)
        table[number.format >> 2] = &number;
    return table;
}

constexpr std::array<const NumberFormat*, 64> kNumberFormatTable = MakeNumberFormatTable();

const NumberFormat* FindNumberFormat(unsigned char format)
{
    return kNumberFormatTable[format >> 2];
}

// Sign-extends the low `width` bytes of bits.
int64_t SignedValue(uint64_t bits, std::size_t width)
{
    const unsigned shift = static_cast<unsigned>(64 - 8 * width);
    return static_cast<int64_t>(bits << shift) >> shift;
}

// Integers as AppendInteger writes them; floats through AppendFloat itself,
// the one place where received floats become text.
void AppendNumbers(const NumberFormat& number, const unsigned char* data, std::size_t length,
                   TextWriter& out)
{
    const std::size_t count = length / number.width;
    AppendToken(out, number.type, count);
    std::string fixed;
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t bits = LoadBigEndian(data + i * number.width, number.width);
        if (number.isFloat) {
            fixed.clear();
            if (number.width == 4)
                AppendFloat(fixed, std::bit_cast<float>(static_cast<uint32_t>(bits)));
            else
                AppendFloat(fixed, std::bit_cast<double>(bits));
            out.Append(fixed);
            out.Put(' ');
        } else {
            const int64_t value =
                number.isSigned ? SignedValue(bits, number.width) : static_cast<int64_t>(bits);
            WriteUpTo(out, 24, [&](char* at) {
                at = std::to_chars(at, at + 23, value).ptr;
                *at++ = ' ';
                return at;
            });
        }
    }
}

// "0xHH" per byte, one blank between them.
void AppendBinary(const unsigned char* data, std::size_t length, TextWriter& out)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    AppendToken(out, "B", length);
    if (length == 0)
        return;
    char* at = out.Take(5 * length - 1);
    for (std::size_t i = 0; i < length; ++i, at += 5) {
        at[0] = '0';
        at[1] = 'x';
        at[2] = kHex[data[i] >> 4];
        at[3] = kHex[data[i] & 0x0F];
        if (i + 1 < length)
            at[4] = ' ';
    }
}

void AppendBoolean(const unsigned char* data, std::size_t length, TextWriter& out)
{
    AppendToken(out, "TF", length);
    char* at = out.Take(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        at[2 * i] = ' ';
        at[2 * i + 1] = data[i] != 0 ? '1' : '0';
    }
}

// A value holding a zero byte, as one list element: in the backslash form,
// each zero byte written "\000", so that the list text carries every byte
// and still holds no zero byte of its own (it crosses C strings on its way
// to the callers). A reader that takes elements as C strings sees the value
// up to its first zero byte.
void AppendWithZeros(std::string_view value, int flags, TextWriter& out)
{
    const int backslashes = flags | common::ELEM_DONT_USE_BRACES;
    std::string escaped(common::QuotedSize(value, backslashes), '\0');
    common::WriteQuoted(value, backslashes, escaped.data());
    common::AppendZerosEscaped(escaped, "\\000", out);
}

// ASCII and JIS-8 items: the bytes as one list element.
void AppendText(std::string_view type, const unsigned char* data, std::size_t length,
                TextWriter& out)
{
    AppendToken(out, type, length);
    const std::string_view text(reinterpret_cast<const char*>(data), length);
    const common::QuotedMeasure quoted = common::MeasureQuoted(text);
    if (quoted.zero) [[unlikely]]
        AppendWithZeros(text, quoted.flags, out);
    else
        common::WriteMeasured(text, quoted, out.Take(quoted.size));
}

// Appends the text of an item that is not a list; false for a format code
// that SEMI E5 does not define.
bool AppendLeaf(unsigned char format, const unsigned char* data, std::size_t length,
                TextWriter& out)
{
    switch (format) {
    case ITEM_FORMAT_BINARY: AppendBinary(data, length, out); return true;
    case ITEM_FORMAT_BOOLEAN: AppendBoolean(data, length, out); return true;
    case ITEM_FORMAT_ASCII: AppendText("A", data, length, out); return true;
    case ITEM_FORMAT_JIS8: AppendText("J", data, length, out); return true;
    case ITEM_FORMAT_CHAR2: return true;
    default:
        if (const NumberFormat* number = FindNumberFormat(format)) {
            AppendNumbers(*number, data, length, out);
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

// Decodes the item at data into `out`; returns the bytes consumed, and
// whether the item was legal in `illegal`.
std::size_t DecodeInto(const unsigned char* data, std::size_t length, TextWriter& out,
                       bool& illegal)
{
    illegal = true;
    OpenLists open;
    std::size_t position = 0;
    for (;;) {
        if (open.Full())
            return position;
        const std::size_t left = length - position;
        ItemHeader header;
        if (left < 2 || ParseItemHeader(data + position, left, header) != ItemHeaderStatus::Ok)
            return position;
        if (header.length > left - header.size)
            return position;
        if (!open.Empty())
            out.Put('{');
        if (header.format == ITEM_FORMAT_LIST) {
            position += header.size;
            AppendToken(out, "L", header.length);
            if (header.length > 0) {
                open.Push(header.length);
                continue;
            }
        } else {
            if (!AppendLeaf(header.format, data + position + header.size, header.length, out))
                return position;
            position += header.size + header.length;
        }
        // Close the finished item, and every list that it was the last
        // child of.
        for (;;) {
            if (open.Empty()) {
                illegal = false;
                return position;
            }
            out.Put('}');
            if (!open.FinishChild()) {
                out.Put(' ');
                break;
            }
        }
    }
}

}  // namespace

std::size_t DecodeItemBinary(const unsigned char* data, std::size_t length, std::string& text,
                             bool& illegal)
{
    illegal = true;
    text.clear();
    if (data == nullptr)
        return 0;
    // Most bodies take less than twice their size as text; the writer grows
    // for the others.
    TextWriter out(text, 2 * length + 16);
    const std::size_t position = DecodeInto(data, length, out, illegal);
    if (illegal)
        out.CutTo(0);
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
