#include "morvane/ui/CMessageDataTreeView.h"

#include "morvane/app/CItemMenu.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CSmlAddDataDlg.h"
#include "morvane/ui/ContextMenu.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/LongTextDelegate.h"
#include "morvane/ui/TreeStyle.h"

namespace {

constexpr int kNodeRole = Qt::UserRole;

}  // namespace

CMessageDataTreeView::CMessageDataTreeView(CMorvaneDoc& document, QWidget* parent)
    : CContextMenuTree(parent)
    , m_editor(document)
{
    ApplyTreeStyle(this);
    // A value node may hold an array of many values on one line.
    setItemDelegate(new LongTextDelegate(this));
}

void CMessageDataTreeView::OnInitialUpdate()
{
    m_editor.ShowItemText("");
    Redraw();
}

void CMessageDataTreeView::OnUpdate(CDocumentView*, long hint, const void* pointer)
{
    m_editor.OnUpdate(hint, pointer);
    // A new tree has a new root node: only then is there anything to draw.
    if (m_editor.Tree().Root() != m_drawnRoot)
        Redraw();
}

ItemNodeId CMessageDataTreeView::NodeOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kNodeRole).value<ItemNodeId>() : kNoItemNode;
}

QTreeWidgetItem* CMessageDataTreeView::ItemOf(ItemNodeId node) const
{
    for (QTreeWidgetItemIterator it(const_cast<CMessageDataTreeView*>(this)); *it; ++it) {
        if (NodeOf(*it) == node)
            return *it;
    }
    return nullptr;
}

void CMessageDataTreeView::Redraw()
{
    const CItemTree& tree = m_editor.Tree();
    clear();
    m_drawnRoot = tree.Root();
    if (!tree.IsEmpty())
        AddItems(nullptr, tree.Root());
    if (QTreeWidgetItem* selected = ItemOf(tree.Selected()))
        setCurrentItem(selected);
}

void CMessageDataTreeView::AddItems(QTreeWidgetItem* parent, ItemNodeId node)
{
    const CItemTree& tree = m_editor.Tree();
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, DisplayText(tree.Caption(node)));
    item->setData(0, kNodeRole, QVariant::fromValue(node));
    for (const ItemNodeId child : tree.Children(node))
        AddItems(item, child);
    item->setExpanded(tree.IsExpanded(node));
}

void CMessageDataTreeView::ShowContextMenu(QTreeWidgetItem* item, const QPoint& viewportPoint)
{
    const ItemMenuState state = m_editor.RightClick(NodeOf(item));
    if (!state.show)
        return;
    if (const int id = ExecContextMenu(this, ItemMenu(state), viewportPoint))
        OnCommand(id);
}

void CMessageDataTreeView::OnCommand(int id)
{
    switch (id) {
    case ID_DATA_ADD:
        OnAddData();
        break;
    case ID_DATA_ADD_LIST:
        if (m_editor.AddList())
            Redraw();
        break;
    case ID_DATA_MODIFY:
        OnModifyItem();
        break;
    case ID_DATA_DELETE:
        if (m_editor.Delete())
            Redraw();
        break;
    default:
        break;
    }
}

void CMessageDataTreeView::OnAddData()
{
    CSmlAddDataDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted && m_editor.AddData(dialog.GetValue()))
        Redraw();
}

void CMessageDataTreeView::OnModifyItem()
{
    CSmlAddDataDlg dialog(this);
    dialog.SetValue(m_editor.ModifyText());
    if (dialog.exec() == QDialog::Accepted && m_editor.Modify(dialog.GetValue()))
        Redraw();
}
