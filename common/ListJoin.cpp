#include "common/ListJoin.h"

#include "common/ListQuoting.h"

namespace common {

std::string JoinList(int64_t count, const char* const* texts)
{
    std::string list;
    if (texts == nullptr)
        return list;
    list.reserve(512);
    for (int64_t i = 0; i < count; ++i) {
        const char* text = texts[i];
        AppendQuoted(text != nullptr ? std::string_view(text) : std::string_view(), list);
        if (i + 1 < count)
            list.push_back(' ');
    }
    return list;
}

}  // namespace common
