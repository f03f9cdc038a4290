// common_switchSemiSML over arbitrary text: it always returns 0 and stores a
// block; a display text that is not empty is one item from '<' to '>'. Its
// size stays within what the nesting limit allows: each line is indented
// by at most one tab per level. (Lines themselves are not checked: an ASCII
// value may hold line ends and tabs of its own.)

#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "common/CommonExports.h"

namespace {

// Indent of the deepest line, plus room for a token, a count and brackets.
constexpr size_t kMaxGrowthPerByte = 256 + 32;

void CheckDisplay(std::string_view text, std::string_view display)
{
    if (display.empty())
        return;
    FUZZ_CHECK(display.front() == '<' && display.back() == '>', "one item from < to >");
    FUZZ_CHECK(display.size() <= (text.size() + 1) * kMaxGrowthPerByte,
               "the display text grows no more than its indent allows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    char* display = nullptr;
    FUZZ_CHECK(common_switchSemiSML(text.c_str(), &display) == 0, "the converter returns 0");
    FUZZ_CHECK(display != nullptr, "a block is stored, also for the empty text");
    CheckDisplay(text.c_str(), display);
    common_free(display);

    if (size % 8 == 0)
        FUZZ_CHECK(common_switchSemiSML(text.c_str(), nullptr) == 0, "no address, still 0");
    return 0;
}
