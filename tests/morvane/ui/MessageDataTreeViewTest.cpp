// The item editor pane: its context menu and its states on a list node, a
// value node and an empty tree; its commands through the item value dialog.
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ModalWatch.h"
#include "UiTestHelpers.h"
#include "app/WindowThread.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/ViewHints.h"
#include "morvane/ui/CMessageDataTreeView.h"
#include "morvane/ui/CMyEdit.h"
#include "morvane/ui/CSmlAddDataDlg.h"

namespace {

class MessageDataTreeViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_document.AddView(&m_view);
        m_view.resize(400, 300);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.OnInitialUpdate();
    }
    void TearDown() override { m_document.RemoveView(&m_view); }

    // Shows a stored message as a click in the message tree does.
    void ShowMessage(const SML_DATA& message)
    {
        m_document.AddMessage(message, false);
        m_document.m_curSml = message;
        m_document.UpdateAllViews(nullptr, HINT_SHOW_SML, message.smlText.c_str());
    }

    QPoint PointOf(QTreeWidgetItem* item) const { return m_view.visualItemRect(item).center(); }

    std::string StoredText() const
    {
        return m_document.GetGroup("S1F3").smlList.front().smlText;
    }

    CMorvaneDoc m_document{DropWindowTask};
    CMessageDataTreeView m_view{m_document};
    const SML_DATA m_message{"S1F3", "Status", "no", "L {U4 1001} {U4 1002}", "reply"};
};

struct Expected315
{
    bool addData, addList, modify, remove;
};

void ExpectMenu315(const ShownMenu& menu, Expected315 expected)
{
    ASSERT_TRUE(menu.shown);
    EXPECT_EQ(menu.title, QString::fromUtf8("菜单(&M)"));
    const std::vector<std::pair<const char*, int>> items = {
        {"添加数据", ID_DATA_ADD},      {"添加列表", ID_DATA_ADD_LIST},
        {"插入数据（在前）", ID_DATA_INSERT_BEFORE}, {"", 0},
        {"修改", ID_DATA_MODIFY},       {"向上移", ID_DATA_MOVE_UP},
        {"向下移", ID_DATA_MOVE_DOWN},  {"", 0},
        {"删除", ID_DATA_DELETE}};
    ASSERT_EQ(menu.items.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(menu.items[i].text, QString::fromUtf8(items[i].first));
        EXPECT_EQ(menu.items[i].id, items[i].second);
    }
    EXPECT_EQ(menu.IsEnabled(ID_DATA_ADD), expected.addData);
    EXPECT_EQ(menu.IsEnabled(ID_DATA_ADD_LIST), expected.addList);
    EXPECT_FALSE(menu.IsEnabled(ID_DATA_INSERT_BEFORE));
    EXPECT_EQ(menu.IsEnabled(ID_DATA_MODIFY), expected.modify);
    EXPECT_FALSE(menu.IsEnabled(ID_DATA_MOVE_UP));
    EXPECT_FALSE(menu.IsEnabled(ID_DATA_MOVE_DOWN));
    EXPECT_EQ(menu.IsEnabled(ID_DATA_DELETE), expected.remove);
}

TEST_F(MessageDataTreeViewTest, Menu315OnAListNodeAValueNodeAndAnEmptyTree)
{
    ExpectMenu315(CaptureMenu([&] { m_view.OnRClick(QPoint(5, 5)); }), {true, true, false, false});

    ShowMessage(m_message);
    ASSERT_EQ(m_view.topLevelItemCount(), 1);
    QTreeWidgetItem* list = m_view.topLevelItem(0);
    EXPECT_EQ(list->text(0), QStringLiteral("L 2"));
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->text(0), QStringLiteral("U4  1001"));
    ExpectMenu315(CaptureMenu([&] { m_view.OnRClick(PointOf(list)); }), {true, true, false, true});
    ExpectMenu315(CaptureMenu([&] { m_view.OnRClick(PointOf(list->child(0))); }),
                  {false, false, true, true});

    // Empty space of a tree that has nodes: no menu.
    const QPoint below(5, m_view.viewport()->height() - 5);
    ASSERT_EQ(m_view.itemAt(below), nullptr);
    EXPECT_FALSE(CaptureMenu([&] { m_view.OnRClick(below); }).shown);
}

TEST_F(MessageDataTreeViewTest, AddDataThroughTheValueDialogIsStored)
{
    ShowMessage(m_message);
    CaptureMenu([&] { m_view.OnRClick(PointOf(m_view.topLevelItem(0))); });
    ModalWatch watch([](QWidget* window) {
        auto* dialog = qobject_cast<CSmlAddDataDlg*>(window);
        ASSERT_NE(dialog, nullptr);
        auto* type = dialog->findChild<QComboBox*>(QStringLiteral("type"));
        type->setCurrentIndex(type->findText(QStringLiteral("U4")));
        dialog->OnTypeChosen(type->currentIndex());
        dialog->findChild<CMyEdit*>(QStringLiteral("value"))->setText(QStringLiteral("7"));
        dialog->findChild<QPushButton*>(QStringLiteral("add"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    m_view.OnCommand(ID_DATA_ADD);
    EXPECT_EQ(watch.Seen(), 1);
    QTreeWidgetItem* list = m_view.topLevelItem(0);
    EXPECT_EQ(list->text(0), QStringLiteral("L 3"));
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(2)->text(0), QStringLiteral("U4 7"));
    EXPECT_EQ(StoredText(), "L {U4 1001} {U4 1002} {U4 7}");
}

TEST_F(MessageDataTreeViewTest, ModifyAndDeleteAreStored)
{
    ShowMessage(m_message);
    QTreeWidgetItem* second = m_view.topLevelItem(0)->child(1);
    CaptureMenu([&] { m_view.OnRClick(PointOf(second)); });
    {
        ModalWatch watch([](QWidget* window) {
            auto* dialog = qobject_cast<CSmlAddDataDlg*>(window);
            ASSERT_NE(dialog, nullptr);
            auto* values = dialog->findChild<QListWidget*>(QStringLiteral("values"));
            ASSERT_EQ(values->count(), 1);
            EXPECT_EQ(values->item(0)->text(), QStringLiteral("1002"));
            values->setCurrentRow(0);
            dialog->findChild<CMyEdit*>(QStringLiteral("value"))->setText(QStringLiteral("5"));
            dialog->findChild<QPushButton*>(QStringLiteral("replace"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        });
        m_view.OnCommand(ID_DATA_MODIFY);
        EXPECT_EQ(watch.Seen(), 1);
    }
    EXPECT_EQ(StoredText(), "L {U4 1001} {U4 5}");

    CaptureMenu([&] { m_view.OnRClick(PointOf(m_view.topLevelItem(0)->child(0))); });
    m_view.OnCommand(ID_DATA_DELETE);
    EXPECT_EQ(m_view.topLevelItem(0)->text(0), QStringLiteral("L 1"));
    EXPECT_EQ(StoredText(), "L {U4 5}");
}

TEST_F(MessageDataTreeViewTest, ModifyWithoutAChangeKeepsTheBytesOfAGbkText)
{
    // 中文测试 as a Chinese Windows wrote it.
    const std::string gbk = "\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4";
    const std::string body = "L {A " + gbk + "} {U4 1}";
    ShowMessage({"S1F3", "Status", "no", body, "reply"});
    QTreeWidgetItem* text = m_view.topLevelItem(0)->child(0);
    EXPECT_EQ(text->text(0), QString::fromUtf8("A \"中文测试\""));
    for (const char* typed : {static_cast<const char*>(nullptr), "中文测试2"}) {
        CaptureMenu([&] { m_view.OnRClick(PointOf(m_view.topLevelItem(0)->child(0))); });
        ModalWatch watch([typed](QWidget* window) {
            auto* dialog = qobject_cast<CSmlAddDataDlg*>(window);
            ASSERT_NE(dialog, nullptr);
            if (typed)
                dialog->findChild<CMyEdit*>(QStringLiteral("ascii"))->setText(QString::fromUtf8(typed));
            dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        });
        m_view.OnCommand(ID_DATA_MODIFY);
        EXPECT_EQ(watch.Seen(), 1);
        // Unchanged: the very bytes; changed: still GBK.
        EXPECT_EQ(StoredText(), typed ? "L {A " + gbk + "2} {U4 1}" : body);
    }
}

}  // namespace

// Qt shows a column at most maximumSectionSize pixels wide and drops what
// lies past them: a caption of 100,000 values is cut to what fits, with a
// mark and the number of values, and the values themselves are kept.
TEST_F(MessageDataTreeViewTest, ACaptionTooLongForTheColumnEndsWithTheMarkAndTheCount)
{
    std::string values = "U4";
    for (int i = 0; i < 100000; ++i)
        values += " " + std::to_string(i);
    const SML_DATA message{"S1F3", "Status", "no", "L {" + values + "} {U4 7}", "reply"};
    ShowMessage(message);
    QTreeWidgetItem* root = m_view.topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 2);
    const QString caption = root->child(0)->text(0);
    EXPECT_TRUE(caption.endsWith(QString::fromUtf8(" …（共 100000 个值）")))
        << caption.right(40).toStdString();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("U4  0 1 2 3 ")));
    const QModelIndex shown = m_view.indexFromItem(root->child(0));
    EXPECT_LE(m_view.sizeHintForIndex(shown).width() + 2 * m_view.indentation(),
              m_view.header()->maximumSectionSize());
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("U4  7"));

    // Another edit writes back every value.
    CaptureMenu([&] { m_view.OnRClick(PointOf(root->child(1))); });
    m_view.OnCommand(ID_DATA_DELETE);
    EXPECT_EQ(StoredText(), "L {" + values + "}");
}
