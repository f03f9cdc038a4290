/*
 * Checks the fields of the dialog that adds a message. Ok reads the stream text, the function text
 * and the name, then returns an empty string when they pass or a single refusal text. After a
 * pass, GetResult yields a message with the sxfy built from the numbers, plus the name, and every
 * other field empty. Ok checks the stream before the function, both before the name's presence,
 * and the presence before the name's characters. Each call to Ok runs all the checks again.
 */
#include <gtest/gtest.h>

#include <string>

#include "morvane/app/CNewMessageFields.h"

namespace {

struct OkCase
{
    std::string stream;
    std::string function;
    std::string name;
    std::string answer;  // empty: accepted
    std::string sxfy;    // when accepted
};

}  // namespace

// Every refusal of a number names the text typed and the range.
TEST(CNewMessageFields, ChecksNumbersThenNameThenItsCharacters)
{
    // Every refusal of a number starts with the general sxfy text and a line break, then names the
    // field and the exact text typed.
    const std::string bad = std::string(kBadSxFyText) + "\n";
    const std::string streamRange = "Stream 取 1 到 127";
    const std::string functionRange = "Function 取 0 到 255";
    // A stream above 127 gets this longer text, while one below 1 gets only the range. A function
    // outside 0 to 255 has a single form.
    const std::string header = "超出范围：HSMS 消息头只有 7 位存放 Stream，" + streamRange;
    const OkCase cases[] = {
        {"1", "0", "Hello", "", "S1F0"},
        {"127", "255", "x", "", "S127F255"},
        // A sign and leading zeros leave the number as written.
        {"+3", "007", "x", "", "S3F7"},
        {"+6", "011", "名称", "", "S6F11"},
        {"1", "-0", "x", "", "S1F0"},
        // Beyond what the header carries.
        {"128", "1", "x", bad + "Stream“128”" + header, ""},
        {"200", "1", "x", bad + "Stream“200”" + header, ""},
        {"256", "1", "x", bad + "Stream“256”" + header, ""},
        {"4294967297", "1", "x", bad + "Stream“4294967297”" + header, ""},  // not wrapped to 1
        // Below the ranges.
        {"0", "1", "x", bad + "Stream“0”超出范围：" + streamRange, ""},
        {"-1", "1", "x", bad + "Stream“-1”超出范围：" + streamRange, ""},
        {"-4294967295", "1", "x", bad + "Stream“-4294967295”超出范围：" + streamRange, ""},
        {"1", "256", "x", bad + "Function“256”超出范围：" + functionRange, ""},
        {"1", "-1", "x", bad + "Function“-1”超出范围：" + functionRange, ""},
        // Texts that atoi would read as another number than the one shown.
        {" 7x", "13", "Are You There", bad + "Stream“ 7x”不是整数：" + streamRange, ""},
        {" 255x", "255", "", bad + "Stream“ 255x”不是整数：" + streamRange, ""},
        {"1e2", "1", "x", bad + "Stream“1e2”不是整数：" + streamRange, ""},
        {"2", "0x10", "x", bad + "Function“0x10”不是整数：" + functionRange, ""},
        {" 7", "1", "x", bad + "Stream“ 7”不是整数：" + streamRange, ""},
        {"7 ", "1", "x", bad + "Stream“7 ”不是整数：" + streamRange, ""},
        {"1", "1.0", "x", bad + "Function“1.0”不是整数：" + functionRange, ""},
        {"+", "1", "x", bad + "Stream“+”不是整数：" + streamRange, ""},
        {"--1", "1", "x", bad + "Stream“--1”不是整数：" + streamRange, ""},
        {"１", "1", "x", bad + "Stream“１”不是整数：" + streamRange, ""},  // a full-width digit
        {"abc", "1", "x", bad + "Stream“abc”不是整数：" + streamRange, ""},
        {"", "", "", bad + "Stream“”不是整数：" + streamRange, ""},  // the numbers are checked first
        {"1", "", "", bad + "Function“”不是整数：" + functionRange, ""},
        {"1", "1", "", std::string(kNoNameText), ""},
        {"1", "1", "  ", "", "S1F1"},               // blanks are a name
        {"1", "1", "a <R>", std::string(kBadNameText), ""},
        {"1", "1", " <", std::string(kBadNameText), ""},
        {"1", "1", "a<b", "", "S1F1"},              // only blank then '<' is refused
        {"1", "1", "line\nbreak", std::string(kBadNameText), ""},
        {"1", "1", "line\rbreak", std::string(kBadNameText), ""},
        {"1", "1", "tab\tis kept", "", "S1F1"},
    };
    // A fresh set of fields per case, so nothing from an earlier Ok carries over.
    for (const OkCase& c : cases) {
        CNewMessageFields fields;
        fields.streamText = c.stream;
        fields.functionText = c.function;
        fields.name = c.name;
        EXPECT_EQ(fields.Ok(), c.answer) << c.stream << "/" << c.function << "/" << c.name;
        SML_DATA expected;
        // After a refusal, GetResult stays a default message. After a pass, only sxfy and name are
        // set, with the name exactly as typed, blanks and tabs included. For example, "+3" and
        // "007" give "S3F7".
        if (c.answer.empty()) {
            expected.sxfy = c.sxfy;
            expected.name = c.name;
        }
        EXPECT_EQ(fields.GetResult(), expected) << c.stream << "/" << c.function;
    }
}

TEST(CNewMessageFields, BothChecksRunAgainAtTheNextOk)
{
    CNewMessageFields fields;
    fields.streamText = "6";
    fields.functionText = "11";
    // The numbers pass and the name is empty, so only the name refusal is returned.
    EXPECT_EQ(fields.Ok(), kNoNameText);
    fields.streamText = "0";
    fields.name = "Event";
    // Once the name is given, the changed stream is checked again and refused.
    EXPECT_EQ(fields.Ok(), std::string(kBadSxFyText) + "\nStream“0”超出范围：Stream 取 1 到 127");
    fields.streamText = "6";
    EXPECT_EQ(fields.Ok(), "");
    const SML_DATA result = fields.GetResult();
    EXPECT_EQ(result.sxfy, "S6F11");
    EXPECT_EQ(result.name, "Event");
    // The flags and the item text are left empty, not set to "no".
    EXPECT_TRUE(result.autoFlag.empty());
    EXPECT_TRUE(result.smlText.empty());
    EXPECT_TRUE(result.replyFlag.empty());
}
