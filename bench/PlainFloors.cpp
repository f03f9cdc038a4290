/*
 * Gives the benchmark plain counterparts to the list codec. PlainScan turns blank-separated
 * numbers into bytes, CollectLeaves walks an encoded body once to find its value items, and
 * PlainFormat writes those values back as text. PlainSplit, PlainJoin and PlainCopyWords only move
 * words around. A word is a run of characters ended by a space or the terminating NUL. The leaves
 * CollectLeaves returns point into the body vector, so that vector must outlive them and must not
 * be resized.
 */
#include "bench/PlainFloors.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemHeader.h"

namespace {

const char* SkipBlanks(const char* p)
{
    while (*p == ' ')
        ++p;
    return p;
}

const char* SkipWord(const char* p)
{
    while (*p != '\0' && *p != ' ')
        ++p;
    return p;
}

// Gives the byte width of one value of a format. Any format not listed, binary among them, reads
// one byte per value.
std::size_t ValueWidth(unsigned char format)
{
    switch (format) {
    case ITEM_FORMAT_I2: case ITEM_FORMAT_U2: return 2;
    case ITEM_FORMAT_I4: case ITEM_FORMAT_U4: case ITEM_FORMAT_F4: return 4;
    case ITEM_FORMAT_I8: case ITEM_FORMAT_U8: case ITEM_FORMAT_F8: return 8;
    default: return 1;
    }
}

// Assembles the bytes most significant first, so bytes 01 02 with width 2 give 0x0102 = 258. The
// width is at most 8, so nothing is shifted out.
uint64_t LoadBigEndian(const unsigned char* p, std::size_t width)
{
    uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i)
        bits = bits << 8 | p[i];
    return bits;
}

void FormatValue(unsigned char format, uint64_t bits, std::string& out)
{
    char buffer[400];
    std::to_chars_result result{};
    switch (format) {
    case ITEM_FORMAT_BINARY:
        buffer[0] = '0';
        buffer[1] = 'x';
        result = std::to_chars(buffer + 2, buffer + sizeof buffer, bits, 16);
        break;
    // The low 32 bits are the float's bit pattern; it is widened to double so both float formats
    // print alike.
    case ITEM_FORMAT_F4:
        result = std::to_chars(buffer, buffer + sizeof buffer,
                               static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(bits))),
                               std::chars_format::fixed, 6);
        break;
    case ITEM_FORMAT_F8:
        result = std::to_chars(buffer, buffer + sizeof buffer, std::bit_cast<double>(bits),
                               std::chars_format::fixed, 6);
        break;
    default:
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(bits));
        break;
    }
    out.append(buffer, result.ptr);
    out.push_back(' ');
}

}  // namespace

std::vector<unsigned char> PlainScan(const std::string& text)
{
    std::vector<unsigned char> out;
    const char* p = SkipBlanks(text.c_str());
    while (*p != '\0') {
        char* end = nullptr;
        // Base 0 takes a 0x prefix as hex and a leading 0 as octal. For a word such as 12abc the
        // digits are read, and SkipWord below drops the rest of the word.
        uint64_t value = std::strtoull(p, &end, 0);
        // A word like 3.7 stops strtoull at the point, so it is read again with strtod and
        // truncated, giving 3.
        if (end != p && (*end == '.' || *end == 'e' || *end == 'E'))
            value = static_cast<uint64_t>(std::strtod(p, &end));
        if (end != p)
            out.push_back(static_cast<unsigned char>(value));
        p = SkipBlanks(SkipWord(end));
    }
    return out;
}

std::vector<PlainLeaf> CollectLeaves(const std::vector<unsigned char>& body)
{
    std::vector<PlainLeaf> leaves;
    std::size_t position = 0;
    while (position < body.size()) {
        ItemHeader header;
        // Any header that does not parse ends the walk, so a truncated body yields the leaves
        // found before it.
        if (ParseItemHeader(body.data() + position, body.size() - position, header) !=
            ItemHeaderStatus::Ok)
            break;
        position += header.size;
        // A list has no value bytes of its own, so stepping over its header alone leads into its
        // first child.
        if (header.format == ITEM_FORMAT_LIST)
            continue;
        leaves.push_back({header.format, body.data() + position, header.length});
        position += header.length;
    }
    return leaves;
}

std::string PlainFormat(const std::vector<PlainLeaf>& leaves)
{
    std::string out;
    for (const PlainLeaf& leaf : leaves) {
        if (leaf.format == ITEM_FORMAT_ASCII) {
            out.append(reinterpret_cast<const char*>(leaf.data), leaf.length);
            out.push_back(' ');
            continue;
        }
        const std::size_t width = ValueWidth(leaf.format);
        // A tail shorter than one value is not written: a U4 leaf of 10 bytes gives two values.
        for (std::size_t i = 0; i + width <= leaf.length; i += width)
            FormatValue(leaf.format, LoadBigEndian(leaf.data + i, width), out);
    }
    return out;
}

void PlainSplit(const std::string& text, std::vector<std::string>& words)
{
    words.clear();
    const char* p = SkipBlanks(text.c_str());
    while (*p != '\0') {
        const char* end = SkipWord(p);
        words.emplace_back(p, end);
        p = SkipBlanks(end);
    }
}

std::string PlainJoin(const std::vector<std::string>& texts)
{
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.push_back(' ');
        out += texts[i];
    }
    return out;
}

std::string PlainCopyWords(const std::string& text)
{
    std::string out;
    const char* p = SkipBlanks(text.c_str());
    while (*p != '\0') {
        const char* end = SkipWord(p);
        out.append(p, end);
        // Unlike PlainJoin, a blank follows every word, the last one included.
        out.push_back(' ');
        p = SkipBlanks(end);
    }
    return out;
}
