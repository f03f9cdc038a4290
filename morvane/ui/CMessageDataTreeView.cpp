#include "morvane/ui/CMessageDataTreeView.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <algorithm>
#include <optional>

#include "morvane/app/CItemMenu.h"
#include "morvane/app/CaptionCut.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CSmlAddDataDlg.h"
#include "morvane/ui/ContextMenu.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/LongTextDelegate.h"
#include "morvane/ui/TextWidths.h"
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
        AddItems(nullptr, tree.Root(), 0);
    if (QTreeWidgetItem* selected = ItemOf(tree.Selected()))
        setCurrentItem(selected);
}

void CMessageDataTreeView::AddItems(QTreeWidgetItem* parent, ItemNodeId node, int depth)
{
    const CItemTree& tree = m_editor.Tree();
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, ShownCaption(node, depth));
    item->setData(0, kNodeRole, QVariant::fromValue(node));
    for (const ItemNodeId child : tree.Children(node))
        AddItems(item, child, depth + 1);
    item->setExpanded(tree.IsExpanded(node));
}

QString CMessageDataTreeView::ShownCaption(ItemNodeId node, int depth) const
{
    const CItemTree& tree = m_editor.Tree();
    const QString caption = DisplayText(tree.Caption(node));
    if (caption.size() <= LongTextDelegate::kLongText)
        return caption;
    // The column begins after the indentation of the depth and the branch,
    // and the item keeps margins of a few characters' width.
    const QFontMetricsF metrics(font());
    const qreal room = header()->maximumSectionSize() - (depth + 1) * indentation() -
                       8 * metrics.maxWidth();
    TextWidths widths(font());
    const std::optional<qreal> width = widths.NaturalWidth(caption);
    if (width ? *width <= room : caption.size() * metrics.maxWidth() <= room)
        return caption;
    const size_t count = tree.ValueCount(node);
    const qreal textRoom =
        room - metrics.horizontalAdvance(DisplayText(" " + CutCaptionEnd(count)));
    // Characters that fit: measured where the text is one TextWidths
    // measures, else as wide as the widest character.
    qsizetype fits = static_cast<qsizetype>(std::max<qreal>(textRoom, 0) / metrics.maxWidth());
    if (width) {
        if (const auto first = widths.FirstAtOrAfter(caption, textRoom))
            fits = std::max<qsizetype>(first->index - 1, 0);
    }
    const QByteArray bytes = caption.toUtf8();
    const auto byteRoom = static_cast<size_t>(caption.left(fits).toUtf8().size());
    const std::string_view shown(bytes.constData(), static_cast<size_t>(bytes.size()));
    return QString::fromUtf8(CutCaption(shown, byteRoom, count));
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
