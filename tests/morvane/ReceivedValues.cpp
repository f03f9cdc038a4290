/*
 * Builds one table of received values and derives three things from it: the encoded message body,
 * the expected display text, and the text as shown. Each ReceivedValue holds a test label, its
 * encoded item bytes, and two forms of text. The two forms differ only for the GBK entry, whose
 * shown form holds the UTF-8 bytes instead. The table is built once and every function reads that
 * same table, so all three stay in step.
 */
#include "ReceivedValues.h"

namespace {

const std::string kUtf8Hello = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好
const std::string kGbkHello = "\xC4\xE3\xBA\xC3";           // 你好

// For values whose display and shown texts are the same.
ReceivedValue Same(const char* what, std::vector<uint8_t> item, std::string line)
{
    return {what, std::move(item), line, line};
}

std::vector<ReceivedValue> MakeValues()
{
    std::vector<ReceivedValue> values = {
        Same("U4 max", {0xB1, 4, 0xFF, 0xFF, 0xFF, 0xFF}, "<U4[1] 4294967295 >"),
        Same("U4 2^31 and 7", {0xB1, 8, 0x80, 0, 0, 0, 0, 0, 0, 7}, "<U4[2] 2147483648 7 >"),
        Same("U8 max", {0xA1, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
             "<U8[1] 18446744073709551615 >"),
        Same("ASCII with a zero byte",
             {0x41, 23, 'c', 't', 'l', 0, 'n', 'u', 'l', '-', '0', '1', '2', '3', '4', '5', '6',
              '7', '8', '9', 'a', 'b', 'c', 'd', 'e'},
             "<A[23] ctl\\0nul-0123456789abcde >"),
        Same("JIS-8", {0x45, 4, 'J', 'I', 'S', '8'}, "<J[4] JIS8 >"),
        Same("JIS-8 with a zero byte", {0x45, 3, 'A', 0, 'B'}, "<J[3] A\\0B >"),
        Same("UTF-8 text", {0x41, 6, 0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD},
             "<A[6] " + kUtf8Hello + " >"),
        {"GBK text", {0x41, 4, 0xC4, 0xE3, 0xBA, 0xC3}, "<A[4] " + kGbkHello + " >",
         "<A[4] " + kUtf8Hello + " >"},
        Same("F4 max", {0x91, 4, 0x7F, 0x7F, 0xFF, 0xFF}, "<F4[1] 3.4028235e+38 >"),
        Same("F4 lowest", {0x91, 4, 0xFF, 0x7F, 0xFF, 0xFF}, "<F4[1] -3.4028235e+38 >"),
        Same("F8 max", {0x81, 8, 0x7F, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
             "<F8[1] 1.7976931348623157e+308 >"),
        Same("F8 lowest", {0x81, 8, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
             "<F8[1] -1.7976931348623157e+308 >"),
        Same("F8 1.5", {0x81, 8, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, "<F8[1] 1.500000 >"),
        Same("I4 -1", {0x71, 4, 0xFF, 0xFF, 0xFF, 0xFF}, "<I4[1] -1 >"),
    };
    // Fourteen values are listed, so this appends seven U1 items, 1 to 7, to reach 21; the count
    // must stay below 256 because it is stored in a single byte of the body.
    for (uint8_t n = 1; values.size() < 21; ++n)
        values.push_back(Same("U1", {0xA5, 1, n}, "<U1[1] " + std::to_string(n) + " >"));
    return values;
}

// The member pointer selects which text is used, line or shown, so both outputs share one layout:
// a header with the count, each value on its own line after CR LF and a tab, and a closing ">"
// after a last CR LF.
std::string Display(std::string ReceivedValue::*line)
{
    std::string text = "<L[" + std::to_string(ReceivedValues().size()) + "] ";
    for (const ReceivedValue& value : ReceivedValues())
        text += "\r\n\t" + value.*line;
    return text + "\r\n>";
}

}  // namespace

const std::vector<ReceivedValue>& ReceivedValues()
{
    // Built on the first call and shared by every later caller, so all derived bodies and texts
    // agree.
    static const std::vector<ReceivedValue> values = MakeValues();
    return values;
}

std::vector<uint8_t> ReceivedValuesBody()
{
    // A list header holding the number of values, followed by each item's bytes in table order,
    // the same order Display uses.
    std::vector<uint8_t> body = {0x01, static_cast<uint8_t>(ReceivedValues().size())};
    for (const ReceivedValue& value : ReceivedValues())
        body.insert(body.end(), value.item.begin(), value.item.end());
    return body;
}

std::string ReceivedValuesDisplay()
{
    return Display(&ReceivedValue::line);
}

std::string ReceivedValuesShown()
{
    return Display(&ReceivedValue::shown);
}
