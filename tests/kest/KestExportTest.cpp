// libKest.so as the simulator sees it: its one export, loaded by name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kest/CKestExport.h"
#include "tests/kest/support/LibraryObjects.h"
#include "tests/support/LibraryFiles.h"

namespace {

TEST(KestExport, ExportsExactlyDllCreateInterface)
{
    EXPECT_EQ(DefinedDynamicSymbols(ProgramFolder() / "libKest.so"),
              std::set<std::string>{"DllCreateInterface"});
}

TEST(KestExport, EachCallMakesANewObjectWithItsOwnEngine)
{
    EXPECT_EQ(CallDllCreateInterface("Kest.DLL", nullptr), 2);
    void* first = reinterpret_cast<void*>(1);
    void* second = nullptr;
    ASSERT_EQ(CallDllCreateInterface("Kest.DLL", &first), 0);
    ASSERT_EQ(CallDllCreateInterface("Kest", &second), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    auto* kest = static_cast<CKestExport*>(first);
    // Every pair reaches the engine, Kest's own keys too; the engine refuses
    // a null value with its own code.
    EXPECT_EQ(kest->SetParam("DeviceID", "7"), 0);
    EXPECT_EQ(kest->SetParam("deviceid", "7"), 0);
    EXPECT_EQ(kest->SetParam("DeviceID", nullptr), 39015);
    EXPECT_EQ(kest->SetParam(nullptr, nullptr), 39015);
    kest->FreeData(nullptr);
    kest->Release();
    static_cast<CKestExport*>(second)->Release();
}

}  // namespace
