/*
 * Drives a CItemEditor against a CMorvaneDoc holding a small library, and checks which
 * context-menu commands each node offers and what add, delete and modify do to the item tree and
 * to the stored message body. The fixture's Open stores the library, makes the shown message
 * current and sends HINT_SHOW_SML with its body, as a click in the message tree would; Stored then
 * reads a body back from the document by message name. Each command acts on the node last given to
 * RightClick, and returns false without changing anything unless that node's menu enabled it.
 * Edits are written back into the library's copy of the current message, not into m_curSml itself.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "FakeKest.h"
#include "RecordingView.h"
#include "WindowThread.h"
#include "morvane/app/CItemEditor.h"
#include "common/wrapper/CommonWrapper.h"
#include "morvane/app/CItemMenu.h"
#include "morvane/app/CItemValueFields.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/ViewHints.h"
#include "tests/support/LongAsciiValues.h"

namespace {

// Builds a stored message with the given number text, name and body; the flags are fixed because
// no test here looks at them.
SML_DATA Message(std::string sxfy, std::string name, std::string body)
{
    SML_DATA message;
    message.sxfy = std::move(sxfy);
    message.name = std::move(name);
    message.smlText = std::move(body);
    message.autoFlag = "no";
    message.replyFlag = "reply";
    return message;
}

// A library of two messages; the editor shows the first, as a click on it in
// the message tree would.
class ItemEditorTest : public ::testing::Test
{
protected:
    void Open(const std::string& body)
    {
        const SML_DATA shown = Message("S1F3", "shown", body);
        // One S1F3 group holding the shown message and "other", so the tests can check that an
        // edit touches only the shown message.
        std::list<SxFy_DATA> library{
            SxFy_DATA{"S1F3", {shown, Message("S1F3", "other", "U4 1")}},
        };
        doc.SetSxFyList(library);
        // Making the shown message current is what lets the editor's edits be stored; the test
        // with no current message shows that otherwise only the tree changes.
        doc.m_curSml = shown;
        editor.OnUpdate(HINT_SHOW_SML, shown.smlText.c_str());
    }

    // Returns the body of the first message with that name in any group; "(none)" tells a missing
    // message apart from an empty body.
    std::string Stored(const std::string& name) const
    {
        for (const SxFy_DATA& group : doc.GetSxFyList())
            for (const SML_DATA& message : group.smlList)
                if (message.name == name)
                    return message.smlText;
        return "(none)";
    }

    std::string RootCaption() const { return editor.Tree().Caption(editor.Tree().Root()); }

    ItemNodeId Child(size_t i) const { return editor.Tree().Children(editor.Tree().Root()).at(i); }

    RecordingView view;   // outlives the document that may hold it
    ScopedFakeKest fake;  // the document creates its Kest object on this fake
    CMorvaneDoc doc{DropWindowTask};
    // Declared after doc, so it is built with a finished document and is destroyed before it.
    CItemEditor editor{doc};
};

ItemMenuState Menu(bool add, bool modify, bool remove)
{
    // A single add flag enables both add-data and add-list, since the two are offered together.
    ItemMenuState menu;
    menu.show = true;
    menu.addData = add;
    menu.addList = add;
    menu.modify = modify;
    menu.remove = remove;
    return menu;
}

}  // namespace

TEST_F(ItemEditorTest, MenuStatesFollowTheNodeHit)
{
    Open("");
    // On an empty tree, a click on empty space offers only the add commands, so that the root can
    // be made.
    EXPECT_EQ(editor.RightClick(kNoItemNode), Menu(true, false, false));  // empty tree

    // The root list holds a U1, an empty list, a HEX item, a TF item and a U3 item; this tree is
    // used for the checks below.
    Open("L {U1 5} {L} {HEX 0A} {TF 1} {U3 1}");
    EXPECT_EQ(editor.RightClick(kNoItemNode), ItemMenuState{});  // empty space: no menu
    // The root is a list, so it takes adds but not modify; a list is never modified as a whole
    // (see the modify test).
    EXPECT_EQ(editor.RightClick(editor.Tree().Root()), Menu(true, false, true));
    EXPECT_EQ(editor.RightClick(Child(0)), Menu(false, true, true));
    EXPECT_EQ(editor.RightClick(Child(1)), Menu(true, false, true));  // an empty list
    EXPECT_EQ(editor.RightClick(Child(2)), Menu(false, false, true));  // kept as text
    EXPECT_EQ(editor.RightClick(Child(3)), Menu(false, true, true));
    EXPECT_EQ(editor.RightClick(Child(4)), Menu(false, false, true));  // no dialog row
    // A node id that is not in the current tree gives no menu and clears the hit node, so later
    // commands act on nothing.
    EXPECT_EQ(editor.RightClick(9999), ItemMenuState{});  // a node of an older tree
    EXPECT_EQ(editor.HitNode(), kNoItemNode);
}

// The context menu: its items in order, each in the state of its flag.
TEST(ItemMenu, ItemsInOrderEachInTheStateOfItsFlag)
{
    // The menu always lists every item with separators as id 0 and empty text, enabling each by
    // its flag; insert-before and the two moves are disabled in this state.
    const CContextMenu menu = ItemMenu(Menu(true, false, true));
    EXPECT_EQ(menu.title, "菜单(&M)");
    const std::vector<CMenuItem> expected = {
        {ID_DATA_ADD, "添加数据", true},
        {ID_DATA_ADD_LIST, "添加列表", true},
        {ID_DATA_INSERT_BEFORE, "插入数据（在前）", false},
        {0, "", false},
        {ID_DATA_MODIFY, "修改", false},
        {ID_DATA_MOVE_UP, "向上移", false},
        {ID_DATA_MOVE_DOWN, "向下移", false},
        {0, "", false},
        {ID_DATA_DELETE, "删除", true},
    };
    EXPECT_EQ(menu.items, expected);
    const CContextMenu other = ItemMenu(Menu(false, true, false));
    EXPECT_FALSE(other.IsEnabled(ID_DATA_ADD));
    EXPECT_FALSE(other.IsEnabled(ID_DATA_ADD_LIST));
    EXPECT_TRUE(other.IsEnabled(ID_DATA_MODIFY));
    EXPECT_FALSE(other.IsEnabled(ID_DATA_DELETE));
}

TEST_F(ItemEditorTest, AddingToAnEmptyTreeMakesTheRoot)
{
    Open("");
    editor.RightClick(kNoItemNode);
    // AddList on an empty tree makes the root an empty list, captioned with its count "L 0" and
    // stored as "L".
    ASSERT_TRUE(editor.AddList());
    EXPECT_EQ(RootCaption(), "L 0");
    EXPECT_EQ(Stored("shown"), "L");

    editor.RightClick(editor.Tree().Root());
    // The caption and ModifyText use the name BOOL, while the stored body uses TF; the other
    // message stays as it was.
    ASSERT_TRUE(editor.AddData("BOOL 1"));
    EXPECT_EQ(RootCaption(), "L 1");
    EXPECT_EQ(editor.Tree().Caption(Child(0)), "BOOL 1");
    EXPECT_EQ(Stored("shown"), "L {TF 1}");
    EXPECT_EQ(Stored("other"), "U4 1");

    Open("");
    editor.RightClick(kNoItemNode);
    // An empty A value is captioned "" and stored as "A {}".
    ASSERT_TRUE(editor.AddData("A {}"));
    EXPECT_EQ(RootCaption(), "A \"\"");
    EXPECT_EQ(Stored("shown"), "A {}");
}

TEST_F(ItemEditorTest, AddingUnderAListCountsTheChild)
{
    Open("L {A abc}");
    editor.RightClick(editor.Tree().Root());
    // The new item goes after the existing children, the list's caption counts it, and the new
    // item is selected.
    ASSERT_TRUE(editor.AddData("U4 7"));
    EXPECT_EQ(editor.Tree().Caption(Child(1)), "U4 7");
    EXPECT_EQ(RootCaption(), "L 2");
    EXPECT_EQ(Stored("shown"), "L {A abc} {U4 7}");
    EXPECT_EQ(doc.m_curSml.smlText, "L {A abc}");  // the current message keeps its text
    EXPECT_EQ(editor.Tree().Selected(), Child(1));

    // Commands the menu did not offer change nothing.
    editor.RightClick(Child(0));
    // Child(0) is a data item, and empty space gives no menu at all, so none of these commands is
    // offered.
    EXPECT_FALSE(editor.AddData("U4 8"));
    EXPECT_FALSE(editor.AddList());
    editor.RightClick(kNoItemNode);
    EXPECT_FALSE(editor.AddData("U4 8"));
    EXPECT_FALSE(editor.Delete());
    EXPECT_FALSE(editor.Modify("U4 8"));
    EXPECT_EQ(Stored("shown"), "L {A abc} {U4 7}");
}

TEST_F(ItemEditorTest, DeletingCountsAndStores)
{
    Open("L {U1 1} {HEX 0A0B} {A {a\\b}}");
    // The view is attached only to prove, at the end, that storing an edit sends it no hint.
    doc.AddView(&view);
    editor.RightClick(Child(0));
    ASSERT_TRUE(editor.Delete());
    EXPECT_EQ(RootCaption(), "L 2");
    // The remaining items are written back exactly, the escaped backslash included.
    EXPECT_EQ(Stored("shown"), "L {HEX 0A0B} {A {a\\b}}");  // the others come back unchanged
    // The hit node was the deleted item, so a second Delete finds nothing to act on.
    EXPECT_FALSE(editor.Delete());  // the node is gone

    editor.RightClick(editor.Tree().Root());
    // Deleting the root empties the tree and stores an empty body.
    ASSERT_TRUE(editor.Delete());
    EXPECT_TRUE(editor.Tree().IsEmpty());
    EXPECT_EQ(Stored("shown"), "");
    EXPECT_TRUE(view.hints.empty());  // storing raises no hint
}

TEST_F(ItemEditorTest, ModifyingOpensOnTheItemAndKeepsListsWhole)
{
    Open("L {U4 5 6} {TF 1} {A {say \"hi\" \\o/}} {L {U1 1}}");
    editor.RightClick(Child(0));
    // ModifyText gives the item's own SML text: every value of a multi-value item, BOOL for TF,
    // and quotes and backslashes as they stand.
    EXPECT_EQ(editor.ModifyText(), "U4 5 6");
    editor.RightClick(Child(1));
    EXPECT_EQ(editor.ModifyText(), "BOOL 1");
    editor.RightClick(Child(2));
    EXPECT_EQ(editor.ModifyText(), "A {say \"hi\" \\o/}");

    ASSERT_TRUE(editor.Modify("A {hello world}"));
    EXPECT_EQ(editor.Tree().Caption(Child(2)), "A {hello world}");
    EXPECT_EQ(Stored("shown"), "L {U4 5 6} {TF 1} {A {hello world}} {L {U1 1}}");

    editor.RightClick(Child(3));
    // Modify is refused on a list node, and both the tree and the stored body stay as they were.
    EXPECT_FALSE(editor.Modify("U1 5"));  // a list keeps its children
    EXPECT_EQ(editor.Tree().Caption(Child(3)), "L 1");
    EXPECT_EQ(Stored("shown"), "L {U4 5 6} {TF 1} {A {hello world}} {L {U1 1}}");
}

TEST_F(ItemEditorTest, EditsWithoutACurrentMessageChangeOnlyTheTree)
{
    Open("U4 1");
    // With no current message, the edit reaches the tree, but neither stored body changes.
    doc.m_curSml = SML_DATA{};
    editor.RightClick(editor.Tree().Root());
    ASSERT_TRUE(editor.Modify("U4 2"));
    EXPECT_EQ(editor.Tree().SerializeTree(), "U4 2");
    EXPECT_EQ(Stored("shown"), "U4 1");
    EXPECT_EQ(Stored("other"), "U4 1");
}

TEST_F(ItemEditorTest, HintsShowAndClearTheTree)
{
    Open("L {U1 1}");
    // HINT_ADD_SXFY leaves the tree alone; HINT_SHOW_SML with text replaces the tree and with no
    // text clears it, and HINT_RELOAD_SXFY clears it.
    editor.OnUpdate(HINT_ADD_SXFY, nullptr);
    EXPECT_EQ(editor.Tree().SerializeTree(), "L {U1 1}");
    editor.OnUpdate(HINT_SHOW_SML, "U2 2");
    EXPECT_EQ(editor.Tree().SerializeTree(), "U2 2");
    editor.OnUpdate(HINT_SHOW_SML, nullptr);
    EXPECT_TRUE(editor.Tree().IsEmpty());
    editor.OnUpdate(HINT_SHOW_SML, "U2 2");
    editor.OnUpdate(HINT_RELOAD_SXFY, nullptr);  // another library was opened
    EXPECT_TRUE(editor.Tree().IsEmpty());
}

// 修改, then OK on an unchanged A value of any length stores it unchanged.
TEST_F(ItemEditorTest, ModifyAndOkKeepAnAsciiValueOfAnyLength)
{
    std::vector<LongAsciiValue> values = LongAsciiValues();
    // One value more than the edit control holds makes sure that length is not cut either.
    values.push_back({"longer than the edit holds", Repeat("y", CItemValueFields::kMaxAsciiEdit + 1)});
    for (const LongAsciiValue& value : values) {
        SCOPED_TRACE(value.name);
        // The body is an L with a U4 and the A item, so Child(1) is the A item under test.
        const std::string body = ListJoin(std::vector<std::string>{
            "L", "U4 1", ListJoin(std::vector<std::string>{"A", value.bytes})});
        Open(body);
        editor.RightClick(Child(1));
        // An empty refusal means the editor lets the dialog open on this item.
        EXPECT_EQ(editor.ModifyRefusal(), "");
        CItemValueFields dialog;
        // The text passes through the dialog unchanged (set, open, OK, read back) before Modify
        // stores it.
        dialog.SetValue(editor.ModifyText());
        dialog.Open();
        ASSERT_EQ(dialog.Ok(), "");
        ASSERT_TRUE(editor.Modify(dialog.GetValue()));
        EXPECT_TRUE(Stored("shown") == body);
    }
}

// An item of more values than the dialog's list holds: the editor says so
// instead of opening it; one value fewer opens.
TEST_F(ItemEditorTest, ModifyRefusesAnItemOfMoreValuesThanTheDialogHolds)
{
    std::string values;
    // Builds exactly kMaxValues values; the second item gets one value more.
    for (size_t i = 0; i < CItemValueFields::kMaxValues; ++i)
        values += " 1";
    Open("L {B" + values + "} {B" + values + " 2}");
    editor.RightClick(Child(0));
    EXPECT_EQ(editor.ModifyRefusal(), "");
    editor.RightClick(Child(1));
    // The refusal names the item's value count and the limit; the text expected here matches
    // kMaxValues being 1000000.
    EXPECT_EQ(editor.ModifyRefusal(), "该项有 1000001 个值，超过数据列表能容纳的 1000000 个，不能在此修改");
}
