/*
 * Checks the built communication library from outside: its dynamic symbol table, the results of
 * its three exported functions, and the binary layout of the transport interface and start record
 * that callers depend on. The fixture loads the library at COMM_LIBRARY_PATH through the platform
 * loader for each test and frees it in TearDown, and Find casts a looked-up symbol to the given
 * function pointer type. The two TransportInterface tests need no library: they check the vtable
 * slot order of CCommunicationExport and the byte layout of START_PARAM.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "communication/CCommunicationExport.h"
#include "communication/CommunicationExports.h"
#include "platform/LibraryLoader.h"

namespace {

// The loaded libCommunication.so, as the engine binds it.
class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library = platform::LoadLibraryByName(COMM_LIBRARY_PATH, nullptr);
        ASSERT_NE(m_library, nullptr) << COMM_LIBRARY_PATH;
    }
    void TearDown() override
    {
        if (m_library != nullptr)
            platform::FreeLibrary(m_library);
    }
    template <typename Fn>
    Fn Find(const char* name)
    {
        // Each test asserts the result is not null before calling through it.
        return reinterpret_cast<Fn>(platform::FindSymbol(m_library, name));
    }

    void* m_library = nullptr;
};

// The vtable slot of a virtual member function (Itanium C++ ABI: the
// pointer holds 1 + the slot's byte offset).
template <typename Member>
long SlotOf(Member member)
{
    // Under this ABI a pointer to member function is two words: the function address or vtable
    // offset, then the this adjustment.
    static_assert(sizeof(Member) == 2 * sizeof(long));
    long raw[2];
    std::memcpy(raw, &member, sizeof raw);
    // For a virtual member raw[0] holds 1 plus the byte offset; e.g. on a 64-bit build slot 5 is
    // stored as 41, and (41 - 1) / 8 gives 5.
    return (raw[0] - 1) / static_cast<long>(sizeof(void*));
}

}  // namespace

TEST_F(ExportsTest, LibraryExportsExactlyItsThreeEntryPoints)
{
    // nm -D --defined-only lists the symbols the library itself defines in its dynamic table, one
    // per line as address, type letter and name.
    const std::string command = std::string("nm -D --defined-only ") + COMM_LIBRARY_PATH;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char type = 0;
        char name[400] = {};
        // The address is skipped and the type letter read only to step past it; only the name is
        // kept.
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2)
            names.insert(name);
    }
    // pclose returns nm's exit status, so a failing nm also fails the test.
    ASSERT_EQ(::pclose(pipe), 0);
    // Comparing whole sets means any extra exported symbol fails the test, not only a missing one.
    EXPECT_EQ(names, (std::set<std::string>{"DllCreateInterface", "DllGetVerInfo", "DllGetCmdInfo"}));
}

TEST_F(ExportsTest, CreateInterfaceNeedsAnAddress)
{
    auto create = Find<CommCreateInterfaceFn>(COMM_EXPORT_CREATE_INTERFACE);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(nullptr, 0), 2);
    void* out = reinterpret_cast<void*>(0x1);
    ASSERT_EQ(create(&out, 77), 0);
    ASSERT_NE(out, nullptr);
    auto* transport = static_cast<CCommunicationExport*>(out);
    EXPECT_EQ(transport->Reserved1(0), 0);
    EXPECT_EQ(transport->RegisterCallback("", nullptr, nullptr), 27013);
    EXPECT_EQ(transport->Send("0123456789", 10), 27012);
    transport->Close();
    transport->Release();
}

TEST_F(ExportsTest, VersionRecordFollowsTheSizeField)
{
    auto getVerInfo = Find<CommGetVerInfoFn>(COMM_EXPORT_GET_VER_INFO);
    ASSERT_NE(getVerInfo, nullptr);
    struct Case {
        uint32_t size;
        int result;
        bool filled;
        uint32_t sizeAfter;
    } cases[] = {
        {0, 0, false, 512},
        {1, 8, false, 1},
        {511, 8, false, 511},
        {512, 0, true, 512},
        {4096, 0, true, 512},
    };
    // Each record is filled with 0xCC first so any field the call writes shows up; e.g. size 1
    // must give 8 and leave values[0] untouched, size 0 gives 0 and only sets size to 512, and
    // 4096 fills the values while size is set back to 512.
    for (const Case& c : cases) {
        COMM_VER_INFO info;
        std::memset(&info, 0xCC, sizeof info);
        info.size = c.size;
        EXPECT_EQ(getVerInfo(&info), c.result) << c.size;
        EXPECT_EQ(info.size, c.sizeAfter) << c.size;
        if (!c.filled) {
            // The cast is needed because 0xCCCCCCCC does not fit in int32_t as a literal.
            EXPECT_EQ(info.values[0], static_cast<int32_t>(0xCCCCCCCC)) << c.size << ": nothing else written";
            continue;
        }
        const int32_t expected[5] = {1, 1, 0, 0, 1};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(info.values[i], expected[i]) << c.size << " value " << i;
        for (uint8_t byte : info.reserved)
            ASSERT_EQ(byte, 0) << c.size;
    }
}

TEST_F(ExportsTest, CommandInfoIsNineAndTouchesNothing)
{
    auto getCmdInfo = Find<CommGetCmdInfoFn>(COMM_EXPORT_GET_CMD_INFO);
    ASSERT_NE(getCmdInfo, nullptr);
    int first = 5;
    int second = 6;
    // Called once with real pointers and once with nulls; both give 9 and the pointed-to values
    // stay as they were.
    EXPECT_EQ(getCmdInfo(&first, &second), 9);
    EXPECT_EQ(getCmdInfo(nullptr, nullptr), 9);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 6);
}

TEST(TransportInterface, SlotsStandInTheirFixedOrder)
{
    // Each entry point is looked up by a fixed slot, so reordering the virtual members fails here;
    // Release comes first at slot 0.
    EXPECT_EQ(SlotOf(&CCommunicationExport::Release), 0);
    EXPECT_EQ(SlotOf(&CCommunicationExport::Start), 1);
    EXPECT_EQ(SlotOf(&CCommunicationExport::Reserved1), 2);
    EXPECT_EQ(SlotOf(&CCommunicationExport::Close), 3);
    EXPECT_EQ(SlotOf(&CCommunicationExport::Reserved2), 4);
    EXPECT_EQ(SlotOf(&CCommunicationExport::Send), 5);
    EXPECT_EQ(SlotOf(&CCommunicationExport::RegisterCallback), 6);
    EXPECT_EQ(SlotOf(&CCommunicationExport::SendWithin), 7);
}

TEST(TransportInterface, StartRecordLayout)
{
    START_PARAM param{};
    param.port = 0x12345678;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&param);
    // A distinct value written into port and read back as raw bytes shows both its offset and its
    // byte order at once.
    EXPECT_EQ(sizeof(START_PARAM), 24u);
    EXPECT_EQ(bytes[20], 0x78) << "port is little-endian at bytes 20-23";
    EXPECT_EQ(bytes[23], 0x12);
}
