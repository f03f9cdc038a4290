#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/kest/support/KestLoopback.h"
#include "tests/kest/support/TraceFiles.h"

namespace {

// Kest with tracing on from before Start.
class TracedKest : public KestLoopback {
protected:
    // Runs before Start, so the connect and select states are traced too.
    void ConfigureKest() override { m_kest->SetParam("EnableLog", "1"); }
    // EnableLog holds for every object in the process, so the fixture switches it off before
    // tearing down. Otherwise later tests would still trace.
    void TearDown() override
    {
        if (m_kest != nullptr)
            m_kest->SetParam("EnableLog", "0");
        KestLoopback::TearDown();
    }
    std::string Connection() const { return "127.0.0.1_" + std::to_string(m_relay->Port()); }

    // Returns records.size() when no record from index from onward matches.
    std::size_t Find(const std::vector<TraceRecord>& records, const std::string& category,
                     const std::string& subtitle, std::size_t from = 0)
    {
        for (std::size_t i = from; i < records.size(); ++i)
            if (records[i].category == category && records[i].subtitle == subtitle)
                return i;
        return records.size();
    }
};

TEST_F(TracedKest, AShortExchangeLeavesItsRecords)
{
    m_peerReply = PeerReply::Legal;
    // The peer answers this S1F1 with S1F2.
    ASSERT_EQ(m_kest->SendAsync(1, 1, true, "U1 5"), 0);
    // The reply to an asynchronous send reaches the callback like any message.
    ASSERT_TRUE(m_kestReceived.WaitFor([](const std::string&) { return true; }, kWaitMs));
    ASSERT_EQ(PeerSend(1, 3, true, Bytes("41 05 61 62")), 0);
    ASSERT_TRUE(WaitFrame(true, 9, 7));

    const auto records = ReadTraceRecords(Connection());
    ASSERT_FALSE(records.empty()) << "no trace file for " << Connection();
    for (const TraceRecord& record : records)
        EXPECT_EQ(record.connection, Connection());

    bool selected = false;
    for (const TraceRecord& record : records)
        selected |= record.category == "ConnectState" && record.data == "state_Select";
    EXPECT_TRUE(selected);

    const std::size_t sent = Find(records, "Secs2MsgS", "S1F1");
    ASSERT_LT(sent, records.size());
    EXPECT_EQ(records[sent].data, "U1 5");

    // Both searches begin at the S1F1 send record, so they find the reply and not earlier traffic.
    const std::size_t header = Find(records, "MsgHeaderHexR", "", sent);
    const std::size_t received = Find(records, "Secs2MsgR", "S1F2", sent);
    ASSERT_LT(header, records.size());
    ASSERT_LT(received, records.size());
    EXPECT_EQ(received, header + 1) << "the header record comes right before its message";
    EXPECT_EQ(records[received].data, "L:1 {A:2 hi}");

    const std::size_t s9 = Find(records, "Secs2MsgS", "S9F7", received);
    ASSERT_LT(s9, records.size());
    // The S9F7's traced data is a binary item whose first value is the offending header's first
    // byte, 0x00.
    EXPECT_EQ(records[s9].data.substr(0, 7), "B 0x00 ");
    // The illegal message itself is never traced as received.
    EXPECT_EQ(Find(records, "Secs2MsgR", "S1F3"), records.size());

    // Tracing off (from any object) writes nothing more.
    m_kest->SetParam("EnableLog", "0");
    ASSERT_EQ(m_kest->SendAsync(1, 1, true, "U1 6"), 0);
    ASSERT_TRUE(m_kestReceived.WaitForCount(2, kWaitMs));
    EXPECT_EQ(ReadTraceRecords(Connection()).size(), records.size());
}

TEST_F(TracedKest, SettingsMayChangeWhileTracedMessagesArrive)
{
    constexpr int kMessages = 100;
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 0; !done.load(); ++i) {
            m_kest->SetParam("TcpAddress", i % 2 == 0 ? "127.0.0.1" : "localhost");
            m_kest->SetParam("Port", std::to_string(m_relay->Port()).c_str());
            m_kest->SetParam("DeviceID", "0");
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(PeerSend(1, 3, false, Bytes("A5 01 01")), 0);
    const bool all = m_kestReceived.WaitForCount(kMessages, kWaitMs * 2);
    done = true;
    changer.join();
    EXPECT_TRUE(all);
}

}  // namespace
