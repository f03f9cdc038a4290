#pragma once

#include <string>
#include <string_view>

#include "morvane/app/CItemTree.h"

class CMorvaneDoc;

// The states of the item editor's context menu for one
// right-click. Insert-before, move up and move down have no command and stay
// disabled.
struct ItemMenuState
{
    bool show = false;  // false: no menu at all
    bool addData = false;
    bool addList = false;
    bool insertBefore = false;
    bool modify = false;
    bool moveUp = false;
    bool moveDown = false;
    bool remove = false;

    bool operator==(const ItemMenuState&) const = default;
};

// The commands of the item editor: the tree of the message body that the
// message tree last showed, the node of the last right-click, and the
// commands of its context menu on it. Every change writes the whole tree
// back into the stored message: a copy of the document's current message
// with the new item text goes to CMorvaneDoc::UpdateMessage; the current
// message itself keeps its text and no hint is raised.
//
// The window draws Tree() after every call and forwards its right-clicks,
// the menu commands and the value dialog's answers. Window thread only.
class CItemEditor
{
public:
    explicit CItemEditor(CMorvaneDoc& doc);

    const CItemTree& Tree() const { return m_tree; }

    // The document's hints: HINT_SHOW_SML shows its item text; a library
    // reload (HINT_RELOAD_SXFY) empties the editor, so that no edit can go to
    // a message of the new library that was not opened. Others do nothing.
    void OnUpdate(long hint, const void* pointer);
    void ShowItemText(std::string_view itemText);

    // A right-click on a node, or on empty space (kNoItemNode). On empty
    // space of a tree that has nodes no menu is shown. Add data and add list
    // are enabled on a list node and in the empty tree; modify only on a
    // node the value dialog can show (not on lists, whose children it would
    // drop, nor on items kept as text); delete on any node.
    ItemMenuState RightClick(ItemNodeId hit);
    ItemNodeId HitNode() const { return m_hit; }
    // The user opened or closed a node of the tree shown.
    void SetExpanded(ItemNodeId node, bool expanded) { m_tree.SetExpanded(node, expanded); }

    // The commands, on the node of the last right-click. Each returns
    // whether it changed the tree (and stored it); a command its menu state
    // forbids changes nothing.
    //
    // Add data: after the value dialog, opened without a text, closed with
    // OK; dialogText is its item text.
    bool AddData(const std::string& dialogText);
    bool AddList();
    // Modify: the value dialog is opened on ModifyText(), unless
    // ModifyRefusal() gives a text to show instead (an item of more values
    // than the dialog's list holds); after OK, Modify with its item text.
    std::string ModifyRefusal() const;
    std::string ModifyText() const;
    bool Modify(const std::string& dialogText);
    bool Delete();

private:
    bool CanModify(ItemNodeId node) const;
    void StoreItemText();

    CMorvaneDoc& m_doc;
    CItemTree m_tree;
    ItemNodeId m_hit = kNoItemNode;
};
