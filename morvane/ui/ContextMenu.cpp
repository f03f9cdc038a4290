/*
 * Turns a CContextMenu into a QMenu and finds where a keyboard-opened menu appears. Items with id
 * 0 become separators; every other action keeps its id in its data, which the chosen action hands
 * back.
 */
#include "morvane/ui/ContextMenu.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>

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
    // A dismissed menu returns no action, hence 0.
    return chosen ? chosen->data().toInt() : 0;
}

QPoint KeyboardMenuPoint(const QAbstractScrollArea* view, const QRect& row)
{
    const QRect inside = view->viewport()->rect();
    // Clamped into the viewport: a row whose bottom lies below it puts the menu on the viewport's
    // bottom edge.
    return {qBound(inside.left(), row.left(), inside.right()),
            qBound(inside.top(), row.bottom(), inside.bottom())};
}
