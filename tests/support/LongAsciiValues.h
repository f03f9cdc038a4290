#pragma once

// A values a user meets, each longer than an edit line held by default
// (32,767 UTF-16 units): plain letters, UTF-8 Chinese, GBK Chinese as a
// Chinese Windows writes it, characters outside the BMP, runs of blanks and
// tabs with leading blanks, lines. Shared by the tests of the item value
// dialog's model and of its window.

#include <string>
#include <vector>

#include "tests/support/RepeatedText.h"

struct LongAsciiValue
{
    const char* name;
    std::string bytes;
};

inline std::vector<LongAsciiValue> LongAsciiValues()
{
    return {
        {"40,000 ASCII letters", Repeat("x", 40000)},
        {"40,000 UTF-8 Chinese characters", Repeat("\xe4\xb8\xad\xe6\x96\x87", 20000)},
        {"40,000 GBK Chinese characters", Repeat("\xd6\xd0\xce\xc4", 20000)},
        {"20,000 characters outside the BMP", Repeat("\xf0\x9f\x98\x80", 20000)},
        {"blanks, tabs and leading blanks", "   " + Repeat("a  b\t\tc \t ", 4000) + "  "},
        {"lines", Repeat("line one\r\n", 4000)},
    };
}
