#pragma once

// Where a plain run of list text stops: the characters each form of element
// must look at, and a test of 16 bytes at once, so that the reader steps
// over plain text a block at a time. A zero byte stops every form only to be
// noted: it is an ordinary character, but an element's text ends at it.

#include <array>
#include <cstddef>
#include <string_view>

namespace common {

// The forms of element, each as the set of characters that stop its run.
inline constexpr unsigned char kBareStops = 1;    // word enders, backslash
inline constexpr unsigned char kQuotedStops = 2;  // double quote, backslash
inline constexpr unsigned char kBracedStops = 4;  // braces, backslash

namespace detail {
constexpr std::array<unsigned char, 256> MakeStops()
{
    constexpr unsigned char all = kBareStops | kQuotedStops | kBracedStops;
    std::array<unsigned char, 256> stops{};
    stops[0] = all;
    for (const char c : {'\t', '\n', '\f', '\r', ' '})
        stops[static_cast<unsigned char>(c)] = kBareStops;
    stops['\\'] = all;
    stops['"'] = kQuotedStops;
    stops['{'] = kBracedStops;
    stops['}'] = kBracedStops;
    return stops;
}
inline constexpr std::array<unsigned char, 256> kStops = MakeStops();
}  // namespace detail

inline bool IsStop(char c, unsigned char form)
{
    return (detail::kStops[static_cast<unsigned char>(c)] & form) != 0;
}

inline constexpr std::size_t kScanBlock = 16;

// Bit i set when byte i of the kScanBlock bytes at `block` may stop the
// form: every stop is set, and for bare words also the vertical tab, which
// only IsStop tells apart.
unsigned StopCandidates(const char* block, unsigned char form);

// The first character at or after `from` that stops the form (a zero byte
// among them), or the size of the text when none does.
std::size_t FindStop(std::string_view text, std::size_t from, unsigned char form);

}  // namespace common
