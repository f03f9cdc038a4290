/*
 * Builds the item list texts the codec benchmarks run on, each paired with the number of values
 * and list entries the encoder handles. One text is a nested event report put together from U4 and
 * A pieces with ListJoin; the other three are large texts of one shape each, written straight into
 * a string. Every function builds its text afresh and shares no state.
 */
#include "bench/CodecSamples.h"

#include <vector>

#include "common/wrapper/CommonWrapper.h"

namespace {

constexpr int kReports = 5;
constexpr int kValuesPerReport = 10;
constexpr std::size_t kLargeCount = 100000;

std::string U4(long long value)
{
    return "U4 " + std::to_string(value);
}

std::string Ascii(const std::string& text)
{
    return ListJoin(std::vector<std::string>{"A", text});
}

}  // namespace

CodecSample EventReportSample()
{
    // The outer list's three entries: the two U4 ids and the list of reports.
    std::size_t elements = 3;
    std::vector<std::string> reports{"L"};
    for (int r = 0; r < kReports; ++r) {
        std::vector<std::string> values{"L"};
        for (int v = 0; v < kValuesPerReport; ++v) {
            // Even positions hold U4 values and odd ones A texts; for r = 1, v = 2 the value is
            // 4000000000 - 1000 - 2 = 3999998998, still below 2^32.
            if (v % 2 == 0)
                values.push_back(U4(4000000000LL - 1000 * r - v));
            else
                values.push_back(Ascii("PM" + std::to_string(r + 1) + " chamber " +
                                       std::to_string(v) + " pressure within limits"));
        }
        reports.push_back(ListJoin(std::vector<std::string>{"L", U4(100 + r), ListJoin(values)}));
        // Per report: its entry in the report list, its id and its value list, then the 10 values;
        // five reports give 3 + 5 × 13 = 68.
        elements += 1 + 2 + kValuesPerReport;
    }
    return {ListJoin(std::vector<std::string>{"L", U4(7001), U4(3000), ListJoin(reports)}),
            elements};
}

CodecSample Binary1MiBSample()
{
    static const char* const kHex = "0123456789ABCDEF";
    constexpr std::size_t kBytes = 1024 * 1024;
    std::string text = "B";
    // Each byte takes five characters, " 0xHH", after the leading "B".
    text.reserve(kBytes * 5 + 1);
    for (std::size_t i = 0; i < kBytes; ++i) {
        // 131 is odd, so any 256 consecutive i give all 256 byte values; i = 1 writes " 0x83".
        const unsigned value = static_cast<unsigned>((i * 131) & 0xFF);
        text += " 0x";
        text.push_back(kHex[value >> 4]);
        text.push_back(kHex[value & 0xF]);
    }
    return {text, kBytes};
}

CodecSample U4ArraySample()
{
    std::string text = "U4";
    for (std::size_t i = 0; i < kLargeCount; ++i) {
        text.push_back(' ');
        // Values run from 0 to 99999 × 40503 = 4050259497, so they stay within U4 and vary in
        // width.
        text += std::to_string(i * 40503u);
    }
    return {text, kLargeCount};
}

CodecSample U4ListSample()
{
    std::string text = "L";
    for (std::size_t i = 0; i < kLargeCount; ++i) {
        text += " {";
        text += U4(static_cast<long long>(i * 40503u));
        text.push_back('}');
    }
    return {text, kLargeCount};
}
