// A reply to a message of a connection that has ended never goes out on a
// later connection, through each layer (the engine, Kest, Quenlet): tried
// again after 27012, it stays refused; when the next peer numbers its
// messages anew and sends the same system bytes, the late reply to the
// first message is refused and the next peer gets exactly its own reply,
// whether that is made inside its message's callback or, in the order the
// messages were handed over, after the callbacks.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "halvane/CHalvaneExport.h"
#include "halvane/commonfunc/HSMS_MSG_HEAD.h"
#include "kest/CKestExport.h"
#include "platform/Event.h"
#include "quenlet/quenlet.h"
#include "tests/halvane/support/FakeTransport.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/kest/support/LibraryObjects.h"

namespace {

constexpr int kWaitMs = 10000;
// How long a peer listens for a reply that must not come.
constexpr int kQuietMs = 500;
constexpr int kRefused = 27012;

enum class Layer { Halvane, Kest, Quenlet };

const char* Name(Layer layer)
{
    switch (layer) {
    case Layer::Halvane: return "engine";
    case Layer::Kest: return "Kest";
    case Layer::Quenlet: return "Quenlet";
    }
    return "";
}

// What the program's callbacks saw, and what it does inside its receive
// callback. Any thread.
struct User {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<uint32_t> received;  // system bytes, in delivery order
    size_t handled = 0;              // receive callbacks that have returned
    int disconnects = 0;
    // Runs inside the receive callback of the message at that index.
    std::function<void(size_t index, uint32_t systemBytes)> inside;
    // The layer's reply: S1F2 with one U1 item, tag, under those system bytes.
    std::function<int(uint32_t systemBytes, uint8_t tag)> reply;

    void OnReceive(uint32_t systemBytes)
    {
        size_t index = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            index = received.size();
            received.push_back(systemBytes);
        }
        changed.notify_all();
        if (inside)
            inside(index, systemBytes);
        {
            std::lock_guard<std::mutex> guard(lock);
            ++handled;
        }
        changed.notify_all();
    }
    void OnState(bool disconnect)
    {
        if (!disconnect)
            return;
        {
            std::lock_guard<std::mutex> guard(lock);
            ++disconnects;
        }
        changed.notify_all();
    }
    bool Wait(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(kWaitMs), done);
    }
    bool WaitReceived(size_t count) { return Wait([&] { return received.size() >= count; }); }
    bool WaitHandled(size_t count) { return Wait([&] { return handled >= count; }); }
    bool WaitDisconnects(int count) { return Wait([&] { return disconnects >= count; }); }
};

int EngineEvent(const char* name, const void* param1, int len1, const void* param2, int,
                void* user)
{
    auto* u = static_cast<User*>(user);
    if (std::strcmp(name, "whenever_Receive") == 0 && len1 == static_cast<int>(sizeof(HSMS_MSG_HEAD))) {
        HSMS_MSG_HEAD head;
        std::memcpy(&head, param1, sizeof head);
        u->OnReceive(head.GetSystemBytes());
    } else if (std::strcmp(name, "whenever_State") == 0 && param2 != nullptr) {
        u->OnState(std::strcmp(static_cast<const char*>(param2), "state_Disconnect") == 0);
    }
    return 0;
}

void KestEvent(const char* name, void*, void* param2, void* user)
{
    auto* u = static_cast<User*>(user);
    if (param2 == nullptr)
        return;
    const char* text = static_cast<const char*>(param2);
    if (std::strcmp(name, "whenever_Receive") == 0) {
        // The message list text begins with stream, function, W-bit and system bytes.
        int stream = 0, function = 0, wbit = 0;
        unsigned systemBytes = 0;
        if (std::sscanf(text, "%d %d %d %u", &stream, &function, &wbit, &systemBytes) == 4)
            u->OnReceive(systemBytes);
    } else if (std::strcmp(name, "whenever_State") == 0) {
        u->OnState(std::strcmp(text, "state_Disconnect") == 0);
    }
}

void QuenletReceive(void*, SECS_MSG_INFO info, void* data, void* user)
{
    QL_DelereDataObject(data);
    static_cast<User*>(user)->OnReceive(info.systemBytes);
}

void QuenletState(int state, void* user)
{
    static_cast<User*>(user)->OnState(state == QL_STATE_DISCONNECT);
}

// One passive object of a layer, with the user's callbacks and reply.
class Program {
public:
    Program(Layer layer, User& user) : m_layer(layer) { Create(user); }
    ~Program() { Release(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The port it listens on, 0 when it could not start.
    int StartPassive()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int port = ScriptedPeer::FreePort();
            if (port > 0 && Start(port) == 0)
                return port;
        }
        return 0;
    }

private:
    void Create(User& user)
    {
        switch (m_layer) {
        case Layer::Halvane:
            m_engine = CreateEngine();
            if (m_engine == nullptr)
                return;
            m_engine->RegisterCallback("whenever_Receive", EngineEvent, &user);
            m_engine->RegisterCallback("whenever_State", EngineEvent, &user);
            user.reply = [engine = m_engine](uint32_t systemBytes, uint8_t tag) {
                HSMS_MSG_HEAD head;
                head.Clear();
                head.stream = 1;
                head.function = 2;
                head.SetSystemBytes(static_cast<int>(systemBytes));
                const uint8_t body[] = {0xA5, 0x01, tag};
                return static_cast<int>(engine->SendReply(head, body, sizeof body));
            };
            return;
        case Layer::Kest:
            m_kest = CreateKest();
            if (m_kest == nullptr)
                return;
            m_kest->RegisterCallback("whenever_Receive", KestEvent, &user);
            m_kest->RegisterCallback("whenever_State", KestEvent, &user);
            m_kest->SetParam("DeviceID", "0");
            user.reply = [kest = m_kest](uint32_t systemBytes, uint8_t tag) {
                const std::string item = "U1 " + std::to_string(tag);
                return kest->SendReply(1, 2, static_cast<int>(systemBytes), item.c_str());
            };
            return;
        case Layer::Quenlet:
            m_comm = QL_CreateCommObject();
            if (m_comm == nullptr)
                return;
            QL_SetCallbackObject(m_comm, QuenletReceive, QuenletState, &user);
            user.reply = [comm = m_comm](uint32_t systemBytes, uint8_t tag) {
                SECS_MSG_INFO info{1, 2, 0, systemBytes, {0}};
                void* data = QL_CreateDataObject();
                QL_DataItemAddU1(data, 1, &tag);
                const int result = QL_SendReplyMessage(comm, info, data);
                QL_DelereDataObject(data);
                return result;
            };
            return;
        }
    }

    int64_t Start(int port)
    {
        const std::string portText = std::to_string(port);
        switch (m_layer) {
        case Layer::Halvane:
            if (m_engine == nullptr)
                return -1;
            m_engine->SetParam("PassiveMode", "1");
            m_engine->SetParam("Port", portText.c_str());
            return m_engine->Start();
        case Layer::Kest:
            if (m_kest == nullptr)
                return -1;
            m_kest->SetParam("PassiveMode", "1");
            m_kest->SetParam("Port", portText.c_str());
            return m_kest->Start();
        case Layer::Quenlet:
            if (m_comm == nullptr)
                return -1;
            return QL_Start(m_comm, 45000, 10000, 5000, 10000, 0, 1, port, 0, "");
        }
        return -1;
    }

    void Release()
    {
        if (m_engine != nullptr)
            m_engine->Release();
        if (m_kest != nullptr)
            m_kest->Release();
        if (m_comm != nullptr)
            QL_ReleaseCommObject(m_comm);
        m_engine = nullptr;
        m_kest = nullptr;
        m_comm = nullptr;
    }

    const Layer m_layer;
    CHalvaneExport* m_engine = nullptr;
    CKestExport* m_kest = nullptr;
    void* m_comm = nullptr;
};

std::vector<uint8_t> S1F1(uint32_t systemBytes)
{
    return Frame("00 00 81 01 00 00 " + SbHex(systemBytes));
}

// The reply a peer expects for its S1F1 with those system bytes.
std::string S1F2(uint32_t systemBytes, uint8_t tag)
{
    return "00 00 01 02 00 00 " + SbHex(systemBytes) + " A5 01 " + Hex(&tag, 1);
}

// Every frame the peer gets until it has heard nothing for kQuietMs.
std::vector<std::string> Remaining(ScriptedPeer& peer)
{
    std::vector<std::string> frames;
    while (const auto frame = peer.Read(kQuietMs))
        frames.push_back(Hex(*frame));
    return frames;
}

constexpr Layer kLayers[] = {Layer::Halvane, Layer::Kest, Layer::Quenlet};

// Peer A sends S1F1 W and closes before it is answered; its reply is
// refused, and again when tried after peer B has come up.
TEST(ReplyAcrossConnections, ARefusedReplyStaysRefusedWhenTriedAgainOnTheNextConnection)
{
    constexpr uint32_t kSb = 0x10;
    for (const bool insideCallback : {false, true}) {
        for (const Layer layer : kLayers) {
            SCOPED_TRACE(std::string(Name(layer)) + (insideCallback ? ", inside" : ", after") +
                         " the callback");
            User user;
            platform::ManualResetEvent bSelected;
            std::vector<int> results;
            if (insideCallback) {
                // Waits until A has gone and B is up, then tries twice.
                user.inside = [&](size_t, uint32_t systemBytes) {
                    if (!bSelected.Wait(kWaitMs))
                        return;
                    results.push_back(user.reply(systemBytes, 'A'));
                    results.push_back(user.reply(systemBytes, 'A'));
                };
            }
            Program program(layer, user);
            const int port = program.StartPassive();
            ASSERT_GT(port, 0);
            {
                ScriptedPeer a;
                ASSERT_TRUE(a.ConnectAndSelect(port, 1));
                ASSERT_TRUE(a.Send(S1F1(kSb)));
                ASSERT_TRUE(user.WaitReceived(1));
            }
            if (!insideCallback) {
                ASSERT_TRUE(user.WaitDisconnects(1));
                results.push_back(user.reply(kSb, 'A'));
            }
            ScriptedPeer b;
            ASSERT_TRUE(b.ConnectAndSelect(port, 1));
            bSelected.Set();
            if (!insideCallback)
                results.push_back(user.reply(kSb, 'A'));
            ASSERT_TRUE(user.WaitHandled(1));
            EXPECT_EQ(results, (std::vector<int>{kRefused, kRefused}));
            EXPECT_EQ(Remaining(b), std::vector<std::string>{});
        }
    }
}

// How the program answers B's message, which carries the same system
// bytes as A's unanswered one.
enum class BReply {
    InsideAfterALate,   // inside B's callback, once A's late reply was refused
    InsideBeforeALate,  // inside B's callback, before A's late reply
    AfterInOrder,       // after the callbacks: A's late reply first, then B's
};

TEST(ReplyAcrossConnections, ALateReplyToAReusedSystemBytesValueIsRefusedAndBGetsItsOwn)
{
    constexpr uint32_t kSb = 7;
    const std::pair<BReply, const char*> cases[] = {
        {BReply::InsideAfterALate, "B inside its callback after A's late reply"},
        {BReply::InsideBeforeALate, "B inside its callback before A's late reply"},
        {BReply::AfterInOrder, "both after the callbacks, in order"},
    };
    for (const auto& [how, caseName] : cases) {
        for (const Layer layer : kLayers) {
            SCOPED_TRACE(std::string(Name(layer)) + ": " + caseName);
            User user;
            platform::ManualResetEvent aLateDone;
            int bResult = -1;
            if (how != BReply::AfterInOrder) {
                user.inside = [&](size_t index, uint32_t systemBytes) {
                    if (index != 1)
                        return;  // A's message is left unanswered here
                    if (how == BReply::InsideAfterALate)
                        aLateDone.Wait(kWaitMs);
                    bResult = user.reply(systemBytes, 'B');
                };
            }
            Program program(layer, user);
            const int port = program.StartPassive();
            ASSERT_GT(port, 0);
            {
                ScriptedPeer a;
                ASSERT_TRUE(a.ConnectAndSelect(port, 1));
                ASSERT_TRUE(a.Send(S1F1(kSb)));
                ASSERT_TRUE(user.WaitHandled(1));
            }
            ASSERT_TRUE(user.WaitDisconnects(1));
            // B numbers its messages anew: its S1F1 carries the same system bytes.
            ScriptedPeer b;
            ASSERT_TRUE(b.ConnectAndSelect(port, 1));
            ASSERT_TRUE(b.Send(S1F1(kSb)));
            ASSERT_TRUE(how == BReply::InsideBeforeALate ? user.WaitHandled(2)
                                                         : user.WaitReceived(2));
            EXPECT_EQ(user.reply(kSb, 'A'), kRefused);
            aLateDone.Set();
            if (how == BReply::AfterInOrder) {
                ASSERT_TRUE(user.WaitHandled(2));
                bResult = user.reply(kSb, 'B');
            }
            ASSERT_TRUE(user.WaitHandled(2));
            EXPECT_EQ(bResult, 0);
            EXPECT_EQ(Remaining(b), std::vector<std::string>{S1F2(kSb, 'B')});
        }
    }
}

}  // namespace
