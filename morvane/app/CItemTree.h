#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Node ids of an item tree: positive and never given twice by one tree, not
// even after a rebuild (until a thousand million have been given), so a
// widget can map them to its own items and drop every item whose id the
// tree no longer contains.
using ItemNodeId = int32_t;
inline constexpr ItemNodeId kNoItemNode = 0;

// The start of a caption as CItemTree::CaptionStart gives it.
struct CaptionHead
{
    std::string text;
    bool whole = true;          // the caption is not cut
    bool lastLineUtf8 = true;   // the line the cut falls in reads as UTF-8
};

// The data items of one message body as a tree: one node per item of its
// item list text, in order, each keeping the item it stands for, so that
// writing the tree back gives the items the tree shows.
//
// Captions: a type text, one blank and a value text:
//   A...          "A" and the value between double quotes (further values
//                 are not shown and not written back)
//   B...          "B" and every value, each after one blank
//   F.., I.., U.. the first two characters of the token, then the values
//   T...          "BOOL" and the values (written back as "TF")
//   L...          "L" and the number of its child nodes
// A value that list text would quote is shown quoted ('U4  {1 2}'). An item
// without such a row ("HEX" binary items, unknown or lower-case tokens, text
// that is no list text) gets a node whose caption is its item text; it is
// written back unchanged and cannot be changed in the value dialog. A list
// nested deeper than kMaxDepth is kept whole the same way. Empty elements of
// a list ('L {} x') are no items: they get no node and are not written back.
//
// Values added or changed through the value dialog are shown as the dialog
// wrote them ('U4 7', 'BOOL 1'; the A value between double quotes when
// added).
//
// A body of megabytes (one array of millions of values, or a list of a
// million items) is read once, element by element, and kept compact: a node
// is a few words, and each value node keeps its values as one list text in
// one buffer of the tree, never as one string per value. Showing another
// body reuses the room of the last one.
//
// The tree holds at most one root node. Window thread only.
class CItemTree
{
public:
    static constexpr int kMaxDepth = 256;
    // The longest caption CaptionStart makes whole to cut it.
    static constexpr size_t kWholeCaptionCut = 65536;

    // Removes every node and builds the tree of the item text (the empty
    // text gives the empty tree). The text ends at its first zero byte.
    void Show(std::string_view itemText);
    void Clear();

    bool IsEmpty() const { return m_root == kNoItemNode; }
    ItemNodeId Root() const { return m_root; }
    bool Contains(ItemNodeId node) const { return Find(node) != nullptr; }
    // kNoItemNode for the root and for unknown nodes.
    ItemNodeId Parent(ItemNodeId node) const;
    // In order; empty for leaves and unknown nodes.
    std::vector<ItemNodeId> Children(ItemNodeId node) const;
    size_t ChildCount(ItemNodeId node) const;
    // Child `row` of a list node; kNoItemNode when there is none.
    ItemNodeId Child(ItemNodeId node, size_t row) const;
    // The place of a node among its parent's children; 0 for the root.
    // Linear in the siblings.
    size_t Row(ItemNodeId node) const;
    // Whether a node has a sibling after it.
    bool HasNextSibling(ItemNodeId node) const;
    // The nodes of the tree.
    size_t NodeCount() const { return m_nodeCount; }

    std::string Caption(ItemNodeId node) const;
    // The caption's first bytes, at most `room` of them and never part of a
    // character (CaptionCut.h): the whole caption when it fits, without
    // making the whole of a caption of megabytes.
    CaptionHead CaptionStart(ItemNodeId node, size_t room) const;
    bool IsList(ItemNodeId node) const;
    // The number of values a value node's caption shows: 0 for lists, A
    // items, nodes kept as text and unknown nodes.
    size_t ValueCount(ItemNodeId node) const;
    // A node written back unchanged because it has no caption row.
    bool IsKeptAsText(ItemNodeId node) const;

    // The node to show selected after the last build or edit (kNoItemNode
    // for none), and whether a node is to be shown expanded. Every node
    // added under a parent is expanded and selected, and selecting a node
    // expands its ancestors, so after a build every node is visible and the
    // last one added below the root is selected; a root is never selected
    // by being added. Deleting the selected node selects its parent.
    ItemNodeId Selected() const { return m_selected; }
    bool IsExpanded(ItemNodeId node) const;
    // The user opened or closed a node.
    void SetExpanded(ItemNodeId node, bool expanded);

    // The item text of a node and its descendants; "" for an unknown node.
    std::string SerializeItem(ItemNodeId node) const;
    // The item text of the whole tree; "" for the empty tree.
    std::string SerializeTree() const;
    // The text the value dialog opens on to change a node: type row text
    // ("BOOL" for Booleans) and values as list text.
    std::string DialogText(ItemNodeId node) const;
    // Element 0 of DialogText for a value node, without making the text;
    // "" for every other node.
    std::string ValueType(ItemNodeId node) const;

    // Adds the item of a value dialog text ('U4 1 2', 'A {x}', 'BOOL 1') as
    // the last child of a list node, or as the root of the empty tree when
    // parent is kNoItemNode. Returns the new node, or kNoItemNode (nothing
    // changed) when the text holds no item or there is no such place.
    ItemNodeId InsertValue(std::string_view dialogText, ItemNodeId parent);
    // Adds an empty list in the same places.
    ItemNodeId InsertList(ItemNodeId parent);
    // Makes a value node the item of a value dialog text, shown as the text
    // stands. Refused (false, nothing changed) for list nodes, whose children
    // it would drop, and when the text holds no item.
    bool ReplaceValue(ItemNodeId node, std::string_view dialogText);
    // Removes a node with its descendants.
    bool Delete(ItemNodeId node);

private:
    enum Kind : uint8_t
    {
        Erased,
        List,
        Ascii,       // an A item of one value: the text is the value itself
        Values,      // the text is the item as list text, its token first
        KeptAsText,  // the text is the item text as it came
    };
    // How a Values node shows its caption.
    enum Shown : uint8_t
    {
        Built,     // type, two blanks, values
        Added,     // type, one blank, values
        AsText,    // its text
        Given,     // the text the dialog gave (m_givenCaptions)
    };

    // A list's children are m_childIds[at, at + count); a text node's text
    // is m_text[at, at + size). Sixteen bytes: a body may have millions.
    struct Node
    {
        uint32_t at = 0;
        uint32_t size = 0;
        ItemNodeId parent = kNoItemNode;
        uint32_t count : 26 = 0;  // Values: values; List: children
        uint32_t kind : 3 = Erased;
        uint32_t shown : 2 = Built;
        uint32_t expanded : 1 = 0;
    };
    static constexpr uint32_t kMaxCount = (1u << 26) - 1;
    // The most bytes of text the buffer holds (offsets are 32 bits), and the
    // longest body read item by item; a longer one is kept as one item.
    static constexpr size_t kMaxTextBytes = UINT32_MAX;
    static constexpr size_t kMaxBodyBytes = size_t{1} << 30;

    void Reserve(std::string_view itemText);
    // The node of an item text and its descendants, not yet attached;
    // kNoItemNode when the text holds no item.
    ItemNodeId Build(std::string_view itemText, int depth);
    // Drops every node, text and child id made since the marks.
    void Truncate(size_t nodes, size_t text, size_t childIds, size_t pending);
    ItemNodeId NewNode(Kind kind);
    ItemNodeId AddKeptAsText(std::string_view itemText);
    ItemNodeId AddText(Kind kind, std::string_view text);
    // The children built for a list are m_pending from `pending` on.
    void SetChildren(ItemNodeId list, size_t pending);
    bool CanTakeChild(ItemNodeId parent) const;
    // Makes a new node the last child of parent (the root when none).
    ItemNodeId Attach(ItemNodeId node, ItemNodeId parent);
    void Select(ItemNodeId node);
    void Erase(ItemNodeId node);
    void StoreText(Node& node, std::string_view text);
    // Copies the texts and child ids still used into new buffers once the
    // old ones hold more dropped bytes than kept ones (or always), the text
    // buffer with `room` bytes to spare.
    void Compact(bool always = false, size_t room = 0);
    // Whether `bytes` more fit the text buffer, after compacting it if need
    // be.
    bool TextRoomFor(size_t bytes);

    Node* Find(ItemNodeId node);
    const Node* Find(ItemNodeId node) const;
    std::string_view TextOf(const Node& node) const;
    // The type text of a Values node (its token) and its values as list
    // text.
    std::string_view TypeOf(const Node& node, std::string* decoded) const;
    std::string_view ValuesOf(const Node& node) const;
    // The caption in up to three pieces, the middle one the long one.
    void CaptionPieces(ItemNodeId id, const Node& node, std::string* own,
                       std::string_view pieces[3]) const;
    void SerializeInto(ItemNodeId id, std::string& out) const;

    std::vector<Node> m_nodes;         // node id m_firstId + i is m_nodes[i]
    std::string m_text;                // the texts of the nodes
    std::vector<ItemNodeId> m_childIds;
    std::vector<ItemNodeId> m_pending;  // children built, their list not yet
    std::unordered_map<ItemNodeId, std::string> m_givenCaptions;
    size_t m_droppedText = 0;          // bytes of m_text no node uses
    size_t m_droppedChildIds = 0;
    size_t m_nodeCount = 0;
    ItemNodeId m_firstId = 1;
    ItemNodeId m_root = kNoItemNode;
    ItemNodeId m_selected = kNoItemNode;
};
