// Releasing an object while other threads are inside its sends, through each
// layer (the engine, Kest, Quenlet), from the program's thread and from
// inside a callback: every send in progress returns soon with 39013, far
// below T3 and T8; the release returns; a send begun after the release began
// fails at once; nothing crashes. Each case runs several rounds.

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "halvane/CHalvaneExport.h"
#include "kest/CKestExport.h"
#include "platform/Event.h"
#include "quenlet/quenlet.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/kest/support/LibraryObjects.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The engine's "no transport": the object is being released.
constexpr int kReleased = 39013;
// T3 and T8 where the layer takes them: far above every bound below.
constexpr int kTimerMs = 60000;
// Every send in progress and the release itself end within this much of the
// release's call: below even the default T8 (5 s) that Quenlet runs with.
constexpr int kBoundMs = 3000;
// A send begun after the release began fails at once.
constexpr int kAtOnceMs = 1000;
// A frame the peer, which reads nothing, cannot take (the socket buffers
// hold a few MiB); below the largest item, 16 MiB.
constexpr size_t kStallBytes = 12u << 20;
// Rounds per case: a stalled frame takes longer to set up.
constexpr int kRounds = 12;
// Stalled cases run 3 rounds instead of 12, since each one first pushes a 12 MiB frame into a full
// socket.
constexpr int kStalledRounds = 3;

enum class Layer { Halvane, Kest, Quenlet };
enum class Wait {
    SyncReply,       // SendSync waiting for a reply that never comes
    SyncInCallback,  // the same, inside the receive callback
    AsyncStalled,    // SendAsync behind a frame the peer does not take
    ReplyStalled,    // SendReply behind it
    SyncStalled,     // SendSync behind it
};
// Callback means the object is released inside its own receive callback, set off by a frame from
// the peer.
enum class From { Program, Callback };

// The three stalled waits shrink the peer's receive buffer. They also start one large send before
// the sends under test.
bool IsStalled(Wait wait)
{
    return wait == Wait::AsyncStalled || wait == Wait::ReplyStalled || wait == Wait::SyncStalled;
}

int64_t MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A function-local static, so the 12 MiB text is built once per process. Its initialisation is
// thread-safe even when several sender threads ask for it first.
const std::string& BigText()
{
    static const std::string text(kStallBytes, 'x');
    return text;
}

// What the object's callbacks saw, and what they do. Any thread.
struct Probe {
    From from = From::Program;
    std::function<void()> release;
    std::function<int()> sendSmall;  // one small SendAsync
    std::function<int()> sendSync;   // one small SendSync

    std::mutex lock;
    std::condition_variable changed;
    // Guarded by lock; WaitPrimaries waits on changed for it. Each entry is a system-bytes value
    // that SendReply can answer.
    std::vector<uint32_t> primaries;  // system bytes of each S1F1 W received

    // Set by the test just before the release. OnState then treats a disconnect as caused by the
    // release.
    std::atomic<bool> releasing{false};
    platform::ManualResetEvent releaseReturned;
    platform::ManualResetEvent releasingCallbackDone;
    // The first send made in a callback once the release began.
    std::atomic<int> lateResult{-1};
    // lateResult stays -1 until a late send is recorded. lateMs holds how long that send took.
    std::atomic<int64_t> lateMs{-1};
    // The SendSync made inside the receive callback.
    std::atomic<int> callbackSyncResult{-1};
    platform::ManualResetEvent callbackSyncReturned;

    // For stream 2 function 17 in the Callback case, releaseReturned is set right after release
    // returns, before the late send. The test's bound then covers the release alone. The late send
    // that follows is, by construction, begun after the release began. The stream 2 function 19
    // branch blocks this callback in SendSync, which is the SyncInCallback wait.
    void OnReceive(int stream, int function, uint32_t systemBytes)
    {
        if (stream == 1 && function == 1) {
            std::lock_guard<std::mutex> guard(lock);
            primaries.push_back(systemBytes);
            changed.notify_all();
        } else if (stream == 2 && function == 17 && from == From::Callback) {
            release();
            releaseReturned.Set();
            SendLate();
            releasingCallbackDone.Set();
        } else if (stream == 2 && function == 19) {
            callbackSyncResult.store(sendSync());
            callbackSyncReturned.Set();
        }
    }

    // A disconnect reported while releasing is set gives one more chance to send after the release
    // began.
    void OnState(bool disconnect)
    {
        if (disconnect && releasing.load())
            SendLate();
    }

    // compare_exchange from -1 keeps only the first late send's result and time. A second one,
    // from a disconnect after a callback release for example, is ignored.
    void SendLate()
    {
        const auto start = Clock::now();
        const int result = sendSmall();
        int none = -1;
        if (lateResult.compare_exchange_strong(none, result))
            lateMs.store(MsSince(start));
    }

    // Returns a copy of what has arrived, even on timeout; the caller checks the size.
    std::vector<uint32_t> WaitPrimaries(size_t count, int timeoutMs)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                         [&] { return primaries.size() >= count; });
        return primaries;
    }
};

// One started passive object of a layer, driven alike whatever the layer.
class Object {
public:
    // The same five operations for every layer. Each returns that layer's result code, 0 on
    // success.
    virtual ~Object() = default;
    virtual ::testing::AssertionResult Start(Probe& probe, int port) = 0;
    virtual int SendSync() = 0;
    virtual int SendAsync(bool big) = 0;
    virtual int SendReply(uint32_t systemBytes) = 0;
    virtual void Release() = 0;
};

// A receive is read as a header only when its first parameter is exactly one header long. Any
// other length is ignored.
int EngineEvent(const char* name, const void* param1, int len1, const void* param2, int,
                void* user)
{
    auto* probe = static_cast<Probe*>(user);
    if (std::strcmp(name, "whenever_Receive") == 0 && len1 == sizeof(HSMS_MSG_HEAD)) {
        const auto* head = static_cast<const HSMS_MSG_HEAD*>(param1);
        probe->OnReceive(head->stream, head->function, head->GetSystemBytes());
    } else if (std::strcmp(name, "whenever_State") == 0 && param2 != nullptr) {
        probe->OnState(std::strcmp(static_cast<const char*>(param2), "state_Disconnect") == 0);
    }
    return 0;
}

// T3 and T8 are set to kTimerMs (60 s). A send that ends within kBoundMs (3 s) therefore ended
// because of the release, not a timer.
class EngineObject final : public Object {
public:
    ::testing::AssertionResult Start(Probe& probe, int port) override
    {
        m_engine = CreateEngine();
        if (m_engine == nullptr)
            return ::testing::AssertionFailure() << "libHalvane.so is missing";
        const std::string portText = std::to_string(port);
        const std::string timer = std::to_string(kTimerMs);
        m_engine->SetParam("PassiveMode", "1");
        m_engine->SetParam("Port", portText.c_str());
        m_engine->SetParam("T3", timer.c_str());
        m_engine->SetParam("T8", timer.c_str());
        m_engine->RegisterCallback("whenever_Receive", EngineEvent, &probe);
        m_engine->RegisterCallback("whenever_State", EngineEvent, &probe);
        if (const int64_t result = m_engine->Start(); result != 0)
            return ::testing::AssertionFailure() << "engine Start " << result;
        return ::testing::AssertionSuccess();
    }
    int SendSync() override
    {
        HSMS_MSG_HEAD head = Head(1, 1, true);
        HSMS_MSG_HEAD reply;
        void* data = nullptr;
        int length = 0;
        const int result =
            static_cast<int>(m_engine->SendSync(&head, "\x01\x00", 2, &reply, &data, &length));
        if (result == 0)
            m_engine->FreeData(data);
        return result;
    }
    int SendAsync(bool big) override
    {
        HSMS_MSG_HEAD head = Head(6, 11, false);
        // The explicit length 2 is needed because the body holds a zero byte; without it the
        // string would stop short.
        const std::string small("\x01\x00", 2);
        const std::string& body = big ? BigText() : small;
        return static_cast<int>(
            m_engine->SendAsync(&head, body.data(), static_cast<int>(body.size())));
    }
    int SendReply(uint32_t systemBytes) override
    {
        // The header carries the system bytes of a received primary, so it answers that message.
        HSMS_MSG_HEAD head = Head(1, 2, false);
        head.SetSystemBytes(static_cast<int>(systemBytes));
        return static_cast<int>(m_engine->SendReply(head, "\x01\x00", 2));
    }
    void Release() override { m_engine->Release(); }

private:
    static HSMS_MSG_HEAD Head(int stream, int function, bool wbit)
    {
        HSMS_MSG_HEAD head;
        head.stream = static_cast<uint8_t>(stream);
        head.function = static_cast<uint8_t>(function);
        head.SetWbit(wbit);
        return head;
    }

    CHalvaneExport* m_engine = nullptr;
};

// Kest hands a receive over as text. It is used only when all four numbers parse. System bytes are
// read as long long and cut to 32 bits.
void KestEvent(const char* name, void*, void* param2, void* user)
{
    auto* probe = static_cast<Probe*>(user);
    if (param2 == nullptr)
        return;
    const char* text = static_cast<const char*>(param2);
    if (std::strcmp(name, "whenever_Receive") == 0) {
        int stream = 0;
        int function = 0;
        int wbit = 0;
        long long systemBytes = 0;
        // A receive text that does not give four fields is dropped without a probe call.
        if (std::sscanf(text, "%d %d %d %lld", &stream, &function, &wbit, &systemBytes) == 4)
            probe->OnReceive(stream, function, static_cast<uint32_t>(systemBytes));
    } else if (std::strcmp(name, "whenever_State") == 0) {
        probe->OnState(std::strcmp(text, "state_Disconnect") == 0);
    }
}

class KestObject final : public Object {
public:
    ::testing::AssertionResult Start(Probe& probe, int port) override
    {
        m_kest = CreateKest();
        if (m_kest == nullptr)
            return ::testing::AssertionFailure() << "libKest.so is missing";
        const std::string portText = std::to_string(port);
        const std::string timer = std::to_string(kTimerMs);
        m_kest->RegisterCallback("whenever_Receive", KestEvent, &probe);
        m_kest->RegisterCallback("whenever_State", KestEvent, &probe);
        m_kest->SetParam("PassiveMode", "1");
        m_kest->SetParam("Port", portText.c_str());
        m_kest->SetParam("DeviceID", "0");
        m_kest->SetParam("T3", timer.c_str());
        m_kest->SetParam("T8", timer.c_str());
        if (const int result = m_kest->Start(); result != 0)
            return ::testing::AssertionFailure() << "Kest Start " << result;
        return ::testing::AssertionSuccess();
    }
    int SendSync() override
    {
        char* reply = nullptr;
        const int result = m_kest->SendSync(1, 1, true, "L", &reply);
        if (result == 0)
            m_kest->FreeData(reply);
        return result;
    }
    int SendAsync(bool big) override
    {
        if (!big)
            return m_kest->SendAsync(6, 11, false, "L");
        // Built once per process, like BigText, and kept for every later large send.
        static const std::string text = "A " + BigText();
        return m_kest->SendAsync(6, 11, false, text.c_str());
    }
    int SendReply(uint32_t systemBytes) override
    {
        return m_kest->SendReply(1, 2, static_cast<int>(systemBytes), "L");
    }
    void Release() override { m_kest->Release(); }

private:
    CKestExport* m_kest = nullptr;
};

// The data object is deleted before the probe may release the object.
void QuenletReceive(void*, SECS_MSG_INFO info, void* data, void* user)
{
    QL_DelereDataObject(data);
    static_cast<Probe*>(user)->OnReceive(info.stream, info.function, info.systemBytes);
}

void QuenletState(int state, void* user)
{
    static_cast<Probe*>(user)->OnState(state == QL_STATE_DISCONNECT);
}

// A data object for one send, deleted with it.
class DataObject {
public:
    explicit DataObject(bool big) : m_data(QL_CreateDataObject())
    {
        if (big)
            QL_DataItemAddAscii(m_data, static_cast<int>(BigText().size()), BigText().data());
        else
            QL_DataItemAddList(m_data, 0);
    }
    ~DataObject() { QL_DelereDataObject(m_data); }
    DataObject(const DataObject&) = delete;
    DataObject& operator=(const DataObject&) = delete;
    void* Get() const { return m_data; }

private:
    void* m_data;
};

class QuenletObject final : public Object {
public:
    ::testing::AssertionResult Start(Probe& probe, int port) override
    {
        m_comm = QL_CreateCommObject();
        if (m_comm == nullptr)
            return ::testing::AssertionFailure() << "no Quenlet object";
        QL_SetCallbackObject(m_comm, QuenletReceive, QuenletState, &probe);
        // kTimerMs is passed in the same place QuenletSoakTest passes its T3.
        if (const int result = QL_Start(m_comm, kTimerMs, 10000, 5000, 10000, 0, 1, port, 0, "");
            result != 0)
            return ::testing::AssertionFailure() << "QL_Start " << result;
        return ::testing::AssertionSuccess();
    }
    int SendSync() override
    {
        const DataObject data(false);
        SECS_MSG_INFO info = {1, 1, 1, 0, {0}};
        SECS_MSG_INFO replyInfo;
        void* reply = nullptr;
        const int result = QL_SendSyncMessage(m_comm, &info, data.Get(), &replyInfo, &reply);
        // Only a successful sync send yields a reply object to delete.
        if (result == 0)
            QL_DelereDataObject(reply);
        return result;
    }
    int SendAsync(bool big) override
    {
        const DataObject data(big);
        SECS_MSG_INFO info = {6, 11, 0, 0, {0}};
        return QL_SendAsyncMessage(m_comm, &info, data.Get());
    }
    int SendReply(uint32_t systemBytes) override
    {
        const DataObject data(false);
        const SECS_MSG_INFO info = {1, 2, 0, systemBytes, {0}};
        return QL_SendReplyMessage(m_comm, info, data.Get());
    }
    void Release() override { QL_ReleaseCommObject(m_comm); }

private:
    void* m_comm = nullptr;
};

// Gives a null pointer only for a value outside the three layers.
std::unique_ptr<Object> MakeObject(Layer layer)
{
    switch (layer) {
    case Layer::Halvane: return std::make_unique<EngineObject>();
    case Layer::Kest: return std::make_unique<KestObject>();
    case Layer::Quenlet: return std::make_unique<QuenletObject>();
    }
    return nullptr;
}

// Reads frames until count data messages S1F1 W from the object came.
bool ReadPrimaries(ScriptedPeer& peer, int count)
{
    const auto end = Clock::now() + 10s;
    while (count > 0 && Clock::now() < end) {
        const auto frame = peer.Read(1000);
        if (frame && frame->size() >= 10 && (*frame)[5] == 0 && ((*frame)[2] & 0x7F) == 1 &&
            (*frame)[3] == 1)
            --count;
    }
    return count == 0;
}

// Waits until the object's frame has filled what the peer's socket holds:
// bytes came, and then no more for a while.
bool WaitStalled(int fd)
{
    int last = -1;
    auto still = Clock::now();
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
        int queued = 0;
        if (::ioctl(fd, FIONREAD, &queued) != 0)
            return false;
        if (queued != last) {
            last = queued;
            still = Clock::now();
        } else if (queued > 0 && Clock::now() - still > 200ms) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// The threads that send, joined when the round ends.
struct Senders {
    std::vector<std::future<int>> results;
    std::vector<std::thread> threads;

    ~Senders()
    {
        for (std::thread& thread : threads)
            thread.join();
    }
};

struct ReleaseCase {
    const char* name;
    Layer layer;
    Wait wait;
    From from;
};

// Makes gtest print a parameter as its case name in failure messages.
void PrintTo(const ReleaseCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReleaseWhileSending : public ::testing::TestWithParam<ReleaseCase> {
protected:
    void RunRound(int round);
};

void ReleaseWhileSending::RunRound(int round)
{
    const ReleaseCase& c = GetParam();
    Probe probe;
    probe.from = c.from;
    // Shared, so the probe's functions and every sender thread keep the wrapper alive until the
    // round ends. Only Release tears the object down.
    const std::shared_ptr<Object> object = MakeObject(c.layer);
    probe.release = [object] { object->Release(); };
    probe.sendSmall = [object] { return object->SendAsync(false); };
    probe.sendSync = [object] { return object->SendSync(); };
    const int port = ScriptedPeer::FreePort();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(object->Start(probe, port));

    ScriptedPeer peer;
    // Set before connecting, so the small buffer applies to this connection.
    if (IsStalled(c.wait))
        peer.SetReceiveBuffer(4096);
    ASSERT_TRUE(peer.ConnectAndSelect(port, 1));
    // Two primaries for the replies to answer.
    ASSERT_TRUE(peer.Send({Frame("00 00 81 01 00 00 00 00 01 00"),
                           Frame("00 00 81 01 00 00 00 00 01 01")}));
    const std::vector<uint32_t> primaries = probe.WaitPrimaries(2, 10000);
    ASSERT_EQ(primaries.size(), 2u);

    Senders senders;
    std::vector<std::future<int>>& sends = senders.results;
    // Each send runs as a packaged_task on its own thread. The future goes to results, which sends
    // refers to, and the thread goes to threads for the join.
    auto begin = [&senders](std::function<int()> send) {
        std::packaged_task<int()> task(std::move(send));
        senders.results.push_back(task.get_future());
        senders.threads.emplace_back(std::move(task));
    };
    if (IsStalled(c.wait)) {
        // The large frame goes first and must fill the peer's socket. The sends started next then
        // queue behind it.
        begin([object] { return object->SendAsync(true); });
        ASSERT_TRUE(WaitStalled(peer.Fd())) << "the large frame does not stall, round " << round;
    }
    // Two senders per case. SyncInCallback starts none here, since its send is made inside the
    // receive callback.
    for (int i = 0; i < 2; ++i) {
        switch (c.wait) {
        case Wait::SyncReply:
        case Wait::SyncStalled:
            begin([object] { return object->SendSync(); });
            break;
        case Wait::AsyncStalled:
            begin([object] { return object->SendAsync(false); });
            break;
        case Wait::ReplyStalled:
            begin([object, sb = primaries[i]] { return object->SendReply(sb); });
            break;
        case Wait::SyncInCallback:
            break;
        }
    }
    // For SyncReply, reading both primaries proves both sync sends went out and now wait for
    // replies. For SyncInCallback, the peer's frame makes the callback send one. The stalled cases
    // have nothing to read, so a pause lets the sends queue.
    if (c.wait == Wait::SyncReply) {
        ASSERT_TRUE(ReadPrimaries(peer, 2));
    } else if (c.wait == Wait::SyncInCallback) {
        ASSERT_TRUE(peer.Send(Frame("00 00 02 13 00 00 00 00 02 00")));
        ASSERT_TRUE(ReadPrimaries(peer, 1));
    } else {
        std::this_thread::sleep_for(300ms);  // they are queued behind the stalled frame
    }
    // A zero wait checks that no send finished before the release.
    for (auto& send : sends)
        ASSERT_EQ(send.wait_for(0ms), std::future_status::timeout) << "a send did not wait";

    // Taken before the flag and the release, so every bound below counts from the start of the
    // release.
    const auto released = Clock::now();
    probe.releasing.store(true);
    // In the Program case the release runs on the test thread and must itself end within the
    // bound.
    if (c.from == From::Program) {
        object->Release();
        EXPECT_LT(MsSince(released), kBoundMs) << "the release, round " << round;
    } else {
        ASSERT_TRUE(peer.Send(Frame("00 00 02 11 00 00 00 00 02 01")));
        ASSERT_TRUE(probe.releaseReturned.Wait(kBoundMs)) << "the release hangs, round " << round;
    }
    // left shrinks as time passes. If 1200 ms have gone since the release, each remaining future
    // gets at most 1800 ms. Once the bound has passed, left is negative and wait_for returns at
    // once.
    for (size_t i = 0; i < sends.size(); ++i) {
        const auto left = std::chrono::milliseconds(kBoundMs) - (Clock::now() - released);
        ASSERT_EQ(sends[i].wait_for(left), std::future_status::ready)
            << "send " << i << " still waits, round " << round;
        EXPECT_EQ(sends[i].get(), kReleased) << "send " << i << ", round " << round;
    }
    // The sync send blocked inside the receive callback must also end with kReleased.
    if (c.wait == Wait::SyncInCallback) {
        ASSERT_TRUE(probe.callbackSyncReturned.Wait(kBoundMs)) << round;
        EXPECT_EQ(probe.callbackSyncResult.load(), kReleased) << round;
    }
    EXPECT_LT(MsSince(released), kBoundMs) << "round " << round;
    // A callback release always makes one late send. So the test waits for that callback to
    // finish, then checks the port closed and that a result was recorded.
    if (c.from == From::Callback) {
        ASSERT_TRUE(probe.releasingCallbackDone.Wait(kBoundMs)) << round;
        EXPECT_TRUE(ScriptedPeer::PortCloses(port, 10000)) << "the object stays, round " << round;
        EXPECT_NE(probe.lateResult.load(), -1) << round;
    }
    // In the Program case a late result exists only if a disconnect callback came while releasing.
    // It is checked only then.
    if (probe.lateResult.load() != -1) {
        EXPECT_EQ(probe.lateResult.load(), kReleased) << "a send after the release began";
        EXPECT_LT(probe.lateMs.load(), kAtOnceMs) << "a send after the release began";
    }
}

TEST_P(ReleaseWhileSending, EverySendReturnsAndTheReleaseToo)
{
    const int rounds = IsStalled(GetParam().wait) ? kStalledRounds : kRounds;
    for (int round = 0; round < rounds; ++round) {
        RunRound(round);
        // A failed ASSERT returns only from RunRound, so the loop checks here and stops at the
        // first round that failed fatally.
        if (HasFatalFailure())
            return;
    }
}

// Nine cases per layer, 27 in all. SyncInCallback runs only with Program, since its release cannot
// wait inside the callback that is blocked in the send.
const ReleaseCase kCases[] = {
    {"Halvane_SyncReply_Program", Layer::Halvane, Wait::SyncReply, From::Program},
    {"Halvane_SyncReply_Callback", Layer::Halvane, Wait::SyncReply, From::Callback},
    {"Halvane_SyncInCallback_Program", Layer::Halvane, Wait::SyncInCallback, From::Program},
    {"Halvane_AsyncStalled_Program", Layer::Halvane, Wait::AsyncStalled, From::Program},
    {"Halvane_AsyncStalled_Callback", Layer::Halvane, Wait::AsyncStalled, From::Callback},
    {"Halvane_ReplyStalled_Program", Layer::Halvane, Wait::ReplyStalled, From::Program},
    {"Halvane_ReplyStalled_Callback", Layer::Halvane, Wait::ReplyStalled, From::Callback},
    {"Halvane_SyncStalled_Program", Layer::Halvane, Wait::SyncStalled, From::Program},
    {"Halvane_SyncStalled_Callback", Layer::Halvane, Wait::SyncStalled, From::Callback},
    {"Kest_SyncReply_Program", Layer::Kest, Wait::SyncReply, From::Program},
    {"Kest_SyncReply_Callback", Layer::Kest, Wait::SyncReply, From::Callback},
    {"Kest_SyncInCallback_Program", Layer::Kest, Wait::SyncInCallback, From::Program},
    {"Kest_AsyncStalled_Program", Layer::Kest, Wait::AsyncStalled, From::Program},
    {"Kest_AsyncStalled_Callback", Layer::Kest, Wait::AsyncStalled, From::Callback},
    {"Kest_ReplyStalled_Program", Layer::Kest, Wait::ReplyStalled, From::Program},
    {"Kest_ReplyStalled_Callback", Layer::Kest, Wait::ReplyStalled, From::Callback},
    {"Kest_SyncStalled_Program", Layer::Kest, Wait::SyncStalled, From::Program},
    {"Kest_SyncStalled_Callback", Layer::Kest, Wait::SyncStalled, From::Callback},
    {"Quenlet_SyncReply_Program", Layer::Quenlet, Wait::SyncReply, From::Program},
    {"Quenlet_SyncReply_Callback", Layer::Quenlet, Wait::SyncReply, From::Callback},
    {"Quenlet_SyncInCallback_Program", Layer::Quenlet, Wait::SyncInCallback, From::Program},
    {"Quenlet_AsyncStalled_Program", Layer::Quenlet, Wait::AsyncStalled, From::Program},
    {"Quenlet_AsyncStalled_Callback", Layer::Quenlet, Wait::AsyncStalled, From::Callback},
    {"Quenlet_ReplyStalled_Program", Layer::Quenlet, Wait::ReplyStalled, From::Program},
    {"Quenlet_ReplyStalled_Callback", Layer::Quenlet, Wait::ReplyStalled, From::Callback},
    {"Quenlet_SyncStalled_Program", Layer::Quenlet, Wait::SyncStalled, From::Program},
    {"Quenlet_SyncStalled_Callback", Layer::Quenlet, Wait::SyncStalled, From::Callback},
};

// Test names use the case name, as in the other parameterised suite.
INSTANTIATE_TEST_SUITE_P(EveryLayerSendAndCaller, ReleaseWhileSending, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
