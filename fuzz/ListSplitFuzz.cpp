// common_listSplit over arbitrary text: a split either fails with one of its
// four codes and leaves the outputs alone, or gives an element array laid
// out as one block whose elements survive a join and an append unchanged and
// agree with common_listElement. Append and combine also take the text as it
// came, well-formed or not, since their callers hand them any text.

#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "common/CommonExports.h"

namespace {

std::vector<std::string> Split(const char* text)
{
    int64_t count = 0;
    char** elements = nullptr;
    FUZZ_CHECK(common_listSplit(text, &count, &elements) == 0, "a joined list splits");
    std::vector<std::string> result(elements, elements + count);
    common_free(elements);
    return result;
}

// The texts follow the pointers in order; a slot keeps the whole decoded
// length even where a decoded zero byte cuts the text short.
void CheckLayout(char** elements, int64_t count)
{
    const char* next = reinterpret_cast<const char*>(elements + count);
    for (int64_t i = 0; i < count; ++i) {
        FUZZ_CHECK(i == 0 ? elements[i] == next : elements[i] >= next,
                   "element texts follow the pointers in order");
        next = elements[i] + std::strlen(elements[i]) + 1;
    }
}

void CheckLookup(const char* text, const std::vector<std::string>& elements)
{
    const size_t checked = elements.size() < 4 ? elements.size() : 4;
    for (size_t i = 0; i < checked; ++i) {
        char* element = common_listElement(text, static_cast<int64_t>(i), -1, -1);
        FUZZ_CHECK(element != nullptr && elements[i] == element, "lookup agrees with the split");
        common_free(element);
        // Deeper levels split the element again; any result will do.
        common_free(common_listElement(text, static_cast<int64_t>(i), 0, 1));
    }
    FUZZ_CHECK(common_listElement(text, static_cast<int64_t>(elements.size()), -1, -1) == nullptr,
               "an index past the end gives null");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text ends at its first zero byte, as the export reads it.
    const std::string text(reinterpret_cast<const char*>(data), size);

    const char* const tail[] = {"x", nullptr, ""};
    common_free(common_listAppend(text.c_str(), tail, 3));
    common_free(common_listCombine(text.c_str(), "x"));

    int64_t count = -1;
    char* untouched[1] = {};
    char** elements = untouched;
    const int64_t code = common_listSplit(text.c_str(), &count, &elements);
    if (code != 0) {
        FUZZ_CHECK(code >= 2001 && code <= 2004, "a failed split gives one of its codes");
        FUZZ_CHECK(count == -1 && elements == untouched, "a failed split stores nothing");
        FUZZ_CHECK(common_listElement(text.c_str(), 0, -1, -1) == nullptr,
                   "lookup in a malformed list gives null");
        return 0;
    }
    FUZZ_CHECK(count >= 0 && elements != nullptr && elements != untouched, "split stores both");
    CheckLayout(elements, count);
    const std::vector<std::string> split(elements, elements + count);

    char* joined = common_listJoin(count, elements);
    FUZZ_CHECK(Split(joined) == split, "split, join and split give the same elements");

    char* appended = common_listAppend(joined, elements, count);
    std::vector<std::string> twice = split;
    twice.insert(twice.end(), split.begin(), split.end());
    FUZZ_CHECK(Split(appended) == twice, "appending to a joined list keeps every element");

    CheckLookup(text.c_str(), split);
    common_free(appended);
    common_free(joined);
    common_free(elements);
    return 0;
}
