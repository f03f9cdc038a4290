// libHalvane.so as Kest and Quenlet see it: its one export, loaded by file.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "halvane/CHalvaneExport.h"
#include "halvane/hsmsobject/HalvaneCodes.h"

namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

std::set<std::string> DefinedDynamicSymbols(const fs::path& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    std::array<char, 512> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
        std::string text(line.data());
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    pclose(pipe);
    return names;
}

HalvaneCreateInterfaceProc LoadCreate(const fs::path& library, void** handle)
{
    *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (*handle == nullptr)
        return nullptr;
    return reinterpret_cast<HalvaneCreateInterfaceProc>(dlsym(*handle, "DllCreateInterface"));
}

TEST(HalvaneExport, ExportsExactlyDllCreateInterface)
{
    EXPECT_EQ(DefinedDynamicSymbols(ProgramFolder() / "libHalvane.so"),
              std::set<std::string>{"DllCreateInterface"});
}

TEST(HalvaneExport, EachCallMakesANewObject)
{
    void* handle = nullptr;
    auto create = LoadCreate(ProgramFolder() / "libHalvane.so", &handle);
    ASSERT_NE(create, nullptr) << dlerror();
    EXPECT_EQ(create(nullptr, 0), 2);
    void* first = reinterpret_cast<void*>(1);
    void* second = nullptr;
    ASSERT_EQ(create(&first, 0), 0);
    ASSERT_EQ(create(&second, 0), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    auto* engine = static_cast<CHalvaneExport*>(first);
    EXPECT_EQ(engine->SetParam(nullptr, "1"), HSMS_ERR_NULL_PARAM);
    engine->FreeData(nullptr);
    engine->Release();
    static_cast<CHalvaneExport*>(second)->Release();
}

// Without libCommunication.so beside it, the engine object still comes into
// being, and its transport operations say there is no transport.
TEST(HalvaneExport, MissingCommunicationLibraryGives39013)
{
    char pattern[] = "/tmp/halvane-nocomm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    fs::copy_file(ProgramFolder() / "libHalvane.so", folder / "libHalvane.so");
    fs::copy_file(ProgramFolder() / "libCommon.so", folder / "libCommon.so");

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
    EXPECT_EQ(head.GetSystemBytes(), 1u);  // drawn all the same
    engine->Release();
    fs::remove_all(folder);
}

}  // namespace
