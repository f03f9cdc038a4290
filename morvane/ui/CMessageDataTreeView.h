#pragma once

#include "morvane/app/CDocumentView.h"
#include "morvane/app/CItemEditor.h"
#include "morvane/ui/ContextMenuTree.h"

class CMorvaneDoc;

// The item editor, the top pane on the right: the data items of the message
// last clicked in the message tree, edited through its context menu and the
// item value dialog. It draws the editor's tree and forwards the user's
// actions to it. Window thread only.
class CMessageDataTreeView : public CContextMenuTree, public CDocumentView
{
    Q_OBJECT

public:
    CMessageDataTreeView(CMorvaneDoc& document, QWidget* parent = nullptr);

    void OnInitialUpdate();
    void OnUpdate(CDocumentView* sender, long hint, const void* pointer) override;

    // The node an item of this view stands for.
    static ItemNodeId NodeOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* ItemOf(ItemNodeId node) const;

    // The commands of the item editor's context menu on the node of the last
    // right-click.
    void OnCommand(int id);

protected:
    // The item editor's menu when the editor offers one for the node, then the
    // chosen command.
    void ShowContextMenu(QTreeWidgetItem* item, const QPoint& viewportPoint) override;

private:
    void Redraw();
    void AddItems(QTreeWidgetItem* parent, ItemNodeId node, int depth);
    // The caption of a node at this depth as the column can show it: Qt
    // gives a column at most maximumSectionSize pixels and drops what lies
    // past them, so a longer caption is cut with a mark (CaptionCut.h).
    QString ShownCaption(ItemNodeId node, int depth) const;
    void OnAddData();
    void OnModifyItem();

    CItemEditor m_editor;
    ItemNodeId m_drawnRoot = kNoItemNode;
};
