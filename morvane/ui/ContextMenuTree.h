#pragma once

#include <QPoint>
#include <QTreeWidget>

// A tree pane with a context menu: a right-click opens it for the node under
// the cursor, the Menu key and Shift+F10 for the current node. Window thread
// only.
class CContextMenuTree : public QTreeWidget
{
    Q_OBJECT

public:
    using QTreeWidget::QTreeWidget;

    // A right-click at a point of the viewport.
    void OnRClick(const QPoint& viewportPoint);

protected:
    // Shows the menu for a node, or for none, at a point of the viewport.
    virtual void ShowContextMenu(QTreeWidgetItem* item, const QPoint& viewportPoint) = 0;

    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // From the keyboard: the current node, brought into view, with the menu
    // below the left end of its row; no node and the viewport's top left
    // corner without one.
    void ShowKeyboardMenu();
};
