#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/app/CSxFyTree.h"

namespace {

SML_DATA Message(std::string sxfy, std::string name, std::string autoFlag = "no",
                 std::string replyFlag = "no")
{
    return SML_DATA{std::move(sxfy), std::move(name), std::move(autoFlag), "", std::move(replyFlag)};
}

TEST(CSxFyTree, Captions)
{
    EXPECT_EQ(CSxFyTree::GroupCaption("S1F13"), "S1F13 - Establish Communications Request");
    EXPECT_EQ(CSxFyTree::GroupCaption("S99F1"), "S99F1 - ");
    EXPECT_EQ(CSxFyTree::GroupCaption("S01F13"), "S01F13 - ");

    struct Case
    {
        SML_DATA message;
        std::string caption;
    };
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

    const std::list<SML_DATA> twoAutos = {Message("S1F14", "x"), Message("S1F14", "first", "auto"),
                                          Message("S1F14", "second", "auto")};
    EXPECT_EQ(CSxFyTree::MessageCaptions(twoAutos),
              (std::vector<std::string>{"x", "first <A>", "second"}));
}

TEST(CSxFyTree, CaptionsReadBack)
{
    const std::vector<std::pair<std::string, std::string>> groups = {
        {"S1F13 - Establish Communications Request", "S1F13"},
        {"S99F1 - ", "S99F1"},
        {" - x", " - x"},
        {"S1F1", "S1F1"},
        {"S1F1 - a - b", "S1F1"},
    };
    for (const auto& [caption, sxfy] : groups)
        EXPECT_EQ(CSxFyTree::SxFyOfCaption(caption), sxfy) << caption;
    const std::vector<std::pair<std::string, std::string>> names = {
        {"name <R>", "name"}, {"name <A>", "name"}, {"name", "name"},
        {" <R>", " <R>"},     {"a <b <A>", "a"},    {"a<R>", "a<R>"},
    };
    for (const auto& [caption, name] : names)
        EXPECT_EQ(CSxFyTree::NameOfCaption(caption), name) << caption;
    EXPECT_TRUE(CSxFyTree::HasGroupMarker("S1F1 - "));
    EXPECT_FALSE(CSxFyTree::HasGroupMarker(" - S1F1"));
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
    EXPECT_EQ(tree.Selected(), (CTreeNodeRef{2, 0}));
    std::string sxfy, name;
    EXPECT_TRUE(tree.ReadMessage({0, 1}, &sxfy, &name));
    EXPECT_EQ(sxfy + "/" + name, "S1F1/b");
    EXPECT_FALSE(tree.ReadMessage({0, -1}, &sxfy, &name));
    EXPECT_FALSE(tree.ReadMessage({9, 0}, &sxfy, &name));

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
    tree.RemoveMessageNode(Message("S1F14", "a"));
    EXPECT_EQ(tree.Groups()[0].messages, std::vector<std::string>{"ab <A>"});
    tree.RemoveMessageNode(Message("S1F14", "ab"));
    tree.RemoveMessageNode(Message("S1F14", "zz"));
    tree.RemoveMessageNode(Message("S1F1", "a"));
    EXPECT_EQ(tree.Groups().size(), 2u) << "the group node stays";
    EXPECT_TRUE(tree.Groups()[0].messages.empty());
    EXPECT_EQ(tree.Groups()[1].messages, std::vector<std::string>{"a"});
    EXPECT_EQ(listener.removed, (std::vector<std::string>{"0:1", "0:0"}));
}

}  // namespace
