#pragma once

#include <QPoint>

#include "morvane/app/CSxFyMenu.h"

class QAbstractScrollArea;
class QContextMenuEvent;
class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;

// Shows `menu` at a point of `view`'s viewport and waits for the user: the id
// of the item chosen, or 0 when none was. Window thread only.
int ExecContextMenu(QAbstractScrollArea* view, const CContextMenu& menu,
                    const QPoint& viewportPoint);

// Shift+F10, the keyboard's second key for the context menu beside the Menu
// key.
bool IsContextMenuKey(const QKeyEvent& event);

// The node a context menu is for and the point of the viewport where it opens.
struct MenuTarget
{
    QTreeWidgetItem* item = nullptr;
    QPoint viewportPoint;
};

// From the mouse: the node under the cursor, at the cursor. A tree's viewport
// hands its mouse's menu events on as they are, in its own coordinates.
// From the keyboard: KeyboardMenuTarget.
MenuTarget ContextMenuTarget(QTreeWidget* view, const QContextMenuEvent& event);

// The tree's current node, brought into view, with the menu below the left
// end of its row; no node and the viewport's top left corner without one.
MenuTarget KeyboardMenuTarget(QTreeWidget* view);
