#include "kest/codec/ItemEncoder.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/BufferWriter.h"
#include "common/ListReader.h"
#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemHeader.h"
#include "kest/codec/NumberText.h"

// The text is read one element at a time (common::ListReader), so that no
// value is copied before it is encoded. Codes still come in text order: a
// malformed element anywhere in an item's own text comes before every other
// code of that item, as when the text was split whole before encoding.

namespace {

using BodyWriter = common::BufferWriter<std::vector<unsigned char>>;

enum class ValueKind { List, Ascii, Binary, Hex, Boolean, Signed, Unsigned, Float };

struct ItemType {
    unsigned char format;
    ValueKind kind;
    std::size_t width; // bytes per value
};

bool ChooseType(std::string_view token, ItemType& type)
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

// Room for the header in front of data whose length is known only once
// the data is written: the header that the longest data the text could
// give needs (each element takes at least one character and a blank), so
// that small items never move; FinishItem closes what is left of the gap.
struct OpenItem {
    std::size_t start;
    std::size_t room;
};

OpenItem Open(BodyWriter& out, std::size_t textSize, std::size_t width)
{
    const std::size_t size = ItemHeaderSize((textSize + 1) / 2 * width);
    const std::size_t room = size == 0 ? kItemHeaderMax : size;
    const std::size_t start = out.Used();
    out.Take(room);
    return {start, room};
}

int FinishItem(BodyWriter& out, const OpenItem& item, unsigned char format, std::size_t length)
{
    const std::size_t size = ItemHeaderSize(length);
    if (size == 0)
        return KEST_ERR_ITEM_TOO_LONG;
    unsigned char* at = out.At(item.start);
    if (size < item.room) {
        const std::size_t data = out.Used() - item.start - item.room;
        std::memmove(at + size, at + item.room, data);
        out.CutTo(item.start + size + data);
    }
    WriteItemHeader(at, format, length);
    return 0;
}

void PutBigEndian(BodyWriter& out, uint64_t bits, std::size_t width)
{
    unsigned char* at = out.Take(width);
    for (std::size_t i = 0; i < width; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * (width - 1 - i)));
}

// The bits of one integer value of the given width, by the reading rules of
// the header.
uint64_t IntegerBits(std::string_view text, ValueKind kind, std::size_t width)
{
    if (width <= 2)
        return static_cast<uint32_t>(ReadInt32(text));
    if (width == 4)
        return kind == ValueKind::Unsigned ? ReadUnsigned32(text)
                                           : static_cast<uint32_t>(ReadInt32(text));
    return kind == ValueKind::Unsigned ? ReadUnsigned64(text)
                                       : static_cast<uint64_t>(ReadInt64(text));
}

uint64_t FloatBits(std::string_view text, std::size_t width)
{
    const double value = ReadDouble(text);
    if (width == 4)
        return std::bit_cast<uint32_t>(static_cast<float>(value));
    return std::bit_cast<uint64_t>(value);
}

// Encodes one item list text into a body. The texts of nested items are
// read as their lists are read, each once; every reader keeps a malformed
// element to itself, and the encoding reports the one that counts: a list
// whose own text is malformed further on gives that, not what a child before
// it found, as when every text was split whole before its children.
class TextEncoder {
public:
    explicit TextEncoder(BodyWriter& out) : m_out(out) {}

    // The code of the item; for a malformed element its debugger text is
    // written.
    int Encode(std::string_view text)
    {
        const int code = EncodeText(text, 1);
        if (m_malformed.code != 0 && m_malformed.code == code)
            common::ReportListError(m_malformed);
        return code;
    }

private:
    int EncodeText(std::string_view text, int depth);
    int EncodeList(common::ListReader& reader, std::string_view text, int depth);
    int EncodeSingle(const ItemType& type, common::ListReader& reader);
    int EncodeValues(const ItemType& type, common::ListReader& reader, std::string_view text);
    int Finish(common::ListReader& reader, int code);

    BodyWriter& m_out;
    common::ListError m_malformed;  // the malformed element last met
};

// Reads the rest of the item's text: a malformed element there is the
// code, else `code` stands.
int TextEncoder::Finish(common::ListReader& reader, int code)
{
    while (reader.Next()) {
    }
    if (reader.Code() == 0)
        return code;
    m_malformed = reader.Error();
    return static_cast<int>(reader.Code());
}

// Recursion is bounded: a list deeper than ITEM_MAX_DEPTH is refused before
// its children are looked at.
int TextEncoder::EncodeText(std::string_view text, int depth)
{
    common::ListReader reader(text, common::ListReader::Reporting::Later);
    if (!reader.Next())
        return Finish(reader, 0);
    const std::string_view token = TrimSpaces(reader.Text());
    if (token.empty())
        return Finish(reader, 0);
    ItemType type{};
    if (!ChooseType(token, type))
        return Finish(reader, KEST_ERR_BAD_TYPE);
    if (depth > ITEM_MAX_DEPTH)
        return Finish(reader, KEST_ERR_TOO_DEEP);
    switch (type.kind) {
    case ValueKind::List: return EncodeList(reader, text, depth);
    case ValueKind::Ascii:
    case ValueKind::Hex: return EncodeSingle(type, reader);
    default: return EncodeValues(type, reader, text);
    }
}

// The children, each encoded at the next free byte; children without an
// item ('L {} {}') write nothing and are not counted. A child's code ends
// the encoding, once the rest of the list's text is known to be well formed.
int TextEncoder::EncodeList(common::ListReader& reader, std::string_view text, int depth)
{
    const OpenItem item = Open(m_out, text.size(), 1);
    std::size_t children = 0;
    while (reader.Next()) {
        const std::size_t before = m_out.Used();
        if (const int code = EncodeText(reader.Text(), depth + 1); code != 0)
            return Finish(reader, code);
        if (m_out.Used() != before)
            ++children;
    }
    if (const int code = Finish(reader, 0); code != 0)
        return code;
    return FinishItem(m_out, item, ITEM_FORMAT_LIST, children);
}

// Element 1 is the whole value (ASCII text, or HEX digits two per byte);
// further elements are only read for their form.
int TextEncoder::EncodeSingle(const ItemType& type, common::ListReader& reader)
{
    const std::string_view value = reader.Next() ? reader.Text() : std::string_view();
    const std::size_t length = type.kind == ValueKind::Ascii ? value.size() : value.size() / 2;
    const std::size_t size = ItemHeaderSize(length);
    if (size == 0)
        return Finish(reader, KEST_ERR_ITEM_TOO_LONG);
    WriteItemHeader(m_out.Take(size), type.format, length);
    unsigned char* data = m_out.Take(length);
    if (type.kind == ValueKind::Ascii) {
        if (length > 0)
            std::memcpy(data, value.data(), length);
    } else {
        for (std::size_t i = 0; i < length; ++i)
            data[i] = HexPairToByte(value[2 * i], value[2 * i + 1]);
    }
    return Finish(reader, 0);
}

// One value per element. A value that is refused stops the writing, but
// the text is read on: a malformed element after it comes first, then an
// item too long, then the refused value.
int TextEncoder::EncodeValues(const ItemType& type, common::ListReader& reader,
                              std::string_view text)
{
    const OpenItem item = Open(m_out, text.size(), type.width);
    std::size_t count = 0;
    int refused = 0;
    while (reader.Next()) {
        ++count;
        if (refused != 0)
            continue;
        const std::string_view value = reader.Text();
        switch (type.kind) {
        case ValueKind::Boolean: m_out.Put(value == "1" ? 1 : 0); break;
        case ValueKind::Binary: m_out.Put(ParseBinaryValue(value, refused)); break;
        case ValueKind::Float: PutBigEndian(m_out, FloatBits(value, type.width), type.width); break;
        default: PutBigEndian(m_out, IntegerBits(value, type.kind, type.width), type.width); break;
        }
    }
    if (const int code = Finish(reader, 0); code != 0)
        return code;
    if (count > ITEM_MAX_LENGTH / type.width)
        return KEST_ERR_ITEM_TOO_LONG;
    if (refused != 0)
        return refused;
    return FinishItem(m_out, item, type.format, count * type.width);
}

int EncodeInto(std::string_view text, std::vector<unsigned char>& body)
{
    // Item text mostly takes more bytes than the body it gives (not numbers
    // of a digit or two, for which the writer grows).
    BodyWriter out(body, text.size());
    const std::size_t start = out.Used();
    const int code = TextEncoder(out).Encode(text);
    if (code != 0)
        out.CutTo(start);
    return code;
}

}  // namespace

int EncodeItemText(const char* itemText, std::vector<unsigned char>& body)
{
    if (itemText == nullptr)
        return 0;
    return EncodeInto(itemText, body);
}

int EncodeItemText(const std::string& itemText, std::vector<unsigned char>& body)
{
    // The text ends at its first zero byte, as a C string would.
    const std::string_view text(itemText);
    return EncodeInto(text.substr(0, text.find('\0')), body);
}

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
    return static_cast<unsigned char>(ReadInt32(value));
}

unsigned char HexPairToByte(char high, char low)
{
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
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}
