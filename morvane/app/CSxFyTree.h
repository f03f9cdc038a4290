#pragma once

#include <list>
#include <string>
#include <vector>

#include "morvane/library/SML_DATA.h"
#include "morvane/library/SxFy_DATA.h"

// A node of the message tree: a group node (message -1), a message node, or
// no node at all (group -1: empty space).
struct CTreeNodeRef
{
    int group = -1;
    int message = -1;

    bool IsNone() const { return group < 0; }
    bool IsGroup() const { return group >= 0 && message < 0; }
    bool IsMessage() const { return group >= 0 && message >= 0; }
    bool operator==(const CTreeNodeRef&) const = default;
};

// Told what changed, so the widget redraws only that. Window thread.
class CSxFyTreeListener
{
public:
    virtual ~CSxFyTreeListener() = default;
    virtual void OnTreeRebuilt() {}
    virtual void OnGroupRebuilt(int group) { (void)group; }
    virtual void OnMessageRemoved(int group, int message)
    {
        (void)group;
        (void)message;
    }
};

// The message tree as the widget draws it: one group node per group of the
// library, captioned "S1F13 - Establish Communications Request", with one
// message node per stored message under it, captioned with the name and the
// reply mark (" <R>" or " <A>"). The tree keeps only captions: the commands
// read sxfy and name back from them.
//
// Window thread only; no lock.
class CSxFyTree
{
public:
    struct Group
    {
        std::string caption;
        std::vector<std::string> messages;  // the message nodes' captions
        bool expanded = false;
    };

    // "S1F13 - " and the standard name of that sxfy (nothing after " - "
    // when it has none).
    static std::string GroupCaption(const std::string& sxfy);
    // The name, then " <R>" for an odd function marked "reply", " <A>" for
    // an even function (0 included) marked "auto" when `firstAuto` is set.
    static std::string MessageCaption(const SML_DATA& message, bool firstAuto);
    // The captions of a group's messages: only the first "auto" message of
    // the group shows " <A>".
    static std::vector<std::string> MessageCaptions(const std::list<SML_DATA>& messages);
    // Captions read back: the group caption up to the first " - ", the
    // message caption up to the first " <", each cut made only when the
    // marker stands after the first character.
    static std::string SxFyOfCaption(const std::string& groupCaption);
    static std::string NameOfCaption(const std::string& messageCaption);
    // Whether a group caption holds " - " after its first character, as
    // every group caption this tree makes does.
    static bool HasGroupMarker(const std::string& groupCaption);

    // Every node anew from the library, in library order.
    void RebuildTree(const std::list<SxFy_DATA>& library);
    // A group node at the end of the root; its index.
    int AddGroupNode(const std::string& sxfy);
    // The group's message nodes anew; the group stands open and its last
    // message node ends as the selected node.
    void RebuildGroupNodes(const std::list<SML_DATA>& messages, int group);
    // Removes the first node of that message: in the first group whose
    // caption begins with its sxfy and " - ", the first node captioned with
    // its name alone or followed by " <R>" or " <A>". Nothing when none.
    void RemoveMessageNode(const SML_DATA& message);

    const std::vector<Group>& Groups() const { return m_groups; }
    bool Contains(CTreeNodeRef node) const;
    std::string Caption(CTreeNodeRef node) const;
    // Sxfy and name of a message node, read from the captions. False for
    // other nodes and when its group caption holds no " - ".
    bool ReadMessage(CTreeNodeRef node, std::string* sxfy, std::string* name) const;

    // The selected node; the widget reports a selection the user makes.
    CTreeNodeRef Selected() const { return m_selected; }
    void Select(CTreeNodeRef node);
    void SetExpanded(int group, bool expanded);

    // At most one listener; null for none.
    void SetListener(CSxFyTreeListener* listener) { m_listener = listener; }

private:
    std::vector<Group> m_groups;
    CTreeNodeRef m_selected;
    CSxFyTreeListener* m_listener = nullptr;
};
