#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "morvane/library/SML_DATA.h"

// Message-box texts of the new-message dialog.
inline constexpr std::string_view kBadSxFyText = "请输入正确的SxFy";
inline constexpr std::string_view kNoNameText = "请输入Name";
// The largest stream an HSMS message header can carry.
inline constexpr int32_t kLargestStream = 127;
// A name the message tree could not read back from its caption (" <" starts
// the reply marks) or that would break the library file (a line break).
inline constexpr std::string_view kBadNameText = "名称不能包含“ <”或换行";

// The fields and checks of the new-message dialog ("添加"): stream, function
// and name of a new stored message.
//
// The window copies the three edit texts into the fields and calls Ok; an
// empty answer closes the dialog, any other answer is shown in a message
// box and the dialog stays open. Window thread only.
class CNewMessageFields
{
public:
    std::string streamText;
    std::string functionText;
    std::string name;

    // Reads stream and function as atoi does (32-bit, clamped). Refuses a
    // stream outside 1-255 or a function outside 0-255, then a stream above
    // 127 (an HSMS header holds 7 bits of it), then an empty name, then a
    // name holding " <", CR or LF, in that order, by returning the
    // message-box text. Otherwise the result gets the sxfy and the name as
    // typed and the answer is empty.
    std::string Ok();

    // The new message: sxfy and name after an accepted Ok, every other text
    // empty. Untouched by a refused Ok.
    SML_DATA GetResult() const { return m_newSml; }

private:
    SML_DATA m_newSml;
};
