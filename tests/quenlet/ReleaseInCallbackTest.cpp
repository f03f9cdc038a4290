// Releasing an object from inside one of its own callbacks, through each
// layer (the engine, Kest, Quenlet) and from every kind of callback: the
// call returns, no callback begins after it, and the object goes away once
// the callback has returned (its port closes). Nothing crashes or hangs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "halvane/CHalvaneExport.h"
#include "kest/CKestExport.h"
#include "platform/Event.h"
#include "quenlet/quenlet.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/kest/support/LibraryObjects.h"

namespace {

using namespace std::chrono_literals;

// Layer picks which of the three APIs creates the object under test. Kind names the callback
// inside which the object is released.
enum class Layer { Halvane, Kest, Quenlet };
enum class Kind { Receive, Listen, Connect, Select, Disconnect, Other };

// Engine and Kest report a state as C text in the state callback's second parameter. Any name not
// matched here gives Other, and no case releases on Other.
Kind KindOfState(const std::string& state)
{
    if (state == "state_Listen")
        return Kind::Listen;
    if (state == "state_Connect")
        return Kind::Connect;
    if (state == "state_Select")
        return Kind::Select;
    if (state == "state_Disconnect")
        return Kind::Disconnect;
    return Kind::Other;
}

// Maps Quenlet's numeric states onto the same kinds, so one Probe serves all three layers.
Kind KindOfQuenletState(int state)
{
    switch (state) {
    case QL_STATE_LISTEN: return Kind::Listen;
    case QL_STATE_CONNECT: return Kind::Connect;
    case QL_STATE_SELECT: return Kind::Select;
    case QL_STATE_DISCONNECT: return Kind::Disconnect;
    default: return Kind::Other;
    }
}

// What the callbacks saw. Any thread.
struct Probe {
    // The test sets this before the object starts. Only callbacks of this kind may call release.
    Kind releaseOn = Kind::Other;
    std::function<void()> release;
    std::atomic<bool> released{false};  // the release call has returned
    std::atomic<int> releaseCalls{0};
    std::atomic<int> afterRelease{0};  // callbacks begun after that
    platform::ManualResetEvent releaseReturned;

    // released is checked before anything else. So any callback that begins after the release call
    // returned counts in afterRelease, whatever its kind. fetch_add returns the old count, so only
    // the first matching callback (old value 0) calls release. Later ones only raise releaseCalls,
    // which the test sees as a count above 1. released is stored before the event is set, so the
    // waiting test always sees it true.
    void OnEvent(Kind kind)
    {
        if (released.load())
            afterRelease.fetch_add(1);
        if (kind != releaseOn || releaseCalls.fetch_add(1) != 0)
            return;
        release();
        released.store(true);
        releaseReturned.Set();
    }
};

// A null state text is ignored rather than compared. The callback always returns 0.
int EngineEvent(const char* name, const void*, int, const void* param2, int, void* user)
{
    auto* probe = static_cast<Probe*>(user);
    if (std::strcmp(name, "whenever_Receive") == 0)
        probe->OnEvent(Kind::Receive);
    else if (std::strcmp(name, "whenever_State") == 0 && param2 != nullptr)
        probe->OnEvent(KindOfState(static_cast<const char*>(param2)));
    return 0;
}

void KestEvent(const char* name, void*, void* param2, void* user)
{
    auto* probe = static_cast<Probe*>(user);
    if (std::strcmp(name, "whenever_Receive") == 0)
        probe->OnEvent(Kind::Receive);
    else if (std::strcmp(name, "whenever_State") == 0 && param2 != nullptr)
        probe->OnEvent(KindOfState(static_cast<const char*>(param2)));
}

// The received data object is deleted before the probe may release the object.
void QuenletReceive(void*, SECS_MSG_INFO, void* data, void* user)
{
    QL_DelereDataObject(data);
    static_cast<Probe*>(user)->OnEvent(Kind::Receive);
}

void QuenletState(int state, void* user)
{
    static_cast<Probe*>(user)->OnEvent(KindOfQuenletState(state));
}

// Creates a passive object of the layer on port whose callbacks go to the
// probe, with the probe's release set to release it, and starts it.
::testing::AssertionResult StartPassive(Layer layer, int port, Probe& probe)
{
    const std::string portText = std::to_string(port);
    switch (layer) {
    case Layer::Halvane: {
        CHalvaneExport* engine = CreateEngine();
        if (engine == nullptr)
            return ::testing::AssertionFailure() << "libHalvane.so is missing";
        // The release is set before Start. With Kind::Listen the peer does nothing, so the
        // callback that releases comes from starting alone and may need it at once.
        probe.release = [engine] { engine->Release(); };
        engine->SetParam("PassiveMode", "1");
        engine->SetParam("Port", portText.c_str());
        engine->RegisterCallback("whenever_Receive", EngineEvent, &probe);
        engine->RegisterCallback("whenever_State", EngineEvent, &probe);
        if (const int64_t result = engine->Start(); result != 0)
            return ::testing::AssertionFailure() << "engine Start " << result;
        return ::testing::AssertionSuccess();
    }
    case Layer::Kest: {
        CKestExport* kest = CreateKest();
        if (kest == nullptr)
            return ::testing::AssertionFailure() << "libKest.so is missing";
        probe.release = [kest] { kest->Release(); };
        // Kest gets its callbacks before its parameters; the engine gets them after its
        // parameters. In both cases they come before Start.
        kest->RegisterCallback("whenever_Receive", KestEvent, &probe);
        kest->RegisterCallback("whenever_State", KestEvent, &probe);
        kest->SetParam("PassiveMode", "1");
        kest->SetParam("Port", portText.c_str());
        kest->SetParam("DeviceID", "0");
        if (const int result = kest->Start(); result != 0)
            return ::testing::AssertionFailure() << "Kest Start " << result;
        return ::testing::AssertionSuccess();
    }
    case Layer::Quenlet: {
        void* comm = QL_CreateCommObject();
        if (comm == nullptr)
            return ::testing::AssertionFailure() << "no Quenlet object";
        probe.release = [comm] { QL_ReleaseCommObject(comm); };
        QL_SetCallbackObject(comm, QuenletReceive, QuenletState, &probe);
        if (const int result = QL_Start(comm, 5000, 10000, 5000, 10000, 0, 1, port, 0, "");
            result != 0)
            return ::testing::AssertionFailure() << "QL_Start " << result;
        return ::testing::AssertionSuccess();
    }
    }
    // Reached only for a value outside the three layers.
    return ::testing::AssertionFailure();
}

// Leads the session up to the callback kind that releases.
void DrivePeer(Kind kind, int port, ScriptedPeer& peer)
{
    // Each case does the least the peer must do to reach that callback. A failed ASSERT here
    // returns only from DrivePeer. The test then goes on and fails on the releaseReturned wait
    // instead.
    switch (kind) {
    case Kind::Listen:
        return;
    case Kind::Connect:
        ASSERT_TRUE(peer.Connect(port, 10000));
        return;
    case Kind::Select:
        ASSERT_TRUE(peer.ConnectAndSelect(port, 1));
        return;
    case Kind::Receive:
        ASSERT_TRUE(peer.ConnectAndSelect(port, 1));
        // Sent only after select, so the object's receive callback fires for this frame.
        ASSERT_TRUE(peer.Send(Frame("00 00 01 01 00 00 00 00 00 02")));
        return;
    case Kind::Disconnect:
        ASSERT_TRUE(peer.ConnectAndSelect(port, 1));
        peer.Close();
        return;
    case Kind::Other:
        return;
    }
}

struct ReleaseCase {
    const char* name;
    Layer layer;
    Kind kind;
};

// Five kinds for each of the three layers. Other has no case.
const ReleaseCase kCases[] = {
    {"Halvane_Receive", Layer::Halvane, Kind::Receive},
    {"Halvane_Listen", Layer::Halvane, Kind::Listen},
    {"Halvane_Connect", Layer::Halvane, Kind::Connect},
    {"Halvane_Select", Layer::Halvane, Kind::Select},
    {"Halvane_Disconnect", Layer::Halvane, Kind::Disconnect},
    {"Kest_Receive", Layer::Kest, Kind::Receive},
    {"Kest_Listen", Layer::Kest, Kind::Listen},
    {"Kest_Connect", Layer::Kest, Kind::Connect},
    {"Kest_Select", Layer::Kest, Kind::Select},
    {"Kest_Disconnect", Layer::Kest, Kind::Disconnect},
    {"Quenlet_Receive", Layer::Quenlet, Kind::Receive},
    {"Quenlet_Listen", Layer::Quenlet, Kind::Listen},
    {"Quenlet_Connect", Layer::Quenlet, Kind::Connect},
    {"Quenlet_Select", Layer::Quenlet, Kind::Select},
    {"Quenlet_Disconnect", Layer::Quenlet, Kind::Disconnect},
};

constexpr int kRounds = 3;

class ReleaseInCallback : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ReleaseInCallback, CompletesOnceTheCallbackReturns)
{
    const ReleaseCase& c = GetParam();
    // A fresh Probe, port and peer each round, so the counters start at zero every time.
    for (int round = 0; round < kRounds; ++round) {
        Probe probe;
        probe.releaseOn = c.kind;
        const int port = ScriptedPeer::FreePort();
        ASSERT_GT(port, 0);
        ASSERT_TRUE(StartPassive(c.layer, port, probe)) << round;
        ScriptedPeer peer;
        DrivePeer(c.kind, port, peer);
        // releaseReturned is set only after the release call returns inside the callback. A
        // release that hangs therefore shows up as this timeout.
        ASSERT_TRUE(probe.releaseReturned.Wait(10000)) << "the release hangs, round " << round;
        // The port closing shows the object really went away once the releasing callback returned.
        EXPECT_TRUE(ScriptedPeer::PortCloses(port, 10000)) << "the object stays, round " << round;
        // Gives any callback still on its way time to begin, so afterRelease would count it.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(probe.afterRelease.load(), 0) << round;
        // Exactly one call: a second callback of the releasing kind after the first would make
        // this 2.
        EXPECT_EQ(probe.releaseCalls.load(), 1) << round;
    }
}

// Test names use the case name, for example
// EveryLayerAndCallback/ReleaseInCallback.CompletesOnceTheCallbackReturns/Kest_Select.
INSTANTIATE_TEST_SUITE_P(EveryLayerAndCallback, ReleaseInCallback, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
