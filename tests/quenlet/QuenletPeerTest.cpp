// Quenlet and Kest over the real libraries against scripted raw-socket
// peers and against each other: a release while a reply send is blocked, a
// synchronous send from the "state_Connect" callback, and an S9F1 that a
// Kest peer sends for a foreign device id.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/TickCount.h"
#include "quenlet/quenlet.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/kest/support/LibraryObjects.h"

namespace {

using namespace std::chrono_literals;

// What a program's callbacks saw. Any thread.
struct Program {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> states;
    std::vector<SECS_MSG_INFO> received;
    void* comm = nullptr;
    int64_t syncAtConnect = -1;
    uint64_t syncAtConnectMs = 0;
    std::atomic<uint64_t> replySendSince{0};  // a reply send is under way since then

    bool WaitState(int state, int timeoutMs)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
            for (int s : states)
                if (s == state)
                    return true;
            return false;
        });
    }
};

void* EmptyBody()
{
    return QL_CreateDataObject();
}

// A synchronous send from the QL_STATE_CONNECT callback.
void SyncAtConnect(int state, void* user)
{
    auto* p = static_cast<Program*>(user);
    if (state == QL_STATE_CONNECT) {
        SECS_MSG_INFO info{1, 13, 1, 0, {0}};
        SECS_MSG_INFO reply;
        void* body = EmptyBody();
        void* replyBody = nullptr;
        const uint64_t start = platform::TickCount();
        const int code = QL_SendSyncMessage(p->comm, &info, body, &reply, &replyBody);
        QL_DelereDataObject(body);
        if (replyBody != nullptr)
            QL_DelereDataObject(replyBody);
        std::lock_guard<std::mutex> guard(p->lock);
        p->syncAtConnect = code;
        p->syncAtConnectMs = platform::TickCount() - start;
    }
    std::lock_guard<std::mutex> guard(p->lock);
    p->states.push_back(state);
    p->changed.notify_all();
}

void Record(void*, SECS_MSG_INFO info, void* data, void* user)
{
    auto* p = static_cast<Program*>(user);
    QL_DelereDataObject(data);
    std::lock_guard<std::mutex> guard(p->lock);
    p->received.push_back(info);
    p->changed.notify_all();
}

void RecordState(int state, void* user)
{
    auto* p = static_cast<Program*>(user);
    std::lock_guard<std::mutex> guard(p->lock);
    p->states.push_back(state);
    p->changed.notify_all();
}

// Answers every S6F11 W with a large S6F12, which a peer that reads nothing
// soon blocks.
void ReplyLarge(void* comm, SECS_MSG_INFO info, void* data, void* user)
{
    auto* p = static_cast<Program*>(user);
    QL_DelereDataObject(data);
    if (info.stream != 6 || info.function != 11)
        return;
    static const std::vector<char> text(256 * 1024, 'x');
    void* reply = QL_CreateDataObject();
    QL_DataItemAddAscii(reply, static_cast<int>(text.size()), text.data());
    info.function = 12;
    p->replySendSince.store(platform::TickCount());
    QL_SendReplyMessage(comm, info, reply);
    p->replySendSince.store(0);
    QL_DelereDataObject(reply);
}

// The peer connects to a passive object and selects.
bool ConnectAndSelect(ScriptedPeer& peer, int port, Program& program)
{
    return peer.Connect(port, 10000) && peer.Send(Frame("FF FF 00 00 00 01 00 00 01 00")) &&
           peer.Read(10000).has_value() && program.WaitState(QL_STATE_SELECT, 10000);
}

int StartPassive(void* comm)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = ScriptedPeer::FreePort();
        if (port > 0 && QL_Start(comm, 45000, 10000, 5000, 10000, 0, 1, port, 0, "127.0.0.1") == 0)
            return port;
    }
    return 0;
}

// The peer floods S6F11 W and never reads; the program's replies, sent from
// its receive callback, block. The release ends the session first, so the
// blocked send returns and the release with it, well before T8 (5 s).
TEST(QuenletPeer, ReleaseWhileAReplySendIsBlocked)
{
    Program program;
    void* comm = QL_CreateCommObject();
    ASSERT_NE(comm, nullptr);
    QL_SetCallbackObject(comm, ReplyLarge, RecordState, &program);
    const int port = StartPassive(comm);
    ASSERT_GT(port, 0);
    ScriptedPeer peer;
    peer.SetReceiveBuffer(4096);
    ASSERT_TRUE(ConnectAndSelect(peer, port, program));

    std::atomic<bool> stop{false};
    std::thread flood([&] {
        std::vector<uint8_t> frame = {0, 0, 0, 14, 0, 0, 0x86, 11, 0, 0, 0, 0, 0, 0, 0x21, 0x02,
                                      0x01, 0x02};
        frame[3] = static_cast<uint8_t>(frame.size() - 4);
        for (uint32_t sb = 0x1000; !stop.load(); ++sb) {
            frame[10] = static_cast<uint8_t>(sb >> 24);
            frame[11] = static_cast<uint8_t>(sb >> 16);
            frame[12] = static_cast<uint8_t>(sb >> 8);
            frame[13] = static_cast<uint8_t>(sb);
            size_t done = 0;
            while (done < frame.size() && !stop.load()) {
                pollfd entry{peer.Fd(), POLLOUT, 0};
                if (::poll(&entry, 1, 50) <= 0)
                    continue;
                const ssize_t n = ::send(peer.Fd(), frame.data() + done, frame.size() - done,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    return;
                if (n > 0)
                    done += static_cast<size_t>(n);
            }
        }
    });
    // Until a reply send has been blocked for a while.
    bool blocked = false;
    for (int i = 0; i < 500 && !blocked; ++i) {
        std::this_thread::sleep_for(10ms);
        const uint64_t since = program.replySendSince.load();
        blocked = since != 0 && platform::TickCount() - since > 300;
    }
    EXPECT_TRUE(blocked);

    auto release = std::async(std::launch::async, [comm] {
        const uint64_t start = platform::TickCount();
        QL_ReleaseCommObject(comm);
        return platform::TickCount() - start;
    });
    const bool returned = release.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(returned);
    if (!returned)
        peer.Close();  // lets the release end, so the test can
    const uint64_t elapsed = release.get();
    EXPECT_LT(elapsed, 3000u);
    stop.store(true);
    flood.join();
}

// A synchronous send from the "state_Connect" callback fails at once (that
// thread would have to read its own reply) and the session still gets
// selected: the Select.rsp is read in time.
TEST(QuenletPeer, SyncSendFromConnectCallbackFailsAtOnceAndTheSessionIsSelected)
{
    ScriptedPeer peer;
    const int port = peer.Listen();
    ASSERT_GT(port, 0);
    Program program;
    void* comm = QL_CreateCommObject();
    ASSERT_NE(comm, nullptr);
    program.comm = comm;
    QL_SetCallbackObject(comm, Record, SyncAtConnect, &program);
    ASSERT_EQ(QL_Start(comm, 1000, 10000, 5000, 10000, 0, 0, port, 0, "127.0.0.1"), 0);

    ASSERT_TRUE(peer.AcceptAndAnswerSelect(10000));
    EXPECT_TRUE(program.WaitState(QL_STATE_SELECT, 5000));
    {
        std::lock_guard<std::mutex> guard(program.lock);
        EXPECT_EQ(program.syncAtConnect, HSMS_ERR_SYNC_ON_RECEIVE_THREAD);
        EXPECT_LT(program.syncAtConnectMs, 500u);
        ASSERT_GE(program.states.size(), 2u);
        EXPECT_EQ(program.states[0], QL_STATE_CONNECT);
        EXPECT_EQ(program.states[1], QL_STATE_SELECT);
    }
    QL_ReleaseCommObject(comm);
}

// The same from Kest's "whenever_State".
struct KestProgram {
    CKestExport* kest = nullptr;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> states;
    int syncAtConnect = -1;
    uint64_t syncAtConnectMs = 0;
};

extern "C" void KestEvent(const char* name, void*, void* param2, void* user)
{
    auto* p = static_cast<KestProgram*>(user);
    if (std::strcmp(name, "whenever_State") != 0)
        return;  // only the states are registered
    const std::string text = param2 != nullptr ? static_cast<const char*>(param2) : "";
    if (text == "state_Connect") {
        const uint64_t start = platform::TickCount();
        char* reply = nullptr;
        const int code = p->kest->SendSync(1, 13, true, nullptr, &reply);
        if (reply != nullptr)
            p->kest->FreeData(reply);
        std::lock_guard<std::mutex> guard(p->lock);
        p->syncAtConnect = code;
        p->syncAtConnectMs = platform::TickCount() - start;
    }
    std::lock_guard<std::mutex> guard(p->lock);
    p->states.push_back(text);
    p->changed.notify_all();
}

TEST(KestPeer, SyncSendFromConnectCallbackFailsAtOnceAndTheSessionIsSelected)
{
    ScriptedPeer peer;
    const int port = peer.Listen();
    ASSERT_GT(port, 0);
    KestProgram program;
    program.kest = CreateKest();
    ASSERT_NE(program.kest, nullptr);
    program.kest->RegisterCallback("whenever_State", KestEvent, &program);
    program.kest->SetParam("PassiveMode", "0");
    program.kest->SetParam("TcpAddress", "127.0.0.1");
    program.kest->SetParam("Port", std::to_string(port).c_str());
    program.kest->SetParam("T3", "1000");
    ASSERT_EQ(program.kest->Start(), 0);

    ASSERT_TRUE(peer.AcceptAndAnswerSelect(10000));
    {
        std::unique_lock<std::mutex> guard(program.lock);
        EXPECT_TRUE(program.changed.wait_for(guard, 5s, [&] { return program.states.size() >= 2; }));
        EXPECT_EQ(program.syncAtConnect, HSMS_ERR_SYNC_ON_RECEIVE_THREAD);
        EXPECT_LT(program.syncAtConnectMs, 500u);
        ASSERT_GE(program.states.size(), 2u);
        EXPECT_EQ(program.states[0], "state_Connect");
        EXPECT_EQ(program.states[1], "state_Select");
    }
    program.kest->Release();
}

// A Kest equipment (device id 1) answers a host's message for device id 2
// with S9F1 under system bytes of its own; the Quenlet host hears it.
TEST(KestPeer, S9F1ForAForeignDeviceIdReachesAQuenletUser)
{
    KestProgram equipment;
    equipment.kest = CreateKest();
    ASSERT_NE(equipment.kest, nullptr);
    equipment.kest->SetParam("PassiveMode", "1");
    equipment.kest->SetParam("DeviceID", "1");
    int port = 0;
    for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
        const int candidate = ScriptedPeer::FreePort();
        equipment.kest->SetParam("Port", std::to_string(candidate).c_str());
        if (equipment.kest->Start() == 0)
            port = candidate;
    }
    ASSERT_GT(port, 0);

    Program host;
    void* comm = QL_CreateCommObject();
    ASSERT_NE(comm, nullptr);
    QL_SetCallbackObject(comm, Record, RecordState, &host);
    ASSERT_EQ(QL_Start(comm, 5000, 10000, 5000, 10000, 0, 0, port, 2, "127.0.0.1"), 0);
    ASSERT_TRUE(host.WaitState(QL_STATE_SELECT, 10000));

    SECS_MSG_INFO info{1, 1, 1, 0, {0}};
    void* body = EmptyBody();
    ASSERT_EQ(QL_SendAsyncMessage(comm, &info, body), 0);
    QL_DelereDataObject(body);
    {
        std::unique_lock<std::mutex> guard(host.lock);
        ASSERT_TRUE(host.changed.wait_for(guard, 5s, [&] { return !host.received.empty(); }));
        EXPECT_EQ(host.received[0].stream, 9);
        EXPECT_EQ(host.received[0].function, 1);
        EXPECT_NE(host.received[0].systemBytes, info.systemBytes);
    }
    QL_ReleaseCommObject(comm);
    equipment.kest->Release();
}

}  // namespace
