/*
 * Out-of-line parts of the list join: the rare zero-byte element path and the join of a pointer
 * array.
 */
#include "common/ListJoin.h"

namespace common {

namespace detail {
void AppendUpToZero(std::string_view text, bool first, TextWriter& out)
{
    AppendElement(text.substr(0, text.find('\0')), first, out);
}
}  // namespace detail

std::string JoinList(int64_t count, const char* const* texts)
{
    return JoinTexts(TextArray(count, texts));
}

}  // namespace common
