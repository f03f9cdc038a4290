#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FakeKest.h"
#include "RecordingView.h"
#include "TempFolder.h"
#include "WindowThread.h"
#include "morvane/app/CHistoryRow.h"
#include "morvane/app/CItemEditor.h"
#include "morvane/app/CLogEntries.h"
#include "morvane/app/LongLines.h"
#include "morvane/app/CSxFyTreeCommands.h"
#include "morvane/app/FileProblemText.h"
#include "morvane/app/ItemText.h"
#include "morvane/app/KestBinding.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/SwitchSemiSML.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/CSmlFile.h"

namespace {

SML_DATA Message(std::string sxfy, std::string name, std::string autoFlag = "no",
                 std::string replyFlag = "no", std::string text = "")
{
    return SML_DATA{std::move(sxfy), std::move(name), std::move(autoFlag), std::move(text),
                    std::move(replyFlag)};
}

// Answers the commands' questions as a test scripts them.
struct ScriptedUi : CSxFyTreeUi
{
    bool AskOpenPath(const CFileDialogSetup& setup, std::string* path) override
    {
        setups.push_back(setup);
        *path = openPath;
        return !openPath.empty();
    }
    bool AskSavePath(const CFileDialogSetup& setup, std::string* path) override
    {
        setups.push_back(setup);
        *path = savePath;
        return !savePath.empty();
    }
    bool RunAddDialog(SML_DATA* message) override
    {
        *message = added;
        return !added.sxfy.empty();
    }
    bool RunSettingsDialog(SECS_CONFIG_DATA* settings) override
    {
        shownSettings = *settings;
        if (settingsOk)
            *settings = newSettings;
        return settingsOk;
    }
    void ShowMessageBox(const std::string& text) override { boxes.push_back(text); }
    CSaveChoice AskSaveChanges(const std::string& text) override
    {
        questions.push_back(text);
        return saveChoice;
    }

    std::string openPath, savePath;
    SML_DATA added;
    bool settingsOk = false;
    SECS_CONFIG_DATA shownSettings, newSettings;
    std::vector<CFileDialogSetup> setups;
    std::vector<std::string> boxes;
    CSaveChoice saveChoice = CSaveChoice::Cancel;
    std::vector<std::string> questions;
};

// The message tree's commands over a document with a fake Kest, and a view
// standing for the other three. The test thread is the window thread.
class Commands : public testing::Test
{
protected:
    Commands()
    {
        doc.AddView(&commands);
        doc.AddView(&others);
    }

    // Right-clicks the message node of that name and runs a menu command.
    void OnMessage(const std::string& name, int command)
    {
        const auto& groups = commands.Tree().Groups();
        for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
            for (int m = 0; m < static_cast<int>(groups[g].names.size()); ++m) {
                if (groups[g].names[m] == name) {
                    ASSERT_TRUE(commands.OnRClick({g, m}).has_value());
                    commands.OnCommand(command);
                    return;
                }
            }
        }
        FAIL() << "no node " << name;
    }
    void Load(std::list<SxFy_DATA> library)
    {
        doc.SetSxFyList(std::move(library));
        doc.UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
        others.hints.clear();
    }
    std::vector<std::string> Captions(int group) { return commands.Tree().Groups()[group].messages; }
    // Opens a library file of these bytes, as the user does.
    void Open(const std::string& bytes)
    {
        WriteBytes(files.File("open.sml"), bytes);
        ui.openPath = files.File("open.sml");
        commands.OnOpenSml();
        ui.openPath.clear();
        others.hints.clear();
    }
    void RightClick(CTreeNodeRef node, int command)
    {
        ASSERT_TRUE(commands.OnRClick(node).has_value());
        commands.OnCommand(command);
    }

    TempFolder files;  // the files a test opens and saves

    ScopedMissingKestLibrary missing;  // once the fake is released
    ScopedFakeKest fake;
    QueuedWindowTasks windowTasks;  // a large send's result, say
    CMorvaneDoc doc{windowTasks.Post(), missing.Handle()};
    ScriptedUi ui;
    CSxFyTreeCommands commands{doc, ui};
    RecordingView others;
};

TEST_F(Commands, ContextMenuStates)
{
    Load({{"S1F1", {Message("S1F1", "a")}}});
    const std::vector<int> messageOnly = {ID_MSG_SEND, ID_MSG_SET_AUTO_REPLY, ID_MSG_NEED_REPLY,
                                          ID_MSG_NO_REPLY, ID_MSG_DELETE};
    struct Case
    {
        const char* what;
        CTreeNodeRef node;
        bool messageItems;
    };
    for (const Case& c : {Case{"message node", {0, 0}, true}, Case{"group node", {0, -1}, false},
                          Case{"empty space", {}, false}, Case{"gone node", {3, 0}, false}}) {
        const auto menu = commands.OnRClick(c.node);
        ASSERT_TRUE(menu.has_value()) << c.what;
        EXPECT_EQ(menu->title, "菜单(&V)");
        for (int id : messageOnly)
            EXPECT_EQ(menu->IsEnabled(id), c.messageItems) << c.what << " " << id;
        EXPECT_TRUE(menu->IsEnabled(ID_MSG_ADD)) << c.what;
        EXPECT_FALSE(menu->IsEnabled(ID_MSG_MODIFY)) << c.what;
        EXPECT_EQ(menu->items.size(), 10u);
    }
    EXPECT_EQ(commands.m_strSelName, "a") << "a group node keeps the message last right-clicked";
}

TEST_F(Commands, ClickShowsTheMessageGroupClickShowsNothing)
{
    Load({{"S1F1", {Message("S1F1", "a", "no", "reply", "L {A x}")}}});
    commands.OnClick({0, -1});
    commands.OnClick({});
    EXPECT_TRUE(others.hints.empty());
    commands.OnClick({0, 0});
    EXPECT_EQ(doc.m_curSml.name, "a");
    EXPECT_EQ(others.TextsOf(HINT_SHOW_SML), std::vector<std::string>{"L {A x}"});
}

TEST_F(Commands, OpenReplacesTheLibraryAndClearsTheItemEditor)
{
    TempFolder folder;
    const std::string path = folder.File("lib.sml");
    WriteBytes(path, "{#begin} S1F14 Ack no auto\r\nB 0\r\n#end\r\n\r\n");
    Load({{"S2F1", {Message("S2F1", "old")}}});
    doc.m_curSml = Message("S2F1", "old");
    ui.openPath = path;
    doc.UpdateAllViews(nullptr, ID_SML_OPEN);

    ASSERT_EQ(ui.setups.size(), 1u);
    EXPECT_EQ(ui.setups[0].defaultExtension, "sml");
    EXPECT_EQ(ui.setups[0].initialName, "*.sml");
    EXPECT_EQ(doc.m_curSml, SML_DATA{});
    ASSERT_EQ(commands.Tree().Groups().size(), 1u);
    EXPECT_EQ(Captions(0), std::vector<std::string>{"Ack <A>"});
    // The tree view, added first, runs the command inside the broadcast.
    EXPECT_EQ(others.HintNumbers(), (std::vector<long>{HINT_SHOW_SML, HINT_RELOAD_SXFY, ID_SML_OPEN}));
    EXPECT_EQ(others.TextsOf(HINT_SHOW_SML), std::vector<std::string>{""});

    WriteBytes(path, "");
    doc.UpdateAllViews(nullptr, ID_SML_OPEN);
    EXPECT_TRUE(doc.GetSxFyList().empty()) << "an empty file gives an empty library";
    EXPECT_TRUE(commands.Tree().Groups().empty());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Commands, AFileThatCannotBeReadIsNamedAndChangesNothing)
{
    TempFolder folder;
    Load({{"S2F1", {Message("S2F1", "kept")}}});
    doc.m_curSml = Message("S2F1", "kept");
    for (const std::string& path : {folder.File("missing.sml"), folder.Path()}) {
        ui.openPath = path;
        commands.OnOpenSml();
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_NE(ui.boxes.back().find(path), std::string::npos) << ui.boxes.back();
    }
    EXPECT_NE(ui.boxes[0].find("文件不存在"), std::string::npos) << ui.boxes[0];
    EXPECT_NE(ui.boxes[1].find("文件夹"), std::string::npos) << ui.boxes[1];
    EXPECT_EQ(doc.GetSxFyList().size(), 1u);
    EXPECT_EQ(Captions(0), std::vector<std::string>{"kept"});
    EXPECT_EQ(doc.m_curSml.name, "kept");
    EXPECT_TRUE(others.hints.empty());
}

TEST_F(Commands, SaveUsesTheSmlExtensionAndReportsAFailure)
{
    TempFolder folder;
    Load({{"S1F1", {Message("S1F1", "a", "no", "reply", "L")}}});
    ui.savePath = folder.File("saved.sml");
    commands.OnSaveSml();
    ASSERT_EQ(ui.setups.size(), 1u);
    EXPECT_EQ(ui.setups[0].defaultExtension, "sml");
    EXPECT_EQ(ui.setups[0].filter, "*.sml");
    EXPECT_TRUE(ui.setups[0].confirmOverwrite);
    EXPECT_TRUE(ui.boxes.empty());
    std::list<SxFy_DATA> reread;
    EXPECT_TRUE(CSmlFile().Load(ui.savePath, reread));
    EXPECT_EQ(reread, doc.GetSxFyList());

    ui.savePath = folder.File("no/such/folder/x.sml");
    commands.OnSaveSml();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].find(ui.savePath), std::string::npos);
    EXPECT_NE(ui.boxes[0].find("文件夹不存在"), std::string::npos) << ui.boxes[0];
}

TEST_F(Commands, AddDeleteAndTheReplyFlags)
{
    Load({{"S1F14", {Message("S1F14", "ab", "auto"), Message("S1F14", "a")}},
          {"S2F1", {Message("S2F1", "x")}}});
    ui.added = Message("S1F1", "new", "", "", "");
    commands.OnCommand(ID_MSG_ADD);
    EXPECT_EQ(others.TextsOf(HINT_ADD_SXFY), std::vector<std::string>{"new"});
    EXPECT_EQ(commands.Tree().Groups()[0].caption, "S1F1 - Are You There Request") << "sorted, rebuilt";
    ui.added = Message("S1F1", "new", "", "", "");
    commands.OnAddMessage();
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"添加失败，存在相同的名称对象"});
    ui.added = {};
    commands.OnAddMessage();
    EXPECT_EQ(doc.GetGroup("S1F1").smlList.size(), 1u);

    OnMessage("a", ID_MSG_SET_AUTO_REPLY);
    EXPECT_EQ(Captions(1), (std::vector<std::string>{"ab", "a <A>"}));
    OnMessage("a", ID_MSG_DELETE);
    EXPECT_EQ(Captions(1), std::vector<std::string>{"ab"});
    EXPECT_EQ(doc.GetGroup("S1F14").smlList.size(), 1u);
    OnMessage("ab", ID_MSG_DELETE);
    EXPECT_TRUE(Captions(1).empty());
    EXPECT_EQ(doc.GetGroup("S1F14").sxfy, "S1F14") << "the empty group stays";

    OnMessage("new", ID_MSG_NEED_REPLY);
    EXPECT_EQ(Captions(0), std::vector<std::string>{"new <R>"});
    OnMessage("new", ID_MSG_NO_REPLY);
    EXPECT_EQ(Captions(0), std::vector<std::string>{"new"});

    commands.OnRClick({0, -1});
    commands.OnCommand(ID_MSG_NEED_REPLY);
    EXPECT_EQ(doc.GetGroup("S1F1").smlList.front().replyFlag, "no") << "only on a message node";
}

TEST_F(Commands, SettingsAreKeptOnOkOnly)
{
    ui.newSettings.port = 7000;
    commands.OnCommConfig();
    EXPECT_EQ(doc.m_config.port, 5555);
    ui.settingsOk = true;
    doc.UpdateAllViews(nullptr, ID_COMM_CONFIG);
    EXPECT_EQ(ui.shownSettings.port, 5555);
    EXPECT_EQ(doc.m_config.port, 7000);
}

TEST_F(Commands, SendLogsOnSuccessAndTheCodeOnFailure)
{
    Load({{"S1F13", {Message("S1F13", "est", "no", "reply", "L")}},
          {"S2F17", {Message("S2F17", "clock", "no", "no", "")}}});
    OnMessage("est", ID_MSG_SEND);
    OnMessage("clock", ID_MSG_SEND);
    const auto calls = fake.kest.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].stream * 100 + calls[0].function, 113);
    EXPECT_EQ(calls[0].wbitOrSystemBytes, 1);
    EXPECT_EQ(calls[0].text, "L");
    EXPECT_EQ(calls[1].wbitOrSystemBytes, 0);
    EXPECT_EQ(others.TextsOf(HINT_SEND_MSG), (std::vector<std::string>{"S1F13 est", "S2F17 clock"}));
    EXPECT_EQ(others.hints[0].sender, &commands);

    fake.kest.sendResult = 27012;
    OnMessage("est", ID_MSG_SEND);
    EXPECT_EQ(others.TextsOf(HINT_SEND_MSG).size(), 2u);
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT), std::vector<std::string>{"发送错误：27012"});
}

TEST_F(Commands, ReceivedMessageListsAreReadOnlyWithSixElements)
{
    struct Case
    {
        const char* list;
        bool read;
        RECV_MSG_DATA record;
    };
    const std::vector<Case> cases = {
        {"6 11 1 -5 {00 01} {L:0}", true, {6, 11, true, -5, "00 01", "L:0", std::nullopt}},
        {"6 11 0 5 h {}", true, {6, 11, false, 5, "h", "", std::nullopt}},
        {"6 11 {} 5 h {}", true, {6, 11, false, 5, "h", "", std::nullopt}},
        {"6 11 true 5 h {}", true, {6, 11, false, 5, "h", "", std::nullopt}},
        {"6 11 01 5 h {}", true, {6, 11, false, 5, "h", "", std::nullopt}},
        {" +7x 13abc 1 4294967295 h t", true, {7, 13, true, 2147483647, "h", "t", std::nullopt}},
        {"1 13 1 -2147483649 h t", true, {1, 13, true, -2147483647 - 1, "h", "t", std::nullopt}},
        {"1 13 1 5 h", false, {}},
        {"1 13 1 5 h t extra", false, {}},
        {"1 13 1 5 h {t", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        RECV_MSG_DATA record;
        EXPECT_EQ(CSxFyTreeCommands::ParseReceived(c.list, &record), c.read) << (c.list ? c.list : "null");
        if (c.read) {
            EXPECT_EQ(record, c.record) << c.list;
        }
    }
    commands.OnReceiveMessage("1 13 1 5 h");
    commands.OnReceiveMessage(nullptr);
    EXPECT_TRUE(others.hints.empty());
}

TEST_F(Commands, AutomaticReplies)
{
    Load({{"S1F14", {Message("S1F14", "plain"), Message("S1F14", "Ack", "auto", "reply", "B 0"),
                     Message("S1F14", "Ack2", "auto", "no", "B 1")}},
          {"S2F18", {Message("S2F18", "no auto")}},
          {"S1F2", {Message("S1F2", "online", "auto")}}});
    struct Case
    {
        const char* list;
        std::vector<std::string> sent;  // "S1F14 Ack" when answered
        int systemBytes;
    };
    const std::vector<Case> cases = {
        {"1 13 1 77 h {}", {"S1F14 Ack"}, 77},
        {"1 13 0 -3 h {}", {"S1F14 Ack"}, -3},
        {"1 14 0 7 h {}", {}, 0},
        {"0 1 1 7 h {}", {}, 0},
        {"2 17 1 7 h {}", {}, 0},
        {"3 1 1 7 h {}", {}, 0},
        {"1 0 1 7 h {}", {}, 0},
        {"1 1 1 7 h {}", {"S1F2 online"}, 7},
    };
    for (const Case& c : cases) {
        others.hints.clear();
        const int before = fake.kest.Count("SendReply");
        commands.OnReceiveMessage(c.list);
        ASSERT_FALSE(others.hints.empty()) << c.list;
        EXPECT_EQ(others.hints[0].hint, HINT_RECV_MSG) << c.list;
        EXPECT_EQ(others.TextsOf(HINT_SEND_MSG), c.sent) << c.list;
        EXPECT_EQ(fake.kest.Count("SendReply") - before, static_cast<int>(c.sent.size())) << c.list;
        EXPECT_TRUE(others.TextsOf(HINT_LOG_TEXT).empty()) << "a reply that returns 0 is no failure";
        if (!c.sent.empty()) {
            EXPECT_EQ(fake.kest.Calls().back().wbitOrSystemBytes, c.systemBytes) << c.list;
        }
    }
    const FakeKest::Call reply = fake.kest.Calls().front();
    EXPECT_EQ(reply.stream * 100 + reply.function, 114);
    EXPECT_EQ(reply.text, "B 0");

    fake.kest.sendResult = 39016;
    others.hints.clear();
    commands.OnReceiveMessage("1 13 1 8 h {}");
    EXPECT_TRUE(others.TextsOf(HINT_SEND_MSG).empty());
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT), std::vector<std::string>{"答复错误：39016"});
}

// The display text a view is handed with each received message.
struct ReceivedDisplays : CDocumentView
{
    void OnUpdate(CDocumentView*, long hint, const void* pointer) override
    {
        if (hint == HINT_RECV_MSG)
            displays.push_back(static_cast<const RECV_MSG_DATA*>(pointer)->smlDisplay);
    }
    std::vector<SharedText> displays;
};

// A received message is read and its display text made on the engine thread
// that delivers it: the window thread runs what that prepared, with the
// same effect as handling the message list itself (views, then the reply).
TEST_F(Commands, AReceivedMessageIsPreparedOnTheDeliveringThread)
{
    Load({{"S1F14", {Message("S1F14", "Ack", "auto", "reply", "B 0")}}});
    ReceivedDisplays received;
    doc.AddView(&received);
    struct Case
    {
        const char* list;
        std::vector<long> hints;
        SharedText display;
    };
    const std::vector<Case> cases = {
        {"1 13 1 77 h {B:2 0x01 0xFF}", {HINT_RECV_MSG, HINT_SEND_MSG},
         SmlDisplayText("B:2 0x01 0xFF")},
        {"6 11 0 5 h {U4:1 7}", {HINT_RECV_MSG}, SmlDisplayText("U4:1 7")},
        {"1 13 1 5 h", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        others.hints.clear();
        received.displays.clear();
        std::function<void()> prepared;
        std::thread([&] { prepared = commands.Prepare(WM_SECS_RECEIVE, c.list); }).join();
        EXPECT_TRUE(others.hints.empty()) << "nothing reaches the views before the window runs it";
        ASSERT_TRUE(prepared) << c.list;
        prepared();
        EXPECT_EQ(others.HintNumbers(), c.hints) << c.list;
        if (c.display) {
            ASSERT_EQ(received.displays.size(), 1u) << c.list;
            EXPECT_EQ(received.displays[0], c.display) << c.list;
            EXPECT_FALSE(c.display->empty());
        }
    }
    char state[] = "state_Select";
    EXPECT_FALSE(commands.Prepare(WM_SECS_STATE, state)) << "a state is handled on the window thread";
    doc.RemoveView(&received);
}

// The record a view is handed with each message sent.
struct SentRecords : CDocumentView
{
    void OnUpdate(CDocumentView*, long hint, const void* pointer) override
    {
        if (hint == HINT_SEND_MSG)
            records.push_back(*static_cast<const LOG_MSG_DATA*>(pointer));
    }
    std::vector<LOG_MSG_DATA> records;
};

// The item list text of a U4 array of `count` values.
std::string U4Array(size_t count)
{
    std::string text = "U4";
    for (size_t i = 0; i < count; ++i)
        text += " " + std::to_string(4000000000u - i);
    return text;
}

// A message sent (from the menu and as an automatic reply) reaches the views
// with its display text made once: at once when small; on a worker when its
// item text is large, so that the window thread is not held for the
// conversion; the log's entry and the history's row then wait for it.
TEST_F(Commands, ALargeMessageSentHasItsDisplayTextMadeOnAWorker)
{
    const std::string large = U4Array(40000);
    ASSERT_GT(large.size(), CSxFyTreeCommands::kLargeItemText);
    Load({{"S1F1", {Message("S1F1", "small", "no", "no", "U4 7")}},
          {"S6F1", {Message("S6F1", "large", "no", "no", large)}},
          {"S6F12", {Message("S6F12", "large reply", "auto", "no", large)}}});
    SentRecords sent;
    doc.AddView(&sent);
    OnMessage("small", ID_MSG_SEND);
    OnMessage("large", ID_MSG_SEND);
    commands.OnReceiveMessage("6 11 1 9 h {}");
    // The large ones are sent from send workers.
    ASSERT_TRUE(windowTasks.RunUntil([&] { return sent.records.size() == 3; }));
    doc.RemoveView(&sent);
    ASSERT_EQ(sent.records.size(), 3u);
    EXPECT_EQ(fake.kest.Count("SendAsync"), 2);
    EXPECT_EQ(fake.kest.Count("SendReply"), 1);

    const LOG_MSG_DATA& small = sent.records[0];
    ASSERT_TRUE(small.smlDisplay);
    EXPECT_EQ(*small.smlDisplay, SmlDisplayText("U4 7"));
    EXPECT_FALSE(small.smlDisplayLater);
    const std::string expected = SmlDisplayText(large);
    for (size_t i : {1u, 2u}) {
        const LOG_MSG_DATA& record = sent.records[i];
        EXPECT_EQ(record.smlText, "") << record.name << ": the worker holds it";
        EXPECT_FALSE(record.smlDisplay) << record.name << ": made on the window thread";
        ASSERT_TRUE(record.smlDisplayLater) << record.name;
        EXPECT_EQ(*record.smlDisplayLater.Get(), expected) << record.name;

        // The log's entry waits for it on a worker, the history's cell later.
        const std::optional<CLogEntries::Later> entry =
            CLogEntries::EntryForHintLater(HINT_SEND_MSG, &record, "T");
        ASSERT_TRUE(entry.has_value());
        EXPECT_TRUE(entry->waits);
        EXPECT_EQ(entry->make(), "T  " + record.sxfy + "  S\r\n" + expected + "\r\n.");
        const std::optional<CHistoryRow> row = CHistoryRow::ForHint(HINT_SEND_MSG, &record, "T");
        ASSERT_TRUE(row.has_value());
        EXPECT_FALSE(row->sml) << "filled once the text is ready";
        EXPECT_EQ(row->smlLater, record.smlDisplayLater);
        EXPECT_EQ(*row->smlLater.Get(), expected);
    }
}

TEST_F(Commands, StateNamesBecomeStateCodes)
{
    for (const char* name : {"state_Connect", "state_Disconnect", "state_Listen", "state_Select",
                             "state_select", "", "whenever_State"})
        commands.OnSecsMessage(WM_SECS_STATE, nullptr, name);
    commands.OnCommState(nullptr);
    EXPECT_EQ(others.TextsOf(HINT_COMM_STATE), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(others.hints[0].sender, &commands);
}

// A drop is written once: a "state_Disconnect" with no connection since the
// last one (the close after the peer had dropped, a failed connect) adds
// nothing; every other state is written as it comes.
TEST_F(Commands, ADisconnectWithoutAConnectionSinceTheLastWritesNothing)
{
    struct Case
    {
        std::vector<const char*> states;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {{"state_Disconnect"}, {}},
        {{"state_Listen", "state_Disconnect"}, {"3"}},
        {{"state_Listen", "state_Connect", "state_Select", "state_Disconnect", "state_Listen",
          "state_Disconnect"},
         {"3", "1", "4", "2", "3"}},
        {{"state_Connect", "state_Disconnect", "state_Disconnect", "state_Connect",
          "state_Disconnect"},
         {"1", "2", "1", "2"}},
        {{"state_Select", "state_Disconnect", "state_Disconnect"}, {"4", "2"}},
    };
    for (const Case& c : cases) {
        RecordingView seen;
        CMorvaneDoc document{DropWindowTask};
        CSxFyTreeCommands fresh(document, ui);
        document.AddView(&fresh);
        document.AddView(&seen);
        for (const char* state : c.states)
            fresh.OnSecsMessage(WM_SECS_STATE, nullptr, state);
        EXPECT_EQ(seen.TextsOf(HINT_COMM_STATE), c.written) << c.states.size();
    }
}

TEST_F(Commands, EnableWritesItsLineOnceAndCloseAlways)
{
    class StartsOnce : public FakeKest
    {
        int Start() override { return FakeKest::Start() == 0 && ++m_starts == 1 ? 0 : 39008; }
        int m_starts = 0;
    };
    StartsOnce kest;
    CKestHandle().Release();
    InstallKest(&kest);
    doc.m_config.port = 6123;
    doc.UpdateAllViews(nullptr, ID_COMM_ENABLE);
    commands.OnCommEnable();
    // The second start fails: "建立通讯" stands once, the failure with its code.
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT),
              (std::vector<std::string>{"建立通讯", "启用通讯错误：39008"}));
    EXPECT_EQ(kest.Count("Start"), 2);
    EXPECT_EQ(kest.Count("SetParam"), 24);
    EXPECT_EQ(kest.Calls()[0].text, "6123");
    EXPECT_EQ(kest.receiveUser, commands.Window());
    EXPECT_EQ(kest.stateUser, commands.Window());

    doc.UpdateAllViews(nullptr, ID_COMM_CLOSE);
    EXPECT_TRUE(kest.WaitForCount("Release", 1));
    commands.OnCommClose();
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT),
              (std::vector<std::string>{"建立通讯", "启用通讯错误：39008", "关闭通讯", "关闭通讯"}));
}

// A port in use, or a message handler that will not load: the log says so
// with the code, as it does for a failed send.
TEST_F(Commands, AFailedEnablingWritesItsCode)
{
    fake.kest.startResult = 27020;
    commands.OnCommEnable();
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT), std::vector<std::string>{"启用通讯错误：27020"});
    fake.kest.startResult = 0;
    commands.OnCommEnable();
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT),
              (std::vector<std::string>{"启用通讯错误：27020", "建立通讯"}))
        << "a failed start can be tried again";

    others.hints.clear();
    CKestHandle().Release();  // the document's binder finds no library
    commands.OnCommEnable();
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT), std::vector<std::string>{"启用通讯错误：55201"});
}

// Names that hold " <" or are empty, a name that looks like a mark, a
// message whose begin line wrote its sxfy "S01F01": each node of the tree
// shows, sends, edits, flags and deletes exactly its own stored message.
TEST_F(Commands, EveryMessageTheTreeShowsCanBeShownSentEditedAndDeleted)
{
    Open("#begin S01F01 {a <b} reply no\nL {A one}\n#end\n\n"
         "#begin S1F1 {} reply no\nL {A two}\n#end\n\n"
         "#begin S1F1 { <R>} no no\nL {A three}\n#end\n\n"
         "#begin S1F1 a no no\nL {A four}\n#end\n\n");
    ASSERT_EQ(commands.Tree().Groups().size(), 1u);
    ASSERT_EQ(Captions(0), (std::vector<std::string>{"a <b <R>", " <R>", " <R>", "a"}));
    const std::list<SML_DATA> stored = doc.GetGroup("S1F1").smlList;
    ASSERT_EQ(stored.size(), 4u);

    int m = 0;
    for (const SML_DATA& message : stored) {
        SCOPED_TRACE("node " + std::to_string(m) + " \"" + message.name + "\"");
        commands.OnClick({0, m});
        EXPECT_EQ(doc.m_curSml, message);

        const size_t before = fake.kest.Calls().size();
        RightClick({0, m}, ID_MSG_SEND);
        const std::vector<FakeKest::Call> calls = fake.kest.Calls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().stream * 100 + calls.back().function, 101);
        EXPECT_EQ(calls.back().text, message.smlText);
        EXPECT_EQ(calls.back().wbitOrSystemBytes, message.NeedsReply() ? 1 : 0);
        EXPECT_EQ(others.TextsOf(HINT_SEND_MSG).back(), "S1F1 " + message.name);

        // An edit in the item editor lands on the stored message.
        CItemEditor editor(doc);
        editor.ShowItemText(doc.m_curSml.smlText);
        ASSERT_TRUE(editor.RightClick(editor.Tree().Root()).addList);
        ASSERT_TRUE(editor.AddList());
        SML_DATA edited;
        ASSERT_TRUE(commands.FindSml("S1F1", message.name, &edited));
        EXPECT_EQ(edited.smlText, editor.Tree().SerializeTree());
        EXPECT_NE(edited.smlText, message.smlText);
        EXPECT_EQ(edited.sxfy, message.sxfy) << "the text of its begin line is kept";

        RightClick({0, m}, message.NeedsReply() ? ID_MSG_NO_REPLY : ID_MSG_NEED_REPLY);
        ASSERT_TRUE(commands.FindSml("S1F1", message.name, &edited));
        EXPECT_NE(edited.NeedsReply(), message.NeedsReply());
        ++m;
    }
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT), std::vector<std::string>{});

    // Deleted from the last to the first, each removes its own node only.
    for (m = 3; m >= 0; --m) {
        RightClick({0, m}, ID_MSG_DELETE);
        EXPECT_EQ(Captions(0).size(), static_cast<size_t>(m));
        EXPECT_EQ(doc.GetGroup("S1F1").smlList.size(), static_cast<size_t>(m));
    }
}

TEST_F(Commands, ACommandNeverSendsAMessageItDidNotFind)
{
    Load({{"S1F13", {Message("S1F13", "est", "no", "reply", "L")}}});
    RightClick({0, 0}, ID_MSG_DELETE);
    commands.OnCommand(ID_MSG_SEND);  // the message of the last right-click is gone
    commands.m_strSelSxFy = "S1F13";
    commands.m_strSelName = "nobody";
    commands.OnSend();
    EXPECT_EQ(fake.kest.Count("SendAsync"), 0);
    EXPECT_TRUE(others.TextsOf(HINT_SEND_MSG).empty());
}

// The HSMS header keeps 7 bits of the stream and 8 of the function: a stored
// message beyond them would go out as another message than the log shows.
TEST_F(Commands, NumbersTheHeaderCannotCarryAreRefusedWithALogLine)
{
    Open("#begin S128F1 a no no\nL\n#end\n#begin S200F1 b reply no\nL\n#end\n"
         "#begin S-1F1 c no no\nL\n#end\n#begin S1F256 d no no\nL\n#end\n"
         "#begin S1F-2 e no no\nL\n#end\n#begin S127F255 f no no\nL\n#end\n"
         "#begin S0F0 g no no\nL\n#end\n");
    const auto& groups = commands.Tree().Groups();
    for (int g = 0; g < static_cast<int>(groups.size()); ++g)
        RightClick({g, 0}, ID_MSG_SEND);
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT),
              (std::vector<std::string>{"发送错误：S-1F1 的流号超出 0-127",
                                        "发送错误：S1F-2 的功能号超出 0-255",
                                        "发送错误：S1F256 的功能号超出 0-255",
                                        "发送错误：S128F1 的流号超出 0-127",
                                        "发送错误：S200F1 的流号超出 0-127"}));
    EXPECT_EQ(others.TextsOf(HINT_SEND_MSG), (std::vector<std::string>{"S0F0 g", "S127F255 f"}));
    EXPECT_EQ(fake.kest.Count("SendAsync"), 2);

    // An automatic reply to function 255 would be function 256.
    Load({{"S1F256", {Message("S1F256", "too far", "auto")}},
          {"S127F2", {Message("S127F2", "last stream", "auto")}}});
    commands.OnReceiveMessage("1 255 1 7 h {}");
    commands.OnReceiveMessage("127 1 1 8 h {}");
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT),
              std::vector<std::string>{"答复错误：S1F256 的功能号超出 0-255"});
    EXPECT_EQ(others.TextsOf(HINT_SEND_MSG), std::vector<std::string>{"S127F2 last stream"});
    EXPECT_EQ(fake.kest.Count("SendReply"), 1);
}

// The message a line holding "#begin" or "#end" would read back as another:
// nothing is written, and the box names each such message.
TEST_F(Commands, SaveNamesTheMessagesAFileCannotHoldAndWritesNothing)
{
    const std::string path = files.File("saved.sml");
    WriteBytes(path, "old\r\n");
    Load({{"S1F1", {Message("S1F1", "fine", "no", "reply", "L {A x}"),
                    Message("S1F1", "ends", "no", "no", "L {A {#end}}")}},
          {"S2F41", {Message("S02F041", "\xC4\xE3 starts", "no", "no", "L\r\n{A {#beginning}}")}}});
    doc.SetModifiedFlag(true);
    ui.savePath = path;
    commands.OnSaveSml();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0],
              "无法保存消息库：以下消息的数据有一行含有“#begin”或“#end”，存入文件后读回会不同。"
              "请修改这些消息后再保存。\nS1F1 \"ends\"\nS2F41 \"\xC4\xE3 starts\"");
    EXPECT_TRUE(ui.setups.empty()) << "no file is chosen for a save that cannot be made";
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    EXPECT_TRUE(doc.IsModified());

    doc.UpdateMessage(Message("S1F1", "ends", "no", "no", "L {A end}"));
    doc.UpdateMessage(Message("S02F041", "\xC4\xE3 starts", "no", "no", "L {A begin}"));
    commands.OnSaveSml();
    EXPECT_EQ(ui.boxes.size(), 1u);
    std::list<SxFy_DATA> reread;
    ASSERT_TRUE(CSmlFile().Load(path, reread));
    EXPECT_EQ(reread, doc.GetSxFyList());
    EXPECT_FALSE(doc.IsModified()) << "saved";

    SxFy_DATA many{"S1F1", {}};
    for (int i = 0; i < 25; ++i)
        many.smlList.push_back(Message("S1F1", std::to_string(i), "no", "no", "#end"));
    const std::string text = CSxFyTreeCommands::UnstorableText({many});
    EXPECT_NE(text.find("S1F1 \"19\"\n……共 25 条"), std::string::npos) << text;
    EXPECT_EQ(text.find("S1F1 \"20\""), std::string::npos) << text;
    EXPECT_EQ(CSxFyTreeCommands::UnstorableText(doc.GetSxFyList()), "");
}

// Text that holds no block is no library: the box names the file and the
// library shown stays. An empty file (or one of white space) is an empty
// library.
TEST_F(Commands, AFileWithoutAReadableBlockIsNamedAndChangesNothing)
{
    Load({{"S2F1", {Message("S2F1", "kept")}}});
    doc.m_curSml = Message("S2F1", "kept");
    const std::string path = files.File("not.sml");
    const std::string refusal = "无法打开消息库文件：" + path + "\n文件中没有可读取的消息";
    const std::pair<std::string, std::string> cases[] = {
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), refusal},
        {"no blocks here\n#end\n", refusal},
        {"#begin S1F1 a no\nL\n#end\n",
         refusal + "\n有 1 个消息块无法读取，未载入：\n第 1 行起：开始行格式错误"},
        {"\n#begin S1F1 a no no\nL\n\n#begin S1F2 b no no\n",
         refusal + "\n有 2 个消息块无法读取，未载入：\n第 2 行起：缺少“#end”\n第 5 行起：缺少“#end”"},
    };
    for (const auto& [bytes, box] : cases) {
        WriteBytes(path, bytes);
        ui.openPath = path;
        ui.boxes.clear();
        commands.OnOpenSml();
        ASSERT_EQ(ui.boxes.size(), 1u) << bytes;
        EXPECT_EQ(ui.boxes[0], box);
        EXPECT_EQ(Captions(0), std::vector<std::string>{"kept"});
        EXPECT_EQ(doc.m_curSml.name, "kept");
        EXPECT_TRUE(others.hints.empty());
    }
    ui.boxes.clear();
    for (const char* bytes : {"", "\r\n \t\n\n"}) {
        Load({{"S2F1", {Message("S2F1", "kept")}}});
        WriteBytes(path, bytes);
        commands.OnOpenSml();
        EXPECT_TRUE(doc.GetSxFyList().empty());
        EXPECT_TRUE(commands.Tree().Groups().empty());
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// Blocks that cannot be read are dropped, as before, but no longer without a
// word: saving the library back would delete them from the file for good.
TEST_F(Commands, AFileWithDroppedBlocksOpensAndNamesThem)
{
    const std::string path = files.File("open.sml");  // where Open writes
    const std::string good = "#begin S1F1 good no no\nL\n#end\n\n";  // four lines
    const std::string opened = "消息库文件：" + path + "\n";
    const std::string after = "\n保存消息库时不会写入这些消息块。";
    std::string manyBad;
    std::string manyLines;
    for (size_t i = 0; i < kNamedDroppedBlocks + 5; ++i) {
        manyBad += "#begin S2F1 x" + std::to_string(i) + " no\nL\n#end\n";
        if (i < kNamedDroppedBlocks)
            manyLines += "\n第 " + std::to_string(3 * i + 5) + " 行起：开始行格式错误";
    }
    struct Case
    {
        const char* title;
        std::string bytes;
        std::vector<std::string> groups;  // sxfy texts of the library opened
        std::string box;                  // empty: none
    };
    const Case cases[] = {
        {"a sound file", good + "#begin S1F2 b no no\nL\n#end\n", {"S1F1", "S1F2"}, ""},
        {"cut in the middle of a block", good + "#begin S1F2 cut no no\n<L\n", {"S1F1"},
         opened + "有 1 个消息块无法读取，未载入：\n第 5 行起：缺少“#end”" + after},
        {"a begin line of six elements", "#begin S1F2 six no no x\nL\n#end\n" + good, {"S1F1"},
         opened + "有 1 个消息块无法读取，未载入：\n第 1 行起：开始行格式错误" + after},
        {"several, mixed with good ones",
         good + "#begin S1F1 good reply no\nL\n#end\n#begin S1F3 {x no no\nL\n#end\n"
                "#begin S2F1 ok no no\n#begin S2F2 ok no no\nL\n#end\n",
         {"S1F1", "S2F2"},
         opened + "有 3 个消息块无法读取，未载入：\n第 5 行起：同组中已有同名消息\n"
                  "第 8 行起：开始行格式错误\n第 11 行起：缺少“#end”" + after},
        {"many", good + manyBad, {"S1F1"},
         opened + "有 " + std::to_string(kNamedDroppedBlocks + 5) + " 个消息块无法读取，未载入：" +
             manyLines + "\n……另有 5 个" + after},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Load({{"S9F9", {Message("S9F9", "before")}}});
        ui.boxes.clear();
        Open(c.bytes);
        std::vector<std::string> groups;
        for (const auto& group : commands.Tree().Groups())
            groups.push_back(group.sxfy);
        EXPECT_EQ(groups, c.groups) << "the good blocks are opened";
        EXPECT_EQ(ui.boxes, c.box.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{c.box});
    }

    // Not opened after all: nothing to tell.
    Load({{"S1F1", {Message("S1F1", "a")}}});
    RightClick({0, 0}, ID_MSG_NEED_REPLY);
    ui.saveChoice = CSaveChoice::Cancel;
    ui.boxes.clear();
    ui.questions.clear();
    Open(good + "#begin S1F2 cut no no\n");
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(Captions(0), std::vector<std::string>{"a <R>"});
}

// Opening another library after a change asks first: yes saves, no
// discards, cancel keeps the library as it is.
TEST_F(Commands, OpeningAnotherLibraryAsksAboutTheChanges)
{
    const std::string other = files.File("other.sml");
    WriteBytes(other, "#begin S6F11 report no no\nL\n#end\n");
    auto openOther = [&] {
        ui.openPath = other;
        commands.OnOpenSml();
    };
    Load({{"S1F1", {Message("S1F1", "a")}}});
    openOther();
    EXPECT_TRUE(ui.questions.empty()) << "an unchanged library goes without a word";
    EXPECT_EQ(commands.Tree().Groups()[0].sxfy, "S6F11");

    Load({{"S1F1", {Message("S1F1", "a")}}});
    RightClick({0, 0}, ID_MSG_NEED_REPLY);
    ui.saveChoice = CSaveChoice::Cancel;
    openOther();
    EXPECT_EQ(ui.questions, std::vector<std::string>{"是否保存对消息库的更改？"});
    EXPECT_EQ(Captions(0), std::vector<std::string>{"a <R>"}) << "cancel keeps the library";
    EXPECT_TRUE(doc.IsModified());

    ui.openPath = files.File("missing.sml");
    commands.OnOpenSml();
    EXPECT_EQ(ui.questions.size(), 1u) << "a file that cannot be read replaces nothing: no question";

    ui.saveChoice = CSaveChoice::Save;
    ui.savePath = "";  // the save dialog is cancelled
    openOther();
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(Captions(0), std::vector<std::string>{"a <R>"}) << "not saved, so not discarded";

    ui.savePath = files.File("saved.sml");
    openOther();
    EXPECT_EQ(ui.questions.size(), 3u);
    EXPECT_EQ(commands.Tree().Groups()[0].sxfy, "S6F11");
    EXPECT_FALSE(doc.IsModified());
    std::list<SxFy_DATA> saved;
    ASSERT_TRUE(CSmlFile().Load(ui.savePath, saved));
    EXPECT_EQ(saved.front().smlList.front().replyFlag, "reply") << "the change was saved";

    ui.added = Message("S1F3", "new", "", "", "");
    commands.OnAddMessage();
    ui.saveChoice = CSaveChoice::Discard;
    ui.openPath = other;
    commands.OnOpenSml();
    EXPECT_EQ(ui.questions.size(), 4u);
    EXPECT_EQ(commands.Tree().Groups().size(), 1u) << "the change was discarded";
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(commands.SaveModified()) << "nothing left to ask about";
    EXPECT_EQ(ui.questions.size(), 4u);
}

}  // namespace

namespace {

// Kest reports states from inside its Release, which a close worker may
// still be running when the window goes away at exit.
TEST(CommandsLifetime, AReleaseStillRunningNeverReachesAWindowThatIsGone)
{
    ScopedMissingKestLibrary missing;
    class LateStateKest : public FakeKest
    {
    public:
        void Release() override
        {
            FakeKest::Release();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            char name[] = "state_Disconnect";
            if (state != nullptr)
                state("whenever_State", nullptr, name, stateUser);
        }
    } kest;
    CMorvaneDoc doc{DropWindowTask, missing.Handle()};
    InstallKest(&kest);
    ScriptedUi ui;
    RecordingView others;
    auto commands = std::make_unique<CSxFyTreeCommands>(doc, ui);
    doc.AddView(commands.get());
    doc.AddView(&others);
    commands->OnCommEnable();
    commands->OnCommClose();  // a close worker has the object now
    doc.RemoveView(commands.get());
    commands.reset();  // waits for the close worker; its late state is dropped
    EXPECT_EQ(kest.Count("Release"), 1);
    EXPECT_TRUE(doc.Comm().Bridge().IsShut());
    EXPECT_EQ(others.TextsOf(HINT_LOG_TEXT), (std::vector<std::string>{"建立通讯", "关闭通讯"}));
    EXPECT_TRUE(others.TextsOf(HINT_COMM_STATE).empty());
}

}  // namespace

namespace {

// A Kest object whose Release holds on until the test lets it go, standing
// for a release that still closes the old connection and listener.
class HeldReleaseKest : public FakeKest
{
public:
    void Release() override
    {
        FakeKest::Release();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_letGo; });
    }
    void LetGo()
    {
        std::lock_guard guard(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_letGo = false;
};

// The commands on a window thread of their own, so that a close worker can
// reach them through the bridge while the test waits.
struct CommandsOnAWindowThread
{
    CommandsOnAWindowThread(CKestExport* first, CKestHandle kest)
    {
        InstallKest(first);
        window.Run([&] {
            const auto post = [this](CCallbackBridge::Task task) {
                window.Post(std::move(task));
                std::lock_guard guard(m_mutex);
                ++m_posts;
                m_posted.notify_all();
            };
            doc = std::make_unique<CMorvaneDoc>(post, kest);
            commands = std::make_unique<CSxFyTreeCommands>(*doc, ui);
            doc->AddView(commands.get());
            doc->AddView(&others);
        });
    }
    ~CommandsOnAWindowThread()
    {
        window.Run([&] {
            doc->RemoveView(commands.get());
            commands.reset();
            doc.reset();
        });
    }
    void Command(int id)
    {
        window.Run([&] { commands->OnCommand(id); });
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        window.Run([&] { lines = others.TextsOf(HINT_LOG_TEXT); });
        return lines;
    }
    // Waits until `count` tasks in all have been handed to the window thread
    // through the bridge (a close's end is one); they run in turn after every
    // task already queued there.
    bool WaitForPosts(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_posted.wait_for(lock, std::chrono::seconds(30), [&] { return m_posts >= count; });
    }
    // Waits until the ends of that many closes have been handed over and
    // handled.
    bool WaitUntilClosed(int closes)
    {
        if (!WaitForPosts(closes))
            return false;
        window.Run([] {});
        return true;
    }

    WindowThread window;
    ScriptedUi ui;
    std::unique_ptr<CMorvaneDoc> doc;
    std::unique_ptr<CSxFyTreeCommands> commands;
    RecordingView others;

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    int m_posts = 0;
};

// Enabled, closed, and enabled again at once while the old object still
// releases; `next`, once installed, stands for the object the waiting
// enabling creates.
class CommandsClose : public testing::Test
{
protected:
    void EnableCloseEnable()
    {
        simulator.emplace(&old, missing.Handle());
        simulator->Command(ID_COMM_ENABLE);
        simulator->Command(ID_COMM_CLOSE);
        simulator->Command(ID_COMM_ENABLE);
    }
    // Once the ends of that many closes were handled: the enabling that
    // waited never ran.
    void ExpectTheEnablingCancelled(int closes)
    {
        ASSERT_TRUE(simulator->WaitUntilClosed(closes));
        EXPECT_EQ(next.Count("Start"), 0);
        EXPECT_EQ(simulator->Lines(),
                  (std::vector<std::string>{"建立通讯", "关闭通讯", "关闭通讯"}));
    }

    ScopedMissingKestLibrary missing;
    HeldReleaseKest old;
    FakeKest next;
    std::optional<CommandsOnAWindowThread> simulator;
};

TEST_F(CommandsClose, AnEnablingWhileTheReleaseRunsStartsOnceItIsDone)
{
    EnableCloseEnable();
    InstallKest(&next);
    // Nothing is started while the old object releases.
    EXPECT_EQ(next.Count("Start"), 0);
    EXPECT_EQ(simulator->Lines(), (std::vector<std::string>{"建立通讯", "关闭通讯"}));

    old.LetGo();
    ASSERT_TRUE(simulator->WaitUntilClosed(1));
    EXPECT_EQ(old.Count("Start"), 1);
    EXPECT_EQ(next.Count("Start"), 1);
    EXPECT_EQ(next.receiveUser, simulator->commands->Window());
    EXPECT_EQ(simulator->Lines(),
              (std::vector<std::string>{"建立通讯", "关闭通讯", "建立通讯"}));
}

TEST_F(CommandsClose, ACloseBeforeTheReleaseEndsCancelsTheWaitingEnabling)
{
    EnableCloseEnable();
    InstallKest(&next);
    simulator->Command(ID_COMM_CLOSE);  // closes `next` as well
    old.LetGo();
    ExpectTheEnablingCancelled(2);
}

// The release has ended and the enabling is on its way to the window thread
// when the user's close is handled there: the close still wins.
TEST_F(CommandsClose, ACloseJustAfterTheReleaseStillCancelsTheEnablingOnItsWay)
{
    EnableCloseEnable();
    // The window thread is held until the release's end is on its way to it.
    simulator->window.Post([&] { EXPECT_TRUE(simulator->WaitForPosts(1)); });
    simulator->window.Post([&] { simulator->commands->OnCommand(ID_COMM_CLOSE); });
    simulator->window.Post([&] { InstallKest(&next); });
    old.LetGo();
    ExpectTheEnablingCancelled(1);
}

TEST_F(CommandsClose, TheWindowGoingAwayDropsAWaitingEnabling)
{
    EnableCloseEnable();
    InstallKest(&next);
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        old.LetGo();
    });
    simulator.reset();  // the commands wait for the release still running
    letGo.join();
    EXPECT_EQ(old.Count("Release"), 1);
    EXPECT_EQ(next.Count("Start"), 0);
}

}  // namespace

namespace {

// A Kest object whose sends of a large item text hold on until the test
// lets them go, standing for Kest encoding megabytes.
class HeldSendKest : public FakeKest
{
public:
    int SendAsync(int stream, int function, bool wbit, const char* itemText) override
    {
        const int result = FakeKest::SendAsync(stream, function, wbit, itemText);
        HoldLarge(itemText);
        return result;
    }
    int SendReply(int stream, int function, int systemBytes, const char* itemText) override
    {
        const int result = FakeKest::SendReply(stream, function, systemBytes, itemText);
        HoldLarge(itemText);
        return result;
    }
    void LetGo()
    {
        std::lock_guard guard(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }

private:
    void HoldLarge(const char* itemText)
    {
        if (std::string_view(itemText).size() <= CSxFyTreeCommands::kLargeItemText)
            return;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_letGo; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_letGo = false;
};

// Whether the window thread runs a task within a generous time: false while
// it is held (by a send on it, say).
bool WindowAnswers(WindowThread& window)
{
    auto answered = std::make_shared<std::promise<void>>();
    window.Post([answered] { answered->set_value(); });
    return answered->get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

// Waits until the window thread finds `done` true; false when that takes
// longer than any slow machine needs.
bool WaitOnWindow(WindowThread& window, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        bool now = false;
        window.Run([&] { now = done(); });
        if (now)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A large message sent by hand, and a large automatic reply, are encoded and
// sent from a send worker while the window answers; whatever comes meanwhile
// (a received message with its automatic reply, a state) waits its turn, so
// that the peer gets the sends, and the log and the history show every step,
// in the order they came. A failed large send writes its code, and what
// waited behind it runs all the same.
TEST(CommandsLargeSend, ALargeSendRunsOffTheWindowAndWhatComesAfterItWaitsItsTurn)
{
    const std::string large = U4Array(40000);
    ASSERT_GT(large.size(), CSxFyTreeCommands::kLargeItemText);
    struct Case
    {
        int result;
        std::vector<std::string> shown;  // hint numbers and texts, in order
    };
    const std::vector<Case> cases = {
        {0,
         {"send S6F1 large", "recv S1F13", "send S1F14 Ack", "state 4", "recv S6F11",
          "send S6F12 large ack"}},
        {39016,
         {"log 发送错误：39016", "recv S1F13", "log 答复错误：39016", "state 4", "recv S6F11",
          "log 答复错误：39016"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ScopedMissingKestLibrary missing;
        HeldSendKest kest;
        kest.sendResult = c.result;
        CommandsOnAWindowThread simulator(&kest, missing.Handle());
        const std::thread::id windowThread = simulator.window.Id();
        simulator.window.Run([&] {
            simulator.doc->SetSxFyList({{"S1F14", {Message("S1F14", "Ack", "auto", "no", "B 0")}},
                                        {"S6F1", {Message("S6F1", "large", "no", "no", large)}},
                                        {"S6F12", {Message("S6F12", "large ack", "auto", "no", large)}}});
            simulator.doc->UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
            simulator.others.hints.clear();
        });
        simulator.window.Post([&] {
            ASSERT_TRUE(simulator.commands->OnRClick({1, 0}).has_value());
            EXPECT_EQ(simulator.commands->m_strSelName, "large");
            simulator.commands->OnCommand(ID_MSG_SEND);
        });
        ASSERT_TRUE(kest.WaitForCount("SendAsync", 1));
        const bool answered = WindowAnswers(simulator.window);
        EXPECT_TRUE(answered) << "the window waits for Kest's encoding";
        if (!answered) {
            kest.LetGo();
            continue;
        }
        char received[] = "1 13 1 77 h {}";
        char state[] = "state_Select";
        char largeReceived[] = "6 11 1 78 h {}";
        simulator.window.Run([&] {
            simulator.commands->OnSecsMessage(WM_SECS_RECEIVE, nullptr, received);
            simulator.commands->OnSecsMessage(WM_SECS_STATE, nullptr, state);
            simulator.commands->OnSecsMessage(WM_SECS_RECEIVE, nullptr, largeReceived);
            EXPECT_TRUE(simulator.others.hints.empty()) << "each waits its turn";
            EXPECT_TRUE(simulator.commands->StepsHeld());
        });
        EXPECT_EQ(kest.Count("SendReply"), 0);

        kest.LetGo();
        std::vector<std::string> shown;
        ASSERT_TRUE(WaitOnWindow(simulator.window, [&] {
            shown.clear();
            for (const RecordingView::Hint& hint : simulator.others.hints) {
                const char* kind = hint.hint == HINT_SEND_MSG   ? "send "
                                   : hint.hint == HINT_RECV_MSG ? "recv "
                                   : hint.hint == HINT_LOG_TEXT ? "log "
                                                                : "state ";
                shown.push_back(kind + hint.text);
            }
            return shown.size() >= c.shown.size() && !simulator.commands->StepsHeld();
        }));
        EXPECT_EQ(shown, c.shown);

        std::vector<std::string> sends;
        for (const FakeKest::Call& call : kest.Calls()) {
            if (call.operation != "SendAsync" && call.operation != "SendReply")
                continue;
            sends.push_back(call.operation + " S" + std::to_string(call.stream) + "F" +
                            std::to_string(call.function) +
                            (call.thread == windowThread ? " on the window" : " on a worker"));
        }
        EXPECT_EQ(sends, (std::vector<std::string>{"SendAsync S6F1 on a worker",
                                                   "SendReply S1F14 on the window",
                                                   "SendReply S6F12 on a worker"}));
    }
}

// A received message of megabytes is handed to the window with its display
// text still being made on a worker: the window shows it and sends the
// automatic reply without waiting for that text, which the log and the
// history take once it is ready.
TEST_F(Commands, ALargeReceivedMessageIsAnsweredWithoutWaitingForItsDisplayText)
{
    Load({{"S6F12", {Message("S6F12", "Ack", "auto", "no", "B 0")}}});
    struct Received : CDocumentView
    {
        void OnUpdate(CDocumentView*, long hint, const void* pointer) override
        {
            if (hint == HINT_RECV_MSG)
                records.push_back(*static_cast<const RECV_MSG_DATA*>(pointer));
        }
        std::vector<RECV_MSG_DATA> records;
    } received;
    doc.AddView(&received);
    std::string item = "L:30000";
    for (int i = 0; i < 30000; ++i)
        item += " {L:3 {U4:1 " + std::to_string(i) + "} {A:12 abcdefghijkl} {L:2 {B:1 0x02} {F8:1 1.5}}}";
    ASSERT_GT(item.size(), CSxFyTreeCommands::kLargeItemText);
    const std::string list = "6 11 1 9 h {" + item + "}";
    std::function<void()> prepared;
    std::thread([&] { prepared = commands.Prepare(WM_SECS_RECEIVE, list.c_str()); }).join();
    ASSERT_TRUE(prepared);
    prepared();
    doc.RemoveView(&received);

    EXPECT_EQ(others.HintNumbers(), (std::vector<long>{HINT_RECV_MSG, HINT_SEND_MSG}));
    EXPECT_EQ(fake.kest.Count("SendReply"), 1);
    ASSERT_EQ(received.records.size(), 1u);
    const RECV_MSG_DATA& record = received.records[0];
    EXPECT_FALSE(record.smlDisplay) << "made before the hand-over";
    ASSERT_TRUE(record.smlDisplayLater);
    EXPECT_EQ(record.smlText, "") << "the worker holds it";
    const std::string expected = SmlDisplayText(item);
    EXPECT_EQ(*record.smlDisplayLater.Get(), expected);

    const std::optional<CLogEntries::Later> entry =
        CLogEntries::EntryForHintLater(HINT_RECV_MSG, &record, "T");
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->waits);
    EXPECT_EQ(entry->make(), "T  S6F11  R\r\n" + expected + "\r\n.");
    const std::optional<CHistoryRow> row = CHistoryRow::ForHint(HINT_RECV_MSG, &record, "T");
    ASSERT_TRUE(row.has_value());
    EXPECT_FALSE(row->sml);
    EXPECT_EQ(row->smlLater, record.smlDisplayLater);
    EXPECT_EQ(row->name, "recv:S6F11");
}

}  // namespace

namespace {

// An item text of megabytes is copied into room a worker makes first, and
// only then sent: what goes out, and what the log shows, is the message as
// the library holds it once its room is ready, and a message deleted
// meanwhile is not sent at all. The window thread copies, Kest's call runs
// on a send worker.
TEST_F(Commands, AnItemTextOfMegabytesIsCopiedIntoRoomMadeOnAWorker)
{
    const std::string large = U4Array(300000);
    ASSERT_GE(large.size(), ItemText::kLargePagesFrom);
    const std::string edited = large + " 7";
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;  // while the room is made
        std::vector<std::string> sent;    // the item texts Kest got
        std::vector<std::string> shown;   // the views' send hints
    };
    const std::vector<Case> cases = {
        {"unchanged", [] {}, {large}, {"S6F1 large"}},
        {"edited", [&] { doc.UpdateMessage(Message("S6F1", "large", "no", "no", edited)); },
         {edited}, {"S6F1 large"}},
        {"deleted", [&] { doc.DeleteMessage(Message("S6F1", "large")); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load({{"S6F1", {Message("S6F1", "large", "no", "no", large)}}});
        const int before = fake.kest.Count("SendAsync");
        OnMessage("large", ID_MSG_SEND);
        EXPECT_EQ(fake.kest.Count("SendAsync"), before) << "nothing is sent before the room is made";
        EXPECT_TRUE(commands.StepsHeld());
        c.meanwhile();
        ASSERT_TRUE(windowTasks.RunUntil([&] {
            return !commands.StepsHeld() &&
                   fake.kest.Count("SendAsync") == before + static_cast<int>(c.sent.size());
        }));
        std::vector<std::string> sent;
        for (const FakeKest::Call& call : fake.kest.Calls()) {
            if (call.operation == "SendAsync")
                sent.push_back(call.text);
        }
        sent.erase(sent.begin(), sent.begin() + before);
        EXPECT_TRUE(sent == c.sent) << sent.size() << " texts sent";  // megabytes: not printed
        EXPECT_EQ(others.TextsOf(HINT_SEND_MSG), c.shown);
    }
}

}  // namespace
