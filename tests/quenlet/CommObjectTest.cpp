// Communication objects over a recording engine: what the exports hand to
// the engine, what they write back for the program, how engine events
// become the program's callbacks, and how release stops them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeEngine.h"
#include "quenlet/CHsmsObjectEx.h"
#include "quenlet/CSecsData.h"
#include "quenlet/quenlet.h"

namespace {

using namespace std::chrono_literals;

// Copies out the raw item bytes held by a CSecsData handle, so bodies compare as strings whatever
// zero bytes they contain.
std::string BytesOf(void* dataObject)
{
    const CMyString& buffer = static_cast<CSecsData*>(dataObject)->GetItemBuffer();
    return std::string(buffer.GetData(), static_cast<size_t>(buffer.GetLength()));
}

// Each test gets a communication object over its own recording engine, plus one data object
// holding the ASCII item hi. TearDown releases the object before deleting the data.
class QuenletComm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Building the object registers its event names with the engine, which
        // RegistersBothEventNamesOnce checks right after SetUp.
        handle = new CHsmsObjectEx(&engine);
        data = QL_CreateDataObject();
        QL_DataItemAddAscii(data, 2, "hi");
    }
    void TearDown() override
    {
        QL_ReleaseCommObject(handle);
        QL_DelereDataObject(data);
    }

    FakeEngine engine;
    void* handle = nullptr;
    void* data = nullptr;
};

// What the program's callbacks saw.
struct Seen {
    // Callbacks may come from engine threads, so every vector is filled under this lock.
    std::mutex lock;
    std::vector<int> states;
    std::vector<void*> users;
    std::vector<SECS_MSG_INFO> infos;
    std::vector<std::string> bodies;
    std::vector<void*> comms;
};

// Stands in for the program's receive callback. It records what arrived and then deletes the data
// object it was handed.
void RecordReceive(void* comm, SECS_MSG_INFO info, void* dataObject, void* user)
{
    Seen* seen = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> guard(seen->lock);
    seen->comms.push_back(comm);
    seen->infos.push_back(info);
    seen->bodies.push_back(BytesOf(dataObject));
    seen->users.push_back(user);
    QL_DelereDataObject(dataObject);
}

// Records each state code together with the user pointer it arrived with.
void RecordState(int state, void* user)
{
    Seen* seen = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> guard(seen->lock);
    seen->states.push_back(state);
    seen->users.push_back(user);
}

TEST_F(QuenletComm, RegistersBothEventNamesOnce)
{
    EXPECT_EQ(engine.Registrations("whenever_Receive"), 1);
    EXPECT_EQ(engine.Registrations("whenever_State"), 1);
}

TEST_F(QuenletComm, StartSendsEverySettingInOrderAsText)
{
    // 30 bytes and no zero byte within the first 24: only 24 are read.
    const char address[30] = {'1', '2', '7', '.', '0', '0', '0', '.', '0', '0', '0', '.',
                              '0', '0', '1', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                              'Y', 'Y', 'Y', 'Y', 'Y', 0};
    // QL_Start passes back whatever the engine's start returns, unchanged.
    engine.startResult = 39001;
    // The arguments after the handle go to T3, T5, T6, T7, nothing, PassiveMode, Port, DeviceID
    // and TcpAddress. So 99 appears in no setting, and 5 is sent as PassiveMode 1.
    EXPECT_EQ(QL_Start(handle, 500, -7, INT_MAX, 0, 99, 5, -1, -2, address), 39001);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Port", "-1"},       {"PassiveMode", "1"}, {"TcpAddress", "127.000.000.001xxxxxxxxx"},
        {"DeviceID", "-2"},   {"T3", "500"},        {"T5", "-7"},
        {"T6", "2147483647"}, {"T7", "0"},
    };
    EXPECT_EQ(engine.params, expected);
    EXPECT_EQ(engine.starts, 1);

    engine.params.clear();
    // A zero passive argument is sent as 0, and INT_MIN keeps its sign in the DeviceID text.
    EXPECT_EQ(QL_Start(handle, 1, 2, 3, 4, 5, 0, 5000, INT_MIN, "10.0.0.1"), 39001);
    ASSERT_EQ(engine.params.size(), 8u);
    EXPECT_EQ(engine.params[0].second, "5000");
    EXPECT_EQ(engine.params[1].second, "0");
    EXPECT_EQ(engine.params[2].second, "10.0.0.1");
    EXPECT_EQ(engine.params[3].second, "-2147483648");

    engine.params.clear();
    // A null address is sent as an empty TcpAddress rather than skipped, so all eight settings
    // still go out.
    QL_Start(handle, 1, 2, 3, 4, 5, 0, 5000, 0, nullptr);
    ASSERT_EQ(engine.params.size(), 8u);
    EXPECT_EQ(engine.params[2], (std::pair<std::string, std::string>{"TcpAddress", ""}));
}

TEST_F(QuenletComm, AsyncSendBuildsTheRecordAndReportsSystemBytes)
{
    SECS_MSG_INFO info;
    std::memset(&info, 0, sizeof info);
    info.stream = 0x181;   // only the low 8 bits are sent
    // 0x1FF also keeps only its low byte, 0xFF.
    info.function = 0x1FF;
    // A wbit of 3 is sent as 1; the later send with 0 goes out as 0.
    info.wbit = 3;
    // The 0xEE header bytes do not reach the record's device id, which comes out 0.
    std::memset(info.header, 0xEE, sizeof info.header);
    EXPECT_EQ(QL_SendAsyncMessage(handle, &info, data), 0);
    ASSERT_EQ(engine.asyncSent.size(), 1u);
    const HSMS_MSG_HEAD& head = engine.asyncSent[0].head;
    EXPECT_EQ(head.stream, 0x81);
    EXPECT_EQ(head.function, 0xFF);
    EXPECT_EQ(head.wbit, 1);
    EXPECT_EQ(head.GetDeviceId(), 0u);
    EXPECT_EQ(engine.asyncSent[0].body, BytesOf(data));
    // The recording engine's first assigned system bytes are 100, and QL_SendAsyncMessage writes
    // them back into info.
    EXPECT_EQ(info.systemBytes, 100u);

    // A failed send still reports the system bytes the engine took.
    engine.sendResult = 27012;
    info.wbit = 0;
    EXPECT_EQ(QL_SendAsyncMessage(handle, &info, data), 27012);
    EXPECT_EQ(info.systemBytes, 101u);
    EXPECT_EQ(engine.asyncSent[1].head.wbit, 0);
}

TEST_F(QuenletComm, ReplyTakesStreamFunctionAndSystemBytesNeverTheWbit)
{
    SECS_MSG_INFO info;
    std::memset(&info, 0, sizeof info);
    info.stream = 6;
    info.function = 12;
    info.wbit = 1;
    // A reply must carry the request's system bytes, so they are set here as 0x01020304 and read
    // back whole.
    info.systemBytes = 0x01020304;
    std::memset(info.header, 0xEE, sizeof info.header);
    // QL_SendReplyMessage takes info by value, so nothing is written back to the caller.
    EXPECT_EQ(QL_SendReplyMessage(handle, info, data), 0);
    ASSERT_EQ(engine.replies.size(), 1u);
    const HSMS_MSG_HEAD& head = engine.replies[0].head;
    EXPECT_EQ(head.stream, 6);
    EXPECT_EQ(head.function, 12);
    EXPECT_EQ(head.wbit, 0);
    EXPECT_EQ(head.GetSystemBytes(), 0x01020304u);
    EXPECT_EQ(engine.replies[0].body, BytesOf(data));
    // Replies go through their own engine call, not through the async send.
    EXPECT_TRUE(engine.asyncSent.empty());
}

TEST_F(QuenletComm, SyncSendHandsBackTheReplyAndFreesTheEngineBody)
{
    engine.syncReplyHead.stream = 1;
    engine.syncReplyHead.function = 14;
    engine.syncReplyHead.SetSystemBytes(100);
    engine.syncReplyHead.wbit = 1;
    // These are raw header bytes for the reply; the test checks only that they are copied byte for
    // byte into replyInfo.header.
    const uint8_t header[10] = {0, 7, 1, 14, 0, 0, 0, 0, 0, 100};
    std::memcpy(&engine.syncReplyHead.header, header, sizeof header);
    engine.syncReplyBody = std::string("\x01\x00", 2);

    SECS_MSG_INFO info;
    std::memset(&info, 0, sizeof info);
    info.stream = 1;
    info.function = 13;
    info.wbit = 1;
    SECS_MSG_INFO replyInfo;
    std::memset(&replyInfo, 0, sizeof replyInfo);
    // 77 is a marker showing that the reply's wbit is not written into replyInfo.
    replyInfo.wbit = 77;
    void* reply = nullptr;
    EXPECT_EQ(QL_SendSyncMessage(handle, &info, data, &replyInfo, &reply), 0);
    // The request's info receives the system bytes the engine assigned, 100, and replyInfo
    // receives the reply's own.
    EXPECT_EQ(info.systemBytes, 100u);
    EXPECT_EQ(replyInfo.stream, 1);
    EXPECT_EQ(replyInfo.function, 14);
    EXPECT_EQ(replyInfo.systemBytes, 100u);
    EXPECT_EQ(replyInfo.wbit, 77);  // left as it was
    EXPECT_EQ(std::memcmp(replyInfo.header, header, sizeof header), 0);
    // The reply body arrives as a new data object, which the caller deletes.
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(BytesOf(reply), engine.syncReplyBody);
    QL_DelereDataObject(reply);
    ASSERT_EQ(engine.handedOut.size(), 1u);
    // The body the engine handed out went back to it after being copied into the reply object.
    EXPECT_EQ(engine.freed, engine.handedOut);

    // Without outputs only the system bytes come back, and the body is freed.
    EXPECT_EQ(QL_SendSyncMessage(handle, &info, data, nullptr, nullptr), 0);
    EXPECT_EQ(info.systemBytes, 101u);
    ASSERT_EQ(engine.handedOut.size(), 2u);
    EXPECT_EQ(engine.freed, engine.handedOut);
}

TEST_F(QuenletComm, FailedSyncSendWritesOnlyTheSystemBytes)
{
    const struct {
        const char* name;
        int64_t syncResult;
        int replyLength;  // a length no copy can hold makes the copy fail
        int expected;
    } cases[] = {
        {"T3 expired", 39020, -1, 39020},
        {"rejected", 39022, -1, 39022},
        {"no memory for the reply copy", 0, INT_MAX, 39016},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.syncResult = c.syncResult;
        engine.syncReplyLength = c.replyLength;
        engine.syncReplyBody = "abc";
        engine.syncReplyHead.stream = 9;
        SECS_MSG_INFO info;
        std::memset(&info, 0, sizeof info);
        SECS_MSG_INFO replyInfo;
        // replyInfo is filled with 0xAB and reply points at it, so the checks below can tell that
        // neither output was touched.
        std::memset(&replyInfo, 0xAB, sizeof replyInfo);
        void* reply = &replyInfo;
        EXPECT_EQ(QL_SendSyncMessage(handle, &info, data, &replyInfo, &reply), c.expected);
        EXPECT_NE(info.systemBytes, 0u);
        EXPECT_EQ(reply, &replyInfo);
        EXPECT_EQ(replyInfo.stream, static_cast<int32_t>(0xABABABAB));
        EXPECT_EQ(replyInfo.header[9], 0xAB);
        // Whatever the engine handed out went back to it.
        EXPECT_EQ(engine.freed, engine.handedOut);
    }
}

TEST_F(QuenletComm, NullArgumentsAreRefusedWithoutWriting)
{
    SECS_MSG_INFO info;
    std::memset(&info, 0, sizeof info);
    void* reply = &info;
    // A null handle, info or data is refused with QL_ERR_NULL_HANDLE before anything reaches the
    // engine.
    EXPECT_EQ(QL_Start(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, "x"), QL_ERR_NULL_HANDLE);
    EXPECT_EQ(QL_SetCallbackObject(nullptr, nullptr, nullptr, nullptr), QL_ERR_NULL_HANDLE);
    EXPECT_EQ(QL_SendAsyncMessage(handle, nullptr, data), QL_ERR_NULL_HANDLE);
    EXPECT_EQ(QL_SendAsyncMessage(handle, &info, nullptr), QL_ERR_NULL_HANDLE);
    EXPECT_EQ(QL_SendSyncMessage(handle, nullptr, data, &info, &reply), QL_ERR_NULL_HANDLE);
    EXPECT_EQ(QL_SendSyncMessage(handle, &info, nullptr, &info, &reply), QL_ERR_NULL_HANDLE);
    EXPECT_EQ(QL_SendReplyMessage(handle, info, nullptr), QL_ERR_NULL_HANDLE);
    EXPECT_EQ(QL_SendReplyMessage(nullptr, info, data), QL_ERR_NULL_HANDLE);
    // The refused sync send left the reply pointer where it was.
    EXPECT_EQ(reply, &info);
    EXPECT_TRUE(engine.params.empty());
    EXPECT_TRUE(engine.asyncSent.empty());
    EXPECT_TRUE(engine.syncSent.empty());
    EXPECT_TRUE(engine.replies.empty());
}

TEST(QuenletCommNoEngine, EveryOperationAnswers100)
{
    // A communication object with no engine behind it still accepts callbacks, but it refuses
    // every engine operation with QL_ERR_NO_ENGINE.
    void* handle = new CHsmsObjectEx(nullptr);
    void* data = QL_CreateDataObject();
    SECS_MSG_INFO info;
    std::memset(&info, 0, sizeof info);
    info.systemBytes = 55;
    void* reply = &info;
    EXPECT_EQ(QL_Start(handle, 1, 2, 3, 4, 5, 1, 5000, 0, "127.0.0.1"), QL_ERR_NO_ENGINE);
    EXPECT_EQ(QL_SetCallbackObject(handle, RecordReceive, RecordState, nullptr), 0);
    EXPECT_EQ(QL_SendAsyncMessage(handle, &info, data), QL_ERR_NO_ENGINE);
    EXPECT_EQ(info.systemBytes, 0u);  // no system bytes were assigned
    // Resetting to 55 lets the sync send's own zeroing be seen.
    info.systemBytes = 55;
    EXPECT_EQ(QL_SendSyncMessage(handle, &info, data, &info, &reply), QL_ERR_NO_ENGINE);
    EXPECT_EQ(info.systemBytes, 0u);
    EXPECT_EQ(reply, &info);
    EXPECT_EQ(QL_SendReplyMessage(handle, info, data), QL_ERR_NO_ENGINE);
    QL_ReleaseCommObject(handle);
    QL_DelereDataObject(data);
}

// Builds a received-message header whose raw bytes the receive test compares with the header
// handed to the program.
HSMS_MSG_HEAD ReceivedHead()
{
    HSMS_MSG_HEAD head;
    head.stream = 3;
    head.function = 5;
    head.wbit = 1;
    head.SetDeviceId(7);
    head.SetSystemBytes(0x01020304);
    const uint8_t header[10] = {0, 7, 0x83, 5, 0, 0, 1, 2, 3, 4};
    std::memcpy(&head.header, header, sizeof header);
    return head;
}

TEST_F(QuenletComm, ReceivedMessageReachesTheCallbackWithItsOwnDataObject)
{
    Seen seen;
    ASSERT_EQ(QL_SetCallbackObject(handle, RecordReceive, RecordState, &seen), 0);
    const HSMS_MSG_HEAD head = ReceivedHead();
    const char body[] = {0x41, 0x02, 'o', 'k'};
    // The event is raised with the 21-byte header record the handler expects, and the body bytes
    // should reach the callback unchanged in their own data object.
    engine.Raise("whenever_Receive", &head, 21, body, 4);

    ASSERT_EQ(seen.infos.size(), 1u);
    const SECS_MSG_INFO& info = seen.infos[0];
    EXPECT_EQ(info.stream, 3);
    EXPECT_EQ(info.function, 5);
    EXPECT_EQ(info.wbit, 1);
    EXPECT_EQ(info.systemBytes, 0x01020304u);
    // All ten raw header bytes are copied into info.header as they came.
    EXPECT_EQ(std::memcmp(info.header, &head.header, 10), 0);
    EXPECT_EQ(seen.bodies[0], std::string(body, 4));
    // The callback gets the communication handle and the user pointer given to
    // QL_SetCallbackObject.
    EXPECT_EQ(seen.comms[0], handle);
    EXPECT_EQ(seen.users[0], &seen);

    // A record of any other size, or an empty body, is handled as it says.
    engine.Raise("whenever_Receive", &head, 20, body, 4);
    // A 20-byte record and a null header are both dropped without calling the program.
    engine.Raise("whenever_Receive", nullptr, 21, body, 4);
    EXPECT_EQ(seen.infos.size(), 1u);
    // A null body with length 0 still reaches the callback, as an empty data object.
    engine.Raise("whenever_Receive", &head, 21, nullptr, 0);
    ASSERT_EQ(seen.bodies.size(), 2u);
    EXPECT_EQ(seen.bodies[1], "");
    // A body no copy can hold drops the message.
    engine.Raise("whenever_Receive", &head, 21, body, INT_MAX);
    // The count is still two, so the oversized body added no entry.
    EXPECT_EQ(seen.infos.size(), 2u);
}

TEST_F(QuenletComm, WithoutReceiveCallbackMessagesAreDropped)
{
    Seen seen;
    ASSERT_EQ(QL_SetCallbackObject(handle, nullptr, RecordState, &seen), 0);
    const HSMS_MSG_HEAD head = ReceivedHead();
    // No data object is made for it: the sanitizer build would report one.
    engine.Raise("whenever_Receive", &head, 21, "\x01\x00", 2);
    EXPECT_TRUE(seen.infos.empty());
    // A receive event never falls through to the state callback.
    EXPECT_TRUE(seen.states.empty());
}

TEST_F(QuenletComm, StateNamesMapToCodes)
{
    Seen seen;
    ASSERT_EQ(QL_SetCallbackObject(handle, RecordReceive, RecordState, &seen), 0);
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"state_Disconnect", QL_STATE_DISCONNECT}, {"state_Listen", QL_STATE_LISTEN},
        {"state_Connect", QL_STATE_CONNECT},       {"state_Select", QL_STATE_SELECT},
        {"state_Whatever", QL_STATE_LISTEN},       {"", QL_STATE_LISTEN},
        {"state_select", QL_STATE_LISTEN},
    };
    std::vector<int> expected;
    for (const auto& c : cases) {
        // The name reaches the handler as the event body, with its length and without the
        // terminator.
        engine.Raise("whenever_State", nullptr, 0, c.name, static_cast<int>(std::strlen(c.name)));
        expected.push_back(c.code);
    }
    // Only the four exact, case-sensitive names map to their own codes. An unknown name, an empty
    // one and state_select all give QL_STATE_LISTEN.
    EXPECT_EQ(seen.states, expected);

    // No state name, another event name, or none at all: nothing.
    engine.Raise("whenever_State", "text", 4, nullptr, 0);
    // These go through the whenever_State registration but give the event name as whenever_Trace
    // and then as null; neither is taken as a state.
    engine.RaiseThrough("whenever_State", "whenever_Trace", nullptr, 0, "state_Select", 12);
    engine.RaiseThrough("whenever_State", nullptr, nullptr, 0, "state_Select", 12);
    EXPECT_EQ(seen.states, expected);
}

TEST_F(QuenletComm, ALaterCallbackSetReplacesAllThree)
{
    Seen first;
    Seen second;
    ASSERT_EQ(QL_SetCallbackObject(handle, RecordReceive, RecordState, &first), 0);
    engine.Raise("whenever_State", nullptr, 0, "state_Connect", 13);
    // The second set has no state callback, so the Select event below reaches no one, not even
    // first's RecordState.
    ASSERT_EQ(QL_SetCallbackObject(handle, RecordReceive, nullptr, &second), 0);
    engine.Raise("whenever_State", nullptr, 0, "state_Select", 12);
    const HSMS_MSG_HEAD head = ReceivedHead();
    // The receive event goes to the same function, but with the second set's user pointer.
    engine.Raise("whenever_Receive", &head, 21, nullptr, 0);

    EXPECT_EQ(first.states, std::vector<int>{QL_STATE_CONNECT});
    EXPECT_TRUE(first.infos.empty());
    EXPECT_TRUE(second.states.empty());
    ASSERT_EQ(second.users.size(), 1u);
    EXPECT_EQ(second.users[0], &second);
}

TEST(QuenletCommRelease, NoCallbackForTheDisconnectionOfTheRelease)
{
    FakeEngine engine;
    Seen seen;
    // The release tests build their own object, so that QL_ReleaseCommObject is called inside the
    // test body instead of in TearDown.
    void* handle = new CHsmsObjectEx(&engine);
    ASSERT_EQ(QL_SetCallbackObject(handle, RecordReceive, RecordState, &seen), 0);
    engine.Raise("whenever_State", nullptr, 0, "state_Connect", 13);
    QL_ReleaseCommObject(handle);  // the engine raises "state_Disconnect" in its release
    EXPECT_TRUE(engine.IsReleased());
    // Only the Connect raised before the release was reported; the engine's Disconnect during the
    // release was not.
    EXPECT_EQ(seen.states, std::vector<int>{QL_STATE_CONNECT});
    // Releasing a null handle does nothing.
    QL_ReleaseCommObject(nullptr);
}

// A callback that runs until the test lets it go.
struct Gate {
    // entered tells the test that the callback is running, open lets the callback return, and
    // finished is set after it returns.
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    std::atomic<bool> finished{false};
};

void BlockingState(int, void* user)
{
    Gate* gate = static_cast<Gate*>(user);
    std::unique_lock<std::mutex> lock(gate->lock);
    gate->entered = true;
    gate->changed.notify_all();
    // The 10 s limit keeps a stuck release from hanging the test; setting open normally ends the
    // wait.
    gate->changed.wait_for(lock, 10s, [gate] { return gate->open; });
    gate->finished = true;
}

TEST(QuenletCommRelease, WaitsForCallbacksThatAreRunning)
{
    FakeEngine engine;
    Gate gate;
    void* handle = new CHsmsObjectEx(&engine);
    ASSERT_EQ(QL_SetCallbackObject(handle, nullptr, BlockingState, &gate), 0);

    // The event is raised on its own thread, because the callback blocks inside Raise until the
    // gate opens.
    std::thread engineThread(
        [&engine] { engine.Raise("whenever_State", nullptr, 0, "state_Select", 12); });
    {
        std::unique_lock<std::mutex> lock(gate.lock);
        // The release starts only once the callback is known to be running.
        ASSERT_TRUE(gate.changed.wait_for(lock, 10s, [&gate] { return gate.entered; }));
    }
    auto release = std::async(std::launch::async, [handle] { QL_ReleaseCommObject(handle); });
    // Still being unfinished after 200 ms shows that the release is waiting on the running
    // callback.
    EXPECT_EQ(release.wait_for(200ms), std::future_status::timeout);
    // The engine (and its session) goes first, so that a callback blocked in
    // a send returns; the release still waits for the callback.
    EXPECT_TRUE(engine.IsReleased());

    {
        std::lock_guard<std::mutex> lock(gate.lock);
        // Setting open under the lock before notifying means the callback cannot miss the wake.
        gate.open = true;
        gate.changed.notify_all();
    }
    EXPECT_EQ(release.wait_for(10s), std::future_status::ready);
    // The release finished only after the callback did.
    EXPECT_TRUE(gate.finished);
    EXPECT_TRUE(engine.IsReleased());
    engineThread.join();
}

// There are two distinct functions so that each swap really changes the callback; both add to the
// same counter.
void CountState(int, void* user)
{
    static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

void CountStateToo(int, void* user)
{
    static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

// Engine threads raise events while the program replaces the callbacks: each
// event is counted exactly once, by one of the two sets.
TEST(QuenletCommRelease, CallbacksAreReplacedWhileTheyRun)
{
    FakeEngine engine;
    std::atomic<int> count{0};
    void* handle = new CHsmsObjectEx(&engine);
    ASSERT_EQ(QL_SetCallbackObject(handle, nullptr, CountState, &count), 0);

    constexpr int kThreads = 4;
    constexpr int kEvents = 2000;
    std::atomic<bool> stop{false};
    // Switches between the two functions as fast as it can until the raisers are done.
    std::thread swapper([&] {
        for (int i = 0; !stop; ++i)
            QL_SetCallbackObject(handle, nullptr, i % 2 ? CountState : CountStateToo, &count);
    });
    std::vector<std::thread> raisers;
    for (int t = 0; t < kThreads; ++t) {
        raisers.emplace_back([&engine] {
            for (int i = 0; i < kEvents; ++i)
                engine.Raise("whenever_State", nullptr, 0, "state_Select", 12);
        });
    }
    for (std::thread& raiser : raisers)
        raiser.join();
    // The swapper is stopped only after every event was raised, so the swaps cover the whole run.
    stop = true;
    swapper.join();
    // 4 × 2000 = 8000 events, each counted once: none was lost to a swap, and none was counted by
    // both sets.
    EXPECT_EQ(count.load(), kThreads * kEvents);
    QL_ReleaseCommObject(handle);
}

}  // namespace
