/*
 * Reads a dialog field's text as a whole number. ReadNumberField parses it with ReadWholeNumber
 * and accepts the number only inside the field's range. Otherwise it builds the refusal from the
 * typed text and RangeText.
 */
#include "morvane/app/NumberField.h"

#include <algorithm>

std::optional<int64_t> ReadWholeNumber(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    constexpr int64_t kSaturated = int64_t{1} << 40;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping at 2^40 keeps value * 10 from overflowing however long the text is. The cap is
        // above any int32 bound, so a saturated text is refused as out of range.
        value = std::min(value * 10 + (c - '0'), kSaturated);
    }
    return negative ? -value : value;
}

std::string RangeText(const NumberField& field)
{
    std::string text(field.name);
    text += " 取 " + std::to_string(field.lowest) + " 到 " + std::to_string(field.highest);
    text += field.unit;
    return text;
}

std::string ReadNumberField(const NumberField& field, const std::string& text, int32_t* value)
{
    const std::optional<int64_t> number = ReadWholeNumber(text);
    if (number && *number >= field.lowest && *number <= field.highest) {
        *value = static_cast<int32_t>(*number);
        return {};
    }
    std::string refusal(field.name);
    refusal += "“" + text + (number ? "”超出范围：" : "”不是整数：");
    return refusal + RangeText(field);
}
