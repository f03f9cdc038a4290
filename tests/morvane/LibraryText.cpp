/*
 * Gives tests two helpers: DescribeLibrary prints a library as comparable text, and Message builds
 * an SML_DATA in one call. Visible makes every byte of that text printable, so a difference in a
 * control byte or a byte outside ASCII shows up in a failed comparison.
 */
#include "LibraryText.h"

#include <cstdio>
#include <utility>

namespace {

// Control bytes and bytes above 0x7E are shown as escapes.
std::string Visible(const std::string& text)
{
    std::string out;
    // The bytes are read as unsigned so that bytes above 0x7F are compared and printed as 0x80 to
    // 0xFF rather than as negative values.
    for (unsigned char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c > 0x7E) {
            // "\xFF" and its terminating zero need five chars, so eight leave room to spare.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string DescribeLibrary(const std::list<SxFy_DATA>& library)
{
    std::string text;
    for (const SxFy_DATA& group : library) {
        text += "[" + Visible(group.sxfy) + "]\n";
        for (const SML_DATA& m : group.smlList) {
            // Angle brackets mark the start and end of each field, so empty fields and spaces at
            // either end stay visible.
            text += "  sxfy=" + Visible(m.sxfy) + " name=<" + Visible(m.name) + "> reply=<" +
                    Visible(m.replyFlag) + "> auto=<" + Visible(m.autoFlag) + "> body=<" +
                    Visible(m.smlText) + ">\n";
        }
    }
    return text;
}

SML_DATA Message(std::string sxfy, std::string name, std::string replyFlag, std::string autoFlag,
                 std::string smlText)
{
    SML_DATA message;
    message.sxfy = std::move(sxfy);
    message.name = std::move(name);
    message.replyFlag = std::move(replyFlag);
    message.autoFlag = std::move(autoFlag);
    message.smlText = std::move(smlText);
    return message;
}
