// The simulator's core with the real libraries, against a Quenlet object as
// the peer on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FreePort.h"
#include "RawPeer.h"
#include "ReceivedValues.h"
#include "WindowThread.h"
#include "morvane/app/CHistoryRow.h"
#include "morvane/app/CLogEntries.h"
#include "morvane/app/ItemValueCheck.h"
#include "morvane/app/CSxFyTreeCommands.h"
#include "morvane/app/CommState.h"
#include "morvane/app/LOG_MSG_DATA.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/RECV_MSG_DATA.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/SxFyText.h"
#include "quenlet/quenlet.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr auto kGenerous = 30s;

// What the log and the history would show, as "R S1F13", "S S1F14 Ack" and
// the text lines. Written on the window thread, read from the test thread.
class TrafficView : public CDocumentView
{
public:
    // The log entry and the history row's SML text of a received message.
    struct Shown
    {
        std::string logEntry;
        std::string historySml;
    };

    void OnUpdate(CDocumentView*, long hint, const void* pointer) override
    {
        std::string line;
        std::optional<Shown> shown;
        if (hint == HINT_RECV_MSG) {
            const auto* record = static_cast<const RECV_MSG_DATA*>(pointer);
            line = "R " + NumbersToSxFy(record->stream, record->function);
            // As the log and the history make their texts of it.
            shown = Shown{*CLogEntries::EntryForHint(hint, pointer, "T"),
                          *CHistoryRow::ForHint(hint, pointer, "T")->sml};
        } else if (hint == HINT_SEND_MSG) {
            const auto* record = static_cast<const LOG_MSG_DATA*>(pointer);
            line = "S " + record->sxfy + " " + record->name;
        } else if (hint == HINT_LOG_TEXT) {
            line = static_cast<const char*>(pointer);
        } else if (hint == HINT_COMM_STATE) {
            std::lock_guard guard(m_mutex);
            m_states.push_back(static_cast<int>(reinterpret_cast<intptr_t>(pointer)));
            m_added.notify_all();
            return;
        } else {
            return;
        }
        std::lock_guard guard(m_mutex);
        if (shown) {
            m_shown.push_back(std::move(*shown));
            ++received;
        }
        m_lines.push_back(line);
        m_added.notify_all();
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard guard(m_mutex);
        return m_lines;
    }
    int Count(const std::string& line)
    {
        std::lock_guard guard(m_mutex);
        return CountLocked(line);
    }
    // Waits until `line` stands `count` times.
    bool WaitForCount(const std::string& line, int count)
    {
        std::unique_lock lock(m_mutex);
        return m_added.wait_for(lock, kGenerous, [&] { return CountLocked(line) >= count; });
    }
    std::vector<Shown> ShownReceived()
    {
        std::lock_guard guard(m_mutex);
        return m_shown;
    }
    // The state codes, apart from the lines.
    std::vector<int> States()
    {
        std::lock_guard guard(m_mutex);
        return m_states;
    }
    bool WaitForState(int code)
    {
        std::unique_lock lock(m_mutex);
        return m_added.wait_for(lock, kGenerous, [&] {
            return std::find(m_states.begin(), m_states.end(), code) != m_states.end();
        });
    }
    std::atomic<int> received{0};

private:
    int CountLocked(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : m_lines)
            n += l == line;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<std::string> m_lines;
    std::vector<Shown> m_shown;
    std::vector<int> m_states;
};

// A Quenlet object as the active side, counting its selections.
class Peer
{
public:
    explicit Peer(int port) : m_comm(QL_CreateCommObject())
    {
        QL_SetCallbackObject(m_comm, nullptr, &Peer::OnState, this);
        m_started = QL_Start(m_comm, 10000, 1000, 5000, 10000, 0, 0, port, 0, "127.0.0.1");
    }
    ~Peer() { QL_ReleaseCommObject(m_comm); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    int Started() const { return m_started; }
    bool WaitSelected()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kGenerous, [&] { return m_selected; });
    }
    // Sends S<s>F<f> with an empty list; the reply's info when synchronous.
    int Send(int stream, int function, bool wbit, SECS_MSG_INFO* sent, SECS_MSG_INFO* reply,
             void** replyData)
    {
        void* data = QL_CreateDataObject();
        QL_DataItemAddList(data, 0);
        SECS_MSG_INFO info{};
        info.stream = stream;
        info.function = function;
        info.wbit = wbit ? 1 : 0;
        const int result = wbit ? QL_SendSyncMessage(m_comm, &info, data, reply, replyData)
                                : QL_SendAsyncMessage(m_comm, &info, data);
        QL_DelereDataObject(data);
        if (sent != nullptr)
            *sent = info;
        return result;
    }

private:
    static void OnState(int state, void* user)
    {
        auto* peer = static_cast<Peer*>(user);
        std::lock_guard guard(peer->m_mutex);
        if (state == QL_STATE_SELECT)
            peer->m_selected = true;
        peer->m_changed.notify_all();
    }

    void* m_comm;
    int m_started = -1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_selected = false;
};

// The core on a window thread of its own, as the program runs it.
class Simulator
{
public:
    explicit Simulator(int port)
    {
        window.Run([&] {
            doc = std::make_unique<CMorvaneDoc>(
                [this](CCallbackBridge::Task task) { window.Post(std::move(task)); });
            commands = std::make_unique<CSxFyTreeCommands>(*doc, ui);
            doc->AddView(commands.get());
            doc->AddView(&traffic);
            doc->m_config.port = port;
            doc->m_config.passiveMode = true;
            doc->SetSxFyList({{"S1F14",
                               {SML_DATA{"S1F14", "plain", "no", "B 1", "no"},
                                SML_DATA{"S1F14", "Ack", "auto", "B 0", "no"}}}});
        });
    }
    ~Simulator()
    {
        window.Run([&] {
            commands.reset();
            doc.reset();
        });
    }
    void Command(int id)
    {
        window.Run([&] { commands->OnCommand(id); });
    }

    struct NoUi : CSxFyTreeUi
    {
        bool AskOpenPath(const CFileDialogSetup&, std::string*) override { return false; }
        bool AskSavePath(const CFileDialogSetup&, std::string*) override { return false; }
        bool RunAddDialog(SML_DATA*) override { return false; }
        bool RunSettingsDialog(SECS_CONFIG_DATA*) override { return false; }
        void ShowMessageBox(const std::string&) override {}
        CSaveChoice AskSaveChanges(const std::string&) override { return CSaveChoice::Cancel; }
    } ui;
    WindowThread window;
    TrafficView traffic;
    std::unique_ptr<CMorvaneDoc> doc;
    std::unique_ptr<CSxFyTreeCommands> commands;
};

void ExpectAnsweredWithTheReceivedSystemBytes(Peer& peer)
{
    SECS_MSG_INFO sent{}, reply{};
    void* replyData = nullptr;
    ASSERT_EQ(peer.Send(1, 13, true, &sent, &reply, &replyData), 0);
    EXPECT_EQ(reply.stream, 1);
    EXPECT_EQ(reply.function, 14);
    EXPECT_NE(sent.systemBytes, 0u);
    EXPECT_EQ(reply.systemBytes, sent.systemBytes);
    int type = 0, count = 0, position = 0;
    void* values = nullptr;
    ASSERT_EQ(QL_DataItemGetNext(replyData, &type, &count, &values, &position), 0);
    EXPECT_EQ(type, QL_TYPE_BINARY) << "the body of the \"auto\" message";
    ASSERT_EQ(count, 1);
    EXPECT_EQ(*static_cast<unsigned char*>(values), 0);
    QL_DelereDataObject(replyData);
}

TEST(Loopback, ThePassiveSideAnswersS1F13FromTheLibrary)
{
    const int port = FreePort();
    ASSERT_NE(port, 0);
    Simulator simulator(port);
    simulator.Command(ID_COMM_ENABLE);
    ASSERT_EQ(simulator.traffic.Lines(), std::vector<std::string>{"建立通讯"});

    Peer peer(port);
    ASSERT_EQ(peer.Started(), 0);
    ASSERT_TRUE(peer.WaitSelected());
    ExpectAnsweredWithTheReceivedSystemBytes(peer);
    simulator.window.Run([] {});
    EXPECT_EQ(simulator.traffic.Lines(),
              (std::vector<std::string>{"建立通讯", "R S1F13", "S S1F14 Ack"}));
}

TEST(Loopback, ClosingDuringABurstEndsAndEnablingAgainWorks)
{
    const int port = FreePort();
    ASSERT_NE(port, 0);
    Simulator simulator(port);
    simulator.Command(ID_COMM_ENABLE);
    {
        Peer peer(port);
        ASSERT_TRUE(peer.WaitSelected());
        std::thread burst([&] {
            for (int i = 0; i < 1000; ++i)
                peer.Send(6, 11, false, nullptr, nullptr, nullptr);
        });
        const auto deadline = Clock::now() + kGenerous;
        while (simulator.traffic.received.load() < 50 && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        EXPECT_GE(simulator.traffic.received.load(), 50);

        const auto closing = Clock::now();
        simulator.Command(ID_COMM_CLOSE);
        // At once, while the old listener may still hold the port.
        simulator.Command(ID_COMM_ENABLE);
        // The enabling waits for the release; the window thread keeps running.
        EXPECT_TRUE(simulator.traffic.WaitForCount("建立通讯", 2));
        EXPECT_LT(Clock::now() - closing, kGenerous);
        burst.join();
    }
    EXPECT_EQ(simulator.traffic.Count("关闭通讯"), 1);
    EXPECT_EQ(simulator.traffic.Count("建立通讯"), 2);
    Peer again(port);
    ASSERT_TRUE(again.WaitSelected());
    ExpectAnsweredWithTheReceivedSystemBytes(again);
}

// The peer drops, then the user closes: the log writes the drop once, not
// again for the close that found no connection.
TEST(Loopback, ACloseAfterThePeerDroppedWritesNoSecondDisconnect)
{
    const int port = FreePort();
    ASSERT_NE(port, 0);
    Simulator simulator(port);
    simulator.Command(ID_COMM_ENABLE);
    {
        Peer peer(port);
        ASSERT_TRUE(peer.WaitSelected());
        ASSERT_TRUE(simulator.traffic.WaitForState(COMM_STATE_SELECT));
    }
    ASSERT_TRUE(simulator.traffic.WaitForState(COMM_STATE_DISCONNECT));
    simulator.Command(ID_COMM_CLOSE);
    // The enabling runs once the release has ended, and with it every state
    // the release reported.
    simulator.Command(ID_COMM_ENABLE);
    ASSERT_TRUE(simulator.traffic.WaitForCount("建立通讯", 2));
    simulator.window.Run([] {});
    const std::vector<int> states = simulator.traffic.States();
    EXPECT_EQ(std::count(states.begin(), states.end(), COMM_STATE_DISCONNECT), 1);
    EXPECT_EQ(std::count(states.begin(), states.end(), COMM_STATE_SELECT), 1);
}

// Another program listens on the port: the enabling fails, and the log says
// so with the transport's code, as it does for a failed send.
TEST(Loopback, EnablingOnAPortInUseWritesTheCode)
{
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    {
        Simulator simulator(ntohs(address.sin_port));
        simulator.Command(ID_COMM_ENABLE);
        EXPECT_EQ(simulator.traffic.Lines(), std::vector<std::string>{"启用通讯错误：27020"});
    }
    ::close(holder);
}

// A raw peer's S6F11 of values that read differently as text: the log and
// the history show each value as the item carries it.
TEST(Loopback, ReceivedValuesAreShownAsTheyCame)
{
    const int port = FreePort();
    ASSERT_NE(port, 0);
    Simulator simulator(port);
    simulator.Command(ID_COMM_ENABLE);
    RawPeer peer(port);
    ASSERT_TRUE(peer.Connected());
    ASSERT_TRUE(peer.Select([] { std::this_thread::sleep_for(1ms); }, kGenerous));
    ASSERT_TRUE(peer.Send(0, 6, 11, false, 0, 2, ReceivedValuesBody()));
    ASSERT_TRUE(simulator.traffic.WaitForCount("R S6F11", 1));

    const std::vector<TrafficView::Shown> shown = simulator.traffic.ShownReceived();
    ASSERT_EQ(shown.size(), 1u);
    const std::string display = ReceivedValuesDisplay();
    EXPECT_EQ(shown[0].logEntry, "T  S6F11  R\r\n" + display + "\r\n.");
    EXPECT_EQ(shown[0].historySml, display);
    // Each value on its line, for a readable failure.
    for (const ReceivedValue& value : ReceivedValues()) {
        SCOPED_TRACE(value.what);
        EXPECT_NE(shown[0].historySml.find("\r\n\t" + value.line + "\r\n"), std::string::npos)
            << shown[0].historySml;
    }
    // A U4 or U8 value read in the log can be typed back into the item
    // value dialog.
    for (const ReceivedValue& value : ReceivedValues()) {
        const std::string type = value.line.substr(1, 2);
        if (type != "U4" && type != "U8")
            continue;
        const std::size_t first = value.line.find("] ") + 2;
        const std::string shownValue = value.line.substr(first, value.line.find(' ', first) - first);
        EXPECT_EQ(RefuseItemValue(type, shownValue), "") << value.line;
    }
}

}  // namespace
