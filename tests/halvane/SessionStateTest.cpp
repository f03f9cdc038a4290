// The session layer's whole state table against a fake transport: for each
// state and each incoming header or transport state, the exact bytes sent
// and the callbacks, each in order, and the state afterwards.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/halvane/support/TestEngine.h"

namespace {

struct Row {
    const char* name;
    bool selected;                    // state before the input
    std::string frame;                // the header the peer sends, or ...
    const char* transportState;       // ... a state the transport raises
    std::vector<std::string> expect;  // timeline entries the input causes
    bool selectedAfter;
    bool passive = false;
};

// The engine is the active side and has sent its Select.req with system
// bytes 1, still pending; "selected" rows were then selected by the peer.
const std::vector<Row> kRows = {
    // Not selected.
    {"SelectReq", false, "FF FF 00 00 00 01 00 00 00 0A", nullptr,
     {"sent FF FF 00 00 00 02 00 00 00 0A", "state state_Select"}, true},
    {"SelectReqOddBytesKept", false, "FF FF 12 00 03 01 00 00 00 0A", nullptr,
     {"sent FF FF 12 00 03 02 00 00 00 0A", "state state_Select"}, true},
    {"SelectRspAccepted", false, "FF FF 00 00 00 02 00 00 00 01", nullptr,
     {"state state_Select"}, true},
    {"SelectRspRefused", false, "FF FF 00 01 00 02 00 00 00 01", nullptr, {}, false},
    {"SelectRspUnrequested", false, "FF FF 00 00 00 02 00 00 00 0A", nullptr, {}, false},
    {"DeselectReq", false, "FF FF 00 00 00 03 00 00 00 0B", nullptr,
     {"sent FF FF 03 04 00 07 00 00 00 0B"}, false},
    {"DeselectRspUnrequested", false, "FF FF 00 00 00 04 00 00 00 0B", nullptr, {}, false},
    {"LinktestReq", false, "FF FF 00 00 00 05 00 00 00 07", nullptr,
     {"sent FF FF 05 04 00 07 00 00 00 07"}, false},
    {"LinktestRspUnrequested", false, "FF FF 00 00 00 06 00 00 00 07", nullptr, {}, false},
    {"DataPrimary", false, "00 01 81 01 00 00 00 00 00 09", nullptr,
     {"sent 00 01 00 04 00 07 00 00 00 09"}, false},
    {"DataEvenUnmatched", false, "00 01 01 02 00 00 00 00 00 09", nullptr, {}, false},
    // An S9 message that answers nothing is a message of its own.
    {"DataS9Unmatched", false, "00 01 09 01 00 00 00 00 00 09", nullptr,
     {"sent 00 01 00 04 00 07 00 00 00 09"}, false},
    // A data reply never answers a control transaction (the Select.req).
    {"DataReplyWithTheSelectReqBytes", false, "00 01 01 02 00 00 00 00 00 01", nullptr, {},
     false},
    {"DataF0Unmatched", false, "00 01 05 00 00 00 00 00 00 09", nullptr, {}, false},
    {"RejectReq", false, "FF FF 00 04 00 07 00 00 00 0C", nullptr, {}, false},
    {"SType8", false, "FF FF 00 00 00 08 00 00 00 0D", nullptr, {}, false},
    {"SeparateReq", false, "FF FF 00 00 00 09 00 00 00 0D", nullptr, {}, false},
    {"ConnectActive", false, "", "state_Connect",
     {"sent FF FF 00 00 00 01 00 00 00 02", "state state_Connect"}, false},
    {"ConnectPassive", false, "", "state_Connect", {"state state_Connect"}, false, true},
    {"Disconnect", false, "", "state_Disconnect", {"state state_Disconnect"}, false},
    {"Listen", false, "", "state_Listen", {"state state_Listen"}, false},
    // Selected.
    {"SelectReqAgain", true, "FF FF 00 00 00 01 00 00 00 0A", nullptr,
     {"sent FF FF 00 00 00 02 00 00 00 0A", "state state_Select"}, true},
    {"SelectRspWhileSelected", true, "FF FF 00 00 00 02 00 00 00 01", nullptr,
     {"state state_Select"}, true},
    {"SelectRspRefusedWhileSelected", true, "FF FF 00 01 00 02 00 00 00 01", nullptr, {}, true},
    {"DeselectReqSelected", true, "FF FF 00 00 00 03 00 00 00 0B", nullptr,
     {"sent FF FF 00 00 00 04 00 00 00 0B"}, false},
    {"LinktestReqSelected", true, "FF FF 00 00 00 05 00 00 00 07", nullptr,
     {"sent FF FF 00 00 00 06 00 00 00 07"}, true},
    {"DataPrimarySelected", true, "00 01 81 01 00 00 00 00 00 09", nullptr,
     {"recv S1F1 W1 sb=9 dev=1"}, true},
    {"DataOtherSessionAndPType", true, "12 34 06 0B 01 00 00 00 01 00", nullptr,
     {"recv S6F11 W0 sb=256 dev=4660"}, true},
    {"DataEvenUnmatchedSelected", true, "00 01 01 02 00 00 00 00 00 09", nullptr, {}, true},
    {"DataS9F1UnmatchedSelected", true, "00 01 09 01 00 00 00 00 00 09", nullptr,
     {"recv S9F1 W0 sb=9 dev=1"}, true},
    {"DataS9F7UnmatchedSelected", true, "00 01 09 07 00 00 00 00 00 0A", nullptr,
     {"recv S9F7 W0 sb=10 dev=1"}, true},
    {"RejectReqSelected", true, "FF FF 00 04 00 07 00 00 00 0C", nullptr, {}, true},
    {"SType8Selected", true, "FF FF 00 00 00 08 00 00 00 0D", nullptr, {}, true},
    {"SeparateReqSelected", true, "FF FF 00 00 00 09 00 00 00 0D", nullptr, {}, true},
    {"ConnectActiveSelected", true, "", "state_Connect",
     {"sent FF FF 00 00 00 01 00 00 00 02", "state state_Connect"}, true},
    {"DisconnectSelected", true, "", "state_Disconnect", {"state state_Disconnect"}, false},
    {"ListenSelected", true, "", "state_Listen", {"state state_Listen"}, false},
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class SessionStateTable : public ::testing::TestWithParam<Row> {};

TEST_P(SessionStateTable, BytesCallbacksAndNewState)
{
    const Row& row = GetParam();
    TestEngine t(row.passive);
    ASSERT_EQ(t.startResult, 0);
    t.wire->State("state_Connect");
    if (row.selected) {
        ASSERT_TRUE(t.SelectByPeer(0x100));
    }
    t.wire->ClearTimeline();

    if (row.transportState != nullptr)
        t.wire->State(row.transportState);
    else
        t.wire->Receive(Bytes(row.frame));

    // A Linktest.req probe: control messages are answered as they arrive, so
    // its answer tells the new state. Then a select and a data message: the
    // user hears them after everything the input made it hear.
    t.wire->Receive(ControlHeader(STYPE_LINKTEST_REQ, 0x7777));
    t.wire->Receive(ControlHeader(STYPE_SELECT_REQ, 0x7778));
    t.wire->Receive(DataHeader(1, 1, false, 0x7779));
    ASSERT_GE(t.wire->WaitContains("recv S1F1 W0 sb=30585", 10000), 0);

    std::vector<std::string> expectSent;
    std::vector<std::string> expectHeard;
    for (const std::string& entry : row.expect)
        (entry.rfind("sent ", 0) == 0 ? expectSent : expectHeard).push_back(entry);
    expectSent.push_back(row.selectedAfter ? "sent FF FF 00 00 00 06 00 00 77 77"
                                           : "sent FF FF 05 04 00 07 00 00 77 77");
    expectSent.push_back("sent FF FF 00 00 00 02 00 00 77 78");
    expectHeard.push_back("state state_Select");
    expectHeard.push_back("recv S1F1 W0 sb=30585 dev=0");
    std::vector<std::string> sent;
    std::vector<std::string> heard;
    for (const std::string& entry : t.wire->Timeline())
        (entry.rfind("sent ", 0) == 0 ? sent : heard).push_back(entry);
    EXPECT_EQ(sent, expectSent);
    EXPECT_EQ(heard, expectHeard);
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionStateTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
