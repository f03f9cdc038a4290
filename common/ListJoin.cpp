#include "common/ListJoin.h"

namespace common {

std::string JoinList(int64_t count, const char* const* texts)
{
    return JoinTexts(TextArray(count, texts));
}

}  // namespace common
