// The main window: menu texts, ids and states, the panes and their sizes,
// the frame's keys and the about box.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "ModalWatch.h"
#include "UiTestHelpers.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/library/CSmlFile.h"
#include "morvane/ui/CAboutDlg.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMessageDataTreeView.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CRecvSendHistoryView.h"
#include "morvane/ui/CSxFyTreeView.h"

namespace {

// Records every hint the document broadcasts, in place of the message tree
// that would carry the commands out.
class HintRecorder : public CDocumentView
{
public:
    // Swaps the recorder in for the tree view on the document, so every hint the document sends
    // lands in `hints` and is not carried out. The destructor undoes both steps, so a recorder
    // must be destroyed while the app's document still exists; inside a test body it is, since the
    // fixture's app outlives it.
    explicit HintRecorder(CMorvaneApp& app)
        : m_document(*app.Document())
        , m_tree(app.MainFrame()->TreeView())
    {
        m_document.RemoveView(m_tree);
        m_document.AddView(this);
    }
    ~HintRecorder() override
    {
        m_document.RemoveView(this);
        m_document.AddView(m_tree);
    }

    // Only the hint value is kept; the sender and payload are ignored. Tests compare the ordered
    // list against command ids, so extra, missing or reordered broadcasts all show up.
    void OnUpdate(CDocumentView*, long hint, const void*) override { hints.push_back(hint); }
    std::vector<long> hints;

private:
    CMorvaneDoc& m_document;
    CDocumentView* m_tree;
};

// Each test gets a fresh app. The wait for exposure matters before the focus and key tests, since
// focus and key clicks only reach a window that is shown.
class MainFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here stops SetUp, and gtest then skips the test body, so tests never run
        // with a null `m_frame`.
        ASSERT_TRUE(m_app.InitInstance(true));
        m_frame = m_app.MainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
    }

    CMorvaneApp m_app;
    CMainFrame* m_frame = nullptr;
};

struct MenuItem
{
    const char* text;
    // A separator's text is not compared; only its place in the menu is.
    int id;  // 0 for a separator
};

TEST_F(MainFrameTest, MenuTextsIdsAndStates)
{
    // The menu bar in order. The file menu must hold exactly five actions: open, save, two
    // separators and exit.
    const std::vector<std::pair<const char*, std::vector<MenuItem>>> expected = {
        {"加载/保存(&F)",
         {{"打开SML(&O)...", ID_SML_OPEN}, {"保存(&S)", ID_SML_SAVE}, {"", 0}, {"", 0},
          {"退出(&X)", ID_APP_EXIT}}},
        {"通讯启用/禁用(&C)", {{"启用通讯(&E)", ID_COMM_ENABLE}, {"关闭通讯(&C)", ID_COMM_CLOSE}}},
        {"参数设置(&V)", {{"参数配置(&C)", ID_COMM_CONFIG}}},
        {"帮助(&H)", {{"关于 Morvane(&A)...", ID_APP_ABOUT}}},
    };
    const QList<QAction*> popups = m_frame->menuBar()->actions();
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        QMenu* menu = popups[static_cast<qsizetype>(i)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(expected[i].first));
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[i].second.size()));
        for (size_t j = 0; j < expected[i].second.size(); ++j) {
            const MenuItem& item = expected[i].second[j];
            QAction* action = items[static_cast<qsizetype>(j)];
            // Checked both ways: an id of 0 must be a separator, and a nonzero id must not be.
            EXPECT_EQ(action->isSeparator(), item.id == 0);
            if (item.id == 0)
                continue;
            EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
            // The command id travels in the action's data, which ties each menu text to its id.
            EXPECT_EQ(action->data().toInt(), item.id);
            // Every item is enabled right after start, including the close-communication item
            // before any communication is enabled.
            EXPECT_TRUE(action->isEnabled());
        }
    }
    // The open item shows its key, as its menu text promises.
    EXPECT_EQ(popups[0]->menu()->actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
}

TEST_F(MainFrameTest, TitleAndNoBars)
{
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Morvane"));
    EXPECT_FALSE(m_frame->windowIcon().isNull());
    EXPECT_TRUE(m_frame->findChildren<QToolBar*>().isEmpty());
    EXPECT_EQ(m_frame->findChild<QStatusBar*>(), nullptr);
}

TEST_F(MainFrameTest, PanesInOrderAndProportion)
{
    // The outer splitter puts the tree beside the inner splitter, which stacks the item, history
    // and log panes.
    QSplitter* left = m_frame->Splitter();
    QSplitter* right = m_frame->RightSplitter();
    ASSERT_EQ(left->count(), 2);
    EXPECT_EQ(left->widget(0), m_frame->TreeView());
    EXPECT_EQ(left->widget(1), right);
    ASSERT_EQ(right->count(), 3);
    EXPECT_EQ(right->widget(0), m_frame->ItemView());
    EXPECT_EQ(right->widget(1), m_frame->HistoryView());
    EXPECT_EQ(right->widget(2), m_frame->LogView());

    const double width = left->width();
    // With a width of 1000, the tree must be between 180 and 220 pixels wide. The log pane's share
    // of 0.4 gets a wider tolerance of 0.03.
    EXPECT_NEAR(left->sizes()[0] / width, 0.2, 0.02);
    const double height = right->height();
    const QList<int> heights = right->sizes();
    EXPECT_NEAR(heights[0] / height, 0.3, 0.02);
    EXPECT_NEAR(heights[1] / height, 0.3, 0.02);
    EXPECT_NEAR(heights[2] / height, 0.4, 0.03);
}

TEST_F(MainFrameTest, MainCommandsAreBroadcastToEveryView)
{
    // The five main commands must reach the views as hints equal to their own ids, in the order
    // they were sent.
    HintRecorder recorder(m_app);
    for (const int id : {ID_SML_OPEN, ID_COMM_CONFIG, ID_COMM_ENABLE, ID_COMM_CLOSE, ID_SML_SAVE})
        m_frame->OnCommand(id);
    // Neither the frame's own commands nor an unknown id is broadcast.
    m_frame->OnCommand(ID_NEXT_PANE);
    m_frame->OnCommand(12345);
    // An exact comparison: any broadcast from the next-pane command or the unknown id would make
    // the list longer and fail.
    EXPECT_EQ(recorder.hints,
              (std::vector<long>{ID_SML_OPEN, ID_COMM_CONFIG, ID_COMM_ENABLE, ID_COMM_CLOSE,
                                 ID_SML_SAVE}));
}

TEST_F(MainFrameTest, KeysReachTheirCommands)
{
    HintRecorder recorder(m_app);
    // The keys go to the frame while the tree has focus. Ctrl+N maps to no broadcast command, so
    // only the open and save hints may appear.
    m_frame->TreeView()->setFocus();
    QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(m_frame, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(m_frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(recorder.hints, (std::vector<long>{ID_SML_OPEN, ID_SML_SAVE}));
}

TEST_F(MainFrameTest, F6MovesThroughThePanes)
{
    // After `panes.size()` presses, focus must wrap back to the first pane. With four panes, step
    // 4 checks `panes[0]`. Shift+F6 from there must go to the last pane.
    const std::vector<QWidget*>& panes = m_frame->Panes();
    // `hasFocus` is only true in the active window, so the frame is activated first.
    m_frame->activateWindow();
    panes[0]->setFocus();
    for (size_t step = 1; step <= panes.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        EXPECT_TRUE(panes[step % panes.size()]->hasFocus()) << "after F6 number " << step;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(panes.back()->hasFocus());
}

TEST_F(MainFrameTest, EditKeysActInTheLogPane)
{
    CLogEditView* log = m_frame->LogView();
    log->setFocus();
    log->selectAll();
    // Ctrl+Insert and Shift+Insert act as copy and paste. This relies on the log already holding
    // some text at start.
    QTest::keyClick(log, Qt::Key_Insert, Qt::ControlModifier);  // copy
    const QString copied = QApplication::clipboard()->text();
    EXPECT_FALSE(copied.isEmpty());
    // Moving to the end makes the paste append, so `endsWith` sees it.
    QTest::keyClick(log, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(log, Qt::Key_Insert, Qt::ShiftModifier);  // paste
    EXPECT_TRUE(log->toPlainText().endsWith(copied));
    QTest::keyClick(log, Qt::Key_Z, Qt::ControlModifier);  // undo the paste
    // Before the paste the whole text was the copy, so the paste makes it two copies; undo must
    // take it back below that.
    EXPECT_FALSE(log->toPlainText().endsWith(copied + copied));
}

// Quitting after the library changed asks whether to save it: cancel keeps
// the window, yes saves before it closes, no closes without saving. An
// unchanged library closes without a word.
TEST_F(MainFrameTest, QuittingAChangedLibraryAsksFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("quit.sml"));
    CMorvaneDoc& document = *m_app.Document();
    // The watcher reads `answer` each time a box appears, and `quit` sets it before every exit
    // attempt.
    QString answer;  // the text of the button to click
    QStringList questions, buttons;
    // A file dialog gets the temporary path. Any other window must be a message box: its question
    // and button texts are recorded, and the button whose text equals `answer` is clicked.
    ModalWatch watch([&](QWidget* window) {
        if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
            ChooseFile(dialog, path);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Morvane"));
        questions << box->text();
        // Cleared per box, so `buttons` holds only the last box's buttons.
        buttons.clear();
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
            if (button->text() == answer)
                button->click();
        }
    });
    // The frame is shown again because an earlier exit may have hidden it. The result is true when
    // exit left the frame hidden, that is, the window closed.
    auto quit = [&](const char* button) {
        answer = QString::fromUtf8(button);
        m_frame->show();
        m_frame->OnCommand(ID_APP_EXIT);
        return !m_frame->isVisible();
    };

    EXPECT_TRUE(quit(""));
    EXPECT_TRUE(questions.isEmpty()) << "an unchanged library closes without a word";

    // Adding a message marks the library as changed, so the next exit asks.
    document.AddMessage(SML_DATA{"S1F1", "changed", "", "L", "reply"}, false);
    EXPECT_FALSE(quit("取消"));
    ASSERT_EQ(questions, QStringList{QString::fromUtf8("是否保存对消息库的更改？")});
    // Sorted so the check does not depend on the order of buttons in the box.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("取消"), QString::fromUtf8("否(&N)"),
                                    QString::fromUtf8("是(&Y)")}));
    EXPECT_FALSE(QFile::exists(path));

    // Yes brings the second question and then the file dialog; the file written to `path` must
    // load back equal to the document's list.
    EXPECT_TRUE(quit("是(&Y)"));
    EXPECT_EQ(questions.size(), 2);
    std::list<SxFy_DATA> saved;
    ASSERT_TRUE(CSmlFile().Load(path.toStdString(), saved));
    EXPECT_EQ(saved, document.GetSxFyList());
    // After the save nothing is changed, so the count stays at 2.
    EXPECT_TRUE(quit("")) << "saved: nothing left to ask about";
    EXPECT_EQ(questions.size(), 2);

    document.DeleteMessage(SML_DATA{"S1F1", "changed", "", "", ""});
    // No closes the window and asks a third time, but writes nothing. The file still holds the one
    // message saved by yes.
    EXPECT_TRUE(quit("否(&N)"));
    EXPECT_EQ(questions.size(), 3);
    ASSERT_TRUE(CSmlFile().Load(path.toStdString(), saved));
    EXPECT_EQ(saved.front().smlList.size(), 1u) << "the file was left as it was";
    EXPECT_FALSE(watch.TimedOut());
}

TEST_F(MainFrameTest, AboutBox)
{
    QString title;
    QStringList texts;
    bool hasIcon = false;
    // Records the title, every non-empty label text and whether any label shows a pixmap, then
    // closes the box with the button named "ok".
    ModalWatch watch([&](QWidget* window) {
        title = window->windowTitle();
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
            hasIcon = hasIcon || !label->pixmap().isNull();
        }
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("ok"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QString::fromUtf8("确定"));
        EXPECT_TRUE(ok->isDefault());
        ok->click();
    });
    m_frame->OnCommand(ID_APP_ABOUT);
    // Exactly one modal window must appear for the about command.
    EXPECT_EQ(watch.Seen(), 1);
    EXPECT_FALSE(watch.TimedOut());
    EXPECT_EQ(title, QString::fromUtf8("关于 Morvane"));
    // The three non-empty labels joined must mention "1.0" somewhere.
    EXPECT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("1.0")));
    EXPECT_TRUE(hasIcon);
}

}  // namespace
