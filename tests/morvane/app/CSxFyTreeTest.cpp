/*
 * Tests the tree that holds SxFy groups and their message nodes. Each test fills a CSxFyTree
 * through RebuildTree before checking Groups(), Selected(), ReadMessage or the listener. The
 * checks cover captions built from a message's flags, reading a node back to its stored message,
 * and removing a node by name with removals reported to the listener.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/app/CSxFyTree.h"

namespace {

// Leaves the fourth SML_DATA field empty, and both flags default to "no".
SML_DATA Message(std::string sxfy, std::string name, std::string autoFlag = "no",
                 std::string replyFlag = "no")
{
    return SML_DATA{std::move(sxfy), std::move(name), std::move(autoFlag), "", std::move(replyFlag)};
}

TEST(CSxFyTree, Captions)
{
    EXPECT_EQ(CSxFyTree::GroupCaption("S1F13"), "S1F13 - Establish Communications Request");
    EXPECT_EQ(CSxFyTree::GroupCaption("S99F1"), "S99F1 - ");
    // Only the exact spelling "S1F13" finds a description, so "S01F13" ends in an empty one, just
    // as the unknown "S99F1" does.
    EXPECT_EQ(CSxFyTree::GroupCaption("S01F13"), "S01F13 - ");

    struct Case
    {
        SML_DATA message;
        std::string caption;
    };
    // " <R>" appears only for an odd function with reply flag "reply", and " <A>" only for an even
    // one (S1F14, S1F0) with "auto". The flags match case by case, so "Auto" and "REPLY" give no
    // mark, while "S01F013" still reads as function 13.
    const std::vector<Case> cases = {
        {Message("S1F13", "a", "no", "reply"), "a <R>"},
        {Message("S1F13", "a", "auto", "no"), "a"},
        {Message("S1F14", "a", "auto", "no"), "a <A>"},
        {Message("S1F14", "a", "no", "reply"), "a"},
        {Message("S1F0", "a", "auto", "reply"), "a <A>"},
        {Message("S1F13", "a", "Auto", "REPLY"), "a"},
        {Message("S01F013", "a", "no", "reply"), "a <R>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSxFyTree::MessageCaption(c.message, true), c.caption) << c.caption;

    // Only the first auto message in a list gets " <A>".
    const std::list<SML_DATA> twoAutos = {Message("S1F14", "x"), Message("S1F14", "first", "auto"),
                                          Message("S1F14", "second", "auto")};
    EXPECT_EQ(CSxFyTree::MessageCaptions(twoAutos),
              (std::vector<std::string>{"x", "first <A>", "second"}));
}

// A node reads back the stored message it stands for, whatever its caption
// looks like: names with " <" or " - ", empty names, names that look like a
// mark, and messages loaded under another way of writing their sxfy.
TEST(CSxFyTree, MessageNodesReadBackTheirStoredMessage)
{
    const std::list<SxFy_DATA> library = {
        {"S1F1",
         {Message("S01F01", "loaded as S01F01", "no", "reply"), Message("S1F1", "a <b", "no", "reply"),
          Message("S1F1", ""), Message("S1F1", " <R>"), Message("S1F1", "", "no", "reply")}},
        {"S1F2", {Message("S1F2", "x - y <A>", "auto"), Message("S1F2", " - ")}},
    };
    CSxFyTree tree;
    tree.RebuildTree(library);
    // The first three captions read " <R>" twice, from an empty name with reply and from the name
    // " <R>", so ReadMessage must go by position, not by caption text.
    EXPECT_EQ(tree.Groups()[0].messages,
              (std::vector<std::string>{"loaded as S01F01 <R>", "a <b <R>", "", " <R>", " <R>"}))
        << "the captions stay as they were";
    int g = 0;
    for (const SxFy_DATA& group : library) {
        int m = 0;
        for (const SML_DATA& message : group.smlList) {
            // Preset to "?" so that a call returning true without writing anything fails.
            std::string sxfy = "?", name = "?";
            ASSERT_TRUE(tree.ReadMessage({g, m}, &sxfy, &name)) << message.name;
            // The group's sxfy comes back, so "S01F01" reads as "S1F1".
            EXPECT_EQ(sxfy, group.sxfy) << message.name;
            EXPECT_EQ(name, message.name) << "node " << g << ":" << m;
            ++m;
        }
        ++g;
    }
}

TEST(CSxFyTree, RebuildOpensGroupsAndSelectsTheLastMessage)
{
    CSxFyTree tree;
    tree.RebuildTree({{"S1F1", {Message("S1F1", "a"), Message("S1F1", "b", "no", "reply")}},
                      {"S1F2", {}},
                      {"S1F14", {Message("S1F14", "c", "auto")}},
                      {"S2F1", {}}});
    ASSERT_EQ(tree.Groups().size(), 4u);
    EXPECT_EQ(tree.Groups()[0].messages, (std::vector<std::string>{"a", "b <R>"}));
    EXPECT_TRUE(tree.Groups()[0].expanded);
    EXPECT_FALSE(tree.Groups()[1].expanded);
    // Group 2 holds the last message, because the trailing group is empty; empty group 1 stays
    // closed.
    EXPECT_EQ(tree.Selected(), (CTreeNodeRef{2, 0}));
    std::string sxfy, name;
    EXPECT_TRUE(tree.ReadMessage({0, 1}, &sxfy, &name));
    EXPECT_EQ(sxfy + "/" + name, "S1F1/b");
    // A negative message index and a group past the end both give false.
    EXPECT_FALSE(tree.ReadMessage({0, -1}, &sxfy, &name));
    EXPECT_FALSE(tree.ReadMessage({9, 0}, &sxfy, &name));

    // An empty library clears the groups and the selection.
    tree.RebuildTree({});
    EXPECT_TRUE(tree.Groups().empty());
    EXPECT_TRUE(tree.Selected().IsNone());
}

TEST(CSxFyTree, RemovesOnlyTheNodeOfThatName)
{
    struct Listener : CSxFyTreeListener
    {
        void OnMessageRemoved(int group, int message) override
        {
            removed.push_back(std::to_string(group) + ":" + std::to_string(message));
        }
        std::vector<std::string> removed;
    } listener;
    CSxFyTree tree;
    tree.RebuildTree({{"S1F14", {Message("S1F14", "ab", "auto"), Message("S1F14", "a")}},
                      {"S2F1", {Message("S2F1", "a")}}});
    tree.SetListener(&listener);
    // Only S1F14's "a" goes, leaving "ab" and S2F1's "a", and the listener hears 0:1.
    tree.RemoveMessageNode("S1F14", "a");
    EXPECT_EQ(tree.Groups()[0].messages, std::vector<std::string>{"ab <A>"});
    EXPECT_EQ(tree.Groups()[0].names, std::vector<std::string>{"ab"});
    tree.RemoveMessageNode("S1F14", "ab");
    // Neither an unknown name nor an absent group reaches the listener.
    tree.RemoveMessageNode("S1F14", "zz");
    tree.RemoveMessageNode("S1F1", "a");
    EXPECT_EQ(tree.Groups().size(), 2u) << "the group node stays";
    EXPECT_TRUE(tree.Groups()[0].messages.empty());
    EXPECT_EQ(tree.Groups()[1].messages, std::vector<std::string>{"a"});
    EXPECT_EQ(listener.removed, (std::vector<std::string>{"0:1", "0:0"}));
}

}  // namespace
