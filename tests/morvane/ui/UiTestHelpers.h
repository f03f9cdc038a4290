#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class QMenu;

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

// The text of the message boxes `run` shows; each is answered with OK.
std::vector<QString> CaptureMessageBoxes(const std::function<void()>& run);

class QFileDialog;

// Types a path into a file dialog's name field and presses its OK button.
void ChooseFile(QFileDialog* dialog, const QString& path);

// The path of a file of the project's samples folder (samples/ at the top of
// the source tree): the tests read the library shipped for users.
std::string TestDataPath(const char* name);
