/*
 * Helpers that let the widget tests drive pop-up menus, message boxes, file dialogs and right
 * clicks as a user would. Each capturing or choosing helper builds a ModalWatch before calling the
 * caller's `open` or `run`, so the watch's callback can act on the window that appears. Its
 * callback records, chooses, answers or closes that window, and the helper then expects the watch
 * not to have timed out.
 */
#include "UiTestHelpers.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>

#include "ModalWatch.h"

bool ShownMenu::IsEnabled(int id) const
{
    // Linear search that stops at the first item with that id; a separator is recorded with id 0
    // and enabled false, so asking for id 0 answers false.
    for (const ShownMenuItem& item : items) {
        if (item.id == id)
            return item.enabled;
    }
    return false;
}

namespace {

ShownMenu Record(QMenu* menu)
{
    ShownMenu shown;
    shown.shown = true;
    shown.title = menu->title();
    for (QAction* action : menu->actions()) {
        ShownMenuItem item;
        // Separators are still pushed with their default fields, so item positions match the
        // menu's action positions.
        if (!action->isSeparator()) {
            item.text = action->text();
            item.id = action->data().toInt();
            item.enabled = action->isEnabled();
        }
        shown.items.push_back(item);
    }
    return shown;
}

}  // namespace

ShownMenu CaptureMenu(const std::function<void()>& open)
{
    ShownMenu shown;
    ModalWatch watch([&](QWidget* window) {
        if (auto* menu = qobject_cast<QMenu*>(window))
            shown = Record(menu);
        // Every window the watch reports is closed, a menu or not, so the capture never leaves
        // anything open.
        window->close();
    });
    open();
    EXPECT_FALSE(watch.TimedOut());
    return shown;
}

bool ChooseMenuItem(QMenu* menu, int id)
{
    for (QAction* action : menu->actions()) {
        // The command id is read from the action's data; data that is not a number reads as 0.
        if (!action->isSeparator() && action->data().toInt() == id) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
    }
    // Closing ends the menu even when no item matched, so `open` can return.
    menu->close();
    return false;
}

void ChooseFromMenu(const std::function<void()>& open, int id)
{
    bool chosen = false;
    ModalWatch watch([&](QWidget* window) {
        // Dialogs the chosen command opens are left to the caller.
        if (auto* menu = qobject_cast<QMenu*>(window))
            chosen = ChooseMenuItem(menu, id);
    });
    open();
    EXPECT_TRUE(chosen) << "no item " << id;
    EXPECT_FALSE(watch.TimedOut());
}

void RightClick(QAbstractScrollArea* view, const QPoint& viewportPoint)
{
    QWidget* top = view->window();
    const QPoint at = view->viewport()->mapTo(top, viewportPoint);
    QTest::mousePress(top->windowHandle(), Qt::RightButton, {}, at);
    QTest::mouseRelease(top->windowHandle(), Qt::RightButton, {}, at);
}

std::vector<QPoint> RowsOf(const QTreeWidget* view, QTreeWidgetItem* item)
{
    return RowsOf(view, view->visualItemRect(item));
}

std::vector<QPoint> RowsOf(const QAbstractScrollArea* view, const QRect& rect)
{
    // For example, a rectangle centred at x 900 in a 600-pixel-wide viewport gives x 300.
    const int x = std::min(rect.center().x(), view->viewport()->width() / 2);
    std::vector<QPoint> points;
    // Bottom is inclusive, so a rectangle with top 20 and height 18 gives 18 points, one per pixel
    // row.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        points.emplace_back(x, y);
    return points;
}

std::vector<QString> CaptureMessageBoxes(const std::function<void()>& run)
{
    std::vector<QString> texts;
    ModalWatch watch([&](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Morvane"));
            texts.push_back(box->text());
            // Message boxes are answered with OK; any other window is closed below.
            box->button(QMessageBox::Ok)->click();
            return;
        }
        window->close();
    });
    run();
    EXPECT_FALSE(watch.TimedOut());
    return texts;
}

void ChooseFile(QFileDialog* dialog, const QString& path)
{
    // The name field takes a whole path; selectFile would leave it alone
    // while it has the focus.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept();
}

std::string TestDataPath(const char* name)
{
    // Only joins the folder and the name with a slash; it does not check that the file exists.
    return std::string(MORVANE_TEST_DATA) + "/" + name;
}
