#include "morvane/app/CSxFyTree.h"

#include "morvane/library/CSxFyNameMap.h"
#include "morvane/library/SxFyText.h"

namespace {

constexpr const char* kGroupMarker = " - ";
constexpr const char* kReplyMark = " <R>";
constexpr const char* kAutoMark = " <A>";

// The text up to the first marker, when the marker stands after the first
// character; the whole text otherwise.
std::string CutAt(const std::string& text, const char* marker)
{
    const size_t at = text.find(marker);
    return at != std::string::npos && at > 0 ? text.substr(0, at) : text;
}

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
    bool autoSeen = false;
    for (const SML_DATA& message : messages) {
        captions.push_back(MessageCaption(message, !autoSeen));
        autoSeen = autoSeen || message.IsAutoReply();
    }
    return captions;
}

std::string CSxFyTree::SxFyOfCaption(const std::string& groupCaption)
{
    return CutAt(groupCaption, kGroupMarker);
}

std::string CSxFyTree::NameOfCaption(const std::string& messageCaption)
{
    return CutAt(messageCaption, " <");
}

bool CSxFyTree::HasGroupMarker(const std::string& groupCaption)
{
    const size_t at = groupCaption.find(kGroupMarker);
    return at != std::string::npos && at > 0;
}

void CSxFyTree::RebuildTree(const std::list<SxFy_DATA>& library)
{
    CSxFyTreeListener* const listener = m_listener;
    m_listener = nullptr;  // one notice for the whole rebuild
    m_groups.clear();
    m_selected = {};
    for (const SxFy_DATA& group : library)
        RebuildGroupNodes(group.smlList, AddGroupNode(group.sxfy));
    m_listener = listener;
    if (m_listener != nullptr)
        m_listener->OnTreeRebuilt();
}

int CSxFyTree::AddGroupNode(const std::string& sxfy)
{
    m_groups.push_back(Group{GroupCaption(sxfy), {}, false});
    return static_cast<int>(m_groups.size()) - 1;
}

void CSxFyTree::RebuildGroupNodes(const std::list<SML_DATA>& messages, int group)
{
    if (group < 0 || group >= static_cast<int>(m_groups.size()))
        return;
    Group& node = m_groups[group];
    if (m_selected.group == group)
        m_selected = {};
    node.messages = MessageCaptions(messages);
    if (!node.messages.empty()) {
        node.expanded = true;
        m_selected = {group, static_cast<int>(node.messages.size()) - 1};
    }
    if (m_listener != nullptr)
        m_listener->OnGroupRebuilt(group);
}

void CSxFyTree::RemoveMessageNode(const SML_DATA& message)
{
    const std::string prefix = message.sxfy + kGroupMarker;
    for (int g = 0; g < static_cast<int>(m_groups.size()); ++g) {
        std::vector<std::string>& captions = m_groups[g].messages;
        if (m_groups[g].caption.compare(0, prefix.size(), prefix) != 0)
            continue;
        for (int m = 0; m < static_cast<int>(captions.size()); ++m) {
            const std::string& caption = captions[m];
            if (caption == message.name || caption == message.name + kReplyMark ||
                caption == message.name + kAutoMark) {
                captions.erase(captions.begin() + m);
                if (m_selected.group == g && m_selected.message >= m)
                    m_selected = m_selected.message == m ? CTreeNodeRef{}
                                                         : CTreeNodeRef{g, m_selected.message - 1};
                if (m_listener != nullptr)
                    m_listener->OnMessageRemoved(g, m);
                return;
            }
        }
        return;
    }
}

bool CSxFyTree::Contains(CTreeNodeRef node) const
{
    if (node.group < 0 || node.group >= static_cast<int>(m_groups.size()))
        return false;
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
    const std::string& groupCaption = m_groups[node.group].caption;
    if (!HasGroupMarker(groupCaption))
        return false;
    *sxfy = SxFyOfCaption(groupCaption);
    *name = NameOfCaption(m_groups[node.group].messages[node.message]);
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
