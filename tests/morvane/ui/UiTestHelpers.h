#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QAbstractScrollArea;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// One item of a pop-up menu as it was shown.
struct ShownMenuItem
{
    QString text;  // empty for a separator
    int id = 0;    // 0 for a separator
    bool enabled = false;
};

struct ShownMenu
{
    bool shown = false;
    QString title;
    std::vector<ShownMenuItem> items;

    // The enabled state of the item of that id; false when there is none.
    bool IsEnabled(int id) const;
};

// Runs `open`, which should pop up a menu, records the menu and closes it
// without choosing anything.
ShownMenu CaptureMenu(const std::function<void()>& open);

// Runs `open`, which should pop up a menu, and chooses the item of that id.
// A dialog the command opens is for the caller to answer.
void ChooseFromMenu(const std::function<void()>& open, int id);

// Chooses the item of that id in an open menu, as Return on it does; closes
// the menu and returns false when it has none.
bool ChooseMenuItem(QMenu* menu, int id);

// A right button press and release at a point of a view's viewport, sent to
// its window as the platform sends them, so that the context-menu event
// reaches the view the way a real one does.
void RightClick(QAbstractScrollArea* view, const QPoint& viewportPoint);

// Every pixel row of a tree's node, from the top, at a point the node covers
// inside the viewport (its middle or the viewport's, whichever is further
// left).
std::vector<QPoint> RowsOf(const QTreeWidget* view, QTreeWidgetItem* item);
// The same for a rectangle of the viewport (the item editor's NodeRect).
std::vector<QPoint> RowsOf(const QAbstractScrollArea* view, const QRect& rect);

// The text of the message boxes `run` shows; each is answered with OK.
std::vector<QString> CaptureMessageBoxes(const std::function<void()>& run);

class QFileDialog;

// Types a path into a file dialog's name field and presses its OK button.
void ChooseFile(QFileDialog* dialog, const QString& path);

// The path of a file of the project's samples folder (samples/ at the top of
// the source tree): the tests read the library shipped for users.
std::string TestDataPath(const char* name);
