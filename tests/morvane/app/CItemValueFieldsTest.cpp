#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/wrapper/CommonWrapper.h"
#include "morvane/app/CItemValueFields.h"
#include "tests/support/LongAsciiValues.h"

namespace {

using Values = std::vector<std::string>;

CItemValueFields OpenOn(const std::string& itemText)
{
    CItemValueFields fields;
    fields.SetValue(itemText);
    fields.Open();
    return fields;
}

std::string RowText(const CItemValueFields& fields)
{
    const int row = fields.SelectedType();
    return row < 0 ? "(none)" : std::string(CItemValueFields::kTypeRows[static_cast<size_t>(row)]);
}

struct OpenCase
{
    std::string itemText;
    std::string row;
    bool asciiMode;
    std::string ascii;
    Values values;
    std::string okText;  // after OK with nothing changed
};

}  // namespace

TEST(CItemValueFields, TypeRowsInTheirOrder)
{
    std::string rows;
    for (std::string_view row : CItemValueFields::kTypeRows)
        rows += std::string(row) + " ";
    EXPECT_EQ(rows, "A BOOL B I1 I2 I4 I8 U1 U2 U4 U8 F4 F8 ");
}

TEST(CItemValueFields, OpensOnAnItemTextAndWritesItBack)
{
    const OpenCase cases[] = {
        {"", "A", true, "", {}, "A {}"},
        {"U4  5 6", "U4", false, "", {"5", "6"}, "U4 5 6"},
        {"U4 9 10 100", "U4", false, "", {"9", "10", "100"}, "U4 9 10 100"},  // order kept
        {"A \"x\"", "A", true, "x", {}, "A x"},
        {"A {hello world}", "A", true, "hello world", {}, "A {hello world}"},
        {"A {a\\b \"c\"}", "A", true, "a\\b \"c\"", {}, "A {a\\b \"c\"}"},
        {"A", "A", true, "", {}, "A {}"},
        {"L 2", "A", false, "", {"2"}, "A {}"},  // no row: "A" stays, the value goes
        {"HEX 0A0B", "A", false, "", {"0A0B"}, "A {}"},
        {"BOOL 1 0", "BOOL", false, "", {"1", "0"}, "BOOL 1 0"},
        {"TF 1", "A", false, "", {"1"}, "A {}"},  // the editor opens Booleans as BOOL
        {"B 0x0A 12", "B", false, "", {"0x0A", "12"}, "B 0x0A 12"},
        {"F8 {1 2} 3", "F8", false, "", {"1 2", "3"}, "F8 {1 2} 3"},
        {"U8", "U8", false, "", {}, "U8"},
        {"{A x", "A", true, "", {}, "A {}"},  // malformed: shown as no text
    };
    for (const OpenCase& c : cases) {
        CItemValueFields fields = OpenOn(c.itemText);
        EXPECT_EQ(RowText(fields), c.row) << c.itemText;
        EXPECT_EQ(fields.IsAsciiMode(), c.asciiMode) << c.itemText;
        EXPECT_EQ(fields.AsciiText(), c.ascii) << c.itemText;
        EXPECT_EQ(fields.Values(), c.values) << c.itemText;
        EXPECT_EQ(fields.SelectedValue(), CItemValueFields::kNoRow) << c.itemText;
        EXPECT_EQ(fields.GetValue(), c.itemText) << "before OK";
        fields.Ok();
        EXPECT_EQ(fields.GetValue(), c.okText) << c.itemText;
    }
}

TEST(CItemValueFields, ValuesKeepTheOrderTheyWereEnteredIn)
{
    CItemValueFields fields = OpenOn("");
    fields.SelectType(9);  // U4
    EXPECT_FALSE(fields.IsAsciiMode());
    for (const char* value : {"9", "10", "100", "0", "+7"}) {
        fields.SetValueText(value);
        EXPECT_EQ(fields.AddValue(), "") << value;
    }
    EXPECT_EQ(fields.Values(), (Values{"9", "10", "100", "0", "+7"}));
    EXPECT_EQ(fields.Ok(), "");
    EXPECT_EQ(fields.GetValue(), "U4 9 10 100 0 +7");
}

TEST(CItemValueFields, ReplaceDeleteAndChoiceWorkOnTheSelectedRow)
{
    CItemValueFields fields = OpenOn("U1 10 9");
    fields.SetValueText("99");
    fields.ReplaceValue();  // no row selected: nothing
    EXPECT_EQ(fields.Values(), (Values{"10", "9"}));
    fields.DeleteValue();
    EXPECT_EQ(fields.Values(), (Values{"10", "9"}));

    fields.ChooseValue(0);
    EXPECT_EQ(fields.ValueText(), "10");
    fields.SetValueText("99");
    fields.ReplaceValue();
    EXPECT_EQ(fields.Values(), (Values{"99", "9"}));
    EXPECT_EQ(fields.SelectedValue(), 0);

    fields.ChooseValue(1);
    EXPECT_EQ(fields.ValueText(), "9");
    fields.DeleteValue();
    EXPECT_EQ(fields.Values(), Values{"99"});
    EXPECT_EQ(fields.SelectedValue(), 0);
    fields.DeleteValue();  // the only row
    EXPECT_TRUE(fields.Values().empty());
    EXPECT_EQ(fields.SelectedValue(), CItemValueFields::kNoRow);

    fields.ChooseValue(3);  // no such row
    EXPECT_EQ(fields.SelectedValue(), CItemValueFields::kNoRow);
    fields.Ok();
    EXPECT_EQ(fields.GetValue(), "U1");
}

TEST(CItemValueFields, TheSelectedRowDecidesWhatOkWrites)
{
    CItemValueFields fields = OpenOn("I2 1 0");
    fields.SelectType(1);  // "BOOL": the values stay
    EXPECT_FALSE(fields.IsAsciiMode());
    EXPECT_EQ(fields.Ok(), "");
    EXPECT_EQ(fields.GetValue(), "BOOL 1 0");

    fields.SelectType(0);  // "A": the values become its text
    EXPECT_TRUE(fields.IsAsciiMode());
    fields.SetAsciiText("text");
    EXPECT_EQ(fields.Ok(), "");
    EXPECT_EQ(fields.GetValue(), "A text");

    fields.SelectType(CItemValueFields::kNoRow);  // the mode stays
    EXPECT_TRUE(fields.IsAsciiMode());
    EXPECT_FALSE(fields.Ok().empty());
    EXPECT_EQ(fields.GetValue(), "A text");  // unchanged from the last OK
}

// A change between "A" and a value type takes the data along, so that OK
// writes what the user had; values that came from text are checked at OK.
TEST(CItemValueFields, ATypeChangeBetweenAAndValuesKeepsTheData)
{
    struct Case
    {
        std::string itemText;
        std::vector<int> rows;  // chosen in turn
        std::string ascii;
        Values values;
        std::string okText;  // "" when OK refuses
    };
    const Case cases[] = {
        {"U4 5", {0}, "5", {}, "A 5"},
        {"U4 1 2", {0}, "1 2", {}, "A {1 2}"},
        {"U4 1 2", {0, 7}, "", {"1", "2"}, "U1 1 2"},
        {"A {1  2\t3}", {9}, "", {"1", "2", "3"}, "U4 1 2 3"},
        {"A hello", {9}, "", {"hello"}, ""},
        {"A {}", {9}, "", {}, "U4"},
        {"U4", {0}, "", {}, "A {}"},
        {"I2 1 0", {1, 3}, "", {"1", "0"}, "I1 1 0"},  // no mode change: nothing moves
    };
    for (const Case& c : cases) {
        CItemValueFields fields = OpenOn(c.itemText);
        for (const int row : c.rows)
            fields.SelectType(row);
        EXPECT_EQ(fields.AsciiText(), c.ascii) << c.itemText;
        EXPECT_EQ(fields.Values(), c.values) << c.itemText;
        const std::string refusal = fields.Ok();
        EXPECT_EQ(refusal.empty(), !c.okText.empty()) << c.itemText << ": " << refusal;
        EXPECT_EQ(fields.GetValue(), c.okText.empty() ? c.itemText : c.okText) << c.itemText;
    }
}

// Values too many for the ASCII edit are not joined into it: they stay in
// the list, OK under "A" says why not, and a value type takes them back.
TEST(CItemValueFields, ValuesTooManyForTheAsciiEditStayAndOkUnderARefuses)
{
    std::string itemText = "U4";
    Values values;
    for (int i = 0; itemText.size() <= CItemValueFields::kMaxJoinedValues + 8; ++i) {
        values.push_back(std::to_string(1000000 + i));
        itemText += " " + values.back();
    }
    CItemValueFields fields = OpenOn(itemText);
    fields.SelectType(0);  // "A"
    EXPECT_TRUE(fields.IsAsciiMode());
    EXPECT_EQ(fields.AsciiText(), "");
    EXPECT_TRUE(fields.Values() == values);
    EXPECT_EQ(fields.Ok(), "数据列表中的 " + std::to_string(values.size()) +
                               " 个值太多，不能转成 A类型值：请选回数值类型，或删除这些值后再选 A");
    EXPECT_TRUE(fields.GetValue() == itemText);
    fields.SelectType(9);  // U4 again
    EXPECT_EQ(fields.Ok(), "");
    EXPECT_TRUE(fields.GetValue() == itemText);
}

// Text typed into the combo's field is the type when it names a row; OK
// refuses one that names none, naming it.
TEST(CItemValueFields, ATypedTypeIsTakenOrRefused)
{
    CItemValueFields fields = OpenOn("");
    fields.TypeTyped("U");
    EXPECT_EQ(fields.SelectedType(), CItemValueFields::kNoRow);
    EXPECT_TRUE(fields.IsAsciiMode());
    fields.TypeTyped("U4");
    EXPECT_EQ(RowText(fields), "U4");
    EXPECT_FALSE(fields.IsAsciiMode());
    fields.SetValueText("5");
    EXPECT_EQ(fields.Ok(), "");
    EXPECT_EQ(fields.GetValue(), "U4 5");

    for (const char* typed : {"U45", "u4", " U4", ""}) {
        CItemValueFields unknown = OpenOn("U4 5");
        unknown.TypeTyped(typed);
        EXPECT_EQ(unknown.SelectedType(), CItemValueFields::kNoRow) << typed;
        EXPECT_EQ(unknown.Ok(), std::string("类型“") + typed +
                                    "”不是可选的类型：请选择 A、BOOL、B、I1、I2、I4、I8、U1、"
                                    "U2、U4、U8、F4 或 F8");
        EXPECT_EQ(unknown.GetValue(), "U4 5") << typed;
        EXPECT_EQ(unknown.Values(), Values{"5"}) << typed;
    }
}

TEST(CItemValueFields, AddAndReplaceRefuseWhatTheTypeCannotHoldAndChangeNothing)
{
    CItemValueFields fields = OpenOn("I1 5");
    for (const char* value : {"128", "-129", "abc", "", "1 2", "0x10"}) {
        fields.SetValueText(value);
        const std::string refusal = fields.AddValue();
        EXPECT_NE(refusal.find(std::string("“") + value + "”"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("I1 取 -128 到 127 的十进制整数"), std::string::npos) << refusal;
    }
    EXPECT_EQ(fields.Values(), Values{"5"});

    fields.ChooseValue(0);
    fields.SetValueText("200");
    EXPECT_FALSE(fields.ReplaceValue().empty());
    EXPECT_EQ(fields.Values(), Values{"5"});
    fields.SetValueText("-128");
    EXPECT_EQ(fields.ReplaceValue(), "");
    EXPECT_EQ(fields.Values(), Values{"-128"});
    EXPECT_EQ(fields.Ok(), "");
    EXPECT_EQ(fields.GetValue(), "I1 -128");
}

TEST(CItemValueFields, OkChecksEveryValueUnderAnotherTypeAndStoredOnesOnlyThen)
{
    // Values stored under their own row go back as they stand.
    CItemValueFields stored = OpenOn("U1 256 {1 2}");
    EXPECT_EQ(stored.Ok(), "");
    EXPECT_EQ(stored.GetValue(), "U1 256 {1 2}");

    // Under another row every value must fit it; nothing is written when
    // one does not.
    CItemValueFields changed = OpenOn("U2 300 7");
    changed.SelectType(7);  // U1
    const std::string refusal = changed.Ok();
    EXPECT_NE(refusal.find("“300”不是 U1 能存放的值"), std::string::npos) << refusal;
    EXPECT_EQ(changed.GetValue(), "U2 300 7");
    changed.SelectType(8);  // back to U2
    EXPECT_EQ(changed.Ok(), "");
    EXPECT_EQ(changed.GetValue(), "U2 300 7");

    // A value added under one row is checked again under the row OK writes.
    CItemValueFields added = OpenOn("U1");
    added.SelectType(10);  // U8
    added.SetValueText("4294967296");
    EXPECT_EQ(added.AddValue(), "");
    added.SelectType(7);  // U1 again, the row it opened on
    EXPECT_FALSE(added.Ok().empty());
    EXPECT_EQ(added.GetValue(), "U1");
}

TEST(CItemValueFields, OkAddsAValueTypedAndNotYetAdded)
{
    // Typed, then Enter or OK: added as the add button would.
    CItemValueFields typed = OpenOn("");
    typed.SelectType(9);  // U4
    typed.SetValueText("7");
    EXPECT_EQ(typed.Ok(), "");
    EXPECT_EQ(typed.GetValue(), "U4 7");
    EXPECT_EQ(typed.Values(), Values{"7"});

    // A typed value the type cannot hold: refused, nothing written.
    CItemValueFields bad = OpenOn("");
    bad.SelectType(9);
    bad.SetValueText("abc");
    EXPECT_NE(bad.Ok().find("“abc”不是 U4 能存放的值"), std::string::npos);
    EXPECT_EQ(bad.GetValue(), "");
    EXPECT_TRUE(bad.Values().empty());

    // Already added, or only chosen: nothing waits, nothing is added twice.
    CItemValueFields settled = OpenOn("U4 1 2");
    settled.SetValueText("3");
    EXPECT_EQ(settled.AddValue(), "");
    EXPECT_EQ(settled.Ok(), "");
    EXPECT_EQ(settled.GetValue(), "U4 1 2 3");
    settled.ChooseValue(0);
    EXPECT_EQ(settled.Ok(), "");
    EXPECT_EQ(settled.GetValue(), "U4 1 2 3");

    // Typed over a chosen value: add or replace? The user is asked.
    settled.SetValueText("9");
    const std::string asked = settled.Ok();
    EXPECT_NE(asked.find("值“9”还没有加入数据列表"), std::string::npos) << asked;
    EXPECT_EQ(settled.Values(), (Values{"1", "2", "3"}));
    EXPECT_EQ(settled.GetValue(), "U4 1 2 3");
    EXPECT_EQ(settled.ReplaceValue(), "");
    EXPECT_EQ(settled.Ok(), "");
    EXPECT_EQ(settled.GetValue(), "U4 9 2 3");

    // In A mode the ASCII text is what OK writes; the value edit plays no part.
    CItemValueFields ascii = OpenOn("U4 1");
    ascii.SetValueText("xyz");
    ascii.SelectType(0);
    ascii.SetAsciiText("text");
    EXPECT_EQ(ascii.Ok(), "");
    EXPECT_EQ(ascii.GetValue(), "A text");
}

// An A value of any length goes back as it came through OK, byte for byte.
TEST(CItemValueFields, AnAsciiValueOfAnyLengthComesBackWhole)
{
    std::vector<LongAsciiValue> values = LongAsciiValues();
    values.push_back({"longer than the edit holds", Repeat("y", CItemValueFields::kMaxAsciiEdit + 1)});
    for (const LongAsciiValue& value : values) {
        SCOPED_TRACE(value.name);
        const std::string itemText = ListJoin(std::vector<std::string>{"A", value.bytes});
        CItemValueFields fields = OpenOn(itemText);
        EXPECT_TRUE(fields.AsciiText() == value.bytes);
        EXPECT_EQ(fields.IsAsciiEditable(), value.bytes.size() <= CItemValueFields::kMaxAsciiEdit);
        EXPECT_EQ(fields.Ok(), "");
        EXPECT_TRUE(fields.GetValue() == itemText);
    }
}

// A type changed and changed back, nothing edited in between, gives the data
// it started with: the text with its blanks and tabs, the values with their
// order and their leave to go back unchecked under their own row.
TEST(CItemValueFields, ATypeChangedAndChangedBackKeepsTheData)
{
    struct Case
    {
        std::string itemText;
        std::vector<int> rows;  // chosen in turn
    };
    const Case cases[] = {
        {"A {  a  b\tc }", {9, 0}},          // A, U4, A
        {"A {\ta\t\tb}", {9, 10, 0}},        // A, U4, U8, A
        {"A {line one\r\nline two}", {3, 0}},
        {"A \xd6\xd0 \xce\xc4", {9, 0}},     // a GBK word and more: only the first counts
        {"A {\xd6\xd0  \xce\xc4}", {11, 0}},
        {"U1 256 {1 2}", {0, 7}},            // values U1 would refuse, and back
        {"U4 1 2", {0, 9, 0, 9}},
        {"F8 1e300 -0.5", {0, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemText);
        CItemValueFields fields = OpenOn(c.itemText);
        std::vector<std::string> opened;
        ListSplit(c.itemText, opened);
        for (const int row : c.rows)
            fields.SelectType(row);
        EXPECT_EQ(fields.Ok(), "");
        std::vector<std::string> written;
        ASSERT_EQ(ListSplit(fields.GetValue(), written), 0);
        if (opened[0] == "A")
            opened.resize(2);  // what an A item keeps
        EXPECT_EQ(written, opened);
    }

    // With an edit in between, the change back moves the data anew.
    CItemValueFields edited = OpenOn("A {a  b}");
    edited.SelectType(9);
    edited.SetValueText("7");
    EXPECT_EQ(edited.AddValue(), "");
    edited.SelectType(0);
    EXPECT_EQ(edited.AsciiText(), "a b 7");
}

// An ASCII text too long to edit is not split into values: OK under a value
// type says so, and "A" takes it back whole.
TEST(CItemValueFields, AnAsciiTextTooLongToEditStaysWhereItIs)
{
    const std::string text = Repeat("word ", CItemValueFields::kMaxAsciiEdit / 5 + 1);
    const std::string itemText = ListJoin(std::vector<std::string>{"A", text});
    CItemValueFields fields = OpenOn(itemText);
    EXPECT_FALSE(fields.IsAsciiEditable());
    const CaptionHead start = fields.AsciiStart();
    EXPECT_FALSE(start.whole);
    EXPECT_LE(start.text.size(), CItemValueFields::kAsciiStartShown);
    EXPECT_TRUE(text.compare(0, start.text.size(), start.text) == 0);
    EXPECT_NE(fields.AsciiTooLongMark().find(std::to_string(text.size())), std::string::npos);

    fields.SelectType(9);  // U4
    EXPECT_TRUE(fields.Values().empty());
    EXPECT_EQ(fields.Ok(), "A类型值有 " + std::to_string(text.size()) + " 字节，超过能转成数据列表的 " +
                               std::to_string(CItemValueFields::kMaxAsciiEdit) + " 字节：请选回 A");
    EXPECT_TRUE(fields.GetValue() == itemText);
    fields.SelectType(0);
    EXPECT_EQ(fields.Ok(), "");
    EXPECT_TRUE(fields.GetValue() == itemText);

    // A text as long typed into the edit is the user's: it stays editable,
    // and its words become values.
    CItemValueFields typed = OpenOn("");
    typed.SetAsciiText(text);
    EXPECT_TRUE(typed.IsAsciiEditable());
    typed.SelectType(9);
    EXPECT_EQ(typed.Values().size(), text.size() / 5);
    EXPECT_EQ(typed.AsciiText(), "");
}
