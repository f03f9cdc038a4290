#include "morvane/ui/CMessageDataTreeView.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CSmlAddDataDlg.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/TreeStyle.h"

namespace {

constexpr int kNodeRole = Qt::UserRole;

}  // namespace

CMessageDataTreeView::CMessageDataTreeView(CMorvaneDoc& document, QWidget* parent)
    : QTreeWidget(parent)
    , m_editor(document)
{
    ApplyTreeStyle(this);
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

void CMessageDataTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    OnRClick(viewport()->mapFrom(this, event->pos()));
}

void CMessageDataTreeView::OnRClick(const QPoint& viewportPoint)
{
    const ItemMenuState state = m_editor.RightClick(NodeOf(itemAt(viewportPoint)));
    if (!state.show)
        return;
    QMenu menu(this);
    menu.setTitle(QString::fromUtf8("菜单(&M)"));
    const auto add = [&menu](const char* text, int id, bool enabled) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setEnabled(enabled);
    };
    add("添加数据", ID_DATA_ADD, state.addData);
    add("添加列表", ID_DATA_ADD_LIST, state.addList);
    add("插入数据（在前）", ID_DATA_INSERT_BEFORE, state.insertBefore);
    menu.addSeparator();
    add("修改", ID_DATA_MODIFY, state.modify);
    add("向上移", ID_DATA_MOVE_UP, state.moveUp);
    add("向下移", ID_DATA_MOVE_DOWN, state.moveDown);
    menu.addSeparator();
    add("删除", ID_DATA_DELETE, state.remove);
    if (QAction* chosen = menu.exec(viewport()->mapToGlobal(viewportPoint)))
        OnCommand(chosen->data().toInt());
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
