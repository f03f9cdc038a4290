/*
 * Checks the document that keeps the message library: a list of groups, each named by an sxfy text
 * and holding named messages with an auto flag, a reply flag and an item text. Table cases each
 * build a fresh document, load a library with SetSxFyList and run one edit. Each case then
 * compares the edit's boolean with the expected one, and the library with a compact picture.
 * Further tests cover when the modified flag is set, how UpdateAllViews hands hints to registered
 * views, and that destroying a document releases its Kest object once. A ScopedFakeKest is
 * declared before every document because the document's construction takes it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeKest.h"
#include "RecordingView.h"
#include "WindowThread.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/KestBinding.h"
#include "morvane/app/ViewHints.h"

namespace {

// Parameters come in the order tests read most easily, but the aggregate takes the item text
// fourth and the reply flag last, so those two are swapped on the way in. For example,
// Message("S1F1", "a", "auto", "reply", "<L>") gives autoFlag "auto", replyFlag "reply" and item
// text "<L>". The flags default to "no" and the text to empty.
SML_DATA Message(std::string sxfy, std::string name, std::string autoFlag = "no",
                 std::string replyFlag = "no", std::string text = "")
{
    return SML_DATA{std::move(sxfy), std::move(name), std::move(autoFlag), std::move(text),
                    std::move(replyFlag)};
}

// A compact picture of the library: "S1F1[a:auto:no b:no:reply] S2F1[]".
std::string Picture(const std::list<SxFy_DATA>& library)
{
    std::string text;
    for (const SxFy_DATA& group : library) {
        // text is empty only before the first group, because every group adds at least its
        // brackets, so a space goes between groups and never in front. An empty group shows as
        // "S1F1[]". The item text is left out, so a case that must check it compares the message
        // itself.
        text += text.empty() ? "" : " ";
        text += group.sxfy + "[";
        // Kept per group rather than testing text, which already holds the group's name by this
        // point.
        bool first = true;
        for (const SML_DATA& message : group.smlList) {
            text += (first ? "" : " ") + message.name + ":" + message.autoFlag + ":" +
                    message.replyFlag;
            first = false;
        }
        text += "]";
    }
    return text;
}

// One table row: the library loaded, the edit to run, the boolean it must return and the picture
// the library must show afterwards.
struct DocCase
{
    const char* what;
    std::list<SxFy_DATA> library;
    std::function<bool(CMorvaneDoc&)> operation;  // its result, true when it has none
    bool result;
    const char* expected;
};

// Returns a new list on each call, so every case that uses this library edits its own copy.
std::list<SxFy_DATA> ThreeInS1F13()
{
    return {{"S1F13", {Message("S1F13", "a"), Message("S1F13", "b"), Message("S1F13", "c")}}};
}

TEST(CMorvaneDoc, LibraryOperations)
{
    ScopedFakeKest fake;  // the document's Create keeps it
    const std::vector<DocCase> cases = {
        {"duplicate name without overwrite changes nothing",
         {{"S1F1", {Message("S1F1", "a", "auto", "reply", "<L>")}}},
         [](CMorvaneDoc& d) { return d.AddMessage(Message("S1F1", "a"), false); }, false,
         "S1F1[a:auto:reply]"},
        {"duplicate name with overwrite takes all five fields",
         {{"S1F1", {Message("S1F1", "a", "auto", "reply", "<L>")}}},
         [](CMorvaneDoc& d) {
             // The picture omits the item text, so the stored message is compared whole as well:
             // all five fields of the new message, with "<U1 1>" in place of "<L>", must be there.
             return d.AddMessage(Message("S1F1", "a", "no", "no", "<U1 1>"), true) &&
                    d.GetGroup("S1F1").smlList.front() == Message("S1F1", "a", "no", "no", "<U1 1>");
         },
         true, "S1F1[a:no:no]"},
        {"a new name goes last in its group, groups keep their order",
         {{"S2F1", {Message("S2F1", "x")}}, {"S1F1", {Message("S1F1", "a")}}},
         [](CMorvaneDoc& d) { return d.AddMessage(Message("S1F1", "b"), false); }, true,
         "S2F1[x:no:no] S1F1[a:no:no b:no:no]"},
        {"a new group sorts the library",
         {{"S1F3", {Message("S1F3", "a")}}, {"S2F1", {Message("S2F1", "b")}}},
         [](CMorvaneDoc& d) { return d.AddMessage(Message("S1F1", "c"), false); }, true,
         "S1F1[c:no:no] S1F3[a:no:no] S2F1[b:no:no]"},
        {"deleting the only message keeps the empty group",
         {{"S1F1", {Message("S1F1", "a")}}},
         [](CMorvaneDoc& d) {
             d.DeleteMessage(Message("S1F1", "a"));
             const SxFy_DATA group = d.GetGroup("S1F1");
             // The group survives the delete, keeping its sxfy and no messages.
             return group.sxfy == "S1F1" && group.smlList.empty();
         },
         true, "S1F1[]"},
        {"automatic reply on the second of three", ThreeInS1F13(),
         [](CMorvaneDoc& d) {
             // The call leaves only the named message automatic in its group. With a name the
             // group lacks, as in the next case, no message stays automatic.
             d.SetAutoReply(Message("S1F13", "b"));
             return true;
         },
         true, "S1F13[a:no:no b:auto:no c:no:no]"},
        {"automatic reply with an unknown name clears all",
         {{"S1F14", {Message("S1F14", "a", "auto"), Message("S1F14", "b", "auto")}}},
         [](CMorvaneDoc& d) {
             d.SetAutoReply(Message("S1F14", "zz"));
             return true;
         },
         true, "S1F14[a:no:no b:no:no]"},
        {"needs reply and no reply", ThreeInS1F13(),
         [](CMorvaneDoc& d) {
             d.SetNeedsReply(Message("S1F13", "a"), true);
             d.SetNeedsReply(Message("S1F13", "c"), true);
             // Setting c and then unsetting it leaves c at "no" while a keeps "reply", because
             // each call touches only the named message.
             d.SetNeedsReply(Message("S1F13", "c"), false);
             return true;
         },
         true, "S1F13[a:no:reply b:no:no c:no:no]"},
        {"needs reply with an unknown name changes nothing", ThreeInS1F13(),
         [](CMorvaneDoc& d) {
             d.SetNeedsReply(Message("S1F13", "zz"), true);
             return true;
         },
         true, "S1F13[a:no:no b:no:no c:no:no]"},
        {"GetGroup of an unknown or non-canonical text is empty",
         {{"S1F1", {Message("S1F1", "a")}}},
         [](CMorvaneDoc& d) {
             // GetGroup matches the group text exactly. "S01F01" finds nothing although group
             // "S1F1" has the same numbers, and an absent group yields a default SxFy_DATA.
             return d.GetGroup("S01F01") == SxFy_DATA{} && d.GetGroup("S9F9") == SxFy_DATA{};
         },
         true, "S1F1[a:no:no]"},
        {"a message loaded under another text of its numbers is found in its group",
         {{"S1F1", {Message("S01F01", "a"), Message("S1F1", "b")}}},
         [](CMorvaneDoc& d) {
             // The edits find the group by the stream and function numbers. So "S01F01" and "S1F1"
             // both reach group "S1F1" and the message "a" stored there as "S01F01".
             d.SetNeedsReply(Message("S01F01", "a"), true);
             d.SetAutoReply(Message("S1F1", "a"));
             // UpdateMessage stores the message as given, so the stored sxfy stays "S01F01", as
             // the comparison below checks.
             d.UpdateMessage(Message("S01F01", "a", "auto", "reply", "<L>"));
             return d.GetGroup("S1F1").smlList.front() ==
                    Message("S01F01", "a", "auto", "reply", "<L>");
         },
         true, "S1F1[a:auto:reply b:no:no]"},
        {"such a message can be deleted, and its name is taken in its group",
         {{"S1F1", {Message("S01F01", "a"), Message("S1F1", "b")}}},
         [](CMorvaneDoc& d) {
             // AddMessage refuses "a" because group S1F1 already holds that name, even under the
             // text "S01F01", so the case expects false. The first delete removes it, while the
             // second looks in group S1F2 and leaves b alone.
             const bool added = d.AddMessage(Message("S1F01", "a"), false);
             d.DeleteMessage(Message("S01F01", "a"));
             d.DeleteMessage(Message("S1F2", "b"));
             return added;
         },
         false, "S1F1[b:no:no]"},
        {"same name in two groups changes independently",
         {{"S1F1", {Message("S1F1", "a")}}, {"S1F2", {Message("S1F2", "a")}}},
         [](CMorvaneDoc& d) {
             d.SetNeedsReply(Message("S1F1", "a"), true);
             d.UpdateMessage(Message("S1F2", "a", "auto"));
             return true;
         },
         true, "S1F1[a:no:reply] S1F2[a:auto:no]"},
        {"only the first group of a text is searched",
         {{"S1F1", {Message("S1F1", "a")}}, {"S1F1", {Message("S1F1", "b")}}},
         [](CMorvaneDoc& d) {
             // With two groups of the same text, only the first is searched. There b is absent, so
             // no reply flag is set, and AddMessage puts a new b at the end of the first group and
             // returns true.
             d.SetNeedsReply(Message("S1F1", "b"), true);
             return d.AddMessage(Message("S1F1", "b"), false);
         },
         true, "S1F1[a:no:no b:no:no] S1F1[b:no:no]"},
        {"replace deletes the old and adds the new",
         {{"S1F1", {Message("S1F1", "a"), Message("S1F1", "b")}}},
         [](CMorvaneDoc& d) {
             // The old message leaves S1F1 and the new one starts group S1F3, which sorts after
             // S1F1.
             d.ReplaceMessage(Message("S1F1", "a"), Message("S1F3", "c"));
             return true;
         },
         true, "S1F1[b:no:no] S1F3[c:no:no]"},
    };
    for (const DocCase& c : cases) {
        // A new document per case, so no edit or flag leaks into the next case.
        CMorvaneDoc doc{DropWindowTask};
        doc.SetSxFyList(c.library);
        EXPECT_EQ(c.operation(doc), c.result) << c.what;
        EXPECT_EQ(Picture(doc.GetSxFyList()), c.expected) << c.what;
    }
}

// The flag says whether the library differs from what was opened or saved:
// only an operation that changes a stored text sets it.
TEST(CMorvaneDoc, ModifiedFlag)
{
    ScopedFakeKest fake;
    struct Case
    {
        const char* what;
        std::function<void(CMorvaneDoc&)> operation;
        bool modified;
    };
    const std::vector<Case> cases = {
        {"add to a group", [](CMorvaneDoc& d) { d.AddMessage(Message("S1F13", "d"), false); }, true},
        {"add a group", [](CMorvaneDoc& d) { d.AddMessage(Message("S2F1", "d"), false); }, true},
        {"add a name that exists", [](CMorvaneDoc& d) { d.AddMessage(Message("S1F13", "a"), false); },
         false},
        {"overwrite with other fields",
         [](CMorvaneDoc& d) { d.AddMessage(Message("S1F13", "a", "no", "no", "<L>"), true); }, true},
        {"overwrite with the same fields",
         [](CMorvaneDoc& d) { d.AddMessage(Message("S1F13", "a"), true); }, false},
        {"delete", [](CMorvaneDoc& d) { d.DeleteMessage(Message("S1F13", "b")); }, true},
        {"delete an unknown name", [](CMorvaneDoc& d) { d.DeleteMessage(Message("S1F13", "z")); },
         false},
        {"automatic reply", [](CMorvaneDoc& d) { d.SetAutoReply(Message("S1F13", "b")); }, true},
        {"needs reply", [](CMorvaneDoc& d) { d.SetNeedsReply(Message("S1F13", "c"), true); }, true},
        {"no reply on a message without it",
         [](CMorvaneDoc& d) { d.SetNeedsReply(Message("S1F13", "c"), false); }, false},
        {"an item edit",
         [](CMorvaneDoc& d) { d.UpdateMessage(Message("S1F13", "a", "no", "no", "<U1 1>")); }, true},
        {"an item edit that changes nothing",
         [](CMorvaneDoc& d) { d.UpdateMessage(Message("S1F13", "a")); }, false},
        {"replace",
         [](CMorvaneDoc& d) { d.ReplaceMessage(Message("S1F13", "a"), Message("S1F13", "e")); },
         true},
    };
    for (const Case& c : cases) {
        CMorvaneDoc doc{DropWindowTask};
        doc.SetSxFyList(ThreeInS1F13());
        doc.SetNeedsReply(Message("S1F13", "a"), true);
        doc.SetNeedsReply(Message("S1F13", "a"), false);
        EXPECT_TRUE(doc.IsModified()) << "a flag set and cleared again is still a change";
        // Setting the library anew, even from its own copy, clears the flag, so every case starts
        // unchanged.
        doc.SetSxFyList(doc.GetSxFyList());
        EXPECT_FALSE(doc.IsModified()) << "a library set anew is unchanged";
        c.operation(doc);
        EXPECT_EQ(doc.IsModified(), c.modified) << c.what;
        // SetModifiedFlag(false) clears the flag whatever the last edit was.
        doc.SetModifiedFlag(false);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST(CMorvaneDoc, StartsEmptyWithDefaultSettingsAndCreatesTheKestObject)
{
    ScopedFakeKest fake;
    CMorvaneDoc doc{DropWindowTask};
    EXPECT_TRUE(doc.GetSxFyList().empty());
    EXPECT_EQ(doc.m_curSml, SML_DATA{});
    EXPECT_EQ(doc.m_config, SECS_CONFIG_DATA{});
    // The default settings use port 5555, the same value the settings dialog shows first.
    EXPECT_EQ(doc.m_config.port, 5555);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetHandle().Start({}, ""), 0) << "the fake stayed in place";
}

TEST(CMorvaneDoc, HintsReachAllViewsOrAllButTheSender)
{
    ScopedFakeKest fake;
    CMorvaneDoc doc{DropWindowTask};
    RecordingView tree, editor, history, log;
    for (RecordingView* view : {&tree, &editor, &history, &log})
        doc.AddView(view);
    // A null sender reaches all four views.
    doc.UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
    // With tree as the sender, every view except tree gets the hint.
    doc.UpdateAllViews(&tree, HINT_LOG_TEXT, "建立通讯");
    // The pointer carries the number 3 itself, and the recording view records it as the text "3".
    doc.UpdateAllViews(&history, HINT_COMM_STATE, reinterpret_cast<const void*>(3));
    // From here on, editor gets nothing, so its list ends at HINT_COMM_STATE.
    doc.RemoveView(&editor);
    doc.UpdateAllViews(nullptr, HINT_SHOW_SML, "<L>");

    EXPECT_EQ(tree.HintNumbers(), (std::vector<long>{HINT_RELOAD_SXFY, HINT_COMM_STATE, HINT_SHOW_SML}));
    EXPECT_EQ(editor.HintNumbers(), (std::vector<long>{HINT_RELOAD_SXFY, HINT_LOG_TEXT, HINT_COMM_STATE}));
    EXPECT_EQ(history.HintNumbers(), (std::vector<long>{HINT_RELOAD_SXFY, HINT_LOG_TEXT, HINT_SHOW_SML}));
    EXPECT_EQ(log.TextsOf(HINT_LOG_TEXT), std::vector<std::string>{"建立通讯"});
    EXPECT_EQ(log.TextsOf(HINT_COMM_STATE), std::vector<std::string>{"3"});
    // Hints are recorded in arrival order, so log's second entry is the log text, with tree kept
    // as its sender.
    EXPECT_EQ(log.hints[1].sender, &tree);
}

TEST(CMorvaneDoc, DestructionReleasesTheObjectAndWaitsForCloseWorkers)
{
    {
        ScopedFakeKest fake;
        {
            CMorvaneDoc doc{DropWindowTask};
            // Closing twice must still release the Kest object exactly once. The count is read
            // right after the document's scope ends, so a close's work must be finished when the
            // destructor returns.
            doc.Comm().Close();
            doc.Comm().Close();
        }
        EXPECT_EQ(fake.kest.Count("Release"), 1);
        // Once the document is gone, the global slot holds no object.
        EXPECT_EQ(g_kestSlot.Current(), nullptr);
    }
}

}  // namespace
