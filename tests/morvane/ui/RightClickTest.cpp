// A right-click in either tree acts on the node under the cursor, on every
// pixel row of it, and Shift+F10 opens the menu of the focused tree's current
// node. The clicks go through the window as the platform's do.
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "ModalWatch.h"
#include "UiTestHelpers.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/ViewHints.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMessageDataTreeView.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CSmlAddDataDlg.h"
#include "morvane/ui/CSxFyTreeView.h"

namespace {

class RightClickTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance(true));
        m_frame = m_app.MainFrame();
        m_tree = m_frame->TreeView();
        m_items = m_frame->ItemView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        CMorvaneDoc& doc = *m_app.Document();
        doc.AddMessage({"S1F1", "Are You There", "no", "", "reply"}, false);
        doc.AddMessage({"S1F3", "Status A", "no", "L {U4 1}", "reply"}, false);
        doc.AddMessage({"S1F3", "Status B", "no", "L {U4 2}", "reply"}, false);
        doc.AddMessage({"S1F3", "Status C", "no", "L {U4 3}", "reply"}, false);
        doc.UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
        ASSERT_EQ(m_tree->topLevelItemCount(), 2);
    }

    std::string ReplyFlag(const std::string& name) const
    {
        for (const SML_DATA& message : m_app.Document()->GetGroup("S1F3").smlList) {
            if (message.name == name)
                return message.replyFlag;
        }
        return "missing";
    }

    // Shows a body in the item editor as a click in the message tree does.
    void ShowBody(const std::string& text)
    {
        CMorvaneDoc& doc = *m_app.Document();
        doc.m_curSml = doc.GetGroup("S1F3").smlList.front();
        doc.UpdateAllViews(nullptr, HINT_SHOW_SML, text.c_str());
    }

    std::string StoredBody() const
    {
        return m_app.Document()->GetGroup("S1F3").smlList.front().smlText;
    }

    // The values the value dialog shows after "修改" is chosen at a point.
    QStringList ModifyShows(const QPoint& point)
    {
        QStringList values;
        ModalWatch watch([&](QWidget* window) {
            if (auto* dialog = qobject_cast<CSmlAddDataDlg*>(window)) {
                auto* list = dialog->findChild<QListWidget*>(QStringLiteral("values"));
                for (int i = 0; i < list->count(); ++i)
                    values << list->item(i)->text();
                dialog->reject();
            }
        });
        ChooseFromMenu([&] { RightClick(m_items, point); }, ID_DATA_MODIFY);
        return values;
    }

    CMorvaneApp m_app;
    CMainFrame* m_frame = nullptr;
    CSxFyTreeView* m_tree = nullptr;
    CMessageDataTreeView* m_items = nullptr;
};

TEST_F(RightClickTest, MessageTreeActsOnTheNodeUnderEveryPixelRow)
{
    QTreeWidgetItem* group = m_tree->topLevelItem(1);
    ASSERT_EQ(group->childCount(), 3);
    for (QTreeWidgetItem* item : {m_tree->topLevelItem(0), group, group->child(0), group->child(1),
                                  group->child(2)}) {
        const CTreeNodeRef node = CSxFyTreeView::NodeOf(item);
        for (const QPoint& point : RowsOf(m_tree, item)) {
            const ShownMenu menu = CaptureMenu([&] { RightClick(m_tree, point); });
            ASSERT_TRUE(menu.shown) << item->text(0).toStdString() << " y " << point.y();
            const CTreeNodeRef hit = m_tree->Commands().m_hitNode;
            EXPECT_TRUE(hit.group == node.group && hit.message == node.message)
                << item->text(0).toStdString() << " y " << point.y();
            EXPECT_EQ(menu.IsEnabled(ID_MSG_SEND), node.IsMessage()) << point.y();
        }
    }

    // The command goes to the message under the top pixel row, not the one
    // above it.
    const QPoint top = RowsOf(m_tree, group->child(1)).front();
    ChooseFromMenu([&] { RightClick(m_tree, top); }, ID_MSG_NO_REPLY);
    EXPECT_EQ(ReplyFlag("Status A"), "reply");
    EXPECT_EQ(ReplyFlag("Status B"), "no");
    EXPECT_EQ(ReplyFlag("Status C"), "reply");
}

TEST_F(RightClickTest, ItemEditorActsOnTheNodeUnderEveryPixelRow)
{
    ShowBody("L {U4 1001} {U4 1002} {U4 1003}");
    const CItemTree& tree = m_items->Tree();
    ASSERT_EQ(m_items->RowCount(), 4);
    const ItemNodeId root = tree.Root();
    ASSERT_EQ(tree.ChildCount(root), 3u);

    // On the root's rows the menu of a list node: add data is offered.
    for (const QPoint& point : RowsOf(m_items, m_items->NodeRect(root))) {
        const ShownMenu menu = CaptureMenu([&] { RightClick(m_items, point); });
        ASSERT_TRUE(menu.shown) << "y " << point.y();
        EXPECT_TRUE(menu.IsEnabled(ID_DATA_ADD)) << "y " << point.y();
    }
    // On a value's rows "修改" opens on that value.
    for (size_t i = 0; i < tree.ChildCount(root); ++i) {
        const QString value = QString::number(1001 + i);
        for (const QPoint& point : RowsOf(m_items, m_items->NodeRect(tree.Child(root, i))))
            EXPECT_EQ(ModifyShows(point), QStringList{value}) << "child " << i << " y " << point.y();
    }

    // "删除" on the top pixel row of the second value removes that value only.
    const QRect second = m_items->NodeRect(tree.Child(root, 1));
    ChooseFromMenu([&] { RightClick(m_items, RowsOf(m_items, second).front()); }, ID_DATA_DELETE);
    EXPECT_EQ(StoredBody(), "L {U4 1001} {U4 1003}");
}

TEST_F(RightClickTest, ShiftF10OpensTheMenuOfTheCurrentNodeInBothTrees)
{
    QTreeWidgetItem* message = m_tree->topLevelItem(1)->child(2);
    m_tree->setFocus();
    m_tree->setCurrentItem(message);
    const ShownMenu treeMenu =
        CaptureMenu([&] { QTest::keyClick(m_tree, Qt::Key_F10, Qt::ShiftModifier); });
    ASSERT_TRUE(treeMenu.shown);
    EXPECT_TRUE(treeMenu.IsEnabled(ID_MSG_SEND));
    EXPECT_EQ(m_tree->Commands().m_strSelName, "Status C");

    ShowBody("L {U4 1001} {U4 1002}");
    m_items->setFocus();
    m_items->SetCurrentNode(m_items->Tree().Root());
    const ShownMenu itemMenu =
        CaptureMenu([&] { QTest::keyClick(m_items, Qt::Key_F10, Qt::ShiftModifier); });
    ASSERT_TRUE(itemMenu.shown);
    EXPECT_TRUE(itemMenu.IsEnabled(ID_DATA_ADD));  // the list node's menu

    // The Menu key's event, which the platform sends to the focused tree,
    // opens the same menu.
    m_tree->setFocus();
    m_tree->setCurrentItem(m_tree->topLevelItem(1)->child(0));
    const ShownMenu menuKey = CaptureMenu([&] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
        QApplication::sendEvent(m_tree, &event);
    });
    ASSERT_TRUE(menuKey.shown);
    EXPECT_EQ(m_tree->Commands().m_strSelName, "Status A");

    // Plain F10 opens nothing.
    EXPECT_FALSE(CaptureMenu([&] { QTest::keyClick(m_items, Qt::Key_F10); }).shown);
}

}  // namespace
