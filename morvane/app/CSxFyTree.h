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
// reply mark (" <R>" or " <A>"). Each node also keeps which stored message it
// stands for: the group's sxfy text and the message's name as the library
// holds them, never read back from a caption (a name may hold " <" or be
// empty).
//
// Window thread only; no lock.
class CSxFyTree
{
public:
    struct Group
    {
        std::string caption;
        std::string sxfy;                   // the group's text in the library
        std::vector<std::string> messages;  // the message nodes' captions
        std::vector<std::string> names;     // their messages' names, in the same order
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

    // Every node anew from the library, in library order.
    void RebuildTree(const std::list<SxFy_DATA>& library);
    // A group node at the end of the root; its index.
    int AddGroupNode(const std::string& sxfy);
    // The group's message nodes anew; the group stands open and its last
    // message node ends as the selected node.
    void RebuildGroupNodes(const std::list<SML_DATA>& messages, int group);
    // Removes the node of that stored message: in the first group node of
    // that library text, the first node of that name. Nothing when none.
    void RemoveMessageNode(const std::string& groupSxfy, const std::string& name);

    const std::vector<Group>& Groups() const { return m_groups; }
    bool Contains(CTreeNodeRef node) const;
    std::string Caption(CTreeNodeRef node) const;
    // The stored message a message node stands for: its group's library
    // text and its name. False for other nodes.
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
