#pragma once

#include <cstddef>
#include <string>

// `part` written `times` times over: the long texts the tests build.
inline std::string Repeat(const std::string& part, std::size_t times)
{
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}
