/*
 * Checks how a bare module name becomes a shared-object file name, and that loading and symbol
 * lookup give null for anything missing.
 */
#include <gtest/gtest.h>

#include "platform/LibraryLoader.h"

TEST(LibraryLoader, FileNamesFollowTheSharedObjectConvention)
{
    // A trailing .dll in any letter case is dropped before lib and .so are added. x.dllx keeps its
    // ending, and a name with a slash passes through unchanged.
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"Kest.DLL", "libKest.so"},
        {"Log.dll", "libLog.so"},
        {"Halvane", "libHalvane.so"},
        {"Communication.Dll", "libCommunication.so"},
        {"x.dllx", "libx.dllx.so"},
        {"/tmp/libThing.so", "/tmp/libThing.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::LibraryFileName(c.name), c.file) << c.name;
}

TEST(LibraryLoader, MissingLibraryGivesNull)
{
    EXPECT_EQ(platform::LoadLibraryByName("NoSuchLibraryAnywhere", nullptr), nullptr);
    EXPECT_EQ(platform::LoadLibraryByName("", nullptr), nullptr);
    EXPECT_EQ(platform::FindSymbol(nullptr, "x"), nullptr);
}

TEST(LibraryLoader, FindsSystemLibraryAndItsSymbols)
{
    void* handle = platform::LoadLibraryByName("libm.so.6", nullptr);
    // "libm.so.6" has no '/', so it becomes liblibm.so.6.so and must fail:
    EXPECT_EQ(handle, nullptr);
    // A name with a slash is loaded as given, so libc is found by its full path.
    void* libc = platform::LoadLibraryByName("/lib/x86_64-linux-gnu/libc.so.6", nullptr);
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(platform::FindSymbol(libc, "strlen"), nullptr);
    EXPECT_EQ(platform::FindSymbol(libc, "no_such_symbol_here"), nullptr);
    platform::FreeLibrary(libc);
}
