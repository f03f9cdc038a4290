#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "morvane/app/NumberField.h"
#include "morvane/library/SML_DATA.h"

// Message-box texts of the new-message dialog.
inline constexpr std::string_view kBadSxFyText = "请输入正确的SxFy";
inline constexpr std::string_view kNoNameText = "请输入Name";
// The ranges of the two numbers. The header of an HSMS message carries 7
// bits of the stream.
inline constexpr NumberField kStreamField{"Stream", 1, 127, ""};
inline constexpr NumberField kFunctionField{"Function", 0, 255, ""};
// A name the message tree could not read back from its caption (" <" starts
// the reply marks) or that would break the library file (a line break).
inline constexpr std::string_view kBadNameText = "名称不能包含“ <”或换行";

// The fields and checks of the new-message dialog ("添加"): stream, function
// and name of a new stored message.
//
// A number is kept as typed: an optional sign and decimal digits, nothing
// else ("+3" and "007" are 3 and 7; " 7x", "0x10" and "1e2" are refused,
// where atoi would read 7, 0 and 1). The stream lies in 1 to 127, the most
// an HSMS header carries, the function in 0 to 255.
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

    // Refuses, by returning the message-box text, the stream, then the
    // function, then an empty name, then a name holding " <", CR or LF, in
    // that order. A refused number gives kBadSxFyText and, on a line of its
    // own, the text typed and the range. Otherwise the result gets the sxfy
    // and the name as typed and the answer is empty.
    std::string Ok();

    // The new message: sxfy and name after an accepted Ok, every other text
    // empty. Untouched by a refused Ok.
    SML_DATA GetResult() const { return m_newSml; }

private:
    SML_DATA m_newSml;
};
