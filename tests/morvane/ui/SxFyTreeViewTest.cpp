// The message tree pane: captions and open groups after a rebuild, a click
// shows the item editor, its context menu and its states, and the open and
// save keys.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ModalWatch.h"
#include "UiTestHelpers.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/CSmlFile.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMessageDataTreeView.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CSxFyTreeView.h"

namespace {

// Each test gets a fresh application from InitInstance(true), its main frame and the message tree
// pane; the tree stays empty until a test calls LoadLibrary.
class SxFyTreeViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance(true));
        m_frame = m_app.MainFrame();
        m_tree = m_frame->TreeView();
        // Clicks and menus at computed points need the frame laid out and shown first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
    }

    void LoadLibrary()
    {
        // Loads messages.sml, keeps a copy in m_library for later comparisons, gives it to the
        // document, then HINT_RELOAD_SXFY makes the tree rebuild from it.
        std::list<SxFy_DATA> library;
        // An ASSERT in this void helper returns only from the helper, so a failed load leaves the
        // test running on an empty tree.
        ASSERT_TRUE(CSmlFile().Load(TestDataPath("messages.sml"), library));
        m_library = library;
        m_app.Document()->SetSxFyList(library);
        m_app.Document()->UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
    }

    QTreeWidgetItem* FindItem(const QString& caption) const
    {
        // Searches every level for an exact caption and yields the first match or null, so callers
        // check for null before use.
        const QList<QTreeWidgetItem*> found =
            m_tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    QPoint PointOf(QTreeWidgetItem* item) const
    {
        // The item's center in viewport coordinates, the space that mouseClick on the viewport and
        // OnRClick take.
        return m_tree->visualItemRect(item).center();
    }

    CMorvaneApp m_app;
    CMainFrame* m_frame = nullptr;
    CSxFyTreeView* m_tree = nullptr;
    std::list<SxFy_DATA> m_library;
};

TEST_F(SxFyTreeViewTest, TwoLevelsWithCaptionsAndOpenGroups)
{
    LoadLibrary();
    ASSERT_EQ(m_tree->topLevelItemCount(), static_cast<int>(m_library.size()));
    QTreeWidgetItem* group = m_tree->topLevelItem(0);
    // A group caption starts with its stream and function then " - "; a message caption is its
    // name with a bracketed mark, and message rows have no children.
    EXPECT_TRUE(group->text(0).startsWith(QStringLiteral("S1F1 - ")));
    EXPECT_TRUE(group->isExpanded());
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->text(0), QStringLiteral("Are You There <R>"));
    EXPECT_EQ(group->child(0)->childCount(), 0);
    QTreeWidgetItem* reply = FindItem(QStringLiteral("On Line Data <A>"));
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(reply->parent()->text(0).startsWith(QStringLiteral("S1F2 - ")));
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        EXPECT_TRUE(m_tree->topLevelItem(i)->isExpanded()) << i;
    EXPECT_TRUE(m_tree->rootIsDecorated());
    EXPECT_TRUE(m_tree->isHeaderHidden());
}

TEST_F(SxFyTreeViewTest, ClickOnAMessageShowsItsItemsAndAGroupShowsNothing)
{
    LoadLibrary();
    CMessageDataTreeView* items = m_frame->ItemView();
    QTreeWidgetItem* group = FindItem(QStringLiteral("S1F14 - Establish Communications Request Acknowledge"));
    QTreeWidgetItem* message = FindItem(QStringLiteral("Establish Communications Ack <A>"));
    ASSERT_NE(message, nullptr);
    // The group is clicked only if the library has it; either way a group click must leave the
    // item view empty.
    if (group)
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, PointOf(group));
    EXPECT_EQ(items->RowCount(), 0);

    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, PointOf(message));
    const CItemTree& tree = items->Tree();
    const ItemNodeId root = tree.Root();
    ASSERT_NE(root, kNoItemNode);
    // The root reads as a two-element list; its second child is another two-element list whose
    // first child is the ASCII text.
    EXPECT_EQ(items->ShownText(root), QStringLiteral("L 2"));
    ASSERT_EQ(tree.ChildCount(root), 2u);
    EXPECT_EQ(items->ShownText(tree.Child(root, 1)), QStringLiteral("L 2"));
    EXPECT_EQ(items->ShownText(tree.Child(tree.Child(root, 1), 0)), QStringLiteral("A \"SIM-EQ\""));
    EXPECT_TRUE(items->IsNodeExpanded(root));
    // Five rows are the root, its two children and the nested list's two, so the nested list is
    // open too.
    EXPECT_EQ(items->RowCount(), 5);
    EXPECT_EQ(m_app.Document()->m_curSml.name, "Establish Communications Ack");
}

// Expected menu entries in order as text, command id and state on a message; entries with no text
// and id 0 are separators, and ID_MSG_MODIFY stays disabled even on a message.
const std::vector<ShownMenuItem> kMenu311 = {
    {QString::fromUtf8("发送(&S)"), ID_MSG_SEND, true},
    {{}, 0, false},
    {QString::fromUtf8("设为自动答复消息"), ID_MSG_SET_AUTO_REPLY, true},
    {{}, 0, false},
    {QString::fromUtf8("消息需要答复"), ID_MSG_NEED_REPLY, true},
    {QString::fromUtf8("消息无需答复"), ID_MSG_NO_REPLY, true},
    {{}, 0, false},
    {QString::fromUtf8("增加消息(&A)"), ID_MSG_ADD, true},
    {QString::fromUtf8("修改消息(&U)"), ID_MSG_MODIFY, false},
    {QString::fromUtf8("删除消息"), ID_MSG_DELETE, true},
};

// Matches the title and every entry of a captured menu against kMenu311; off a message only
// ID_MSG_ADD is expected enabled, so a separator or ID_MSG_SEND over a group must read disabled.
void ExpectMenu311(const ShownMenu& menu, bool onMessage)
{
    ASSERT_TRUE(menu.shown);
    EXPECT_EQ(menu.title, QString::fromUtf8("菜单(&V)"));
    ASSERT_EQ(menu.items.size(), kMenu311.size());
    for (size_t i = 0; i < kMenu311.size(); ++i) {
        const ShownMenuItem& expected = kMenu311[i];
        SCOPED_TRACE(expected.text.toStdString());
        EXPECT_EQ(menu.items[i].text, expected.text);
        EXPECT_EQ(menu.items[i].id, expected.id);
        const bool enabled = onMessage ? expected.enabled : expected.id == ID_MSG_ADD;
        EXPECT_EQ(menu.items[i].enabled, enabled);
    }
}

TEST_F(SxFyTreeViewTest, Menu311OnAMessageAGroupAndEmptySpace)
{
    LoadLibrary();
    QTreeWidgetItem* message = FindItem(QStringLiteral("Are You There <R>"));
    ASSERT_NE(message, nullptr);
    ExpectMenu311(CaptureMenu([&] { m_tree->OnRClick(PointOf(message)); }), true);
    ExpectMenu311(CaptureMenu([&] { m_tree->OnRClick(PointOf(message->parent())); }), false);
    // With all groups collapsed the rows end near the top, leaving a point five pixels above the
    // viewport's bottom over no item, as the next check confirms.
    m_tree->collapseAll();
    const QPoint below(5, m_tree->viewport()->height() - 5);
    ASSERT_EQ(m_tree->itemAt(below), nullptr);
    ExpectMenu311(CaptureMenu([&] { m_tree->OnRClick(below); }), false);
}

TEST_F(SxFyTreeViewTest, EmptyTreeOffersOnlyAdd)
{
    // With no library loaded any point is empty space, which gets the same menu as a group.
    ExpectMenu311(CaptureMenu([&] { m_tree->OnRClick(QPoint(5, 5)); }), false);
}

TEST_F(SxFyTreeViewTest, MenuCommandsReachTheLibrary)
{
    LoadLibrary();
    QTreeWidgetItem* message = FindItem(QStringLiteral("Are You There <R>"));
    ASSERT_NE(message, nullptr);
    // After ID_MSG_NO_REPLY the caption loses its bracketed mark, so the message is looked up
    // again by its bare name before the delete.
    ChooseFromMenu([&] { m_tree->OnRClick(PointOf(message)); }, ID_MSG_NO_REPLY);
    EXPECT_NE(FindItem(QStringLiteral("Are You There")), nullptr);
    EXPECT_EQ(m_app.Document()->GetGroup("S1F1").smlList.front().replyFlag, "no");

    message = FindItem(QStringLiteral("Are You There"));
    ChooseFromMenu([&] { m_tree->OnRClick(PointOf(message)); }, ID_MSG_DELETE);
    EXPECT_EQ(FindItem(QStringLiteral("Are You There")), nullptr);
    EXPECT_TRUE(m_app.Document()->GetGroup("S1F1").smlList.empty());
    EXPECT_EQ(m_tree->topLevelItem(0)->childCount(), 0);
}

// The selected message deleted: no other message looks selected.
TEST_F(SxFyTreeViewTest, DeletingTheSelectedMessageLeavesNoOtherSelected)
{
    LoadLibrary();
    // A second message in the S1F1 group gives the selection a sibling it could fall to.
    m_app.Document()->AddMessage(SML_DATA{"S1F1", "Are You There Too", "no", "", "no"}, false);
    m_app.Document()->UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
    QTreeWidgetItem* message = FindItem(QStringLiteral("Are You There <R>"));
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->parent()->childCount(), 2);
    m_tree->setCurrentItem(message);  // as the arrow keys select
    ASSERT_EQ(m_tree->selectedItems(), QList<QTreeWidgetItem*>{message});

    // Scrolled into view so the point from PointOf hits this row.
    m_tree->scrollToItem(message);
    ChooseFromMenu([&] { m_tree->OnRClick(PointOf(message)); }, ID_MSG_DELETE);
    ASSERT_EQ(FindItem(QStringLiteral("Are You There <R>")), nullptr);
    // The streamed caption is only built on failure, when the list is non-empty and front() is
    // valid.
    EXPECT_TRUE(m_tree->selectedItems().isEmpty())
        << m_tree->selectedItems().front()->text(0).toStdString();
}

// Ctrl+O opens a library through the open dialog: the tree shows it.
TEST_F(SxFyTreeViewTest, CtrlOOpensALibrary)
{
    // The watch passes each modal window to this callback; only the open dialog is expected, and
    // ChooseFile picks the library file in it.
    ModalWatch watch([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("sml"));
        ChooseFile(dialog, QString::fromStdString(TestDataPath("messages.sml")));
    });
    m_tree->setFocus();
    QTest::keyClick(m_tree, Qt::Key_O, Qt::ControlModifier);
    // Exactly one modal window, with no time-out reported by the watch.
    EXPECT_EQ(watch.Seen(), 1);
    EXPECT_FALSE(watch.TimedOut());
    std::list<SxFy_DATA> expected;
    ASSERT_TRUE(CSmlFile().Load(TestDataPath("messages.sml"), expected));
    EXPECT_EQ(m_app.Document()->GetSxFyList(), expected);
    EXPECT_EQ(m_tree->topLevelItemCount(), static_cast<int>(expected.size()));
}

// A file with blocks that cannot be read opens with the others, and a
// message box over the tree that shows them names the lines dropped.
TEST_F(SxFyTreeViewTest, CtrlOOnADamagedFileNamesTheDroppedBlocks)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("damaged.sml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#begin S1F1 {Are You There} reply no\r\nL\r\n#end\r\n\r\n"
                   "#begin S1F2 Data no no extra\r\nL\r\n#end\r\n\r\n"
                   "#begin S2F41 {Host Command} reply no\r\nL\r\n  A START\r\n");
    }
    QString title, text;
    int groupsShown = -1;
    // Two windows arrive in order: the open dialog, answered with the damaged file, then a message
    // box, whose title and text are kept before Ok closes it.
    ModalWatch watch([&](QWidget* window) {
        if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
            ChooseFile(dialog, path);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        // Counting groups while the box is up shows the readable block was loaded before the box
        // appeared.
        groupsShown = m_tree->topLevelItemCount();
        box->button(QMessageBox::Ok)->click();
    });
    m_tree->setFocus();
    QTest::keyClick(m_tree, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(watch.Seen(), 2);
    EXPECT_FALSE(watch.TimedOut());
    EXPECT_EQ(title, QStringLiteral("Morvane"));
    EXPECT_EQ(text, QString::fromUtf8("消息库文件：") + path +
                        QString::fromUtf8("\n有 2 个消息块无法读取，未载入：\n"
                                          "第 5 行起：开始行格式错误\n第 9 行起：缺少“#end”\n"
                                          "保存消息库时不会写入这些消息块。"));
    EXPECT_EQ(groupsShown, 1) << "the box stands over the library opened";
    ASSERT_NE(FindItem(QStringLiteral("Are You There <R>")), nullptr);
}

// Ctrl+S opens the save dialog; Cancel writes nothing.
TEST_F(SxFyTreeViewTest, CtrlSSavesTheLibrary)
{
    LoadLibrary();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    ModalWatch cancel([](QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
    });
    m_tree->setFocus();
    QTest::keyClick(m_tree, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(cancel.Seen(), 1);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// Ctrl+S saves the message library to the file the user chooses, with the
// extension "sml" when none was typed; it never writes an empty document
// file.
TEST_F(SxFyTreeViewTest, CtrlSWritesTheLibraryToTheChosenFile)
{
    LoadLibrary();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString typed = QDir(folder.path()).filePath(QStringLiteral("saved"));
    ModalWatch watch([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        ChooseFile(dialog, typed);
    });
    m_tree->setFocus();
    QTest::keyClick(m_tree, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(watch.Seen(), 1);
    // The path was typed without an extension, so the file expected on disk is that path plus
    // .sml.
    const std::string saved = (typed + QStringLiteral(".sml")).toStdString();
    std::list<SxFy_DATA> reread;
    ASSERT_TRUE(CSmlFile().Load(saved, reread));
    // Rereading the saved file yields the library as first loaded, a full round trip, and the file
    // must not be empty.
    EXPECT_EQ(reread, m_library);
    EXPECT_GT(QFileInfo(QString::fromStdString(saved)).size(), 0);
}

}  // namespace
