#include <gtest/gtest.h>

#include <string>

#include "morvane/app/CNewMessageFields.h"

namespace {

struct OkCase
{
    std::string stream;
    std::string function;
    std::string name;
    std::string_view answer;  // empty: accepted
    std::string sxfy;         // when accepted
};

}  // namespace

TEST(CNewMessageFields, ChecksNumbersThenNameThenItsCharacters)
{
    const OkCase cases[] = {
        {"1", "0", "Hello", "", "S1F0"},
        {"127", "255", "x", "", "S127F255"},
        {"128", "1", "x", "Stream“128”超出范围：HSMS 消息头只有 7 位存放 Stream，请输入 1 到 127", ""},
        {"200", "1", "x", "Stream“200”超出范围：HSMS 消息头只有 7 位存放 Stream，请输入 1 到 127", ""},
        {" 255x", "255", "", "Stream“ 255x”超出范围：HSMS 消息头只有 7 位存放 Stream，请输入 1 到 127", ""},
        {" 7x", "13", "Are You There", "", "S7F13"},
        {"+6", "011", "名称", "", "S6F11"},
        {"0", "1", "x", kBadSxFyText, ""},
        {"256", "1", "x", kBadSxFyText, ""},
        {"1", "256", "x", kBadSxFyText, ""},
        {"1", "-1", "x", kBadSxFyText, ""},
        {"abc", "1", "x", kBadSxFyText, ""},
        {"", "", "", kBadSxFyText, ""},             // the numbers are checked first
        {"4294967297", "1", "x", kBadSxFyText, ""}, // clamped, not wrapped to 1
        {"1", "1", "", kNoNameText, ""},
        {"1", "1", "  ", "", "S1F1"},               // blanks are a name
        {"1", "1", "a <R>", kBadNameText, ""},
        {"1", "1", " <", kBadNameText, ""},
        {"1", "1", "a<b", "", "S1F1"},              // only blank then '<' is refused
        {"1", "1", "line\nbreak", kBadNameText, ""},
        {"1", "1", "line\rbreak", kBadNameText, ""},
        {"1", "1", "tab\tis kept", "", "S1F1"},
    };
    for (const OkCase& c : cases) {
        CNewMessageFields fields;
        fields.streamText = c.stream;
        fields.functionText = c.function;
        fields.name = c.name;
        EXPECT_EQ(fields.Ok(), c.answer) << c.stream << "/" << c.function << "/" << c.name;
        SML_DATA expected;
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
    EXPECT_EQ(fields.Ok(), kNoNameText);
    fields.streamText = "0";
    fields.name = "Event";
    EXPECT_EQ(fields.Ok(), kBadSxFyText);
    fields.streamText = "6";
    EXPECT_EQ(fields.Ok(), "");
    const SML_DATA result = fields.GetResult();
    EXPECT_EQ(result.sxfy, "S6F11");
    EXPECT_EQ(result.name, "Event");
    EXPECT_TRUE(result.autoFlag.empty());
    EXPECT_TRUE(result.smlText.empty());
    EXPECT_TRUE(result.replyFlag.empty());
}
