// The exported entry points of libCommon.so: thin C shells over the list,
// block, hex and SML helpers. Common keeps no state; any thread may call.
// std::bad_alloc is the one exception that leaves them.

#include "common/CommonExports.h"

#include "common/CommonBlock.h"
#include "common/ElementArray.h"
#include "common/HexText.h"
#include "common/ListAppend.h"
#include "common/ListElementLookup.h"
#include "common/ListJoin.h"
#include "common/ListSplitter.h"
#include "common/SmlConverter.h"
#include "common/wrapper/CommonWrapper.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// A null text reads as the empty text.
std::string_view TextOrEmpty(const char* text)
{
    return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

extern "C" {

int64_t common_listSplit(const char* list, int64_t* count, char*** elements)
{
    if (list == nullptr) {
        if (count != nullptr)
            *count = 0;
        if (elements != nullptr)
            *elements = nullptr;
        return 0;
    }
    common::SplitElements split;
    if (const int64_t code = common::SplitList(list, split); code != 0)
        return code;
    char** array = common::MakeElementArray(split.AllDecoded());
    if (count != nullptr)
        *count = static_cast<int64_t>(split.Count());
    if (elements != nullptr)
        *elements = array;
    else
        common::FreeBlock(array);
    return 0;
}

char* common_listSplitDataGetRow(int64_t index, char** elements)
{
    if (elements == nullptr)
        return nullptr;
    return elements[index];
}

char* common_listJoin(int64_t count, const char* const* elements)
{
    const std::string list = common::JoinList(count, elements);
    return common::CopyToBlock(list, list.size() + 1);
}

char* common_listAppend(const char* list, const char* const* elements, int64_t count)
{
    const std::string result = common::AppendToList(TextOrEmpty(list), elements, count);
    return common::CopyToBlock(result, result.size() + 2);
}

char* common_listCombine(const char* list, const char* tail)
{
    const std::string result = common::CombineList(TextOrEmpty(list), TextOrEmpty(tail));
    return common::CopyToBlock(result, result.size());
}

char* common_listElement(const char* list, int64_t i, int64_t j, int64_t k)
{
    if (list == nullptr)
        return nullptr;
    const std::optional<std::string> element = common::LookupElement(list, i, j, k);
    if (!element)
        return nullptr;
    return common::CopyToBlock(*element, element->size());
}

void* common_malloc(int64_t size)
{
    return common::AllocateBlock(size);
}

void common_free(void* block)
{
    common::FreeBlock(block);
}

char* common_BinaryToHex(const void* data, int64_t length)
{
    return common::MakeHexText(data, length);
}

char** common_mallocAndContinue(int64_t count, const char* const* texts)
{
    // The count is a 32-bit int widened by the caller: only its low 32 bits
    // say how many texts the array holds; a negative n holds none.
    const auto n = static_cast<int32_t>(static_cast<uint32_t>(count));
    std::vector<std::string_view> slots;
    if (texts != nullptr) {
        for (int32_t i = 0; i < n; ++i)
            slots.push_back(TextOrEmpty(texts[i]));
    }
    return common::MakeElementArray(slots);
}

int64_t common_switchSemiSML(const char* itemText, char** display)
{
    if (itemText == nullptr) {
        if (display != nullptr)
            *display = nullptr;
        return 0;
    }
    const std::string sml = common::ConvertToSml(std::string(), std::string_view(itemText));
    if (display != nullptr)
        *display = CommonMallocString(sml);
    return 0;
}

}  // extern "C"
