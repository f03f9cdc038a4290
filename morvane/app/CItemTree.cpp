#include "morvane/app/CItemTree.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/BufferWriter.h"
#include "common/ListCharacters.h"
#include "common/ListJoin.h"
#include "common/ListReader.h"
#include "common/wrapper/CommonWrapper.h"
#include "morvane/app/CaptionCut.h"
#include "morvane/app/DisplayEncoding.h"

namespace {

constexpr std::string_view kBoolType = "BOOL";
constexpr std::string_view kAsciiType = "A";
constexpr std::string_view kListType = "L";

// Bytes list text never quotes: a word of them is an element as it stands.
constexpr std::array<bool, 256> MakePlain()
{
    std::array<bool, 256> plain{};
    for (int c = '$' + 1; c < 256; ++c)
        plain[static_cast<size_t>(c)] = true;
    for (const char c : {';', '[', '\\', ']', '{', '|', '}'})
        plain[static_cast<unsigned char>(c)] = false;
    return plain;
}
constexpr std::array<bool, 256> kPlain = MakePlain();

// An item text of plain words with one blank between them: its first word
// and the rest after the blank that follows it. Such a text is its own list
// text, and an array of millions of values is read at the speed of a scan.
struct PlainItem
{
    std::string_view token;
    std::string_view values;  // "" when there are none
    size_t count = 0;         // values
};

std::string_view TrimListSpace(std::string_view text)
{
    while (!text.empty() && common::IsListSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && common::IsListSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool ReadPlain(std::string_view text, PlainItem* item)
{
    text = TrimListSpace(text);
    if (text.empty())
        return false;
    size_t blanks = 0;
    size_t tokenEnd = text.size();
    char previous = ' ';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            if (previous == ' ')
                return false;  // two blanks
            if (blanks++ == 0)
                tokenEnd = i;
        } else if (!kPlain[static_cast<unsigned char>(c)]) {
            return false;
        }
        previous = c;
    }
    item->token = text.substr(0, tokenEnd);
    item->values = tokenEnd < text.size() ? text.substr(tokenEnd + 1) : std::string_view();
    item->count = blanks;
    return true;
}

// The type text of a token that has a caption row; "" for none.
std::string_view TypeText(std::string_view token)
{
    switch (token[0]) {
    case 'A':
        return kAsciiType;
    case 'B':
        return "B";
    case 'F':
    case 'I':
    case 'U':
        return token.substr(0, 2);
    case 'L':
        return kListType;
    case 'T':
        return kBoolType;
    default:
        return {};
    }
}

std::string_view UpToZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// A text of the value dialog, read element by element: an array of
// millions of values is never held as one string per value.
struct DialogItem
{
    size_t elements = 0;
    std::string first;
    // Kept only when asked for and the first is the ASCII type: a text of
    // megabytes is copied only where it is used.
    bool keepSecond = false;
    std::string second;
};

// Writes the elements of the text as list text (one blank between them) at
// the end of `joined`. False, with nothing written, when the text holds no
// item (no element, an empty first one) or is no list text.
bool ReadDialogText(std::string_view text, std::string& joined, DialogItem* item)
{
    const size_t start = joined.size();
    common::ListReader reader(UpToZero(text));
    {
        common::TextWriter out(joined, text.size());
        for (; reader.Next(); ++item->elements) {
            const std::string_view element = reader.Text();
            if (item->elements == 0)
                item->first = element;
            else if (item->elements == 1 && item->keepSecond && item->first == kAsciiType)
                item->second = element;
            common::AppendElement(element, item->elements == 0, out);
        }
    }
    if (reader.Code() == 0 && item->elements > 0 && !item->first.empty())
        return true;
    joined.resize(start);
    return false;
}

std::string JoinPieces(const std::string_view (&pieces)[3])
{
    std::string joined;
    joined.reserve(pieces[0].size() + pieces[1].size() + pieces[2].size());
    for (const std::string_view piece : pieces)
        joined += piece;
    return joined;
}

std::string QuotedAscii(std::string_view value)
{
    std::string text;
    {
        common::TextWriter out(text, value.size() + 8);
        common::AppendElement(kAsciiType, true, out);
        common::AppendElement(value, false, out);
    }
    return text;
}

}  // namespace

void CItemTree::Show(std::string_view itemText)
{
    Clear();
    itemText = UpToZero(itemText);
    if (itemText.size() > kMaxTextBytes)
        return;  // no body of the program is so large
    Reserve(itemText);
    // A body of more than a thousand million bytes is one item to the tree.
    const ItemNodeId root =
        itemText.size() > kMaxBodyBytes ? AddKeptAsText(itemText) : Build(itemText, 1);
    if (root == kNoItemNode)
        return;
    m_root = root;
    Node& top = *Find(root);
    top.parent = kNoItemNode;
    top.expanded = top.kind == Kind::List && top.count > 0;
    // Nodes are made in order, the last one last; a lone root is not selected.
    if (m_nodes.size() > 1)
        m_selected = m_firstId + static_cast<ItemNodeId>(m_nodes.size() - 1);
    m_nodeCount = m_nodes.size();
}

void CItemTree::Clear()
{
    // Ids go on after the last one given; once they would overflow they
    // start again, long after any view dropped the old ones.
    const size_t next = static_cast<size_t>(m_firstId) + m_nodes.size();
    m_firstId = next > static_cast<size_t>(std::numeric_limits<ItemNodeId>::max() / 2)
                    ? 1
                    : static_cast<ItemNodeId>(next);
    // The buffers keep their room: the next body shown is built in place.
    m_nodes.clear();
    m_text.clear();
    m_childIds.clear();
    m_pending.clear();
    m_givenCaptions.clear();
    m_droppedText = 0;
    m_droppedChildIds = 0;
    m_nodeCount = 0;
    m_root = kNoItemNode;
    m_selected = kNoItemNode;
}

// ---- building ---------------------------------------------------------------

void CItemTree::Reserve(std::string_view itemText)
{
    // Room for the body, taken once: buffers grown by doubling copy
    // themselves and leave the old copies to the allocator, megabytes of
    // them. Items nested in a list are braced, so the braces count them
    // closely; room reserved is not memory used until it is written.
    size_t items = 1;
    for (size_t at = itemText.find('{'); at != std::string_view::npos;
         at = itemText.find('{', at + 1))
        ++items;
    m_text.reserve(itemText.size() + 64);
    m_nodes.reserve(items);
    m_childIds.reserve(items);
    m_pending.reserve(items);
}

ItemNodeId CItemTree::Build(std::string_view itemText, int depth)
{
    PlainItem plain;
    if (ReadPlain(itemText, &plain)) {
        const std::string_view type = TypeText(plain.token);
        if (type.empty() || plain.count > kMaxCount)
            return AddKeptAsText(itemText);
        if (type == kAsciiType) {
            const std::string_view value = plain.values.substr(0, plain.values.find(' '));
            return AddText(Kind::Ascii, value);
        }
        if (type != kListType) {
            const ItemNodeId id = NewNode(Kind::Values);
            const size_t at = m_text.size();
            m_text += type;
            if (plain.count > 0) {
                m_text += ' ';
                m_text += plain.values;
            }
            Node& node = *Find(id);
            node.at = static_cast<uint32_t>(at);
            node.size = static_cast<uint32_t>(m_text.size() - at);
            node.count = static_cast<uint32_t>(plain.count);
            return id;
        }
    }
    common::ListReader reader(itemText);
    if (!reader.Next())
        return reader.Code() != 0 ? AddKeptAsText(itemText) : kNoItemNode;
    if (reader.Text().empty()) {
        // No item, unless the text is no list text at all.
        while (reader.Next()) {
        }
        return reader.Code() != 0 ? AddKeptAsText(itemText) : kNoItemNode;
    }
    const std::string type(TypeText(reader.Text()));
    if (type.empty() || (type == kListType && depth > kMaxDepth))
        return AddKeptAsText(itemText);
    const size_t nodes = m_nodes.size();
    const size_t text = m_text.size();
    const size_t childIds = m_childIds.size();
    const size_t pending = m_pending.size();
    ItemNodeId id = kNoItemNode;
    if (type == kListType) {
        id = NewNode(Kind::List);
        while (reader.Next()) {
            const ItemNodeId child = Build(reader.Text(), depth + 1);
            if (child != kNoItemNode)
                m_pending.push_back(child);
        }
        if (reader.Code() == 0 && m_pending.size() - pending <= kMaxCount)
            SetChildren(id, pending);
        else if (reader.Code() == 0)
            id = kNoItemNode;  // more children than a node counts
    } else if (type == kAsciiType) {
        id = AddText(Kind::Ascii, reader.Next() ? reader.Text() : std::string_view());
        while (reader.Next()) {
        }
    } else {
        id = NewNode(Kind::Values);
        size_t count = 0;
        {
            common::TextWriter out(m_text, itemText.size() + type.size());
            common::AppendElement(type, true, out);
            for (; reader.Next(); ++count)
                common::AppendElement(reader.Text(), false, out);
        }
        Node& node = *Find(id);
        node.at = static_cast<uint32_t>(text);
        node.size = static_cast<uint32_t>(m_text.size() - text);
        node.count = static_cast<uint32_t>(std::min<size_t>(count, kMaxCount));
        if (count > kMaxCount)
            id = kNoItemNode;
    }
    if (reader.Code() == 0 && id != kNoItemNode)
        return id;
    // Not list text after all: the whole item is kept as it came.
    Truncate(nodes, text, childIds, pending);
    return AddKeptAsText(itemText);
}

void CItemTree::Truncate(size_t nodes, size_t text, size_t childIds, size_t pending)
{
    m_nodes.resize(nodes);
    m_text.resize(text);
    m_childIds.resize(childIds);
    m_pending.resize(pending);
}

ItemNodeId CItemTree::NewNode(Kind kind)
{
    Node node;
    node.kind = kind;
    m_nodes.push_back(node);
    return m_firstId + static_cast<ItemNodeId>(m_nodes.size() - 1);
}

ItemNodeId CItemTree::AddKeptAsText(std::string_view itemText)
{
    return AddText(Kind::KeptAsText, itemText);
}

ItemNodeId CItemTree::AddText(Kind kind, std::string_view text)
{
    const ItemNodeId id = NewNode(kind);
    StoreText(*Find(id), text);
    return id;
}

void CItemTree::StoreText(Node& node, std::string_view text)
{
    m_droppedText += node.size;
    node.at = static_cast<uint32_t>(m_text.size());
    node.size = static_cast<uint32_t>(text.size());
    m_text += text;
}

void CItemTree::SetChildren(ItemNodeId list, size_t pending)
{
    Node& node = *Find(list);
    node.at = static_cast<uint32_t>(m_childIds.size());
    node.count = static_cast<uint32_t>(m_pending.size() - pending);
    if (pending == 0 && m_childIds.empty()) {
        // The first list finished, a flat list of a million items most
        // often: its children are taken as they stand instead of copied, so
        // that only one of the two buffers (reserved alike) is written.
        m_childIds.swap(m_pending);
    } else {
        m_childIds.insert(m_childIds.end(),
                          m_pending.begin() + static_cast<std::ptrdiff_t>(pending),
                          m_pending.end());
        m_pending.resize(pending);
    }
    for (uint32_t row = 0; row < node.count; ++row) {
        Node& child = *Find(m_childIds[node.at + row]);
        child.parent = list;
        child.expanded = true;
    }
}

// ---- reading ----------------------------------------------------------------

CItemTree::Node* CItemTree::Find(ItemNodeId node)
{
    return const_cast<Node*>(static_cast<const CItemTree*>(this)->Find(node));
}

const CItemTree::Node* CItemTree::Find(ItemNodeId node) const
{
    if (node < m_firstId)
        return nullptr;
    const auto index = static_cast<size_t>(node - m_firstId);
    if (index >= m_nodes.size() || m_nodes[index].kind == Kind::Erased)
        return nullptr;
    return &m_nodes[index];
}

std::string_view CItemTree::TextOf(const Node& node) const
{
    return std::string_view(m_text).substr(node.at, node.size);
}

std::string_view CItemTree::TypeOf(const Node& node, std::string* decoded) const
{
    common::ListReader reader(TextOf(node), common::ListReader::Reporting::Later);
    if (!reader.Next())
        return {};
    if (!reader.InOwnBuffer())
        return reader.Text();
    *decoded = reader.Text();
    return *decoded;
}

std::string_view CItemTree::ValuesOf(const Node& node) const
{
    if (node.count == 0)
        return {};
    std::string decoded;
    const std::string_view type = TypeOf(node, &decoded);
    // The text is a list text made by a join: the type quoted, one blank,
    // then the values.
    const size_t typeEnd = common::MeasureQuoted(type).size;
    return TextOf(node).substr(std::min<size_t>(typeEnd + 1, node.size));
}

ItemNodeId CItemTree::Parent(ItemNodeId node) const
{
    const Node* found = Find(node);
    return found ? found->parent : kNoItemNode;
}

std::vector<ItemNodeId> CItemTree::Children(ItemNodeId node) const
{
    const Node* found = Find(node);
    if (!found || found->kind != Kind::List)
        return {};
    const auto first = m_childIds.begin() + static_cast<std::ptrdiff_t>(found->at);
    return std::vector<ItemNodeId>(first, first + found->count);
}

size_t CItemTree::ChildCount(ItemNodeId node) const
{
    const Node* found = Find(node);
    return found && found->kind == Kind::List ? found->count : 0;
}

ItemNodeId CItemTree::Child(ItemNodeId node, size_t row) const
{
    const Node* found = Find(node);
    if (!found || found->kind != Kind::List || row >= found->count)
        return kNoItemNode;
    return m_childIds[found->at + row];
}

size_t CItemTree::Row(ItemNodeId node) const
{
    const Node* found = Find(node);
    const Node* list = found ? Find(found->parent) : nullptr;
    if (!list)
        return 0;
    const auto first = m_childIds.begin() + list->at;
    return static_cast<size_t>(std::find(first, first + list->count, node) - first);
}

bool CItemTree::HasNextSibling(ItemNodeId node) const
{
    const Node* found = Find(node);
    const Node* list = found ? Find(found->parent) : nullptr;
    return list && m_childIds[list->at + list->count - 1] != node;
}

void CItemTree::CaptionPieces(ItemNodeId id, const Node& node, std::string* own,
                              std::string_view pieces[3]) const
{
    pieces[0] = pieces[1] = pieces[2] = {};
    switch (node.kind) {
    case Kind::Erased:
        return;
    case Kind::List:
        *own = ListJoinPtrs("L", Int64ToString(static_cast<int64_t>(node.count)).c_str());
        pieces[0] = *own;
        return;
    case Kind::Ascii:
        pieces[0] = "A \"";
        pieces[1] = TextOf(node);
        pieces[2] = "\"";
        return;
    case Kind::KeptAsText:
        pieces[1] = TextOf(node);
        return;
    case Kind::Values:
        break;
    }
    if (node.shown == Shown::AsText) {
        pieces[1] = TextOf(node);
        return;
    }
    if (node.shown == Shown::Given) {
        pieces[1] = m_givenCaptions.at(id);
        return;
    }
    std::string decoded;
    *own = TypeOf(node, &decoded);
    *own += node.shown == Shown::Built && node.count > 0 ? "  " : " ";
    pieces[0] = *own;
    pieces[1] = ValuesOf(node);
}

std::string CItemTree::Caption(ItemNodeId node) const
{
    const Node* found = Find(node);
    if (!found)
        return {};
    std::string own;
    std::string_view pieces[3];
    CaptionPieces(node, *found, &own, pieces);
    return JoinPieces(pieces);
}

CaptionHead CItemTree::CaptionStart(ItemNodeId node, size_t room) const
{
    CaptionHead head;
    const Node* found = Find(node);
    if (!found)
        return head;
    std::string own;
    std::string_view pieces[3];
    CaptionPieces(node, *found, &own, pieces);
    const size_t size = pieces[0].size() + pieces[1].size() + pieces[2].size();
    if (size <= kWholeCaptionCut) {
        // Cut where the whole line is seen.
        head.text = JoinPieces(pieces);
        const size_t end = WholeCharactersEnd(head.text, room, &head.lastLineUtf8);
        head.whole = end == head.text.size();
        head.text.resize(end);
        return head;
    }
    // A caption of megabytes: the type and the quotes around the long piece
    // are ASCII, which reads the same as UTF-8 and as GBK; the line a cut in
    // them falls in reads as the long piece's line next to them.
    const std::string_view value = pieces[1];
    for (int i = 0; i < 3 && head.whole; ++i) {
        const std::string_view piece = pieces[i];
        const size_t left = room - head.text.size();
        if (piece.size() <= left) {
            head.text += piece;
            continue;
        }
        head.text += piece.substr(0, WholeCharactersEnd(piece, left, &head.lastLineUtf8));
        head.whole = false;
        if (i == 0)
            head.lastLineUtf8 = IsUtf8(value.substr(0, value.find('\n')));
        else if (i == 2)
            head.lastLineUtf8 = IsUtf8(value.substr(value.rfind('\n') + 1));
    }
    return head;
}

bool CItemTree::IsList(ItemNodeId node) const
{
    const Node* found = Find(node);
    return found && found->kind == Kind::List;
}

size_t CItemTree::ValueCount(ItemNodeId node) const
{
    const Node* found = Find(node);
    if (!found || found->kind != Kind::Values)
        return 0;
    std::string decoded;
    return TypeOf(*found, &decoded) == kAsciiType ? 0 : found->count;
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

void CItemTree::SetExpanded(ItemNodeId node, bool expanded)
{
    if (Node* found = Find(node))
        found->expanded = expanded;
}

// ---- writing back -----------------------------------------------------------

void CItemTree::SerializeInto(ItemNodeId id, std::string& out) const
{
    const Node* node = Find(id);
    if (!node)
        return;
    switch (node->kind) {
    case Kind::Erased:
        return;
    case Kind::KeptAsText:
        out += TextOf(*node);
        return;
    case Kind::Ascii:
        out += QuotedAscii(TextOf(*node));
        return;
    case Kind::Values: {
        const std::string_view text = TextOf(*node);
        std::string decoded;
        if (TypeOf(*node, &decoded) == kBoolType && text.starts_with(kBoolType)) {
            out += "TF";  // "BOOL" would be read as Binary
            out += text.substr(kBoolType.size());
        } else {
            out += text;
        }
        return;
    }
    case Kind::List:
        break;
    }
    common::TextWriter writer(out, 16 * static_cast<size_t>(node->count) + 8);
    common::AppendElement(kListType, true, writer);
    std::string child;
    for (uint32_t row = 0; row < node->count; ++row) {
        child.clear();
        SerializeInto(m_childIds[node->at + row], child);
        common::AppendElement(child, false, writer);
    }
}

std::string CItemTree::SerializeItem(ItemNodeId node) const
{
    std::string text;
    SerializeInto(node, text);
    return text;
}

std::string CItemTree::SerializeTree() const
{
    return SerializeItem(m_root);
}

std::string CItemTree::DialogText(ItemNodeId node) const
{
    const Node* found = Find(node);
    if (found && found->kind == Kind::Values)
        return std::string(TextOf(*found));
    return SerializeItem(node);
}

std::string CItemTree::ValueType(ItemNodeId node) const
{
    const Node* found = Find(node);
    if (!found)
        return {};
    if (found->kind == Kind::Ascii)
        return std::string(kAsciiType);
    if (found->kind != Kind::Values)
        return {};
    std::string decoded;
    return std::string(TypeOf(*found, &decoded));
}

// ---- editing ----------------------------------------------------------------

bool CItemTree::CanTakeChild(ItemNodeId parent) const
{
    return parent == kNoItemNode ? IsEmpty() : IsList(parent) && Find(parent)->count < kMaxCount;
}

ItemNodeId CItemTree::Attach(ItemNodeId id, ItemNodeId parent)
{
    ++m_nodeCount;
    if (parent == kNoItemNode) {
        m_root = id;
        return id;
    }
    Node& list = *Find(parent);
    if (list.at + list.count != m_childIds.size()) {
        // Not the last children kept: they move to the end, where the list
        // can grow.
        const size_t at = m_childIds.size();
        m_childIds.reserve(at + list.count + 1);
        for (uint32_t row = 0; row < list.count; ++row)
            m_childIds.push_back(m_childIds[list.at + row]);
        m_droppedChildIds += list.count;
        list.at = static_cast<uint32_t>(at);
    }
    m_childIds.push_back(id);
    ++list.count;
    Node& node = *Find(id);
    node.parent = parent;
    node.expanded = true;
    Select(id);
    return id;
}

void CItemTree::Select(ItemNodeId node)
{
    m_selected = node;
    for (ItemNodeId up = Parent(node); up != kNoItemNode; up = Parent(up))
        Find(up)->expanded = true;
}

ItemNodeId CItemTree::InsertValue(std::string_view dialogText, ItemNodeId parent)
{
    DialogItem item;
    item.keepSecond = true;
    std::string joined;
    if (!CanTakeChild(parent) || !ReadDialogText(dialogText, joined, &item) ||
        item.elements - 1 > kMaxCount || !TextRoomFor(joined.size()))
        return kNoItemNode;
    ItemNodeId id = kNoItemNode;
    if (item.first == kAsciiType) {
        // Only a text of exactly one value keeps it.
        id = AddText(Kind::Ascii, item.elements == 2 ? item.second : std::string());
    } else {
        id = AddText(Kind::Values, joined);
        Node& node = *Find(id);
        node.count = static_cast<uint32_t>(item.elements - 1);
        node.shown = Shown::Added;
    }
    return Attach(id, parent);
}

ItemNodeId CItemTree::InsertList(ItemNodeId parent)
{
    if (!CanTakeChild(parent))
        return kNoItemNode;
    const ItemNodeId id = NewNode(Kind::List);
    Find(id)->at = static_cast<uint32_t>(m_childIds.size());
    return Attach(id, parent);
}

bool CItemTree::ReplaceValue(ItemNodeId id, std::string_view dialogText)
{
    Node* node = Find(id);
    // The joined text is at most the text and a pair of braces per element.
    if (!node || node->kind == Kind::List || !TextRoomFor(3 * dialogText.size() + 8))
        return false;
    // A buffer that must grow for the new text anyway leaves its dropped
    // bytes behind instead of copying them along.
    if (m_droppedText > 0 && m_text.capacity() - m_text.size() < dialogText.size())
        Compact(true, dialogText.size());
    node = Find(id);
    DialogItem item;
    const size_t at = m_text.size();
    if (!ReadDialogText(dialogText, m_text, &item))
        return false;
    if (item.elements - 1 > kMaxCount) {
        m_text.resize(at);
        return false;
    }
    // Written in place, at the end of the texts.
    m_droppedText += node->size;
    node->at = static_cast<uint32_t>(at);
    node->size = static_cast<uint32_t>(m_text.size() - at);
    node->kind = Kind::Values;
    node->count = static_cast<uint32_t>(item.elements - 1);
    if (dialogText == TextOf(*node)) {
        node->shown = Shown::AsText;
        m_givenCaptions.erase(id);
    } else {
        node->shown = Shown::Given;
        m_givenCaptions[id] = std::string(dialogText);
    }
    Compact();
    return true;
}

bool CItemTree::Delete(ItemNodeId id)
{
    const Node* node = Find(id);
    if (!node)
        return false;
    const ItemNodeId parent = node->parent;
    const auto row = static_cast<uint32_t>(Row(id));
    Erase(id);
    if (parent == kNoItemNode) {
        m_root = kNoItemNode;
    } else {
        Node& list = *Find(parent);
        const auto first = m_childIds.begin() + static_cast<std::ptrdiff_t>(list.at);
        std::move(first + row + 1, first + list.count, first + row);
        --list.count;
        ++m_droppedChildIds;
        if (list.at + list.count + 1 == m_childIds.size()) {
            m_childIds.pop_back();
            --m_droppedChildIds;
        }
    }
    if (!Contains(m_selected))
        m_selected = parent;
    Compact();
    return true;
}

void CItemTree::Erase(ItemNodeId id)
{
    Node& node = *Find(id);
    if (node.kind == Kind::List) {
        for (uint32_t row = 0; row < node.count; ++row)
            Erase(m_childIds[node.at + row]);
        m_droppedChildIds += node.count;
    } else {
        m_droppedText += node.size;
    }
    m_givenCaptions.erase(id);
    node = Node{};
    --m_nodeCount;
}

bool CItemTree::TextRoomFor(size_t bytes)
{
    if (m_text.size() + bytes <= kMaxTextBytes)
        return true;
    Compact(true);
    return m_text.size() + bytes <= kMaxTextBytes;
}

void CItemTree::Compact(bool always, size_t room)
{
    constexpr size_t kSlack = 1 << 20;
    if (always || (m_droppedText > kSlack && m_droppedText > m_text.size() / 2)) {
        std::string kept;
        kept.reserve(m_text.size() - m_droppedText + room);
        for (Node& node : m_nodes) {
            if (node.kind == Kind::Erased || node.kind == Kind::List)
                continue;
            const size_t at = kept.size();
            kept += TextOf(node);
            node.at = static_cast<uint32_t>(at);
        }
        m_text = std::move(kept);
        m_droppedText = 0;
    }
    if (m_droppedChildIds > kSlack / sizeof(ItemNodeId) &&
        m_droppedChildIds > m_childIds.size() / 2) {
        std::vector<ItemNodeId> kept;
        kept.reserve(m_childIds.size() - m_droppedChildIds);
        for (Node& node : m_nodes) {
            if (node.kind != Kind::List)
                continue;
            const size_t at = kept.size();
            const auto first = m_childIds.begin() + static_cast<std::ptrdiff_t>(node.at);
            kept.insert(kept.end(), first, first + node.count);
            node.at = static_cast<uint32_t>(at);
        }
        m_childIds = std::move(kept);
        m_droppedChildIds = 0;
    }
}
