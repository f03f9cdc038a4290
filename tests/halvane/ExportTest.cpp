// libHalvane.so as Kest and Quenlet see it: its one export, loaded by file.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <set>
#include <string>

#include "halvane/CHalvaneExport.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "tests/support/LibraryFiles.h"

namespace {

namespace fs = std::filesystem;

// RTLD_LOCAL keeps the library's symbols out of the global scope. This returns null when either
// the file or the symbol cannot be found.
HalvaneCreateInterfaceProc LoadCreate(const fs::path& library, void** handle)
{
    *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (*handle == nullptr)
        return nullptr;
    return reinterpret_cast<HalvaneCreateInterfaceProc>(dlsym(*handle, "DllCreateInterface"));
}

TEST(HalvaneExport, ExportsExactlyDllCreateInterface)
{
    // Any extra defined dynamic symbol makes this set comparison fail.
    EXPECT_EQ(DefinedDynamicSymbols(ProgramFolder() / "libHalvane.so"),
              std::set<std::string>{"DllCreateInterface"});
}

TEST(HalvaneExport, EachCallMakesANewObject)
{
    void* handle = nullptr;
    auto create = LoadCreate(ProgramFolder() / "libHalvane.so", &handle);
    ASSERT_NE(create, nullptr) << dlerror();
    // A null out pointer is refused with 2.
    EXPECT_EQ(create(nullptr, 0), 2);
    // first is preset to a non-null value, so a successful call has to overwrite it.
    void* first = reinterpret_cast<void*>(1);
    void* second = nullptr;
    ASSERT_EQ(create(&first, 0), 0);
    ASSERT_EQ(create(&second, 0), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    auto* engine = static_cast<CHalvaneExport*>(first);
    // A null name is rejected with HSMS_ERR_NULL_PARAM, and FreeData is given null to show that it
    // returns normally.
    EXPECT_EQ(engine->SetParam(nullptr, "1"), HSMS_ERR_NULL_PARAM);
    engine->FreeData(nullptr);
    engine->Release();
    static_cast<CHalvaneExport*>(second)->Release();
}

// Without libCommunication.so beside it, the engine object still comes into
// being, and its transport operations say there is no transport.
TEST(HalvaneExport, MissingCommunicationLibraryGives39013)
{
    // Only these two libraries are copied into the folder, so libCommunication.so is absent beside
    // libHalvane.so.
    const LibraryCopies folder({"libHalvane.so", "libCommon.so"});
    ASSERT_TRUE(folder.Made());

    void* handle = nullptr;
    auto create = LoadCreate(folder / "libHalvane.so", &handle);
    ASSERT_NE(create, nullptr) << dlerror();
    void* object = nullptr;
    ASSERT_EQ(create(&object, 0), 0);
    ASSERT_NE(object, nullptr);
    auto* engine = static_cast<CHalvaneExport*>(object);
    EXPECT_EQ(engine->Start(), HSMS_ERR_NO_COMM);
    HSMS_MSG_HEAD head;
    head.stream = 1;
    head.function = 1;
    EXPECT_EQ(engine->SendAsync(&head, nullptr, 0), HSMS_ERR_NO_COMM);
    // SendAsync draws system bytes 1 into the header before it fails.
    EXPECT_EQ(head.GetSystemBytes(), 1u);  // drawn all the same
    engine->Release();
}

}  // namespace
