#pragma once

#include <string_view>

#include "common/BufferWriter.h"

namespace common {

// Appends the bytes with each zero byte written as `escape`: for text that
// goes where a zero byte would end it (a C string) or cannot be seen.
inline void AppendZerosEscaped(std::string_view bytes, std::string_view escape, TextWriter& out)
{
    for (std::size_t zero = bytes.find('\0'); zero != std::string_view::npos;
         zero = bytes.find('\0')) {
        out.Append(bytes.substr(0, zero));
        out.Append(escape);
        bytes.remove_prefix(zero + 1);
    }
    out.Append(bytes);
}

}  // namespace common
