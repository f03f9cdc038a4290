// The engine core's transaction steps, driven directly.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "halvane/hsmsobject/CCommunicationControl.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/TickCount.h"
#include "tests/halvane/support/FakeTransport.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

// The core alone, without session layer: nothing answers, and what would be
// dispatched to the user is noted on the wire's timeline, "dispatched <sb>".
class Core final : public CCommunicationControl {
public:
    explicit Core(std::shared_ptr<FakeWire> wire)
        : CCommunicationControl(new FakeTransport(wire)), m_wire(std::move(wire))
    {
        Start();
    }
    int64_t SendReply(HSMS_MSG_HEAD, const void*, int) override { return 0; }
    int64_t SendAsync(HSMS_MSG_HEAD*, const void*, int) override { return 0; }
    int64_t SendSync(HSMS_MSG_HEAD*, const void*, int, HSMS_MSG_HEAD*, void**, int*) override
    {
        return 0;
    }
    void FreeData(void*) override {}
    void Close() override {}

    bool IsPending(uint32_t sb) { return m_transactions.IsPending(sb); }
    void ArmAsync(int timeoutMs, uint32_t sb) { m_transactions.OpenAsync(sb, 0, timeoutMs); }

private:
    void Dispatch(HSMS_HEADER header, const void*, int) override
    {
        m_wire->Note("dispatched " + std::to_string(header.GetSystemBytes()));
    }

    std::shared_ptr<FakeWire> m_wire;
};

struct Outcome {
    int code;
    uint64_t elapsedMs;
    HSMS_HEADER reply;
};

std::future<Outcome> StartTransact(Core& core, uint32_t sb)
{
    return std::async(std::launch::async, [&core, sb] {
        HSMS_HEADER reply;
        CMyString body(1);
        const uint64_t start = platform::TickCount();
        const int code = core.Transact(DataHeader(1, 1, true, sb), CMyString(1), &reply, &body);
        return Outcome{code, platform::TickCount() - start, reply};
    });
}

void WaitSends(FakeWire& wire, int count)
{
    for (int i = 0; i < 500 && wire.SendCount() < count; ++i)
        std::this_thread::sleep_for(10ms);
}

// Even when its deadline could not be registered (here: the same system
// bytes are already pending as an asynchronous transaction), a synchronous
// wait ends shortly after T3 instead of never.
TEST(TransactionCore, SyncWaitEndsByT3PlusOneSecondWithoutDeadline)
{
    auto wire = std::make_shared<FakeWire>();
    Core core(wire);
    core.SetParam("T3", "1000");
    core.ArmAsync(60000, 7);
    const Outcome r = StartTransact(core, 7).get();
    EXPECT_EQ(r.code, HSMS_ERR_T3_TIMEOUT);
    EXPECT_GE(r.elapsedMs, 1000u);
    EXPECT_LT(r.elapsedMs, 2500u);
    core.Release();
}

// Every way a transaction ends leaves no waiter and no stored reply behind,
// so a later transaction with the same system bytes starts clean.
TEST(TransactionCore, EveryExitClearsWaiterAndReply)
{
    auto wire = std::make_shared<FakeWire>();
    Core core(wire);
    core.SetParam("T3", "1000");

    // Answered.
    auto answered = StartTransact(core, 11);
    WaitSends(*wire, 1);
    wire->Receive(DataHeader(1, 2, false, 11));
    EXPECT_EQ(answered.get().code, 0);

    // Cancelled.
    auto cancelled = StartTransact(core, 12);
    WaitSends(*wire, 2);
    core.CancelTransaction(12);
    EXPECT_EQ(cancelled.get().code, HSMS_ERR_NO_REPLY);

    // Timed out, with a reply stored for it just as the wait ended: the
    // reply goes with the transaction.
    auto timedOut = StartTransact(core, 13);
    WaitSends(*wire, 3);
    std::this_thread::sleep_for(1050ms);
    wire->Receive(DataHeader(1, 2, false, 13));
    const int code = timedOut.get().code;
    EXPECT_TRUE(code == 0 || code == HSMS_ERR_T3_TIMEOUT) << code;

    // Failed send.
    wire->SetSendResult(27012);
    EXPECT_EQ(StartTransact(core, 14).get().code, 27012);
    wire->SetSendResult(0);

    // A new transaction of the same system bytes waits for its own reply:
    // no deadline, waiter or stored reply of the old one is in its way.
    int sends = wire->SendCount();
    for (uint32_t sb : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE(sb);
        EXPECT_FALSE(core.IsPending(sb));
        auto again = StartTransact(core, sb);
        WaitSends(*wire, ++sends);
        wire->Receive(DataHeader(1, 4, false, sb));
        const Outcome outcome = again.get();
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(ParseDataHeader(outcome.reply).function, 4) << "an old reply";
    }
    core.Release();
}

// An asynchronous transaction nobody answers is over once its deadline has
// passed, however long the connection stays up: a late reply is dropped,
// while the reply of one still open goes to the user.
TEST(TransactionCore, ExpiredAsyncTransactionsAreForgotten)
{
    auto wire = std::make_shared<FakeWire>();
    Core core(wire);
    core.ArmAsync(100, 21);
    core.ArmAsync(100, 22);
    for (int i = 0; i < 500 && (core.IsPending(21) || core.IsPending(22)); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(core.IsPending(22));
    core.ArmAsync(60000, 23);
    EXPECT_FALSE(core.IsPending(21));
    EXPECT_TRUE(core.IsPending(23));
    for (uint32_t sb : {21u, 22u, 23u})
        wire->Receive(DataHeader(1, 2, false, sb));
    ASSERT_GE(wire->WaitFor("dispatched 23", 0, 10000), 0);
    EXPECT_EQ(wire->Timeline(), std::vector<std::string>{"dispatched 23"});
    EXPECT_FALSE(core.IsPending(23));
    core.Release();
}

TEST(TransactionCore, IsReplyBySessionTypeStreamAndFunction)
{
    struct Case {
        HSMS_HEADER header;
        bool reply;
    };
    const Case cases[] = {
        {ControlHeader(STYPE_SELECT_REQ, 1), false},   {ControlHeader(STYPE_SELECT_RSP, 1), true},
        {ControlHeader(STYPE_DESELECT_REQ, 1), false}, {ControlHeader(STYPE_DESELECT_RSP, 1), true},
        {ControlHeader(STYPE_LINKTEST_REQ, 1), false}, {ControlHeader(STYPE_LINKTEST_RSP, 1), true},
        {ControlHeader(STYPE_REJECT_REQ, 1), false},   {ControlHeader(8, 1), false},
        {ControlHeader(STYPE_SEPARATE_REQ, 1), false}, {ControlHeader(200, 1), false},
        {DataHeader(1, 1, true, 1), false},            {DataHeader(1, 2, false, 1), true},
        {DataHeader(1, 0, false, 1), true},            {DataHeader(9, 1, false, 1), true},
        {DataHeader(9, 9, true, 1), true},             {DataHeader(127, 255, true, 1), false},
        {DataHeader(127, 254, false, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCommunicationControl::IsReply(c.header), c.reply) << Hex(&c.header, 10);
}

}  // namespace
