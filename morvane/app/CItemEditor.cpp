/*
 * Forwards document hints and context-menu commands to the item tree. The node of the last
 * right-click is kept for the commands that follow it. Every change rewrites the whole tree into
 * the document's stored message.
 */
#include "morvane/app/CItemEditor.h"

#include <algorithm>

#include "morvane/app/CItemValueFields.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/ViewHints.h"

CItemEditor::CItemEditor(CMorvaneDoc& doc) : m_doc(doc)
{
}

void CItemEditor::OnUpdate(long hint, const void* pointer)
{
    // A null pointer shows an empty tree.
    if (hint == HINT_SHOW_SML)
        ShowItemText(pointer ? static_cast<const char*>(pointer) : "");
    else if (hint == HINT_RELOAD_SXFY)
        ShowItemText({});
}

void CItemEditor::ShowItemText(std::string_view itemText)
{
    m_tree.Show(itemText);
    // Commands after a new text act on no node until the next right-click.
    m_hit = kNoItemNode;
}

ItemMenuState CItemEditor::RightClick(ItemNodeId hit)
{
    // A hit the tree does not contain counts as empty space.
    m_hit = m_tree.Contains(hit) ? hit : kNoItemNode;
    ItemMenuState menu;
    menu.show = m_hit != kNoItemNode || m_tree.IsEmpty();
    if (!menu.show)
        return menu;
    // In the empty tree m_hit is kNoItemNode, so the add commands insert at the top.
    menu.addData = m_tree.IsEmpty() || m_tree.IsList(m_hit);
    menu.addList = menu.addData;
    menu.modify = CanModify(m_hit);
    menu.remove = m_hit != kNoItemNode;
    return menu;
}

bool CItemEditor::AddData(const std::string& dialogText)
{
    if (m_tree.InsertValue(dialogText, m_hit) == kNoItemNode)
        return false;
    StoreItemText();
    return true;
}

bool CItemEditor::AddList()
{
    if (m_tree.InsertList(m_hit) == kNoItemNode)
        return false;
    StoreItemText();
    return true;
}

std::string CItemEditor::ModifyRefusal() const
{
    const size_t values = m_tree.ValueCount(m_hit);
    // An item of kMaxValues values or fewer gets an empty text, and the dialog may open on it.
    if (values <= CItemValueFields::kMaxValues)
        return {};
    return "该项有 " + std::to_string(values) + " 个值，超过数据列表能容纳的 " +
           std::to_string(CItemValueFields::kMaxValues) + " 个，不能在此修改";
}

std::string CItemEditor::ModifyText() const
{
    return m_tree.DialogText(m_hit);
}

bool CItemEditor::Modify(const std::string& dialogText)
{
    if (!CanModify(m_hit) || !m_tree.ReplaceValue(m_hit, dialogText))
        return false;
    StoreItemText();
    return true;
}

bool CItemEditor::Delete()
{
    if (!m_tree.Delete(m_hit))
        return false;
    // The deleted node must not be the target of a later command.
    m_hit = kNoItemNode;
    StoreItemText();
    return true;
}

bool CItemEditor::CanModify(ItemNodeId node) const
{
    if (!m_tree.Contains(node) || m_tree.IsList(node) || m_tree.IsKeptAsText(node))
        return false;
    // Only a type the dialog has a row for: on any other it would open on
    // row "A" and turn the item into an empty text.
    const std::string type = m_tree.ValueType(node);
    const auto& rows = CItemValueFields::kTypeRows;
    return std::find(rows.begin(), rows.end(), type) != rows.end();
}

void CItemEditor::StoreItemText()
{
    // The current message with the tree's text, made without a copy of its
    // old text, which may be megabytes.
    const SML_DATA& current = m_doc.m_curSml;
    // Only these four fields and the new text are set; every other field keeps its default.
    SML_DATA message;
    message.sxfy = current.sxfy;
    message.name = current.name;
    message.autoFlag = current.autoFlag;
    message.replyFlag = current.replyFlag;
    message.smlText = m_tree.SerializeTree();
    m_doc.UpdateMessage(std::move(message));
}
