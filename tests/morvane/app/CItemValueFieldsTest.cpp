#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/app/CItemValueFields.h"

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
    for (const char* value : {"9", "10", "100", "", "-1"}) {
        fields.SetValueText(value);
        fields.AddValue();
    }
    EXPECT_EQ(fields.Values(), (Values{"9", "10", "100", "", "-1"}));
    fields.Ok();
    EXPECT_EQ(fields.GetValue(), "U4 9 10 100 {} -1");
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
    CItemValueFields fields = OpenOn("I2 3 4");
    fields.SetAsciiText("text");
    fields.SelectType(0);  // "A"
    EXPECT_TRUE(fields.IsAsciiMode());
    fields.Ok();
    EXPECT_EQ(fields.GetValue(), "A text");

    fields.SelectType(1);  // "BOOL": the values are still there
    EXPECT_FALSE(fields.IsAsciiMode());
    fields.Ok();
    EXPECT_EQ(fields.GetValue(), "BOOL 3 4");

    fields.SelectType(CItemValueFields::kNoRow);  // typed into the combo: mode stays
    EXPECT_FALSE(fields.IsAsciiMode());
    fields.SelectType(CItemValueFields::kNoRow);
    fields.Ok();
    EXPECT_EQ(fields.GetValue(), "BOOL 3 4");  // unchanged from the last OK
}
