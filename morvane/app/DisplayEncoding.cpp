/*
 * Validates UTF-8 by skipping ASCII stretches a word at a time and checking the lead and second
 * byte of each longer sequence. EncodingRuns applies the check to the whole text first and only
 * then to each line, joining neighbouring UTF-8 lines into one run.
 */
#include "morvane/app/DisplayEncoding.h"

#include <cstdint>
#include <cstring>

namespace {

// The first byte at or after `at` that is not ASCII, eight bytes at a time:
// a log entry of megabytes is mostly ASCII.
std::size_t SkipAscii(std::string_view bytes, std::size_t at)
{
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    // The word loop runs only while eight whole bytes remain; the byte loop below finishes the
    // tail and finds which byte of a stopped word is not ASCII.
    for (uint64_t word = 0; bytes.size() - at >= sizeof word; at += sizeof word) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
        if ((word & kHighBits) != 0)
            break;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return at;
}

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed sequence at `at` (its lead byte not ASCII),
// or 0.
std::size_t SequenceLength(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Only the second byte has a narrowed range, for leads E0, ED, F0 and F4; the third and fourth
    // need only be continuation bytes.
    unsigned char low = 0x80;   // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong
        else if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;  // overlong
        else if (lead == 0xF4)
            high = 0x8F;  // beyond U+10FFFF
    } else {
        // C0, C1, F5 to FF and a continuation byte standing alone start no sequence.
        return 0;
    }
    // A sequence cut short by the end of the bytes fails here: E4 B8 as the last two bytes needs
    // three and gives 0.
    if (bytes.size() - at < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(byte(i)))
            return 0;
    return length;
}

}  // namespace

bool IsUtf8(std::string_view bytes)
{
    for (std::size_t at = SkipAscii(bytes, 0); at < bytes.size(); at = SkipAscii(bytes, at)) {
        const std::size_t length = SequenceLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::vector<EncodingRun> EncodingRuns(std::string_view bytes)
{
    std::vector<EncodingRun> runs;
    // A text that is UTF-8 as a whole, the common case, becomes one run without being split into
    // lines.
    if (IsUtf8(bytes)) {
        if (!bytes.empty())
            runs.push_back({bytes, true});
        return runs;
    }
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
        const std::string_view line = bytes.substr(0, end);
        const bool utf8 = IsUtf8(line);
        // The lines are adjacent in the same bytes, so a UTF-8 line after a UTF-8 run widens that
        // run's view instead of adding a run.
        if (utf8 && !runs.empty() && runs.back().utf8)
            runs.back().bytes = std::string_view(runs.back().bytes.data(),
                                                 runs.back().bytes.size() + line.size());
        else
            runs.push_back({line, utf8});
        bytes.remove_prefix(end);
    }
    return runs;
}
