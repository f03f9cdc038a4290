#pragma once

#include <cstddef>
#include <string_view>

namespace common {

struct BackslashResult {
    char byte;             // the decoded byte
    std::size_t consumed;  // characters read, the backslash included
};

// Decodes the backslash sequence at the start of `text` (text[0] is the
// backslash) as bare words and quoted elements read it.
BackslashResult ParseBackslash(std::string_view text);

}  // namespace common
