/*
 * Appends elements to list text with one blank between them, but only where the text does not
 * already end at a boundary. NeedSpace judges this from the end of the text. AppendToList quotes
 * each text, and CombineList appends list text unquoted.
 */
#include "common/ListAppend.h"

#include "common/ListCharacters.h"
#include "common/ListQuoting.h"

namespace common {

bool NeedSpace(std::string_view list)
{
    if (list.empty())
        return false;
    const std::size_t last = list.size() - 1;
    if (list[last] != '{') {
        if (!IsListSpace(list[last]))
            return true;
        // A blank escaped by a backslash belongs to the last element.
        return list.size() > 1 && list[last - 1] == '\\';
    }
    // A trailing run of open braces opens elements, so "x{{" needs a blank, while "a {{" and "{{"
    // do not.
    std::size_t run = last;
    while (run > 0 && list[run - 1] == '{')
        --run;
    if (run == 0)
        return false;
    return !IsListSpace(list[run - 1]);
}

std::string AppendToList(std::string_view list, const char* const* texts, int64_t count)
{
    std::string result(list);
    if (texts == nullptr)
        return result;
    for (int64_t i = 0; i < count; ++i) {
        if (texts[i] == nullptr)
            continue;
        if (NeedSpace(result))
            result.push_back(' ');
        AppendQuoted(texts[i], result);
    }
    return result;
}

std::string CombineList(std::string_view list, std::string_view tail)
{
    std::string result(list);
    if (tail.empty())
        return result;
    if (NeedSpace(result))
        result.push_back(' ');
    result.append(tail);
    return result;
}

}  // namespace common
