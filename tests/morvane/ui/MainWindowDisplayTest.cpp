// The whole main window on a real (virtual) X display: a library opened
// through the open dialog, communication enabled as the passive side on a
// free loopback port, and a Quenlet peer whose S1F13 W is answered with the
// library's S1F14 automatically. Saves a picture of the main window and of
// each dialog under build/artifacts/.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QClipboard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

#include "FreePort.h"
#include "ModalWatch.h"
#include "RawPeer.h"
#include "ReceivedValues.h"
#include "Screenshots.h"
#include "UiTestHelpers.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/ViewHints.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMessageDataTreeView.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CRecvSendHistoryView.h"
#include "morvane/ui/CSmlAddDataDlg.h"
#include "morvane/ui/CSxFyTreeView.h"
#include "quenlet/quenlet.h"

namespace {

const QString kArtifacts = QStringLiteral(MORVANE_ARTIFACTS);
constexpr int kWaitMs = 20000;

// The peer: what its callbacks saw, on engine threads.
struct Peer
{
    std::mutex lock;  // guards the members below
    int state = 0;
    std::vector<SECS_MSG_INFO> received;

    int State()
    {
        std::lock_guard guard(lock);
        return state;
    }
    std::vector<SECS_MSG_INFO> Received()
    {
        std::lock_guard guard(lock);
        return received;
    }
};

void PeerReceive(void*, SECS_MSG_INFO info, void* data, void* user)
{
    auto* peer = static_cast<Peer*>(user);
    QL_DelereDataObject(data);
    std::lock_guard guard(peer->lock);
    peer->received.push_back(info);
}

void PeerState(int state, void* user)
{
    auto* peer = static_cast<Peer*>(user);
    std::lock_guard guard(peer->lock);
    peer->state = state;
}

// Saves a picture of each dialog it sees and lets `answer` close it.
ModalWatch::Handler Shoot(const char* name, std::function<void(QWidget*)> answer)
{
    return [name, answer = std::move(answer)](QWidget* window) {
        if (qobject_cast<QMenu*>(window))
            return;  // the menu that opens the dialog
        QTest::qWait(100);
        EXPECT_TRUE(SaveScreenshot(window, kArtifacts, QString::fromUtf8(name)));
        answer(window);
    };
}

class MainWindowDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance(true));
        m_frame = m_app.MainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
    }

    void TearDown() override
    {
        if (m_peerObject)
            QL_ReleaseCommObject(m_peerObject);
    }

    QStringList LogLines() const
    {
        return m_frame->LogView()->toPlainText().split(QLatin1Char('\n'));
    }

    bool LogHas(const QString& line) const { return LogLines().contains(line); }

    // Communication enabled as the passive side on a free port, the peer
    // connected and selected.
    void ConnectPeer()
    {
        const int port = FreePort();
        ASSERT_GT(port, 0);
        m_app.Document()->m_config.port = port;
        m_app.Document()->m_config.passiveMode = true;
        m_frame->OnCommand(ID_COMM_ENABLE);
        m_peerObject = QL_CreateCommObject();
        ASSERT_EQ(QL_SetCallbackObject(m_peerObject, PeerReceive, PeerState, &m_peer), 0);
        ASSERT_EQ(QL_Start(m_peerObject, 45000, 10000, 5000, 10000, 0, 0, port, 0, "127.0.0.1"),
                  0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_peer.State() == QL_STATE_SELECT; }, kWaitMs));
    }

    // A picture of the main window with `window` standing over it.
    void ShootOverFrame(QWidget* window, const char* name) const
    {
        QTest::qWait(150);
        const QRect area = m_frame->frameGeometry().united(window->frameGeometry());
        EXPECT_TRUE(SaveScreenArea(area, kArtifacts, QString::fromUtf8(name)));
    }

    // Clicks `button` of a dialog that must refuse: the one message box it
    // shows is pictured and closed; its text.
    QString RefusalOf(QPushButton* button, const char* shot) const
    {
        QString text;
        ModalWatch box([&](QWidget* shown) {
            auto* message = qobject_cast<QMessageBox*>(shown);
            ASSERT_NE(message, nullptr);
            text = message->text();
            ShootOverFrame(shown, shot);
            message->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(box.Seen(), 1);
        return text;
    }

    QString Cell(int row, int column) const
    {
        const QAbstractItemModel* model = m_frame->HistoryView()->model();
        return model->data(model->index(row, column)).toString();
    }

    CMorvaneApp m_app;
    CMainFrame* m_frame = nullptr;
    Peer m_peer;
    void* m_peerObject = nullptr;
};

TEST_F(MainWindowDisplay, PeerIsAnsweredAutomatically)
{
    // The library, through the open dialog.
    {
        ModalWatch open(Shoot("morvane-open-dialog", [](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            ChooseFile(dialog, QString::fromStdString(TestDataPath("messages.sml")));
        }));
        m_frame->OnCommand(ID_SML_OPEN);
        ASSERT_EQ(open.Seen(), 1);
    }
    ASSERT_GT(m_frame->TreeView()->topLevelItemCount(), 3);

    // The settings: passive, on a free port.
    const int port = FreePort();
    ASSERT_GT(port, 0);
    {
        ModalWatch settings(Shoot("morvane-settings-dialog", [port](QWidget* window) {
            window->findChild<QLineEdit*>(QStringLiteral("port"))->setText(QString::number(port));
            window->findChild<QRadioButton*>(QStringLiteral("passive"))->click();
            window->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        }));
        m_frame->OnCommand(ID_COMM_CONFIG);
        ASSERT_EQ(settings.Seen(), 1);
    }
    ASSERT_EQ(m_app.Document()->m_config.port, port);

    m_frame->OnCommand(ID_COMM_ENABLE);
    EXPECT_TRUE(LogHas(QString::fromUtf8("建立通讯")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return LogHas(QString::fromUtf8("通讯状态：等待对方主动连接（倾听）状态")); }, kWaitMs));

    // The peer connects, is selected and sends S1F13 W.
    m_peerObject = QL_CreateCommObject();
    ASSERT_NE(m_peerObject, nullptr);
    ASSERT_EQ(QL_SetCallbackObject(m_peerObject, PeerReceive, PeerState, &m_peer), 0);
    ASSERT_EQ(QL_Start(m_peerObject, 45000, 10000, 5000, 10000, 0, 0, port, 0, "127.0.0.1"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_peer.State() == QL_STATE_SELECT; }, kWaitMs));

    void* body = QL_CreateDataObject();
    QL_DataItemAddList(body, 2);
    QL_DataItemAddAscii(body, 8, "SIM-HOST");
    QL_DataItemAddAscii(body, 5, "1.0.0");
    SECS_MSG_INFO info{};
    info.stream = 1;
    info.function = 13;
    info.wbit = 1;
    ASSERT_EQ(QL_SendAsyncMessage(m_peerObject, &info, body), 0);
    QL_DelereDataObject(body);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_peer.Received().empty(); }, kWaitMs));
    const SECS_MSG_INFO reply = m_peer.Received().front();
    EXPECT_EQ(reply.stream, 1);
    EXPECT_EQ(reply.function, 14);
    EXPECT_EQ(reply.systemBytes, info.systemBytes);

    // History: the S1F13 received, then the S1F14 sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_frame->HistoryView()->model()->rowCount() == 2; },
                                kWaitMs));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("S1F13"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("recv:S1F13"));
    EXPECT_EQ(Cell(0, 3), QStringLiteral("R"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("S1F14"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("Establish Communications Ack"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("S"));

    // Log: the states, then both messages in that order.
    const QStringList lines = LogLines();
    EXPECT_TRUE(lines.contains(QString::fromUtf8("通讯状态：建立连接")));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("通讯状态：基本通讯认证完成")));
    qsizetype received = -1;
    qsizetype sent = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].endsWith(QStringLiteral("  S1F13  R")))
            received = i;
        if (lines[i].endsWith(QStringLiteral("  S1F14  S")))
            sent = i;
    }
    EXPECT_GE(received, 0);
    EXPECT_GT(sent, received);

    // The item editor shows the stored reply when it is clicked.
    CSxFyTreeView* tree = m_frame->TreeView();
    const QList<QTreeWidgetItem*> found = tree->findItems(
        QStringLiteral("Establish Communications Ack <A>"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(found.first()).center());
    EXPECT_FALSE(m_frame->ItemView()->Tree().IsEmpty());

    QTest::qWait(200);
    EXPECT_TRUE(SaveScreenshot(m_frame, kArtifacts, QStringLiteral("morvane-main")));

    // Closing: the line first, then the peer sees the connection go.
    m_frame->OnCommand(ID_COMM_CLOSE);
    EXPECT_TRUE(LogHas(QString::fromUtf8("关闭通讯")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_peer.State() == QL_STATE_DISCONNECT; }, kWaitMs));
}

// A raw peer's S6F11 of values that read differently as text: the log and
// the history show them as they came. Saves a picture of the main window.
TEST_F(MainWindowDisplay, ReceivedValuesAsTheyCame)
{
    const int port = FreePort();
    ASSERT_GT(port, 0);
    m_app.Document()->m_config.port = port;
    m_app.Document()->m_config.passiveMode = true;
    m_frame->OnCommand(ID_COMM_ENABLE);
    RawPeer peer(port);
    ASSERT_TRUE(peer.Connected());
    ASSERT_TRUE(peer.Select([] { QTest::qWait(1); }, std::chrono::milliseconds(kWaitMs)));
    ASSERT_TRUE(peer.Send(0, 6, 11, false, 0, 2, ReceivedValuesBody()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_frame->HistoryView()->model()->rowCount() == 1; },
                                kWaitMs));
    const QString shown = QString::fromStdString(ReceivedValuesShown())
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(Cell(0, 4), shown);
    EXPECT_TRUE(m_frame->LogView()->toPlainText().contains(shown));

    // The log scrolled up to the message's first lines.
    QTest::qWait(200);
    QScrollBar* scroll = m_frame->LogView()->verticalScrollBar();
    scroll->setValue(scroll->maximum() - 16);
    QTest::qWait(200);
    EXPECT_TRUE(SaveScreenshot(m_frame, kArtifacts, QStringLiteral("morvane-received-values")));
    EXPECT_TRUE(SaveScreenshot(m_frame->LogView(), kArtifacts,
                               QStringLiteral("morvane-received-values-log")));
}

// Leaving the program while the peer keeps sending: the engine threads that
// wait for the window are let go before Kest is released, so the exit ends.
TEST_F(MainWindowDisplay, ExitWhileThePeerSends)
{
    ASSERT_NO_FATAL_FAILURE(ConnectPeer());

    void* body = QL_CreateDataObject();
    QL_DataItemAddList(body, 0);
    for (int i = 0; i < 200; ++i) {
        SECS_MSG_INFO info{};
        info.stream = 6;
        info.function = 11;
        info.wbit = 1;
        ASSERT_EQ(QL_SendAsyncMessage(m_peerObject, &info, body), 0);
    }
    QL_DelereDataObject(body);
    QTest::qWait(20);  // some are handled, more are waiting

    QElapsedTimer timer;
    timer.start();
    m_app.ExitInstance();
    EXPECT_LT(timer.elapsed(), 15000);
}

// A received S6F11 of one B item of a megabyte: the log shows it in lines
// of readable width (the picture "morvane-large-message"), and copying the
// whole log gives every byte.
TEST_F(MainWindowDisplay, ALargeMessageIsReadableInTheLog)
{
    ASSERT_NO_FATAL_FAILURE(ConnectPeer());

    constexpr int kBytes = 1 << 20;
    std::vector<unsigned char> bytes(kBytes);
    for (int i = 0; i < kBytes; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7);
    void* body = QL_CreateDataObject();
    QL_DataItemAddBriny(body, kBytes, bytes.data());
    SECS_MSG_INFO info{};
    info.stream = 6;
    info.function = 11;
    ASSERT_EQ(QL_SendAsyncMessage(m_peerObject, &info, body), 0);
    QL_DelereDataObject(body);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_frame->HistoryView()->model()->rowCount() == 1; },
                                kWaitMs * 3));

    CLogEditView* log = m_frame->LogView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log->IsAppending(); }, kWaitMs * 3));
    log->Painting().Flush();
    QTest::qWait(200);
    EXPECT_TRUE(SaveScreenshot(m_frame, kArtifacts, QStringLiteral("morvane-large-message")));
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum() / 2);
    QTest::qWait(200);
    EXPECT_TRUE(SaveScreenshot(log, kArtifacts, QStringLiteral("morvane-large-message-middle")));

    log->setFocus();
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied.count(QStringLiteral(" 0x")), kBytes);
    EXPECT_TRUE(copied.contains(QStringLiteral("<B[1048576] 0x00 0x07 0x0E 0x15")));
}

TEST_F(MainWindowDisplay, DialogPictures)
{
    {
        ModalWatch about(Shoot("morvane-about-dialog", [](QWidget* window) {
            window->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        }));
        m_frame->OnCommand(ID_APP_ABOUT);
        EXPECT_EQ(about.Seen(), 1);
    }
    {
        ModalWatch add(Shoot("morvane-add-message-dialog", CloseWindow));
        ChooseFromMenu([&] { m_frame->TreeView()->OnRClick(QPoint(5, 5)); }, ID_MSG_ADD);
        EXPECT_EQ(add.Seen(), 2);
    }
    {
        ModalWatch value(Shoot("morvane-item-value-dialog", CloseWindow));
        ChooseFromMenu([&] { m_frame->ItemView()->OnRClick(QPoint(5, 5)); }, ID_DATA_ADD);
        EXPECT_EQ(value.Seen(), 2);
    }
    {
        ModalWatch save(Shoot("morvane-save-dialog", CloseWindow));
        m_frame->OnCommand(ID_SML_SAVE);
        EXPECT_EQ(save.Seen(), 1);
    }
}

// The settings dialog refuses a T3 the engine would change and stays open;
// the item value dialog takes a type typed without Enter and the value typed
// after it. Pictures of the screen show the refusal and the typed type.
TEST_F(MainWindowDisplay, ARefusedTimerAndATypedTypePictures)
{
    QString refusal;
    bool stayedOpen = false;
    {
        ModalWatch watch([&](QWidget* window) {
            if (qobject_cast<QMenu*>(window))
                return;
            auto* t3 = window->findChild<QLineEdit*>(QStringLiteral("t3"));
            ASSERT_NE(t3, nullptr);
            t3->selectAll();
            QTest::keyClicks(t3, QStringLiteral("500"));
            refusal = RefusalOf(window->findChild<QPushButton*>(QStringLiteral("ok")),
                                "morvane-settings-timer-refused");
            stayedOpen = window->isVisible();
            window->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        });
        m_frame->OnCommand(ID_COMM_CONFIG);
        EXPECT_EQ(watch.Seen(), 1);
    }
    EXPECT_EQ(refusal, QString::fromUtf8("T3“500”超出范围：T3 取 1000 到 120000 毫秒"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_app.Document()->m_config.t3, 45000);

    CMessageDataTreeView* items = m_frame->ItemView();
    {
        ModalWatch watch([&](QWidget* window) {
            if (auto* menu = qobject_cast<QMenu*>(window)) {
                EXPECT_TRUE(ChooseMenuItem(menu, ID_DATA_ADD));
                return;
            }
            QLineEdit* type = window->findChild<QComboBox*>(QStringLiteral("type"))->lineEdit();
            type->setFocus();
            type->selectAll();
            QTest::keyClicks(type, QStringLiteral("U4"));
            auto* value = window->findChild<QLineEdit*>(QStringLiteral("value"));
            QTest::mouseClick(value, Qt::LeftButton);
            QTest::keyClicks(value, QStringLiteral("5"));
            ShootOverFrame(window, "morvane-item-value-typed-type");
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ok")),
                              Qt::LeftButton);
        });
        RightClick(items, QPoint(5, 5));
        EXPECT_EQ(watch.Seen(), 2);
    }
    ASSERT_EQ(items->RowCount(), 1);
    EXPECT_EQ(items->ShownText(items->Tree().Root()), QStringLiteral("U4 5"));
}

// A library file cut in the middle of a block, with a begin line of six
// elements, opens with its good blocks and a box naming the lines dropped;
// the add-message dialog refuses a function typed as "0x10" naming the
// range. Pictures of the screen show both boxes where they stand.
TEST_F(MainWindowDisplay, ADamagedFileAndARefusedFunctionPictures)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("damaged.sml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#begin S1F1 {Are You There} reply no\r\nL\r\n#end\r\n\r\n"
                   "#begin S1F2 Data no no extra\r\nL\r\n#end\r\n\r\n"
                   "#begin S1F13 {Establish} reply no\r\nL\r\n#end\r\n\r\n"
                   "#begin S2F41 {Host Command} reply no\r\nL\r\n  A START\r\n");
    }
    QString opened;
    {
        ModalWatch watch([&](QWidget* window) {
            if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
                ChooseFile(dialog, path);
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            opened = box->text();
            ShootOverFrame(window, "morvane-open-dropped-blocks");
            box->button(QMessageBox::Ok)->click();
        });
        m_frame->OnCommand(ID_SML_OPEN);
        EXPECT_EQ(watch.Seen(), 2);
    }
    EXPECT_TRUE(opened.contains(QString::fromUtf8("有 2 个消息块无法读取")));
    EXPECT_TRUE(opened.contains(QString::fromUtf8("第 5 行起：开始行格式错误")));
    EXPECT_TRUE(opened.contains(QString::fromUtf8("第 13 行起：缺少“#end”")));
    EXPECT_EQ(m_frame->TreeView()->topLevelItemCount(), 2);

    QString refusal;
    bool stayedOpen = false;
    {
        ModalWatch watch([&](QWidget* window) {
            if (auto* menu = qobject_cast<QMenu*>(window)) {
                EXPECT_TRUE(ChooseMenuItem(menu, ID_MSG_ADD));
                return;
            }
            const auto type = [&](const char* name, const char* text) {
                auto* edit = window->findChild<QLineEdit*>(QString::fromUtf8(name));
                ASSERT_NE(edit, nullptr);
                QTest::mouseClick(edit, Qt::LeftButton);
                QTest::keyClicks(edit, QString::fromUtf8(text));
            };
            type("stream", "2");
            type("function", "0x10");
            type("name", "Hex");
            refusal = RefusalOf(window->findChild<QPushButton*>(QStringLiteral("ok")),
                                "morvane-add-message-function-refused");
            stayedOpen = window->isVisible();
            window->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        });
        RightClick(m_frame->TreeView(), QPoint(5, 5));
        EXPECT_EQ(watch.Seen(), 2);
    }
    EXPECT_EQ(refusal,
              QString::fromUtf8("请输入正确的SxFy\nFunction“0x10”不是整数：Function 取 0 到 255"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_frame->TreeView()->topLevelItemCount(), 2);
}

// Right-clicks on the first pixel row of a node in both trees act on that
// node; a value its type cannot hold is refused in the item value dialog and
// one typed and not yet added goes in with Enter; Shift+F10 opens the menu of
// the current node; Alt+Backspace undoes in the log pane. Pictures of the
// screen show each menu and the refusal where they stand.
TEST_F(MainWindowDisplay, FirstPixelRowsKeysAndARefusedValue)
{
    CMorvaneDoc& doc = *m_app.Document();
    doc.AddMessage({"S1F3", "Status A", "no", "L {U4 1001} {U4 1002} {U4 1003}", "reply"}, false);
    doc.AddMessage({"S1F3", "Status B", "no", "L", "reply"}, false);
    doc.AddMessage({"S1F3", "Status C", "no", "L", "reply"}, false);
    doc.UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
    CSxFyTreeView* tree = m_frame->TreeView();
    CMessageDataTreeView* items = m_frame->ItemView();
    QTreeWidgetItem* group = tree->topLevelItem(0);
    ASSERT_EQ(group->childCount(), 3);
    const auto flag = [&](const char* name) {
        for (const SML_DATA& message : doc.GetGroup("S1F3").smlList) {
            if (message.name == name)
                return message.replyFlag;
        }
        return std::string("missing");
    };
    const auto body = [&] { return doc.GetGroup("S1F3").smlList.front().smlText; };
    const auto shootScreen = [this](const char* name, std::function<void(QWidget*)> answer) {
        return [this, name, answer = std::move(answer)](QWidget* window) {
            ShootOverFrame(window, name);
            answer(window);
        };
    };
    const auto choose = [](int id) {
        return [id](QWidget* window) {
            auto* menu = qobject_cast<QMenu*>(window);
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(ChooseMenuItem(menu, id));
        };
    };

    // The message tree: the first pixel row of "Status B".
    {
        ModalWatch menu(shootScreen("morvane-first-row-message-tree", choose(ID_MSG_NO_REPLY)));
        RightClick(tree, RowsOf(tree, group->child(1)).front());
        EXPECT_EQ(menu.Seen(), 1);
    }
    EXPECT_EQ(flag("Status A"), "reply");
    EXPECT_EQ(flag("Status B"), "no");
    EXPECT_EQ(flag("Status C"), "reply");

    // The item editor: the first pixel row of the second value.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(group->child(0)).center());
    const ItemNodeId root = items->Tree().Root();
    ASSERT_EQ(items->Tree().ChildCount(root), 3u);
    {
        ModalWatch menu(shootScreen("morvane-first-row-item-editor", choose(ID_DATA_DELETE)));
        RightClick(items, RowsOf(items, items->NodeRect(items->Tree().Child(root, 1))).front());
        EXPECT_EQ(menu.Seen(), 1);
    }
    EXPECT_EQ(body(), "L {U4 1001} {U4 1003}");

    // The item value dialog refuses U1 256, then takes 7 with Enter.
    QString refusal;
    {
        ModalWatch watch([&](QWidget* window) {
            if (auto* menu = qobject_cast<QMenu*>(window)) {
                EXPECT_TRUE(ChooseMenuItem(menu, ID_DATA_ADD));
                return;
            }
            auto* dialog = qobject_cast<CSmlAddDataDlg*>(window);
            ASSERT_NE(dialog, nullptr);
            auto* type = dialog->findChild<QComboBox*>(QStringLiteral("type"));
            type->setCurrentIndex(type->findText(QStringLiteral("U1")));
            dialog->OnTypeChosen(type->currentIndex());
            auto* value = dialog->findChild<QLineEdit*>(QStringLiteral("value"));
            value->setText(QStringLiteral("256"));
            refusal = RefusalOf(dialog->findChild<QPushButton*>(QStringLiteral("add")),
                                "morvane-item-value-refused");
            EXPECT_EQ(dialog->findChild<QListWidget*>(QStringLiteral("values"))->count(), 0);
            value->setFocus();
            value->setText(QStringLiteral("7"));
            QTest::keyClick(value, Qt::Key_Return);
        });
        RightClick(items, RowsOf(items, items->NodeRect(items->Tree().Root())).front());
        EXPECT_EQ(watch.Seen(), 2);
    }
    EXPECT_EQ(refusal, QString::fromUtf8("“256”不是 U1 能存放的值：U1 取 0 到 255 的十进制整数"));
    EXPECT_EQ(body(), "L {U4 1001} {U4 1003} {U1 7}");

    // Shift+F10 on the focused tree: one menu, for its current node.
    tree->activateWindow();
    tree->setFocus();
    tree->setCurrentItem(group->child(2));
    {
        ModalWatch menu(shootScreen("morvane-shift-f10-message-tree", CloseWindow));
        QTest::keyClick(m_frame->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        QTest::qWait(300);
        EXPECT_EQ(menu.Seen(), 1);
    }
    EXPECT_EQ(tree->Commands().m_strSelName, "Status C");

    // Alt+Backspace undoes what was typed into the log pane.
    CLogEditView* log = m_frame->LogView();
    log->setFocus();
    log->moveCursor(QTextCursor::End);
    const QString before = log->toPlainText();
    QTest::keyClicks(log, QStringLiteral(" typed"));
    ASSERT_EQ(log->toPlainText(), before + QStringLiteral(" typed"));
    QTest::keyClick(log, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(log->toPlainText().toStdString(), before.toStdString());
}

}  // namespace
