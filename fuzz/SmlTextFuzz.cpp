// common_switchSemiSML over arbitrary text: it always returns 0 and stores a
// block; a display text that is not empty is one item from '<' to '>', with
// no line deeper than the nesting limit allows.

#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "common/CommonExports.h"

namespace {

// The top item stands at depth 1; its children are one tab deep, and so on
// down to the deepest item the converter accepts.
constexpr size_t kMaxIndent = 255;

void CheckDisplay(std::string_view display)
{
    if (display.empty())
        return;
    FUZZ_CHECK(display.front() == '<' && display.back() == '>', "one item from < to >");
    size_t lineStart = 0;
    while (lineStart < display.size()) {
        size_t lineEnd = display.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = display.size();
        const std::string_view line = display.substr(lineStart, lineEnd - lineStart);
        const size_t tabs = line.find_first_not_of('\t');
        FUZZ_CHECK(tabs != std::string_view::npos, "no line is indent only");
        FUZZ_CHECK(tabs <= kMaxIndent, "no line deeper than the nesting limit");
        FUZZ_CHECK(line[tabs] == '<' || line[tabs] == '>', "each line opens or closes an item");
        lineStart = lineEnd + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    char* display = nullptr;
    FUZZ_CHECK(common_switchSemiSML(text.c_str(), &display) == 0, "the converter returns 0");
    FUZZ_CHECK(display != nullptr, "a block is stored, also for the empty text");
    CheckDisplay(display);
    common_free(display);

    if (size % 8 == 0)
        FUZZ_CHECK(common_switchSemiSML(text.c_str(), nullptr) == 0, "no address, still 0");
    return 0;
}
