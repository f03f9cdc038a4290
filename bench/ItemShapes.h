#pragma once

// Message bodies of the shapes a user meets, as item list text, each sized
// by the bytes of its encoded body: one B item, one A item of one letter,
// an L of U4 items, and a nested list of event-report-like children. Plain
// functions of the bench programs; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace item_shapes {

// A value of every width, the same sequence in every run.
class Values
{
public:
    uint32_t Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return m_state >> (m_count++ % 4 * 8);
    }

private:
    uint32_t m_state = 12345;
    uint32_t m_count = 0;
};

// One B item of `bytes` values, written as "0x" and two hex digits.
inline std::string Binary(size_t bytes)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string text = "B";
    text.reserve(bytes * 5 + 1);
    Values values;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned byte = values.Next() & 0xFF;
        text += " 0x";
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// One A item of `bytes` letters "x": one word without a blank.
inline std::string Ascii(size_t bytes)
{
    return "A " + std::string(bytes, 'x');
}

// An L of U4 items of one value each; each item takes 6 bytes encoded.
inline std::string U4List(size_t bytes)
{
    const size_t count = bytes / 6;
    std::string text = "L";
    text.reserve(count * 14 + 1);
    Values values;
    for (size_t i = 0; i < count; ++i) {
        text += " {U4 ";
        text += std::to_string(values.Next());
        text += '}';
    }
    return text;
}

// An L of children 'L {U4 v} {A <12 letters>} {L {B b b} {F8 v}}', 38
// bytes each encoded.
inline std::string Nested(size_t bytes)
{
    const size_t count = bytes / 38;
    std::string text = "L";
    text.reserve(count * 60 + 1);
    Values values;
    for (size_t i = 0; i < count; ++i) {
        text += " {L {U4 ";
        text += std::to_string(values.Next());
        text += "} {A LOT-";
        const std::string lot = std::to_string(100000 + i % 900000);
        text += lot.substr(lot.size() - 6);
        text += "-A} {L {B ";
        text += std::to_string(values.Next() & 0xFF);
        text += ' ';
        text += std::to_string(values.Next() & 0xFF);
        text += "} {F8 ";
        text += std::to_string(values.Next() % 100000);
        text += ".25}}}";
    }
    return text;
}

// The body of a shape by its name; "" for an unknown name.
inline std::string Body(std::string_view shape, size_t bytes)
{
    if (shape == "binary")
        return Binary(bytes);
    if (shape == "ascii")
        return Ascii(bytes);
    if (shape == "u4list")
        return U4List(bytes);
    if (shape == "nested")
        return Nested(bytes);
    return {};
}

}  // namespace item_shapes
