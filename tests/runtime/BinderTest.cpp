/*
 * Tests the library binder. CMgrDllDelegate loads its named library on the first CreateInterface,
 * keeps the module and calls its DllCreateInterface export. CImportManage hands out objects
 * through GetInterface. Each test copies the two test libraries, one with the entry export and one
 * without, into a temporary folder of its own, so each load is a separate copy. The entry library
 * numbers the objects it makes from a counter that starts at 1 in each loaded copy, so serials
 * show how many objects one load has made.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BinderTestObject.h"
#include "runtime/CImportManage.h"
#include "runtime/CMgrDllDelegate.h"

namespace fs = std::filesystem;

namespace {

using ObjectPtr = std::unique_ptr<BinderTestObject>;

// Takes ownership of an object the entry library made with new, so it is deleted when the pointer
// goes out of scope.
ObjectPtr Take(void* object)
{
    return ObjectPtr(static_cast<BinderTestObject*>(object));
}

bool IsLoaded(const std::string& path)
{
    // RTLD_NOLOAD returns a handle only when the library is already resident and never loads it.
    // It still adds a reference, which the dlclose below drops so the probe leaves the count as it
    // was.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

// A folder of its own for each test, so every test loads its own copies of
// the test libraries and sees only its own loads.
class BinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "binder-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why it needs the string's writable
        // buffer. A failed ASSERT here ends the test before it starts.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(m_folder, ignored);
    }

    // Puts a copy of a test library into the folder; returns its path.
    std::string Place(const char* library, const std::string& file) const
    {
        const fs::path target = m_folder / file;
        fs::copy_file(library, target, fs::copy_options::overwrite_existing);
        return target.string();
    }
    std::string PathOf(const std::string& file) const { return (m_folder / file).string(); }

    fs::path m_folder;
};

TEST_F(BinderTest, TwoRequestsGiveTwoObjectsFromOneLoad)
{
    const std::string path = Place(BINDER_ENTRY_LIB, "libTwoRequests.so");
    CMgrDllDelegate delegate(path.c_str());
    EXPECT_EQ(delegate.GetModule(), nullptr) << "nothing is loaded before the first request";

    void* first = nullptr;
    void* second = nullptr;
    // Serials 1 and 2 below come from one counter, so both requests reached the same load.
    ASSERT_EQ(delegate.CreateInterface(&first, 0), 0);
    void* module = delegate.GetModule();
    ASSERT_EQ(delegate.CreateInterface(&second, 0), 0);
    ObjectPtr a = Take(first), b = Take(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->serial, 1);
    EXPECT_EQ(b->serial, 2);
    EXPECT_EQ(delegate.IsValid(), 1);
    EXPECT_EQ(delegate.GetModule(), module);

    // One load holds one reference: freeing it once unloads the library.
    delegate.FreeDll();
    EXPECT_EQ(delegate.GetModule(), nullptr);
    EXPECT_EQ(delegate.IsValid(), 0);
    EXPECT_FALSE(IsLoaded(path));
}

TEST_F(BinderTest, NullAddressIsPassedToTheLibrary)
{
    const std::string path = Place(BINDER_ENTRY_LIB, "libNullAddress.so");
    CMgrDllDelegate delegate(path.c_str());
    // The 2 is the library's own answer to a null address, so a null pointer still reaches
    // DllCreateInterface. When the load itself fails, the load error is returned instead.
    EXPECT_EQ(delegate.CreateInterface(nullptr, 0), 2);

    CMgrDllDelegate missing(PathOf("libAbsent.so").c_str());
    EXPECT_EQ(missing.CreateInterface(nullptr, 0), DLL_ERR_NOT_LOADED);
}

TEST_F(BinderTest, FailuresLeaveThePointerNullAndGiveTheirCodes)
{
    const std::string noEntry = Place(BINDER_NO_ENTRY_LIB, "libNoEntry.so");
    struct Case {
        const char* what;
        std::string name;
        int code;
        bool moduleHeld;
    } cases[] = {
        {"absent file", PathOf("libAbsent.so"), DLL_ERR_NOT_LOADED, false},
        {"absent name", "NoSuchBinderLibrary", DLL_ERR_NOT_LOADED, false},
        {"empty name", "", DLL_ERR_NOT_LOADED, false},
        {"no export", noEntry, DLL_ERR_NO_ENTRY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMgrDllDelegate delegate(c.name.c_str());
        // Each case is requested twice: the failure repeats with the same code, and the no-export
        // case keeps the same module across both requests.
        for (int request = 0; request < 2; ++request) {
            // A sentinel. Any entry that ran would overwrite it, so finding 0x1 afterwards shows
            // no entry was called.
            void* object = reinterpret_cast<void*>(0x1);
            EXPECT_EQ(delegate.CreateInterface(&object, 0), c.code);
            EXPECT_EQ(delegate.GetLoadError(), c.code);
            EXPECT_EQ(delegate.IsValid(), 0);
            EXPECT_EQ(delegate.GetModule() != nullptr, c.moduleHeld);
            EXPECT_EQ(object, reinterpret_cast<void*>(0x1)) << "no entry was called";
        }
    }
    // The library without the export was loaded once and kept until freed.
    EXPECT_FALSE(IsLoaded(noEntry));
}

TEST_F(BinderTest, MissingExportKeepsTheModuleAndIsLookedUpAgain)
{
    const std::string path = Place(BINDER_NO_ENTRY_LIB, "libKeep.so");
    {
        CMgrDllDelegate delegate(path.c_str());
        EXPECT_EQ(delegate.CreateInterface(nullptr, 0), DLL_ERR_NO_ENTRY);
        void* module = delegate.GetModule();
        ASSERT_NE(module, nullptr);
        EXPECT_TRUE(IsLoaded(path));
        EXPECT_EQ(delegate.CreateInterface(nullptr, 0), DLL_ERR_NO_ENTRY);
        EXPECT_EQ(delegate.GetModule(), module);
    }
    EXPECT_FALSE(IsLoaded(path)) << "a delegate's own destructor frees its one load";

    // Unlike the destroyed delegate, the import keeps the library loaded after failing to find the
    // export, as the check below shows.
    CImportManage import(path.c_str());
    EXPECT_EQ(import.GetInterface(), nullptr);
    EXPECT_EQ(import.GetInterface(), nullptr);
    EXPECT_TRUE(IsLoaded(path));
}

TEST_F(BinderTest, LibraryPutInPlaceAfterAFailedLoadIsFound)
{
    const std::string path = PathOf("libLate.so");
    CMgrDllDelegate delegate(path.c_str());
    // A failed load is not remembered. Once the files are placed below, both binders try again and
    // succeed.
    EXPECT_EQ(delegate.CreateInterface(nullptr, 0), DLL_ERR_NOT_LOADED);

    CImportManage import(PathOf("libLateToo.so").c_str());
    EXPECT_EQ(import.GetInterface(), nullptr);
    EXPECT_EQ(import.GetInterface(), nullptr);

    Place(BINDER_ENTRY_LIB, "libLate.so");
    Place(BINDER_ENTRY_LIB, "libLateToo.so");
    void* object = nullptr;
    EXPECT_EQ(delegate.CreateInterface(&object, 0), 0);
    ObjectPtr a = Take(object);
    ASSERT_TRUE(a);
    ObjectPtr b = Take(import.GetInterface());
    ASSERT_TRUE(b);
    // Serial 1 shows the import loaded a fresh copy from its own path, whose counter the
    // delegate's copy does not affect.
    EXPECT_EQ(b->serial, 1);
}

TEST_F(BinderTest, DelegateNameIsACopyAndNullIsEmpty)
{
    std::string name = "Halvane";
    CMgrDllDelegate delegate(name.c_str());
    // Changing the caller's buffer after construction leaves the stored name as it was.
    name[0] = 'X';
    EXPECT_STREQ(delegate.GetDllName(), "Halvane");
    delegate.SetDllName(nullptr);
    EXPECT_STREQ(delegate.GetDllName(), "");
    CMgrDllDelegate empty("");
    EXPECT_STREQ(empty.GetDllName(), "");
    CMgrDllDelegate null(nullptr);
    EXPECT_STREQ(null.GetDllName(), "");
}

TEST_F(BinderTest, ImportFindsALibraryByNameNextToTheCaller)
{
    // The test libraries are built next to this program.
    for (const char* name : {"BinderTestEntry", "BinderTestEntry.dll"}) {
        SCOPED_TRACE(name);
        // Both the bare name and the name ending in .dll resolve to the built library, and
        // consecutive serials show both objects came from one load.
        CImportManage import(name);
        ObjectPtr a = Take(import.GetInterface());
        ObjectPtr b = Take(import.GetInterface());
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(b->serial, a->serial + 1);
    }
}

TEST_F(BinderTest, DestroyedImportLeavesTheLibraryLoaded)
{
    const std::string path = Place(BINDER_ENTRY_LIB, "libStays.so");
    ObjectPtr object;
    {
        CImportManage import(path.c_str());
        object = Take(import.GetInterface());
        ASSERT_TRUE(object);
    }
    // Destroying the import does not unload the library.
    EXPECT_TRUE(IsLoaded(path));
    // Exactly one reference was taken: dropping it unloads the library.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    dlclose(handle);
    // The first dlclose drops the probe's own reference and this one drops the import's. The
    // library unloading here shows the import held exactly one reference.
    dlclose(handle);
    EXPECT_FALSE(IsLoaded(path));
}

TEST_F(BinderTest, ConcurrentRequestsEachGetTheirOwnObject)
{
    const std::string path = Place(BINDER_ENTRY_LIB, "libConcurrent.so");
    CImportManage import(path.c_str());
    constexpr int kThreads = 8;
    constexpr int kRequests = 25;
    std::vector<std::vector<ObjectPtr>> made(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Threads spin until go is set, so their requests start at about the same time and are
            // more likely to overlap inside the library's unguarded counter.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kRequests; ++i)
                made[t].push_back(Take(import.GetInterface()));
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    std::set<int> serials;
    for (const auto& list : made) {
        for (const ObjectPtr& object : list) {
            ASSERT_TRUE(object);
            serials.insert(object->serial);
        }
    }
    // Two hundred distinct serials, 8 threads times 25 requests, running from 1 to 200 mean no two
    // requests read the same counter value and no increment was lost.
    EXPECT_EQ(serials.size(), size_t{kThreads * kRequests});
    EXPECT_EQ(*serials.begin(), 1);
    EXPECT_EQ(*serials.rbegin(), kThreads * kRequests);
}

}  // namespace
