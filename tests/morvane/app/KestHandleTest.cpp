/*
 * Checks that CKestHandle forwards each operation to the Kest object held in the shared
 * g_kestSlot, with three setups: a missing library, a recording FakeKest, and the real libKest.so.
 * Operations with a result answer KEST_ERR_NO_INTERFACE whenever the slot holds no object. Create
 * fills the slot only when it is empty, and Release empties it for every copy of a handle. The
 * last test loads the real library and, after releasing, unloads it through g_importManage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ActiveSettings.h"
#include "FakeKest.h"
#include "morvane/app/CKestHandle.h"
#include "morvane/app/KestBinding.h"

namespace {

// Does nothing; it only gives RegisterCallback a function of the required signature.
void NoCallback(const char*, void*, void*, void*) {}

// Every operation of a handle that has a result, by name.
const std::vector<std::pair<std::string, std::function<int(CKestHandle&)>>> kOperations = {
    {"Start", [](CKestHandle& h) { return h.Start({}, ""); }},
    {"RegisterCallback",
     [](CKestHandle& h) { return h.RegisterCallback("whenever_State", NoCallback, nullptr); }},
    {"SendReply", [](CKestHandle& h) { return h.SendReply(1, 14, 7, "<U1 0>"); }},
    {"SendAsync", [](CKestHandle& h) { return h.SendAsync(1, 13, true, "<L>"); }},
    {"SendSync", [](CKestHandle& h) { return h.SendSync(1, 13, true, "<L>", nullptr); }},
    {"SetParam", [](CKestHandle& h) { return h.SetParam("Port", "5000"); }},
};

class NoKestLibrary : public testing::Test
{
protected:
    ScopedMissingKestLibrary m_missing;
};

TEST_F(NoKestLibrary, EveryOperationWithAResultAnswers55201AndSetConfigIsSilent)
{
    // With the library missing, Create must leave the slot empty, so every operation below finds
    // no object.
    CKestHandle handle = m_missing.Handle();
    handle.Create();
    EXPECT_EQ(g_kestSlot.Current(), nullptr);
    for (const auto& [name, operation] : kOperations)
        EXPECT_EQ(operation(handle), KEST_ERR_NO_INTERFACE) << name;
    // SetConfig returns nothing, so here it is only called, and it must not create an object
    // either.
    handle.SetConfig(SECS_CONFIG_DATA{});
    handle.Release();
    EXPECT_EQ(g_kestSlot.Current(), nullptr);
}

TEST(KestHandle, SetConfigHandsEveryFieldToKestInOrder)
{
    ScopedFakeKest fake;
    // The recorded calls must match the list below in order, with the port, device id and timers
    // as decimal text; the last timer checks that the largest int is written in full.
    CKestHandle().SetConfig(ActiveSettings(6001, "10.1.2.3", -5, 2147483647));

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Port", "6001"}, {"PassiveMode", "0"}, {"TcpAddress", "10.1.2.3"}, {"DeviceID", "-5"},
        {"T1", "1"},      {"T2", "2"},          {"T3", "3"},                {"T4", "4"},
        {"T5", "5"},      {"T6", "6"},          {"T7", "7"},                {"T8", "2147483647"}};
    std::vector<std::pair<std::string, std::string>> params;
    for (const FakeKest::Call& call : fake.kest.Calls())
        params.emplace_back(call.key, call.text);
    EXPECT_EQ(params, expected);

    // The first SetConfig recorded twelve calls at indices 0 to 11, so index 12 is this call's
    // Port and index 13 its PassiveMode.
    CKestHandle().SetConfig(SECS_CONFIG_DATA{});
    EXPECT_EQ(fake.kest.Calls()[13].text, "1") << "passive mode is the default";
}

TEST(KestHandle, ResultsOfKestArePassedUpUnchanged)
{
    ScopedFakeKest fake;
    // Unusual codes make it visible that Kest's results are returned untouched.
    fake.kest.startResult = 39005;
    fake.kest.sendResult = 27012;
    CKestHandle handle;
    EXPECT_EQ(handle.Start({}, ""), 39005);
    EXPECT_EQ(handle.SendAsync(1, 13, true, "<L>"), 27012);
    EXPECT_EQ(handle.SendReply(1, 14, -7, "<L>"), 27012);
    EXPECT_EQ(handle.RegisterCallback("whenever_State", NoCallback, nullptr), 0);
    // The recorded calls run Start, SendAsync, SendReply, so index 2 is the reply, and its
    // negative value must arrive unchanged.
    const FakeKest::Call reply = fake.kest.Calls()[2];
    EXPECT_EQ(reply.operation, "SendReply");
    EXPECT_EQ(reply.wbitOrSystemBytes, -7);
}

TEST(KestHandle, SendSyncCopiesTheReplyAndGivesKestsTextBack)
{
    ScopedFakeKest fake;
    std::string reply = "old";
    // The fake's reply replaces the old text, and the buffer Kest gave back is freed exactly once.
    EXPECT_EQ(CKestHandle().SendSync(1, 1, true, "", &reply), 0);
    EXPECT_EQ(reply, "<U1 >");
    EXPECT_EQ(fake.kest.Count("FreeData"), 1);
}

TEST(KestHandle, CreateKeepsAnExistingObject)
{
    ScopedFakeKest fake;
    CKestHandle handle;
    handle.Create();
    EXPECT_EQ(g_kestSlot.Current(), &fake.kest);
    EXPECT_EQ(handle.Start({}, ""), 0);
    EXPECT_EQ(fake.kest.Count("Start"), 1);
}

TEST(KestHandle, ReleaseThroughOneCopyMakesEveryCopyAnswer55201)
{
    ScopedFakeKest fake;
    CKestHandle first;
    // Both copies refer to the same object as first, so one Release must affect all three.
    CKestHandle second = first;
    CKestHandle third(second);
    first.Release();
    EXPECT_EQ(fake.kest.Count("Release"), 1);
    for (CKestHandle* handle : {&first, &second, &third}) {
        for (const auto& [name, operation] : kOperations)
            EXPECT_EQ(operation(*handle), KEST_ERR_NO_INTERFACE) << name;
    }
    second.Release();
    EXPECT_EQ(fake.kest.Count("Release"), 1) << "a release with no object does nothing";
}

TEST(KestHandle, CreateWithTheRealLibraryMakesOneObjectAndKeepsIt)
{
    CKestHandle handle;
    // Emptying the slot first makes the following Create load the real library rather than keep an
    // object left from an earlier test.
    handle.Release();
    handle.Create();
    CKestExport* const created = g_kestSlot.Current();
    ASSERT_NE(created, nullptr) << "libKest.so beside the test program";
    handle.Create();
    EXPECT_EQ(g_kestSlot.Current(), created);
    EXPECT_NE(handle.SendAsync(1, 1, false, ""), KEST_ERR_NO_INTERFACE);
    handle.Release();
    EXPECT_EQ(g_kestSlot.Current(), nullptr);
    // The library is unloaded only after its object has been released.
    g_importManage.Unload();
}

}  // namespace
