#include "morvane/app/EditNumberText.h"

#include <charconv>

#include "kest/codec/NumberText.h"

std::string IntToEditText(int32_t value)
{
    std::string text;
    AppendInteger(text, value);
    return text;
}

std::string LongToEditText(int32_t value)
{
    return IntToEditText(value);
}

std::string DoubleToEditText(double value)
{
    // The largest double has 309 integer digits; sign, point and four
    // decimals fit with room to spare.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, result.ptr);
}

int32_t EditTextToInt(const std::string& text)
{
    return ReadInt32(text.c_str());
}

int32_t EditTextToLong(const std::string& text)
{
    return ReadInt32(text.c_str());
}

double EditTextToDouble(const std::string& text)
{
    return ReadDouble(text.c_str());
}
