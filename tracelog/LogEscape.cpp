/*
 * Copies bytes into a line in one pass. Each byte is kept, doubled if it is a backslash, or
 * written as \xHH. A lead byte of 0x80 or more keeps its whole sequence only when
 * Utf8SequenceLength finds it well formed.
 */
#include "tracelog/LogEscape.h"

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at data (lead byte >= 0x80),
// or 0 when there is none.
size_t Utf8SequenceLength(const unsigned char* data, size_t available)
{
    const unsigned char lead = data[0];
    size_t length = 0;
    // The second-byte limits rule out overlong forms, surrogates and code points above U+10FFFF.
    // For example, ED A0 80 fails because A0 is above 9F.
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        // Continuation bytes 80–BF, the overlong leads C0–C1 and F5–FF start no sequence.
        return 0;
    }
    // A sequence cut short by the end of the data is not well formed.
    if (available < length || data[1] < low || data[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(data[i]))
            return 0;
    return length;
}

void AppendHex(std::string& out, unsigned char byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Uses upper-case digits, so a line feed becomes \x0A.
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

void AppendEscaped(std::string& out, const unsigned char* data, size_t length)
{
    if (data == nullptr)
        return;
    size_t i = 0;
    while (i < length) {
        const unsigned char byte = data[i];
        if (byte == '\\') {
            out += "\\\\";
            ++i;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++i;
        } else if (const size_t n = byte >= 0x80 ? Utf8SequenceLength(data + i, length - i) : 0) {
            out.append(reinterpret_cast<const char*>(data + i), n);
            i += n;
        } else {
            AppendHex(out, byte);
            ++i;
        }
    }
}
