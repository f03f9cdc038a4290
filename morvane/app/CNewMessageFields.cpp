/*
 * Checks the new-message dialog's fields in order. When all pass, it fills the result with the
 * sxfy built from the two numbers and the name as typed.
 */
#include "morvane/app/CNewMessageFields.h"

#include "morvane/library/SxFyText.h"

namespace {

bool IsReadableName(std::string_view name)
{
    return name.find(" <") == std::string_view::npos &&
           name.find_first_of("\r\n") == std::string_view::npos;
}

// A stream past the field's range is one the header cannot carry: the
// refusal says why the range ends at 127.
std::string ReadStream(const std::string& text, int32_t* stream)
{
    const std::optional<int64_t> number = ReadWholeNumber(text);
    // Only a whole number above the top of the range gets this longer refusal about the header's
    // seven bits. For example, "200" lands here, while "0" or "abc" fall to ReadNumberField's
    // usual refusal.
    if (number && *number > kStreamField.highest) {
        return "Stream“" + text + "”超出范围：HSMS 消息头只有 7 位存放 Stream，" +
               RangeText(kStreamField);
    }
    return ReadNumberField(kStreamField, text, stream);
}

}  // namespace

std::string CNewMessageFields::Ok()
{
    int32_t stream = 0;
    int32_t function = 0;
    std::string refusal = ReadStream(streamText, &stream);
    if (refusal.empty())
        refusal = ReadNumberField(kFunctionField, functionText, &function);
    if (!refusal.empty())
        return std::string(kBadSxFyText) + "\n" + refusal;
    if (name.empty())
        return std::string(kNoNameText);
    if (!IsReadableName(name))
        return std::string(kBadNameText);
    m_newSml.sxfy = NumbersToSxFy(stream, function);
    m_newSml.name = name;
    return {};
}
