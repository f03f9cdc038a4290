#include "morvane/ui/ContextMenuTree.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include "morvane/ui/ContextMenu.h"

void CContextMenuTree::OnRClick(const QPoint& viewportPoint)
{
    ShowContextMenu(itemAt(viewportPoint), viewportPoint);
}

void CContextMenuTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The viewport hands its mouse's menu events on as they are, in its own
    // coordinates.
    if (event->reason() == QContextMenuEvent::Mouse)
        OnRClick(event->pos());
    else
        ShowKeyboardMenu();
}

void CContextMenuTree::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10, the keyboard's second key for the context menu.
    if (event->key() == Qt::Key_F10 &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        ShowKeyboardMenu();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CContextMenuTree::ShowKeyboardMenu()
{
    QTreeWidgetItem* current = currentItem();
    if (!current) {
        ShowContextMenu(nullptr, QPoint(0, 0));
        return;
    }
    scrollToItem(current);
    ShowContextMenu(current, KeyboardMenuPoint(this, visualItemRect(current)));
}
