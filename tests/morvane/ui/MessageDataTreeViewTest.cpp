// The item editor pane: its context menu and its states on a list node, a
// value node and an empty tree; its commands through the item value dialog.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>
#include <QFontMetrics>
#include <QStyle>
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
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/LongTextDelegate.h"
#include "morvane/ui/TreeStyle.h"
#include "common/wrapper/CommonWrapper.h"
#include "tests/support/LongAsciiValues.h"

namespace {

// Each test gets one document with one view attached, sized 400x300 and shown, so node rectangles
// and hit tests give real geometry; m_message is a list of two U4 values used by several tests.
class MessageDataTreeViewTest : public testing::Test
{
protected:
    // The view is attached to the document before it is shown and initialized, so a later
    // UpdateAllViews reaches it. The exposure assertion stops the test at once if the window never
    // appears.
    void SetUp() override
    {
        m_document.AddView(&m_view);
        m_view.resize(400, 300);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.OnInitialUpdate();
    }
    // Undoes the AddView of SetUp. m_view is declared after m_document, so it is destroyed first.
    void TearDown() override { m_document.RemoveView(&m_view); }

    // Shows a stored message as a click in the message tree does.
    void ShowMessage(const SML_DATA& message)
    {
        // The message is stored in the document as well as shown, because StoredText reads the
        // S1F3 group back from the document to see what edits wrote.
        m_document.AddMessage(message, false);
        m_document.m_curSml = message;
        m_document.UpdateAllViews(nullptr, HINT_SHOW_SML, message.smlText.c_str());
    }

    // These are thin helpers over the view. PointOf gives the centre of a node's rectangle, the
    // point every right click and mouse click below aims at.
    QPoint PointOf(ItemNodeId node) const { return m_view.NodeRect(node).center(); }
    ItemNodeId Root() const { return m_view.Tree().Root(); }
    ItemNodeId Child(ItemNodeId parent, size_t row) const { return m_view.Tree().Child(parent, row); }
    QString Shown(ItemNodeId node) const { return m_view.ShownText(node); }

    std::string StoredText() const
    {
        // Reads the first message of the S1F3 group. Tests that store several bodies delete each
        // one after use, so front() is always the message under test.
        return m_document.GetGroup("S1F3").smlList.front().smlText;
    }

    // Declared before m_view, so it is constructed first; the view's constructor takes it by
    // reference.
    CMorvaneDoc m_document{DropWindowTask};
    CMessageDataTreeView m_view{m_document};
    // The body builds a list root with two U4 children, three rows in all.
    const SML_DATA m_message{"S1F3", "Status", "no", "L {U4 1001} {U4 1002}", "reply"};
};

// Says which of the four variable entries must be enabled. The insert and move entries are checked
// as disabled in every case.
struct Expected315
{
    bool addData, addList, modify, remove;
};

// Checks the captured menu's title and its nine entries in exact order, two of them separators
// (empty text, id 0), then the enabled state of each command entry.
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
    // Asserting the size first keeps menu.items[i] in range in the loop below.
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
    // Before any message the tree is empty; a right click anywhere still opens the menu, with only
    // the two add entries enabled.
    ExpectMenu315(CaptureMenu([&] { m_view.OnRClick(QPoint(5, 5)); }), {true, true, false, false});

    ShowMessage(m_message);
    // One row for the list plus one for each of its two values.
    ASSERT_EQ(m_view.RowCount(), 3);
    const ItemNodeId list = Root();
    EXPECT_EQ(Shown(list), QStringLiteral("L 2"));
    ASSERT_EQ(m_view.Tree().ChildCount(list), 2u);
    EXPECT_EQ(Shown(Child(list, 0)), QStringLiteral("U4  1001"));
    // On the list node, everything but modify is enabled; on a value node below, only modify and
    // delete are.
    ExpectMenu315(CaptureMenu([&] { m_view.OnRClick(PointOf(list)); }), {true, true, false, true});
    ExpectMenu315(CaptureMenu([&] { m_view.OnRClick(PointOf(Child(list, 0))); }),
                  {false, false, true, true});

    // Empty space of a tree that has nodes: no menu.
    const QPoint below(5, m_view.viewport()->height() - 5);
    // Asserting first that the point hits no node makes the no-menu check test empty space rather
    // than a row.
    ASSERT_EQ(m_view.NodeAt(below), kNoItemNode);
    EXPECT_FALSE(CaptureMenu([&] { m_view.OnRClick(below); }).shown);
}

TEST_F(MessageDataTreeViewTest, AddDataThroughTheValueDialogIsStored)
{
    ShowMessage(m_message);
    // The right click on the list node comes before the command, so ID_DATA_ADD applies to the
    // node clicked.
    CaptureMenu([&] { m_view.OnRClick(PointOf(Root())); });
    // The handler runs while OnCommand waits inside the dialog: it picks U4, enters 7, adds it to
    // the dialog's values and confirms.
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
    // Exactly one window, the dialog, was opened by the command.
    EXPECT_EQ(watch.Seen(), 1);
    const ItemNodeId list = Root();
    // The list grows from two to three children; the new value is appended last and becomes
    // current, and the stored body gains " {U4 7}".
    EXPECT_EQ(Shown(list), QStringLiteral("L 3"));
    ASSERT_EQ(m_view.Tree().ChildCount(list), 3u);
    EXPECT_EQ(Shown(Child(list, 2)), QStringLiteral("U4 7"));
    EXPECT_EQ(m_view.CurrentNode(), Child(list, 2));  // the node added is selected
    EXPECT_EQ(StoredText(), "L {U4 1001} {U4 1002} {U4 7}");
}

TEST_F(MessageDataTreeViewTest, ModifyAndDeleteAreStored)
{
    ShowMessage(m_message);
    const ItemNodeId second = Child(Root(), 1);
    CaptureMenu([&] { m_view.OnRClick(PointOf(second)); });
    {
        ModalWatch watch([](QWidget* window) {
            auto* dialog = qobject_cast<CSmlAddDataDlg*>(window);
            ASSERT_NE(dialog, nullptr);
            // On a value node the dialog lists that node's values: the second child holds only
            // 1002. Replacing row 0 with 5 turns the body into "L {U4 1001} {U4 5}".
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

    CaptureMenu([&] { m_view.OnRClick(PointOf(Child(Root(), 0))); });
    // Deleting the first child leaves one value, so the caption becomes "L 1" and the stored body
    // "L {U4 5}".
    m_view.OnCommand(ID_DATA_DELETE);
    EXPECT_EQ(Shown(Root()), QStringLiteral("L 1"));
    EXPECT_EQ(StoredText(), "L {U4 5}");
}

TEST_F(MessageDataTreeViewTest, ModifyWithoutAChangeKeepsTheBytesOfAGbkText)
{
    // 中文测试 as a Chinese Windows wrote it.
    const std::string gbk = "\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4";
    // The A value holds the raw bytes; the caption shows them decoded while the stored body must
    // keep the bytes themselves.
    const std::string body = "L {A " + gbk + "} {U4 1}";
    ShowMessage({"S1F3", "Status", "no", body, "reply"});
    EXPECT_EQ(Shown(Child(Root(), 0)), QString::fromUtf8("A \"中文测试\""));
    // Two passes: nullptr confirms without typing anything, and the second pass types the same
    // text with "2" appended, so the expected bytes are the originals followed by that ASCII
    // digit.
    for (const char* typed : {static_cast<const char*>(nullptr), "中文测试2"}) {
        CaptureMenu([&] { m_view.OnRClick(PointOf(Child(Root(), 0))); });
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

// 修改 then 确定 on an unchanged A value stores it unchanged, however long
// and in whatever encoding.
TEST_F(MessageDataTreeViewTest, ModifyAndOkKeepAnAsciiValueOfAnyLength)
{
    // Each value is put in a fresh message as the list's second child, hence Child(Root(), 1)
    // below.
    for (const LongAsciiValue& value : LongAsciiValues()) {
        SCOPED_TRACE(value.name);
        const std::string body = ListJoin(std::vector<std::string>{
            "L", "U4 1", ListJoin(std::vector<std::string>{"A", value.bytes})});
        ShowMessage({"S1F3", "Status", "no", body, "reply"});
        CaptureMenu([&] { m_view.OnRClick(PointOf(Child(Root(), 1))); });
        ModalWatch watch([](QWidget* window) {
            auto* dialog = qobject_cast<CSmlAddDataDlg*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        });
        m_view.OnCommand(ID_DATA_MODIFY);
        EXPECT_EQ(watch.Seen(), 1);
        // The comparison is inside EXPECT_TRUE, so a failure does not print the whole, possibly
        // huge, body.
        EXPECT_TRUE(StoredText() == body);
        // Removes this round's message so that StoredText's front() in the next round is the next
        // body.
        m_document.DeleteMessage({"S1F3", "Status", "no", body, "reply"});
    }
}

}  // namespace

// Qt shows a column at most maximumSectionSize pixels wide and drops what
// lies past them: a caption of 100,000 values is cut to what fits, with a
// mark and the number of values, and the values themselves are kept.
TEST_F(MessageDataTreeViewTest, ACaptionTooLongForTheColumnEndsWithTheMarkAndTheCount)
{
    std::string values = "U4";
    // The first child is one U4 array of the values 0 through 99999; the second is a plain U4 7.
    for (int i = 0; i < 100000; ++i)
        values += " " + std::to_string(i);
    const SML_DATA message{"S1F3", "Status", "no", "L {" + values + "} {U4 7}", "reply"};
    ShowMessage(message);
    const ItemNodeId root = Root();
    ASSERT_NE(root, kNoItemNode);
    ASSERT_EQ(m_view.Tree().ChildCount(root), 2u);
    const QString caption = Shown(Child(root, 0));
    EXPECT_TRUE(caption.endsWith(QString::fromUtf8(" …（共 100000 个值）")))
        << caption.right(40).toStdString();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("U4  0 1 2 3 ")));
    // The caption's width plus two indentation widths, for the child's depth, must stay within
    // kMaxRowWidth.
    EXPECT_LE(QFontMetrics(m_view.font()).horizontalAdvance(caption) +
                  2 * m_view.style()->pixelMetric(QStyle::PM_TreeViewIndentation),
              CMessageDataTreeView::kMaxRowWidth);
    EXPECT_EQ(Shown(Child(root, 1)), QStringLiteral("U4  7"));

    // Another edit writes back every value.
    CaptureMenu([&] { m_view.OnRClick(PointOf(Child(root, 1))); });
    // Deleting the second child rewrites the stored body, and it still holds all 100000 values:
    // only the caption was cut.
    m_view.OnCommand(ID_DATA_DELETE);
    EXPECT_EQ(StoredText(), "L {" + values + "}");
}

namespace {

// True on a replacement character, a high surrogate with no low one after it, or a low surrogate
// with no high one before it, which is what a cut inside a character leaves. For example, text
// ending in a lone high surrogate hits i + 1 == text.size().
bool HasBrokenCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar::ReplacementCharacter)
            return true;
        if (c.isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return true;
        if (c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

}  // namespace

// A caption too long for its row is cut at a whole character, whatever the
// text: characters outside the BMP (at either parity of UTF-16 units), GBK,
// UTF-8 CJK, an array of values.
TEST_F(MessageDataTreeViewTest, ACutCaptionEndsOnAWholeCharacter)
{
    const std::string grin = "\xf0\x9f\x98\x80";
    const std::string gbk = "\xd6\xd0\xce\xc4";
    std::string grins, gbks, cjk, values;
    // Each unit is repeated 150000 times, far more than fits in a row, so every caption must be
    // cut.
    for (int i = 0; i < 150000; ++i) {
        grins += grin;
        gbks += gbk;
        cjk += "\xe4\xb8\xad";
        values += " " + std::to_string(i);
    }
    const std::string bodies[] = {
        "A " + grins,      "A x" + grins,          "L {A " + grins + "}", "A " + gbks,
        "A {x " + gbks + "}", "A " + cjk,            "U4" + values,
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 8));
        ShowMessage({"S1F3", "Status", "no", body, "reply"});
        const CItemTree& tree = m_view.Tree();
        // For a list body the checked node is its first child; otherwise it is the root itself.
        const ItemNodeId node = tree.IsList(Root()) ? Child(Root(), 0) : Root();
        const QString shown = Shown(node);
        const QString mark = QString::fromUtf8(" …");
        ASSERT_TRUE(shown.contains(mark)) << shown.right(30).toStdString();
        EXPECT_FALSE(HasBrokenCharacter(shown)) << shown.right(30).toStdString();
        // The text before the last mark must be long (over 1000 units) and a prefix of the full
        // decoded caption, so the cut drops only from the end.
        const QString start = shown.left(shown.lastIndexOf(mark));
        EXPECT_GT(start.size(), 1000);
        EXPECT_TRUE(DisplayText(tree.Caption(node)).startsWith(start));
    }
}

// Keys and the mouse move the current node and open and close lists, as
// in a tree view; a closed list's descendants have no rows.
TEST_F(MessageDataTreeViewTest, KeysAndTheBoxOpenAndCloseListsAndMoveTheCurrentNode)
{
    // The rows are root, U4 1, inner, A x, B 1 2 and A y: six in all.
    ShowMessage({"S1F3", "Status", "no", "L {U4 1} {L {A x} {B 1 2}} {A y}", "reply"});
    const ItemNodeId root = Root();
    const ItemNodeId inner = Child(root, 1);
    ASSERT_EQ(m_view.RowCount(), 6);
    EXPECT_EQ(m_view.CurrentNode(), Child(root, 2));  // the node built last
    m_view.setFocus();

    // Each key press is paired with the current node and row count expected after it. Left on a
    // child moves to its parent, and Left on an open list closes it (inner: 6 to 4, root: 4 to 1).
    // Right opens a closed list and, on an open one, moves to its first child. Plus and Minus open
    // and close.
    const struct
    {
        Qt::Key key;
        ItemNodeId current;
        int rows;
    } steps[] = {
        {Qt::Key_Up, Child(inner, 1), 6},  {Qt::Key_Up, Child(inner, 0), 6},
        {Qt::Key_Left, inner, 6},          {Qt::Key_Left, inner, 4},
        {Qt::Key_Down, Child(root, 2), 4}, {Qt::Key_Home, root, 4},
        {Qt::Key_Left, root, 1},           {Qt::Key_Right, root, 4},
        {Qt::Key_Right, Child(root, 0), 4}, {Qt::Key_End, Child(root, 2), 4},
        {Qt::Key_Up, inner, 4},            {Qt::Key_Plus, inner, 6},
        {Qt::Key_Minus, inner, 4},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        QTest::keyClick(&m_view, steps[i].key);
        EXPECT_EQ(m_view.CurrentNode(), steps[i].current) << "step " << i;
        EXPECT_EQ(m_view.RowCount(), steps[i].rows) << "step " << i;
    }
    // The last step, Minus, left inner closed.
    EXPECT_FALSE(m_view.IsNodeExpanded(inner));

    // The box left of a list opens and closes it; a click on its caption
    // makes it current.
    const QPoint box(m_view.NodeRect(inner).left() - m_view.style()->pixelMetric(QStyle::PM_TreeViewIndentation) / 2,
                     m_view.NodeRect(inner).center().y());
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(m_view.RowCount(), 6);
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(m_view.RowCount(), 4);
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, m_view.NodeRect(root).center());
    EXPECT_EQ(m_view.CurrentNode(), root);
    // A single click makes inner current; the double click opens it, giving six rows.
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, m_view.NodeRect(inner).center());
    QTest::mouseDClick(m_view.viewport(), Qt::LeftButton, {}, m_view.NodeRect(inner).center());
    EXPECT_EQ(m_view.RowCount(), 6);
    EXPECT_EQ(m_view.CurrentNode(), inner);

    // A closed list stays closed through an edit elsewhere; a node added
    // into it opens it.
    QTest::keyClick(&m_view, Qt::Key_Minus);
    CaptureMenu([&] { m_view.OnRClick(PointOf(root)); });
    // Minus closed inner (4 rows). Adding a list under root appends a fourth child and adds one
    // row, 5, while inner stays closed; the new node is current.
    m_view.OnCommand(ID_DATA_ADD_LIST);
    EXPECT_EQ(m_view.RowCount(), 5);
    EXPECT_EQ(m_view.CurrentNode(), Child(root, 3));
}

// A body of a million items is a million rows: the last one, built last,
// is current and in sight, and any row's caption is what the tree says.
TEST_F(MessageDataTreeViewTest, AMillionItemsAreAMillionRows)
{
    std::string body = "L";
    for (int i = 0; i < 1000000; ++i)
        body += " {U4 " + std::to_string(i) + "}";
    ShowMessage({"S1F3", "Status", "no", body, "reply"});
    // A million children plus the root row.
    ASSERT_EQ(m_view.RowCount(), 1000001);
    const ItemNodeId last = Child(Root(), 999999);
    EXPECT_EQ(m_view.CurrentNode(), last);
    EXPECT_TRUE(m_view.viewport()->rect().contains(m_view.NodeRect(last)));
    EXPECT_EQ(Shown(last), QStringLiteral("U4  999999"));
    // Hit-testing at the centre of the last row's rectangle returns that node, so geometry holds
    // at the end of a very tall tree.
    EXPECT_EQ(m_view.NodeAt(m_view.NodeRect(last).center()), last);
    // Row 0 is the root, so row 500001 is the child holding 500000.
    EXPECT_EQ(Shown(m_view.NodeAtRow(500001)), QStringLiteral("U4  500000"));
    QTest::keyClick(&m_view, Qt::Key_Home);
    // After Home the root is scrolled back into sight, and hit-testing its rectangle returns it.
    EXPECT_EQ(m_view.NodeAt(m_view.NodeRect(Root()).center()), Root());
}

namespace {

// Qt's own tree, set up as the item editor's tree used to be, holding the
// captions of a body.
class ReferenceTree : public QTreeWidget
{
public:
    // Builds a QTreeWidget with the same style, delegate and font, fills it with the view's
    // captions in tree order, then expands every item.
    ReferenceTree(const CMessageDataTreeView& view, const QFont& font)
    {
        ApplyTreeStyle(this);
        setItemDelegate(new LongTextDelegate(this));
        setFont(font);
        const CItemTree& tree = view.Tree();
        Add(nullptr, view, tree.Root());
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            (*it)->setExpanded(true);
    }

    // Steps the iterator row times in pre-order. With every item expanded, that order matches row
    // order.
    QTreeWidgetItem* ItemOfRow(int row)
    {
        QTreeWidgetItemIterator it(this);
        for (int i = 0; i < row; ++i)
            ++it;
        return *it;
    }

private:
    // Recursive pre-order copy: each node's item is created before its children's.
    void Add(QTreeWidgetItem* parent, const CMessageDataTreeView& view, ItemNodeId node)
    {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, view.ShownText(node));
        for (size_t row = 0; row < view.Tree().ChildCount(node); ++row)
            Add(item, view, view.Tree().Child(node, row));
    }
};

// Shows, activates and focuses the widget and drains pending events before grabbing, so the
// picture shows the focused state.
QImage Picture(QWidget* widget)
{
    widget->show();
    widget->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(widget));
    widget->setFocus();
    QApplication::processEvents();
    return widget->grab().toImage();
}

// Returns -1 when the sizes differ, so 0 means equal size and identical pixels.
int DifferingPixels(const QImage& image, const QImage& expected)
{
    if (image.size() != expected.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y);
    }
    return differing;
}

}  // namespace

// The pane looks, pixel for pixel, as Qt's tree of the same captions:
// branches, boxes, the selection with and without focus, a long caption.
TEST(MessageDataTreeViewLook, LooksAsQtsOwnTree)
{
    std::string array = "U4";
    // Values of i * 7919 % 100000, for example 7919 for i = 1 and 2947 for i = 13: 3000 numbers of
    // varied width in one long caption.
    for (int i = 0; i < 3000; ++i)
        array += " " + std::to_string(i * 7919 % 100000);
    // Bodies cover nested and empty lists, a caption wider than the pane, and a lone value at the
    // root.
    const std::string bodies[] = {
        "L {U4 1} {L {A x} {B 1 2} {L}} {A {hello world}} {TF 1}",
        "L {" + array + "} {L {L {U1 5}}} {A y}",
        "U4 7",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 20));
        // Each body gets its own document and view.
        CMorvaneDoc document{DropWindowTask};
        CMessageDataTreeView view(document);
        document.AddView(&view);
        view.resize(360, 140);
        view.OnInitialUpdate();
        document.m_curSml = {"S1F3", "Status", "no", body, "reply"};
        document.UpdateAllViews(nullptr, HINT_SHOW_SML, body.c_str());
        ReferenceTree reference(view, view.font());
        reference.resize(view.size());
        // As the old pane: the node built last is current and in sight.
        if (QTreeWidgetItem* current = reference.ItemOfRow(view.RowCount() - 1);
            view.CurrentNode() != kNoItemNode)
            reference.setCurrentItem(current);

        EXPECT_EQ(DifferingPixels(Picture(&view), Picture(&reference)), 0) << "focused";
        // Another window takes activation, so both trees are grabbed again in their unfocused
        // look.
        QLineEdit elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        EXPECT_EQ(DifferingPixels(view.grab().toImage(), reference.grab().toImage()), 0)
            << "inactive";
        // Detaches the view before it goes out of scope at the end of the iteration.
        document.RemoveView(&view);
    }
}
