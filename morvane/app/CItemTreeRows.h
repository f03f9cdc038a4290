#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "morvane/app/CItemTree.h"

// The rows the item editor shows of its tree: every node in order, each
// after its parent and before its next sibling, without the descendants of
// a node that is not expanded. A tree of a million nodes is a million rows;
// the view lays out none of them and draws only those in sight, so a row is
// one number here and no more. Window thread only.
class CItemTreeRows
{
public:
    static constexpr size_t kNoRow = SIZE_MAX;

    // The rows of the tree as it stands (after a build, an edit, or a node
    // opened or closed).
    void Rebuild(const CItemTree& tree);

    size_t Count() const { return m_rows.size(); }
    // kNoItemNode past the last row.
    ItemNodeId At(size_t row) const { return row < m_rows.size() ? m_rows[row] : kNoItemNode; }
    // kNoRow for a node that is not shown.
    size_t RowOf(ItemNodeId node) const;

    // How deep a node lies: 0 for the root.
    static int Depth(const CItemTree& tree, ItemNodeId node);
    // Whether a node has a sibling after it (the branch line goes on below
    // it).
    static bool HasNextSibling(const CItemTree& tree, ItemNodeId node);

private:
    void Add(const CItemTree& tree, ItemNodeId node);

    std::vector<ItemNodeId> m_rows;
};
