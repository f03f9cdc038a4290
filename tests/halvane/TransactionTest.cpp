// Transactions and reply matching against a fake transport.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/TickCount.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

struct SyncResult {
    int64_t code = -1;
    HSMS_MSG_HEAD request;
    HSMS_MSG_HEAD reply;
    std::vector<uint8_t> body;
    bool gotBlock = false;
    uint64_t elapsedMs = 0;
};

// SendSync on a thread of its own, as a user thread would.
std::future<SyncResult> StartSync(CHsmsOusideInterface* engine, int stream, int function,
                                  std::vector<uint8_t> data = {})
{
    return std::async(std::launch::async, [=] {
        SyncResult r;
        r.request.stream = static_cast<uint8_t>(stream);
        r.request.function = static_cast<uint8_t>(function);
        r.request.SetWbit(true);
        void* block = nullptr;
        int length = -1;
        const uint64_t start = platform::TickCount();
        r.code = engine->SendSync(&r.request, data.empty() ? nullptr : data.data(),
                                  static_cast<int>(data.size()), &r.reply, &block, &length);
        r.elapsedMs = platform::TickCount() - start;
        if (block != nullptr) {
            r.gotBlock = true;
            r.body.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length);
            engine->FreeData(block);
        }
        return r;
    });
}

// Waits for the next frame the engine sends and returns its system bytes.
uint32_t WaitSentSystemBytes(TestEngine& t, int count)
{
    for (int i = 0; i < 500 && t.wire->SendCount() < count; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(t.wire->SendCount(), count);
    return SystemBytesOf(t.wire->LastSentHeader());
}

// A primary message behind everything injected so far; once the user got it,
// every earlier frame has been matched, dropped or dispatched.
void Barrier(TestEngine& t)
{
    t.wire->Receive(DataHeader(1, 1, false, 0xBA77));
    ASSERT_GE(t.wire->WaitContains("sb=47735", 10000), 0);
}

int CountEntries(TestEngine& t, const std::string& prefix)
{
    int n = 0;
    for (const auto& entry : t.wire->Timeline())
        n += entry.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

class Transaction : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(t.SelectByPeer()); }
    TestEngine t{true, {}, "1000"};
};

TEST_F(Transaction, AnsweredSyncReturnsTheReplyAndIsNotDispatched)
{
    auto sync = StartSync(t.engine, 1, 13, {0x01, 0x02});
    const uint32_t sb = WaitSentSystemBytes(t, 2);
    t.wire->Receive(DataHeader(1, 14, false, sb, 0x42), {0xAA, 0xBB});

    const SyncResult r = sync.get();
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.request.GetSystemBytes(), sb);
    EXPECT_EQ(r.reply.stream, 1);
    EXPECT_EQ(r.reply.function, 14);
    EXPECT_EQ(r.reply.GetWbit(), false);
    EXPECT_EQ(r.reply.GetSystemBytes(), sb);
    EXPECT_EQ(r.reply.GetDeviceId(), 0x42u);
    EXPECT_EQ(Hex(&r.reply.header, 10), Hex(DataHeader(1, 14, false, sb, 0x42).sessionId, 10));
    EXPECT_EQ(r.body, (std::vector<uint8_t>{0xAA, 0xBB}));

    Barrier(t);
    EXPECT_EQ(CountEntries(t, "recv"), 1);  // the barrier only
}

TEST_F(Transaction, UnansweredSyncEndsWithT3AndItsLateReplyIsDropped)
{
    auto sync = StartSync(t.engine, 1, 1);
    const uint32_t sb = WaitSentSystemBytes(t, 2);
    const SyncResult r = sync.get();
    EXPECT_EQ(r.code, HSMS_ERR_T3_TIMEOUT);
    EXPECT_GE(r.elapsedMs, 1000u);
    EXPECT_LT(r.elapsedMs, 2500u);
    EXPECT_FALSE(r.gotBlock);

    t.wire->Receive(DataHeader(1, 2, false, sb));
    Barrier(t);
    EXPECT_EQ(CountEntries(t, "recv"), 1);
}

TEST_F(Transaction, AsyncReplyIsDispatchedOnceAndDuplicatesAreDropped)
{
    HSMS_MSG_HEAD head;
    head.stream = 2;
    head.function = 41;
    head.SetWbit(true);
    ASSERT_EQ(t.engine->SendAsync(&head, nullptr, 0), 0);
    const uint32_t sb = head.GetSystemBytes();
    EXPECT_EQ(SystemBytesOf(t.wire->LastSentHeader()), sb);

    t.wire->Receive(DataHeader(2, 42, false, sb), {0x21});
    t.wire->Receive(DataHeader(2, 42, false, sb), {0x22});
    Barrier(t);
    EXPECT_EQ(CountEntries(t, "recv S2F42"), 1);
    EXPECT_GE(t.wire->WaitContains("recv S2F42 W0 sb=" + std::to_string(sb) + " dev=0 | 21", 0), 0);
}

TEST_F(Transaction, AsyncReplyAfterT3IsDropped)
{
    HSMS_MSG_HEAD head;
    head.stream = 1;
    head.function = 3;
    head.SetWbit(true);
    ASSERT_EQ(t.engine->SendAsync(&head, nullptr, 0), 0);
    std::this_thread::sleep_for(1600ms);  // T3 plus the timer's resolution
    t.wire->Receive(DataHeader(1, 4, false, head.GetSystemBytes()));
    Barrier(t);
    EXPECT_EQ(CountEntries(t, "recv S1F4"), 0);
}

TEST(TransactionReject, RejectWithPType0EndsTheSyncAtOnce)
{
    TestEngine t(true, {}, "60000");
    ASSERT_TRUE(t.SelectByPeer());
    auto sync = StartSync(t.engine, 1, 1);
    const uint32_t sb = WaitSentSystemBytes(t, 2);

    // Another PType is not ours to judge: ignored.
    t.wire->Receive(ControlHeader(STYPE_REJECT_REQ, sb, REJECT_NOT_SELECTED, 1));
    EXPECT_EQ(sync.wait_for(300ms), std::future_status::timeout);

    const uint64_t start = platform::TickCount();
    t.wire->Receive(ControlHeader(STYPE_REJECT_REQ, sb, REJECT_NOT_SELECTED, 0));
    ASSERT_EQ(sync.wait_for(5s), std::future_status::ready);
    const SyncResult r = sync.get();
    EXPECT_EQ(r.code, HSMS_ERR_NO_REPLY);
    EXPECT_LT(platform::TickCount() - start, 2000u);

    // The transaction is closed: its reply is stale now.
    t.wire->Receive(DataHeader(1, 2, false, sb));
    Barrier(t);
    EXPECT_EQ(CountEntries(t, "recv S1F2"), 0);
}

TEST_F(Transaction, RepliesThatAnswerNothingAreDropped)
{
    const std::vector<HSMS_HEADER> unmatched = {
        DataHeader(1, 0, false, 0x503), DataHeader(6, 0, true, 0x504),
        DataHeader(1, 2, false, 0x505), DataHeader(6, 12, true, 0x506),
        ControlHeader(STYPE_SELECT_RSP, 0x507), ControlHeader(STYPE_LINKTEST_RSP, 0x508),
        ControlHeader(STYPE_DESELECT_RSP, 0x509),
    };
    for (const auto& header : unmatched)
        t.wire->Receive(header);
    Barrier(t);
    EXPECT_EQ(CountEntries(t, "recv"), 1);
    EXPECT_EQ(CountEntries(t, "sent"), 1);  // the Select.rsp of the set-up only
}

TEST_F(Transaction, S9MessageAnswersThePendingTransaction)
{
    HSMS_MSG_HEAD head;
    head.stream = 1;
    head.function = 1;
    head.SetWbit(true);
    ASSERT_EQ(t.engine->SendAsync(&head, nullptr, 0), 0);
    t.wire->Receive(DataHeader(9, 5, false, head.GetSystemBytes()));
    Barrier(t);
    EXPECT_EQ(CountEntries(t, "recv S9F5"), 1);
}

TEST(TransactionEngines, TwoEnginesWithTheSameSystemBytesBothComplete)
{
    TestEngine a(true, {}, "5000");
    TestEngine b(true, {}, "5000");
    ASSERT_TRUE(a.SelectByPeer());
    ASSERT_TRUE(b.SelectByPeer());
    auto syncA = StartSync(a.engine, 1, 1);
    auto syncB = StartSync(b.engine, 1, 1);
    const uint32_t sbA = WaitSentSystemBytes(a, 2);
    const uint32_t sbB = WaitSentSystemBytes(b, 2);
    ASSERT_EQ(sbA, sbB);

    b.wire->Receive(DataHeader(1, 2, false, sbB), {0x0B});
    a.wire->Receive(DataHeader(1, 2, false, sbA), {0x0A});
    const SyncResult ra = syncA.get();
    const SyncResult rb = syncB.get();
    EXPECT_EQ(ra.code, 0);
    EXPECT_EQ(rb.code, 0);
    EXPECT_EQ(ra.body, std::vector<uint8_t>{0x0A});
    EXPECT_EQ(rb.body, std::vector<uint8_t>{0x0B});
}

TEST_F(Transaction, FailedSendLeavesNoTransactionBehind)
{
    t.wire->SetSendResult(27012);
    HSMS_MSG_HEAD head;
    head.stream = 1;
    head.function = 1;
    head.SetWbit(true);
    EXPECT_EQ(t.engine->SendAsync(&head, nullptr, 0), 27012);
    const uint32_t asyncSb = head.GetSystemBytes();
    auto sync = StartSync(t.engine, 1, 3);
    ASSERT_EQ(sync.wait_for(2s), std::future_status::ready);
    const SyncResult r = sync.get();
    EXPECT_EQ(r.code, 27012);
    EXPECT_NE(r.request.GetSystemBytes(), 0u);

    t.wire->SetSendResult(0);
    t.wire->Receive(DataHeader(1, 2, false, asyncSb));
    t.wire->Receive(DataHeader(1, 4, false, r.request.GetSystemBytes()));
    Barrier(t);
    EXPECT_EQ(CountEntries(t, "recv"), 1);
}

TEST_F(Transaction, SyncReplyBodyIsReturnedOnlyWhenAskedFor)
{
    // Empty body: a block all the same, of length 0.
    auto sync = StartSync(t.engine, 1, 17);
    uint32_t sb = WaitSentSystemBytes(t, 2);
    t.wire->Receive(DataHeader(1, 18, false, sb));
    SyncResult r = sync.get();
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.gotBlock);
    EXPECT_TRUE(r.body.empty());

    // No place for the body: the head alone.
    auto noBody = std::async(std::launch::async, [&] {
        HSMS_MSG_HEAD head;
        head.stream = 1;
        head.function = 1;
        head.SetWbit(true);
        HSMS_MSG_HEAD reply;
        return std::make_pair(t.engine->SendSync(&head, nullptr, 0, &reply, nullptr, nullptr),
                              reply);
    });
    sb = WaitSentSystemBytes(t, 3);
    t.wire->Receive(DataHeader(1, 2, false, sb), {1, 2, 3});
    const auto [code, reply] = noBody.get();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(reply.function, 2);
    EXPECT_EQ(reply.GetSystemBytes(), sb);
}

}  // namespace

namespace {

// A control response carrying a data transaction's system bytes answers
// nothing: the synchronous send goes on waiting for its data reply.
TEST_F(Transaction, ControlResponsesNeverAnswerADataTransaction)
{
    auto sync = StartSync(t.engine, 1, 3);
    const uint32_t sb = WaitSentSystemBytes(t, 2);
    for (uint8_t sType : {STYPE_LINKTEST_RSP, STYPE_SELECT_RSP, STYPE_DESELECT_RSP})
        t.wire->Receive(ControlHeader(sType, sb));
    EXPECT_EQ(sync.wait_for(300ms), std::future_status::timeout);

    t.wire->Receive(DataHeader(1, 4, false, sb), {0x44});
    const SyncResult r = sync.get();
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.reply.function, 4);
    EXPECT_EQ(r.body, std::vector<uint8_t>{0x44});
}

// When the connection ends, its transactions end with it: the waiting
// synchronous send returns at once, and neither it nor an asynchronous one
// can be answered on the next connection.
TEST_F(Transaction, TransactionsEndWithTheirConnection)
{
    HSMS_MSG_HEAD head;
    head.stream = 2;
    head.function = 41;
    head.SetWbit(true);
    ASSERT_EQ(t.engine->SendAsync(&head, nullptr, 0), 0);
    const uint32_t asyncSb = head.GetSystemBytes();
    auto sync = StartSync(t.engine, 1, 3);
    const uint32_t syncSb = WaitSentSystemBytes(t, 3);

    const uint64_t start = platform::TickCount();
    t.wire->State("state_Disconnect");
    ASSERT_EQ(sync.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(sync.get().code, HSMS_ERR_CONNECTION_ENDED);
    EXPECT_LT(platform::TickCount() - start, 500u);

    t.wire->State("state_Connect");
    ASSERT_TRUE(t.SelectByPeer(0x300));
    t.wire->Receive(DataHeader(2, 42, false, asyncSb));
    t.wire->Receive(DataHeader(1, 4, false, syncSb));
    Barrier(t);
    EXPECT_EQ(CountEntries(t, "recv"), 1);  // the barrier only
}

// While no session is connected a synchronous send waits for nothing.
TEST_F(Transaction, SyncWithoutSessionReturnsAtOnce)
{
    t.wire->State("state_Disconnect");
    const SyncResult r = StartSync(t.engine, 1, 1).get();
    EXPECT_EQ(r.code, 27012);
    EXPECT_LT(r.elapsedMs, 500u);
}

// Peers send S9 messages with system bytes of their own: one that answers
// nothing reaches the user as a received message.
TEST_F(Transaction, UnsolicitedS9MessagesAreDelivered)
{
    t.wire->Receive(DataHeader(9, 1, false, 0x501), {0x01});
    t.wire->Receive(DataHeader(9, 7, false, 0x502), {0x07});
    Barrier(t);
    EXPECT_GE(t.wire->WaitContains("recv S9F1 W0 sb=1281 dev=0 | 01", 0), 0);
    EXPECT_GE(t.wire->WaitContains("recv S9F7 W0 sb=1282 dev=0 | 07", 0), 0);
    EXPECT_EQ(CountEntries(t, "recv"), 3);
}

}  // namespace

namespace {

// The transport attaches a new session's socket a moment before it reports
// "state_Connect". A message sent in that moment has gone out on the new
// session, and the reply it brings there answers it.
struct BeforeConnectCase {
    const char* name;
    bool passive;
    std::vector<const char*> before;  // the states reported before
};

TEST(TransactionBeforeConnect, AnAsyncSendJustBeforeConnectIsReportedGetsItsReply)
{
    const BeforeConnectCase cases[] = {
        {"first session, active side", false, {}},
        {"first session, passive side", true, {"state_Listen"}},
        {"after an earlier session", true, {"state_Connect", "state_Disconnect"}},
    };
    for (const BeforeConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine t(c.passive, {}, "5000");
        for (const char* state : c.before)
            t.wire->State(state);
        HSMS_MSG_HEAD head;
        head.stream = 1;
        head.function = 1;
        head.SetWbit(true);
        ASSERT_EQ(t.engine->SendAsync(&head, nullptr, 0), 0);  // on the attached socket
        const uint32_t sb = head.GetSystemBytes();
        t.wire->State("state_Connect");
        ASSERT_TRUE(t.SelectByPeer(0x700));
        t.wire->Receive(DataHeader(1, 2, false, sb), {0x12});
        Barrier(t);
        EXPECT_EQ(CountEntries(t, "recv S1F2 W0 sb=" + std::to_string(sb) + " dev=0 | 12"), 1);
    }
}

// A synchronous send in that moment gets its reply as well. While the link
// is down (a connection ended and no new one was reported) a synchronous
// send sends nothing and returns at once: it has no reply to lose.
TEST(TransactionBeforeConnect, ASyncSendJustBeforeConnectIsReportedGetsItsReply)
{
    TestEngine t(false, {}, "5000");
    auto sync = StartSync(t.engine, 1, 1);
    const uint32_t sb = WaitSentSystemBytes(t, 1);
    t.wire->State("state_Connect");
    t.wire->Receive(DataHeader(1, 2, false, sb), {0x34});
    ASSERT_EQ(sync.wait_for(5s), std::future_status::ready);
    const SyncResult r = sync.get();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.body, std::vector<uint8_t>{0x34});

    t.wire->State("state_Disconnect");
    const int sent = t.wire->SendCount();
    const SyncResult down = StartSync(t.engine, 1, 3).get();
    EXPECT_EQ(down.code, 27012);
    EXPECT_EQ(t.wire->SendCount(), sent);
}

}  // namespace
