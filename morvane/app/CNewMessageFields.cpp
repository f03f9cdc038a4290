#include "morvane/app/CNewMessageFields.h"

#include "morvane/app/EditNumberText.h"
#include "morvane/library/SxFyText.h"

namespace {

bool IsReadableName(std::string_view name)
{
    return name.find(" <") == std::string_view::npos &&
           name.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

std::string CNewMessageFields::Ok()
{
    const int32_t stream = EditTextToInt(streamText);
    const int32_t function = EditTextToInt(functionText);
    if (stream < 1 || stream > 255 || function < 0 || function > 255)
        return std::string(kBadSxFyText);
    if (stream > kLargestStream)
        return "Stream“" + streamText + "”超出范围：HSMS 消息头只有 7 位存放 Stream，请输入 1 到 127";
    if (name.empty())
        return std::string(kNoNameText);
    if (!IsReadableName(name))
        return std::string(kBadNameText);
    m_newSml.sxfy = NumbersToSxFy(stream, function);
    m_newSml.name = name;
    return {};
}
