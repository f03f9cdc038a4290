#include "morvane/library/SxFyText.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "common/wrapper/CommonWrapper.h"

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// strtol(text, nullptr, 10) as on a platform whose long is 32 bits, in the C
// locale whatever the process locale is.
int ReadLong32(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    int64_t value = 0;  // kept within [0, kMax + 1], so it never overflows
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kMax + 1)
            value = kMax + 1;
    }
    if (negative)
        return static_cast<int>(-value < kMin ? kMin : -value);
    return static_cast<int>(value > kMax ? kMax : value);
}

}  // namespace

void SxFyToNumbers(std::string sxfy, int* pStream, int* pFuntion)
{
    *pStream = 0;
    *pFuntion = 0;
    const size_t f = sxfy.find('F');
    if (f == std::string::npos)
        return;
    const std::string_view text(sxfy);
    if (f > 1)
        *pStream = ReadLong32(text.substr(1, f - 1));
    *pFuntion = ReadLong32(text.substr(f + 1));
}

std::string NumbersToSxFy(int stream, int function)
{
    return "S" + Int64ToString(stream) + "F" + Int64ToString(function);
}
