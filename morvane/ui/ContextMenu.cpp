#include "morvane/ui/ContextMenu.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>

#include "morvane/ui/DisplayText.h"

int ExecContextMenu(QAbstractScrollArea* view, const CContextMenu& menu,
                    const QPoint& viewportPoint)
{
    QMenu popup(view);
    popup.setTitle(DisplayText(menu.title));
    for (const CMenuItem& item : menu.items) {
        if (item.id == 0) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(DisplayText(item.text));
        action->setData(item.id);
        action->setEnabled(item.enabled);
    }
    QAction* chosen = popup.exec(view->viewport()->mapToGlobal(viewportPoint));
    return chosen ? chosen->data().toInt() : 0;
}

bool IsContextMenuKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_F10 &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

MenuTarget ContextMenuTarget(QTreeWidget* view, const QContextMenuEvent& event)
{
    if (event.reason() != QContextMenuEvent::Mouse)
        return KeyboardMenuTarget(view);
    return {view->itemAt(event.pos()), event.pos()};
}

MenuTarget KeyboardMenuTarget(QTreeWidget* view)
{
    QTreeWidgetItem* current = view->currentItem();
    if (!current)
        return {};
    view->scrollToItem(current);
    const QRect row = view->visualItemRect(current);
    const QRect inside = view->viewport()->rect();
    return {current, QPoint(qBound(inside.left(), row.left(), inside.right()),
                            qBound(inside.top(), row.bottom(), inside.bottom()))};
}
