/*
 * Builds dotted decimal text, casting each octet to unsigned so it prints as a number.
 */
#include "communication/IpBytesToText.h"

std::string IpBytesToText(const unsigned char* octets)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(static_cast<unsigned>(octets[i]));
    }
    return text;
}
