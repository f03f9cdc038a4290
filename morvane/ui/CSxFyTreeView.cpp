/*
 * Shows the commands' tree in a QTreeWidget and keeps the two in step both ways. Each item stores
 * its group and message index in two data roles, and ItemOf goes from a node back to an item by
 * those indices. The tree calls OnTreeRebuilt, OnGroupRebuilt and OnMessageRemoved as its
 * listener; each redraws with m_drawing set, so the selection and expansion signals Qt raises
 * meanwhile are not sent back as user actions, then ShowSelection makes the tree's selection
 * current. Clicks and menu commands go to the commands, which call back through the dialog and
 * message-box methods.
 */
#include "morvane/ui/CSxFyTreeView.h"

#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>

#include "morvane/app/CMorvaneDoc.h"
#include "morvane/ui/CAddSxFyDlg.h"
#include "morvane/ui/CSecsConfigDlg.h"
#include "morvane/ui/ContextMenu.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/MessageBoxes.h"
#include "morvane/ui/TreeStyle.h"

namespace {

// A group item stores message -1 in the second role.
constexpr int kGroupRole = Qt::UserRole;
constexpr int kMessageRole = Qt::UserRole + 1;

void SetNode(QTreeWidgetItem* item, CTreeNodeRef node)
{
    item->setData(0, kGroupRole, node.group);
    item->setData(0, kMessageRole, node.message);
}

// Sets a file dialog up as the commands ask; true when the user chose a file.
bool RunFileDialog(QWidget* parent, const CFileDialogSetup& setup, QFileDialog::AcceptMode mode,
                   std::string* path)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(setup.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(DisplayText(setup.defaultExtension));
    if (!setup.filter.empty())
        dialog.setNameFilters({DisplayText(setup.filter), QStringLiteral("*")});
    if (!setup.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A pattern as the initial name only repeats the filter.
    if (!setup.initialName.empty() && setup.initialName.find('*') == std::string::npos)
        dialog.selectFile(DisplayText(setup.initialName));
    // On cancel or no chosen file, false is returned and *path is left unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *path = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    return true;
}

}  // namespace

// The commands take this view as their UI; the listener is set here and cleared in the destructor,
// so the tree never calls a destroyed view.
CSxFyTreeView::CSxFyTreeView(CMorvaneDoc& document, QWidget* parent)
    : CContextMenuTree(parent)
    , m_commands(document, *this)
{
    ApplyTreeStyle(this);
    m_commands.Tree().SetListener(this);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { OnUserSelection(); });
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { OnUserExpansion(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { OnUserExpansion(item, false); });
}

CSxFyTreeView::~CSxFyTreeView()
{
    m_commands.Tree().SetListener(nullptr);
}

void CSxFyTreeView::OnInitialUpdate()
{
    OnTreeRebuilt();
}

void CSxFyTreeView::OnUpdate(CDocumentView* sender, long hint, const void* pointer)
{
    // The commands raise their hints for the other views as the sender;
    // they never come back to the tree.
    if (sender == &m_commands)
        return;
    m_commands.OnUpdate(sender, hint, pointer);
}

CTreeNodeRef CSxFyTreeView::NodeOf(const QTreeWidgetItem* item)
{
    if (!item)
        return {};
    return {item->data(0, kGroupRole).toInt(), item->data(0, kMessageRole).toInt()};
}

QTreeWidgetItem* CSxFyTreeView::ItemOf(CTreeNodeRef node) const
{
    // Indices the widget does not have, such as stale ones, give nullptr rather than an
    // out-of-range item.
    if (node.IsNone() || node.group >= topLevelItemCount())
        return nullptr;
    QTreeWidgetItem* group = topLevelItem(node.group);
    if (node.IsGroup())
        return group;
    return node.message < group->childCount() ? group->child(node.message) : nullptr;
}

void CSxFyTreeView::OnTreeRebuilt()
{
    m_drawing = true;
    // Qt signals the cleared current item here; m_drawing keeps that out of the tree's selection.
    clear();
    const std::vector<CSxFyTree::Group>& groups = m_commands.Tree().Groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        auto* item = new QTreeWidgetItem(this);
        SetNode(item, {static_cast<int>(i), -1});
        FillGroup(item, static_cast<int>(i));
    }
    m_drawing = false;
    ShowSelection();
}

void CSxFyTreeView::OnGroupRebuilt(int group)
{
    QTreeWidgetItem* item = ItemOf({group, -1});
    if (!item) {
        // A group with no item means the widget is out of step, so the whole tree is drawn again.
        OnTreeRebuilt();
        return;
    }
    m_drawing = true;
    qDeleteAll(item->takeChildren());
    FillGroup(item, group);
    m_drawing = false;
    ShowSelection();
}

void CSxFyTreeView::OnMessageRemoved(int group, int message)
{
    QTreeWidgetItem* item = ItemOf({group, message});
    if (!item)
        return;
    m_drawing = true;
    QTreeWidgetItem* groupItem = item->parent();
    delete item;
    // Children after the removed one moved up a place and are renumbered, e.g. deleting message 2
    // of 5 rewrites old 3 and 4 as 2 and 3.
    for (int i = message; i < groupItem->childCount(); ++i)
        SetNode(groupItem->child(i), {group, i});
    m_drawing = false;
    // Qt makes a neighbour current in place of a deleted current item.
    ShowSelection();
}

void CSxFyTreeView::FillGroup(QTreeWidgetItem* groupItem, int group)
{
    const CSxFyTree::Group& data = m_commands.Tree().Groups()[static_cast<size_t>(group)];
    groupItem->setText(0, DisplayText(data.caption));
    for (size_t i = 0; i < data.messages.size(); ++i) {
        auto* child = new QTreeWidgetItem(groupItem);
        child->setText(0, DisplayText(data.messages[i]));
        SetNode(child, {group, static_cast<int>(i)});
    }
    // Runs after the children exist, while the callers hold m_drawing, so the expansion signal is
    // not stored back.
    groupItem->setExpanded(data.expanded);
}

void CSxFyTreeView::ShowSelection()
{
    // Sets and clears m_drawing itself, so callers run it after clearing theirs.
    m_drawing = true;
    QTreeWidgetItem* item = ItemOf(m_commands.Tree().Selected());
    // A node with no item makes no item current.
    setCurrentItem(item);
    if (item)
        scrollToItem(item);
    m_drawing = false;
}

void CSxFyTreeView::OnUserSelection()
{
    if (!m_drawing)
        m_commands.Tree().Select(NodeOf(currentItem()));
}

void CSxFyTreeView::OnUserExpansion(QTreeWidgetItem* item, bool expanded)
{
    const CTreeNodeRef node = NodeOf(item);
    // Only group nodes keep an expanded state in the tree.
    if (!m_drawing && node.IsGroup())
        m_commands.Tree().SetExpanded(node.group, expanded);
}

void CSxFyTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class handles the release first; only left-button releases reach the commands.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        OnClick(event->position().toPoint());
}

void CSxFyTreeView::OnClick(const QPoint& viewportPoint)
{
    // A click on empty space reaches no item and sends nothing.
    QTreeWidgetItem* item = itemAt(viewportPoint);
    if (item)
        m_commands.OnClick(NodeOf(item));
}

void CSxFyTreeView::ShowContextMenu(QTreeWidgetItem* item, const QPoint& viewportPoint)
{
    const std::optional<CContextMenu> menu = m_commands.OnRClick(NodeOf(item));
    if (!menu)
        return;
    // Zero means the menu was dismissed, so no command runs.
    if (const int id = ExecContextMenu(this, *menu, viewportPoint))
        m_commands.OnCommand(id);
}

bool CSxFyTreeView::AskOpenPath(const CFileDialogSetup& setup, std::string* path)
{
    // Parented to the top-level window so the dialog opens over the whole window, not the pane.
    return RunFileDialog(window(), setup, QFileDialog::AcceptOpen, path);
}

bool CSxFyTreeView::AskSavePath(const CFileDialogSetup& setup, std::string* path)
{
    return RunFileDialog(window(), setup, QFileDialog::AcceptSave, path);
}

bool CSxFyTreeView::RunAddDialog(SML_DATA* message)
{
    CAddSxFyDlg dialog(window());
    // *message is written only when the dialog was accepted.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *message = dialog.GetResult();
    return true;
}

bool CSxFyTreeView::RunSettingsDialog(SECS_CONFIG_DATA* settings)
{
    CSecsConfigDlg dialog(window());
    // The dialog starts from the current settings, and they are replaced only on accept.
    dialog.SetSettings(*settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *settings = dialog.GetSettings();
    return true;
}

void CSxFyTreeView::ShowMessageBox(const std::string& text)
{
    MorvaneMessageBox(window(), text);
}

CSaveChoice CSxFyTreeView::AskSaveChanges(const std::string& text)
{
    return MorvaneSaveQuestion(window(), text);
}
