#include "common/ListElementLookup.h"

#include "common/ListSplitter.h"

namespace common {
namespace {

enum class Level { First, Inner };

// Element `index` of `list`: none on a split error; past the end, none at
// the first level and an empty text further in.
std::optional<std::string> Pick(std::string_view list, int64_t index, Level level)
{
    SplitElements elements;
    if (SplitList(list, elements) != 0)
        return std::nullopt;
    if (static_cast<uint64_t>(index) >= elements.Count()) {
        if (level == Level::First)
            return std::nullopt;
        return std::string();
    }
    return std::string(elements.Text(static_cast<std::size_t>(index)));
}

}  // namespace

std::optional<std::string> LookupElement(std::string_view list, int64_t i, int64_t j, int64_t k)
{
    if (i < 0)
        return std::nullopt;
    std::optional<std::string> element = Pick(list, i, Level::First);
    if (!element || j < 0)
        return element;
    element = Pick(*element, j, Level::Inner);
    if (!element || k < 0)
        return element;
    return Pick(*element, k, Level::Inner);
}

}  // namespace common
