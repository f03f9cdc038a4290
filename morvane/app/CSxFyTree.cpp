/*
 * Keeps the message tree as flat data for the widget to draw. It holds a vector of groups, each
 * with its caption, its library text and two parallel vectors of message captions and names, plus
 * the selected node and an optional listener. Captions are made from library data by the static
 * helpers. RebuildTree and RebuildGroupNodes replace nodes wholesale, and RemoveMessageNode
 * deletes one. Each change leaves m_selected on an existing node or on none before the listener
 * hears of it. Reads go by index through Contains, so a stale reference yields an empty caption or
 * false rather than an out-of-range access.
 */
#include "morvane/app/CSxFyTree.h"

#include "morvane/library/CSxFyNameMap.h"
#include "morvane/library/SxFyText.h"

namespace {

constexpr const char* kGroupMarker = " - ";
constexpr const char* kReplyMark = " <R>";
constexpr const char* kAutoMark = " <A>";

// Only the function number decides the reply marks; the stream is read and dropped.
int FunctionOf(const SML_DATA& message)
{
    int stream = 0;
    int function = 0;
    SxFyToNumbers(message.sxfy, &stream, &function);
    return function;
}

}  // namespace

std::string CSxFyTree::GroupCaption(const std::string& sxfy)
{
    return sxfy + kGroupMarker + g_sxfyNameMap.GetName(sxfy);
}

std::string CSxFyTree::MessageCaption(const SML_DATA& message, bool firstAuto)
{
    // The reply mark is checked first. S1F13 needing a reply gets " <R>". S1F14 marked auto gets "
    // <A>" only when firstAuto is set. An odd message marked auto but not needing a reply gets no
    // mark.
    const bool odd = FunctionOf(message) % 2 != 0;
    if (odd && message.NeedsReply())
        return message.name + kReplyMark;
    if (!odd && firstAuto && message.IsAutoReply())
        return message.name + kAutoMark;
    return message.name;
}

std::vector<std::string> CSxFyTree::MessageCaptions(const std::list<SML_DATA>& messages)
{
    std::vector<std::string> captions;
    // Updated only after the caption is made, so the first auto message still gets firstAuto true.
    // With auto messages at positions 1 and 3, only position 1 shows " <A>".
    bool autoSeen = false;
    for (const SML_DATA& message : messages) {
        captions.push_back(MessageCaption(message, !autoSeen));
        autoSeen = autoSeen || message.IsAutoReply();
    }
    return captions;
}

void CSxFyTree::RebuildTree(const std::list<SxFy_DATA>& library)
{
    // RebuildGroupNodes notifies once per group, so the listener is set aside and restored only
    // after every group is built.
    CSxFyTreeListener* const listener = m_listener;
    m_listener = nullptr;  // one notice for the whole rebuild
    m_groups.clear();
    // Indices into the old groups mean nothing now. Each non-empty group then moves the selection
    // to its own last message, so the rebuild ends on the last message of the last non-empty
    // group.
    m_selected = {};
    for (const SxFy_DATA& group : library)
        RebuildGroupNodes(group.smlList, AddGroupNode(group.sxfy));
    m_listener = listener;
    if (m_listener != nullptr)
        m_listener->OnTreeRebuilt();
}

int CSxFyTree::AddGroupNode(const std::string& sxfy)
{
    m_groups.push_back(Group{GroupCaption(sxfy), sxfy, {}, {}, false});
    return static_cast<int>(m_groups.size()) - 1;
}

void CSxFyTree::RebuildGroupNodes(const std::list<SML_DATA>& messages, int group)
{
    if (group < 0 || group >= static_cast<int>(m_groups.size()))
        return;
    Group& node = m_groups[group];
    // A selection in this group could point past the new message count, so it is dropped before
    // the captions are replaced.
    if (m_selected.group == group)
        m_selected = {};
    node.messages = MessageCaptions(messages);
    node.names.clear();
    for (const SML_DATA& message : messages)
        node.names.push_back(message.name);
    if (!node.messages.empty()) {
        node.expanded = true;
        // Selects the last message node, e.g. index 4 for a group of five messages.
        m_selected = {group, static_cast<int>(node.messages.size()) - 1};
    }
    if (m_listener != nullptr)
        m_listener->OnGroupRebuilt(group);
}

void CSxFyTree::RemoveMessageNode(const std::string& groupSxfy, const std::string& name)
{
    for (int g = 0; g < static_cast<int>(m_groups.size()); ++g) {
        Group& group = m_groups[g];
        if (group.sxfy != groupSxfy)
            continue;
        for (int m = 0; m < static_cast<int>(group.names.size()); ++m) {
            if (group.names[m] != name)
                continue;
            group.messages.erase(group.messages.begin() + m);
            group.names.erase(group.names.begin() + m);
            // Erasing index m shifts later nodes down by one. A selection at m is cleared, and one
            // after it moves up: selected 3 with 1 removed becomes 2.
            if (m_selected.group == g && m_selected.message >= m)
                m_selected = m_selected.message == m ? CTreeNodeRef{}
                                                     : CTreeNodeRef{g, m_selected.message - 1};
            if (m_listener != nullptr)
                m_listener->OnMessageRemoved(g, m);
            return;
        }
        // Only the first group with that library text is searched; a name missing there ends the
        // search even if a later group has the same text.
        return;
    }
}

bool CSxFyTree::Contains(CTreeNodeRef node) const
{
    if (node.group < 0 || node.group >= static_cast<int>(m_groups.size()))
        return false;
    // A group node has message -1, which is always below the size, so any valid group index
    // accepts its own group node.
    return node.message < static_cast<int>(m_groups[node.group].messages.size());
}

std::string CSxFyTree::Caption(CTreeNodeRef node) const
{
    if (!Contains(node))
        return {};
    const Group& group = m_groups[node.group];
    return node.IsGroup() ? group.caption : group.messages[node.message];
}

bool CSxFyTree::ReadMessage(CTreeNodeRef node, std::string* sxfy, std::string* name) const
{
    if (!node.IsMessage() || !Contains(node))
        return false;
    const Group& group = m_groups[node.group];
    *sxfy = group.sxfy;
    *name = group.names[node.message];
    return true;
}

void CSxFyTree::Select(CTreeNodeRef node)
{
    m_selected = Contains(node) ? node : CTreeNodeRef{};
}

void CSxFyTree::SetExpanded(int group, bool expanded)
{
    if (group >= 0 && group < static_cast<int>(m_groups.size()))
        m_groups[group].expanded = expanded;
}
