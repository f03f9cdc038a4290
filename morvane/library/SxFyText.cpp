/*
 * Converts between sxfy text and stream and function numbers.
 */
#include "morvane/library/SxFyText.h"

#include <string_view>

#include "common/wrapper/CommonWrapper.h"
#include "common/wrapper/DecimalText.h"

void SxFyToNumbers(std::string sxfy, int* pStream, int* pFuntion)
{
    *pStream = 0;
    *pFuntion = 0;
    const size_t f = sxfy.find('F');
    if (f == std::string::npos)
        return;
    const std::string_view text(sxfy);
    // For "S12F3", f is 3 and substr(1, 2) reads "12"; for "SF5", f is 1, so the stream stays 0.
    if (f > 1)
        *pStream = Atol32(text.substr(1, f - 1));
    *pFuntion = Atol32(text.substr(f + 1));
}

std::string NumbersToSxFy(int stream, int function)
{
    return "S" + Int64ToString(stream) + "F" + Int64ToString(function);
}
