#pragma once

#include <QPoint>
#include <QRect>

#include "morvane/app/CSxFyMenu.h"

class QAbstractScrollArea;

// Shows `menu` at a point of `view`'s viewport and waits for the user: the id
// of the item chosen, or 0 when none was. Window thread only.
int ExecContextMenu(QAbstractScrollArea* view, const CContextMenu& menu,
                    const QPoint& viewportPoint);

// Where a menu opened from the keyboard on a row of `view` appears: the
// row's bottom left, kept inside the viewport. Window thread only.
QPoint KeyboardMenuPoint(const QAbstractScrollArea* view, const QRect& row);
