/*
 * Parses dotted IPv4 text into four octets, part by part.
 */
#include "halvane/hsmsobject/ParseIPv4.h"

#include <cstring>
#include <string_view>

#include "common/wrapper/DecimalText.h"

void ParseIPv4(const char* text, unsigned char* out)
{
    std::memset(out, 0, 4);
    if (text == nullptr)
        return;
    std::string_view rest(text);
    for (int i = 0; i < 4; ++i) {
        size_t dot = rest.find('.');
        if (dot == std::string_view::npos) {
            // Only a fourth part may lack a dot: "10.1.2" sets 10 and 1, then returns with the
            // third octet still 0.
            if (i == 3)
                out[3] = static_cast<unsigned char>(Atol32(rest) & 0xFF);
            return;
        }
        out[i] = static_cast<unsigned char>(Atol32(rest.substr(0, dot)) & 0xFF);
        rest.remove_prefix(dot + 1);
    }
}
