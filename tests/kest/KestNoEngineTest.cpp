// A Kest library with no Halvane (and no Log) library beside it: objects
// still come into being and answer with KEST_ERR_NO_ENGINE. A program of its
// own, so that no other test has loaded Halvane into the process.
#include <gtest/gtest.h>

#include <string>

#include "kest/CKestExport.h"
#include "kest/codec/ItemCodes.h"
#include "tests/kest/support/LibraryObjects.h"
#include "tests/support/LibraryFiles.h"

namespace {

int g_calls = 0;

void CountCall(const char*, void*, void*, void*)
{
    ++g_calls;
}

TEST(KestWithoutEngine, EveryOperationAnswersNoEngine)
{
    const LibraryCopies folder({"libKest.so", "libCommon.so"});
    ASSERT_TRUE(folder.Made());
    const std::string library = (folder / "libKest.so").string();

    EXPECT_EQ(CallDllCreateInterface(library, nullptr), 2);
    void* object = nullptr;
    ASSERT_EQ(CallDllCreateInterface(library, &object), 0);
    ASSERT_NE(object, nullptr);
    auto* kest = static_cast<CKestExport*>(object);

    kest->RegisterCallback("whenever_Receive", CountCall, nullptr);
    EXPECT_EQ(kest->SetParam("EnableLog", "1"), KEST_ERR_NO_ENGINE);
    EXPECT_EQ(kest->SetParam("TcpAddress", "127.0.0.1"), KEST_ERR_NO_ENGINE);
    EXPECT_EQ(kest->Start(), KEST_ERR_NO_ENGINE);
    EXPECT_EQ(kest->SendAsync(1, 1, true, "U1 5"), KEST_ERR_NO_ENGINE);
    EXPECT_EQ(kest->SendAsync(1, 1, true, nullptr), KEST_ERR_NO_ENGINE);
    EXPECT_EQ(kest->SendReply(1, 2, 9, "L"), KEST_ERR_NO_ENGINE);
    char* reply = nullptr;
    EXPECT_EQ(kest->SendSync(1, 1, true, "A hi", &reply), KEST_ERR_NO_ENGINE);
    EXPECT_EQ(reply, nullptr);
    // Encoding comes first.
    EXPECT_EQ(kest->SendAsync(1, 1, true, "X 1"), KEST_ERR_BAD_TYPE);
    kest->SetParam("EnableLog", "0");
    kest->FreeData(nullptr);
    kest->Release();
    EXPECT_EQ(g_calls, 0);
}

}  // namespace
