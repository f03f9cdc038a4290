#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Node ids of an item tree: positive and never given twice by one tree, not
// even after a rebuild, so a widget can map them to its own items and drop
// every item whose id the tree no longer contains.
using ItemNodeId = int32_t;
inline constexpr ItemNodeId kNoItemNode = 0;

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
// The tree holds at most one root node. Window thread only.
class CItemTree
{
public:
    static constexpr int kMaxDepth = 256;

    // Removes every node and builds the tree of the item text (the empty
    // text gives the empty tree).
    void Show(const std::string& itemText);
    void Clear();

    bool IsEmpty() const { return m_root == kNoItemNode; }
    ItemNodeId Root() const { return m_root; }
    bool Contains(ItemNodeId node) const { return m_nodes.count(node) != 0; }
    // kNoItemNode for the root and for unknown nodes.
    ItemNodeId Parent(ItemNodeId node) const;
    // In order; empty for leaves and unknown nodes.
    std::vector<ItemNodeId> Children(ItemNodeId node) const;
    std::string Caption(ItemNodeId node) const;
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
    ItemNodeId InsertValue(const std::string& dialogText, ItemNodeId parent);
    // Adds an empty list in the same places.
    ItemNodeId InsertList(ItemNodeId parent);
    // Makes a value node the item of a value dialog text, shown as the text
    // stands. Refused (false, nothing changed) for list nodes, whose children
    // it would drop, and when the text holds no item.
    bool ReplaceValue(ItemNodeId node, const std::string& dialogText);
    // Removes a node with its descendants.
    bool Delete(ItemNodeId node);

private:
    enum class Kind
    {
        List,
        Value,
        KeptAsText,
    };

    struct Node
    {
        Kind kind = Kind::Value;
        ItemNodeId parent = kNoItemNode;
        std::vector<ItemNodeId> children;
        std::vector<std::string> elements;  // Value: type text and values
        std::string caption;                // Value and KeptAsText
        std::string text;                   // KeptAsText: the item text
        bool expanded = false;
    };

    void Build(const std::string& itemText, ItemNodeId parent, int depth);
    ItemNodeId AddNode(Node node, ItemNodeId parent);
    bool CanTakeChild(ItemNodeId parent) const;
    void Select(ItemNodeId node);
    void Erase(ItemNodeId node);
    const Node* Find(ItemNodeId node) const;

    std::map<ItemNodeId, Node> m_nodes;
    ItemNodeId m_root = kNoItemNode;
    ItemNodeId m_selected = kNoItemNode;
    ItemNodeId m_lastId = kNoItemNode;
};
