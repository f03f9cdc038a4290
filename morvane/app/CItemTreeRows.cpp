/*
 * Lays out a CItemTree as a flat list of node ids, one per shown row, by a depth-first walk that
 * lists each node before its children and skips the children of a node that is not expanded.
 * Rebuild refills the list from the tree, At and RowOf map between rows and nodes, and Depth and
 * HasNextSibling ask the tree directly for drawing.
 */
#include "morvane/app/CItemTreeRows.h"

#include <algorithm>

void CItemTreeRows::Rebuild(const CItemTree& tree)
{
    // The room of the last rows is kept: the next tree is laid out in place.
    m_rows.clear();
    // Reserving every node's room means a fully expanded tree never regrows the vector; a
    // collapsed one simply leaves some of it unused.
    m_rows.reserve(tree.NodeCount());
    if (!tree.IsEmpty())
        Add(tree, tree.Root());
}

void CItemTreeRows::Add(const CItemTree& tree, ItemNodeId node)
{
    m_rows.push_back(node);
    if (!tree.IsExpanded(node))
        return;
    const size_t count = tree.ChildCount(node);
    // Recursion goes as deep as the tree, one call per level of expanded nodes.
    for (size_t row = 0; row < count; ++row)
        Add(tree, tree.Child(node, row));
}

size_t CItemTreeRows::RowOf(ItemNodeId node) const
{
    // A linear search over the rows, so each call costs up to Count() comparisons.
    const auto found = std::find(m_rows.begin(), m_rows.end(), node);
    return found == m_rows.end() ? kNoRow : static_cast<size_t>(found - m_rows.begin());
}

int CItemTreeRows::Depth(const CItemTree& tree, ItemNodeId node)
{
    int depth = 0;
    // Counts parent steps until kNoItemNode: a child of the root gives 1.
    for (ItemNodeId up = tree.Parent(node); up != kNoItemNode; up = tree.Parent(up))
        ++depth;
    return depth;
}

bool CItemTreeRows::HasNextSibling(const CItemTree& tree, ItemNodeId node)
{
    return tree.HasNextSibling(node);
}
