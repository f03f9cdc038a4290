#include "morvane/app/CItemTree.h"

#include "common/wrapper/CommonWrapper.h"

namespace {

const std::string kBoolType = "BOOL";

std::string AsciiCaption(const std::string& value)
{
    return "A \"" + value + "\"";
}

// Type text, one blank, then each value after one blank. List text quotes
// each element on its own, so the values joined at once read as each one
// quoted; one join, as an array may hold 100,000 values.
std::string ValuesCaption(const std::string& type, const std::vector<std::string>& elements)
{
    std::string caption = type + " ";
    if (elements.size() < 2)
        return caption;
    std::vector<const char*> values;
    values.reserve(elements.size() - 1);
    for (size_t i = 1; i < elements.size(); ++i)
        values.push_back(elements[i].c_str());
    caption += ' ';
    caption += ListJoin(static_cast<int>(values.size()), values.data());
    return caption;
}

// The type text of a token that has a caption row; "" for none.
std::string TypeText(const std::string& token)
{
    switch (token[0]) {
    case 'A':
        return "A";
    case 'B':
        return "B";
    case 'F':
    case 'I':
    case 'U':
        return token.substr(0, 2);
    case 'L':
        return "L";
    case 'T':
        return kBoolType;
    default:
        return {};
    }
}

}  // namespace

void CItemTree::Show(const std::string& itemText)
{
    Clear();
    Build(itemText, kNoItemNode, 1);
}

void CItemTree::Clear()
{
    m_nodes.clear();
    m_root = kNoItemNode;
    m_selected = kNoItemNode;
}

void CItemTree::Build(const std::string& itemText, ItemNodeId parent, int depth)
{
    std::vector<std::string> elements;
    Node node;
    if (ListSplit(itemText, elements) != 0) {
        node.kind = Kind::KeptAsText;
    } else {
        if (elements.empty() || elements[0].empty())
            return;  // no item
        const std::string type = TypeText(elements[0]);
        if (type.empty() || (type == "L" && depth > kMaxDepth)) {
            node.kind = Kind::KeptAsText;
        } else if (type == "L") {
            node.kind = Kind::List;
            const ItemNodeId list = AddNode(std::move(node), parent);
            for (size_t i = 1; i < elements.size(); ++i)
                Build(elements[i], list, depth + 1);
            return;
        } else {
            elements[0] = type;
            if (type == "A")
                elements.resize(2);  // no value gives the empty one
            node.caption = type == "A" ? AsciiCaption(elements[1]) : ValuesCaption(type, elements);
            node.elements = std::move(elements);
        }
    }
    if (node.kind == Kind::KeptAsText) {
        node.text = itemText;
        node.caption = itemText;
    }
    AddNode(std::move(node), parent);
}

ItemNodeId CItemTree::AddNode(Node node, ItemNodeId parent)
{
    node.parent = parent;
    const ItemNodeId id = ++m_lastId;
    m_nodes.emplace(id, std::move(node));
    if (parent == kNoItemNode) {
        m_root = id;
        return id;
    }
    m_nodes.at(parent).children.push_back(id);
    m_nodes.at(id).expanded = true;
    Select(id);
    return id;
}

void CItemTree::Select(ItemNodeId node)
{
    m_selected = node;
    for (ItemNodeId up = Parent(node); up != kNoItemNode; up = Parent(up))
        m_nodes.at(up).expanded = true;
}

const CItemTree::Node* CItemTree::Find(ItemNodeId node) const
{
    const auto it = m_nodes.find(node);
    return it == m_nodes.end() ? nullptr : &it->second;
}

ItemNodeId CItemTree::Parent(ItemNodeId node) const
{
    const Node* found = Find(node);
    return found ? found->parent : kNoItemNode;
}

std::vector<ItemNodeId> CItemTree::Children(ItemNodeId node) const
{
    const Node* found = Find(node);
    return found ? found->children : std::vector<ItemNodeId>{};
}

std::string CItemTree::Caption(ItemNodeId node) const
{
    const Node* found = Find(node);
    if (!found)
        return {};
    if (found->kind == Kind::List)
        return ListJoinPtrs("L", Int64ToString(static_cast<int64_t>(found->children.size())).c_str());
    return found->caption;
}

bool CItemTree::IsList(ItemNodeId node) const
{
    const Node* found = Find(node);
    return found && found->kind == Kind::List;
}

size_t CItemTree::ValueCount(ItemNodeId node) const
{
    const Node* found = Find(node);
    if (!found || found->kind != Kind::Value || found->elements.empty() ||
        found->elements[0] == "A")
        return 0;
    return found->elements.size() - 1;
}

bool CItemTree::IsKeptAsText(ItemNodeId node) const
{
    const Node* found = Find(node);
    return found && found->kind == Kind::KeptAsText;
}

bool CItemTree::IsExpanded(ItemNodeId node) const
{
    const Node* found = Find(node);
    return found && found->expanded;
}

std::string CItemTree::SerializeItem(ItemNodeId node) const
{
    const Node* found = Find(node);
    if (!found)
        return {};
    switch (found->kind) {
    case Kind::KeptAsText:
        return found->text;
    case Kind::List: {
        std::vector<std::string> parts{"L"};
        for (ItemNodeId child : found->children)
            parts.push_back(SerializeItem(child));
        return ListJoin(parts);
    }
    case Kind::Value:
        break;
    }
    std::vector<std::string> parts = found->elements;
    if (parts[0] == kBoolType)
        parts[0] = "TF";  // "BOOL" would be read as Binary
    return ListJoin(parts);
}

std::string CItemTree::SerializeTree() const
{
    return SerializeItem(m_root);
}

std::string CItemTree::DialogText(ItemNodeId node) const
{
    const Node* found = Find(node);
    if (!found || found->kind != Kind::Value)
        return SerializeItem(node);
    return ListJoin(found->elements);
}

std::string CItemTree::ValueType(ItemNodeId node) const
{
    const Node* found = Find(node);
    return found && found->kind == Kind::Value ? found->elements[0] : std::string();
}

bool CItemTree::CanTakeChild(ItemNodeId parent) const
{
    return parent == kNoItemNode ? IsEmpty() : IsList(parent);
}

ItemNodeId CItemTree::InsertValue(const std::string& dialogText, ItemNodeId parent)
{
    std::vector<std::string> elements;
    if (!CanTakeChild(parent) || ListSplit(dialogText, elements) != 0 || elements.empty() ||
        elements[0].empty())
        return kNoItemNode;
    Node node;
    if (elements[0] == "A") {
        // Only a text of exactly one value keeps it.
        elements = {"A", elements.size() == 2 ? elements[1] : std::string()};
        node.caption = AsciiCaption(elements[1]);
    } else {
        node.caption = elements[0] + " " +
                       ListJoin(std::vector<std::string>(elements.begin() + 1, elements.end()));
    }
    node.elements = std::move(elements);
    return AddNode(std::move(node), parent);
}

ItemNodeId CItemTree::InsertList(ItemNodeId parent)
{
    if (!CanTakeChild(parent))
        return kNoItemNode;
    Node node;
    node.kind = Kind::List;
    return AddNode(std::move(node), parent);
}

bool CItemTree::ReplaceValue(ItemNodeId node, const std::string& dialogText)
{
    const auto it = m_nodes.find(node);
    std::vector<std::string> elements;
    if (it == m_nodes.end() || it->second.kind == Kind::List ||
        ListSplit(dialogText, elements) != 0 || elements.empty() || elements[0].empty())
        return false;
    Node& found = it->second;
    found.kind = Kind::Value;
    found.elements = std::move(elements);
    found.caption = dialogText;
    found.text.clear();
    return true;
}

bool CItemTree::Delete(ItemNodeId node)
{
    const Node* found = Find(node);
    if (!found)
        return false;
    const ItemNodeId parent = found->parent;
    Erase(node);
    if (parent == kNoItemNode) {
        m_root = kNoItemNode;
    } else {
        std::vector<ItemNodeId>& siblings = m_nodes.at(parent).children;
        std::erase(siblings, node);
    }
    if (!Contains(m_selected))
        m_selected = parent;
    return true;
}

void CItemTree::Erase(ItemNodeId node)
{
    for (ItemNodeId child : m_nodes.at(node).children)
        Erase(child);
    m_nodes.erase(node);
}
