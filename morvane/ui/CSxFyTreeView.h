#pragma once

#include "morvane/app/CDocumentView.h"
#include "morvane/app/CSxFyTree.h"
#include "morvane/app/CSxFyTreeCommands.h"
#include "morvane/app/CSxFyTreeUi.h"
#include "morvane/ui/ContextMenuTree.h"

class CMorvaneDoc;

// The message tree, the left pane: one node per group of stored messages and
// one under it per message. It draws the commands' tree, forwards clicks,
// right-clicks and commands to them, and answers their dialogs, file dialogs
// and message boxes. Window thread only.
class CSxFyTreeView : public CContextMenuTree,
                      public CDocumentView,
                      public CSxFyTreeUi,
                      public CSxFyTreeListener
{
    Q_OBJECT

public:
    explicit CSxFyTreeView(CMorvaneDoc& document, QWidget* parent = nullptr);
    ~CSxFyTreeView() override;

    void OnInitialUpdate();
    void OnUpdate(CDocumentView* sender, long hint, const void* pointer) override;

    CSxFyTreeCommands& Commands() { return m_commands; }
    // The tree node an item of this view stands for, and back.
    static CTreeNodeRef NodeOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* ItemOf(CTreeNodeRef node) const;

    // A click at a point of the viewport.
    void OnClick(const QPoint& viewportPoint);

    // CSxFyTreeUi
    bool AskOpenPath(const CFileDialogSetup& setup, std::string* path) override;
    bool AskSavePath(const CFileDialogSetup& setup, std::string* path) override;
    bool RunAddDialog(SML_DATA* message) override;
    bool RunSettingsDialog(SECS_CONFIG_DATA* settings) override;
    void ShowMessageBox(const std::string& text) override;
    CSaveChoice AskSaveChanges(const std::string& text) override;

    // CSxFyTreeListener
    void OnTreeRebuilt() override;
    void OnGroupRebuilt(int group) override;
    void OnMessageRemoved(int group, int message) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void ShowContextMenu(QTreeWidgetItem* item, const QPoint& viewportPoint) override;

private:
    void FillGroup(QTreeWidgetItem* groupItem, int group);
    void ShowSelection();
    void OnUserSelection();
    void OnUserExpansion(QTreeWidgetItem* item, bool expanded);

    CSxFyTreeCommands m_commands;
    bool m_drawing = false;  // set while the view itself changes the items
};
