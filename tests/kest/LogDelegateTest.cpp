/*
 * Tests CLogDllDelegate, which loads a log library by name and hands each trace to it as one
 * record. FakeLog opens the same fake library and reads its counters through three exported
 * functions. Each record reads "connection|subtitle|category|data|length". The delegate writes
 * nothing until SetEnable(true), and calls the library's init once, when it is constructed.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kest/CLogDllDelegate.h"
#include "platform/LibraryLoader.h"

namespace {

// Only its address is used, as the second argument of LoadLibraryByName.
const char kAnchor = 0;

// The in-memory records of libKestFakeLog.so.
class FakeLog {
public:
    // Loaded must be true before Inits, Count or Record are called, because they call through
    // these pointers.
    FakeLog()
    {
        void* module = platform::LoadLibraryByName("KestFakeLog", &kAnchor);
        m_inits = reinterpret_cast<int (*)()>(platform::FindSymbol(module, "fake_log_inits"));
        m_count = reinterpret_cast<int (*)()>(platform::FindSymbol(module, "fake_log_count"));
        m_record = reinterpret_cast<int (*)(int, char*, int)>(
            platform::FindSymbol(module, "fake_log_record"));
    }
    bool Loaded() const { return m_inits != nullptr && m_count != nullptr && m_record != nullptr; }
    int Inits() const { return m_inits(); }
    int Count() const { return m_count(); }
    // Reads record i into a zeroed 512-byte buffer, and the string ends at its first zero byte.
    std::string Record(int i) const
    {
        char text[512] = {};
        m_record(i, text, sizeof text);
        return text;
    }

private:
    int (*m_inits)() = nullptr;
    int (*m_count)() = nullptr;
    int (*m_record)(int, char*, int) = nullptr;
};

TEST(LogDelegate, EachTraceHandsItsRecordToLogInfo)
{
    FakeLog fake;
    ASSERT_TRUE(fake.Loaded());
    CLogDllDelegate log("KestFakeLog");
    log.SetEnable(true);
    const unsigned char header[10] = {0, 1, 0x81, 3, 0, 0, 0, 0, 0, 9};
    const unsigned char raw[3] = {0xFF, 0, 'a'};
    const int before = fake.Count();

    // The subtitle is S<stream>F<function>, and the last field is the length of the data.
    log.TraceSecs2S("127.0.0.1_5000", 1, 3, "U1 5");
    log.TraceSecs2R("127.0.0.1_5000", 6, 11, "L:0 ");
    // In the expected record the subtitle is cut to 15 characters. A null data text gives empty
    // data and length 0.
    log.TraceSecs2S("", 2147483647, -2147483647, nullptr);
    // Header and raw bytes are written as \xNN, except printable ones such as 'a', and the length
    // counts the raw bytes: 10, 3 and 2. Records other than Secs2 messages carry "(null)" as their
    // subtitle.
    log.TraceHeaderR("c", header);
    log.TraceHeaderS("c", header);
    log.TraceState("c", "state_Select");
    log.TraceState("c", nullptr);
    log.TraceLowLevelS("c", raw, 3);
    log.TraceLowLevelR("c", raw, 2);
    log.TraceOther("c", "note");

    const std::vector<std::string> expected = {
        "127.0.0.1_5000|S1F3|Secs2MsgS|U1 5|4",
        "127.0.0.1_5000|S6F11|Secs2MsgR|L:0 |4",
        "|S2147483647F-21|Secs2MsgS||0",
        "c|(null)|MsgHeaderHexR|\\x00\\x01\\x81\\x03\\x00\\x00\\x00\\x00\\x00\\x09|10",
        "c|(null)|MsgHeaderHexS|\\x00\\x01\\x81\\x03\\x00\\x00\\x00\\x00\\x00\\x09|10",
        "c|(null)|ConnectState|state_Select|12",
        "c|(null)|ConnectState||0",
        "c|(null)|LowLevelReadWriteS|\\xFF\\x00a|3",
        "c|(null)|LowLevelReadWriteR|\\xFF\\x00|2",
        "c|(null)|OtherMsg|note|4",
    };
    ASSERT_EQ(fake.Count(), before + static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(fake.Record(before + static_cast<int>(i)), expected[i]);
}

TEST(LogDelegate, NothingIsWrittenWhileTracingIsOff)
{
    FakeLog fake;
    CLogDllDelegate log("KestFakeLog");
    // Traces made before SetEnable(true), and after switching back off, leave the count unchanged.
    const int before = fake.Count();
    log.TraceSecs2S("c", 1, 1, "A x");
    log.TraceState("c", "state_Connect");
    log.SetEnable(true);
    log.SetEnable(false);
    log.TraceOther("c", "x");
    EXPECT_FALSE(log.IsEnabled());
    EXPECT_EQ(fake.Count(), before);
}

TEST(LogDelegate, LogInitIsCalledOnceWhenBound)
{
    FakeLog fake;
    // The init count rises by one at construction, and neither EnsureLoaded nor a trace calls init
    // again.
    const int before = fake.Inits();
    CLogDllDelegate log("KestFakeLog");
    EXPECT_EQ(fake.Inits(), before + 1);
    EXPECT_TRUE(log.EnsureLoaded());
    log.SetEnable(true);
    log.TraceOther("c", "x");
    EXPECT_EQ(fake.Inits(), before + 1);
}

TEST(LogDelegate, AMissingOrIncompleteLibraryWritesNothing)
{
    FakeLog fake;
    const int records = fake.Count();
    const int inits = fake.Inits();
    // The names cover a missing library, a library without one required symbol, and an empty name.
    // EnsureLoaded stays false before and after a trace, and no record or init reaches the fake.
    for (const char* name : {"KestNoSuchLog", "KestFakeLogWithoutCmd", ""}) {
        CLogDllDelegate log(name);
        log.SetEnable(true);
        EXPECT_FALSE(log.EnsureLoaded()) << name;
        log.TraceSecs2S("c", 1, 1, "U1 1");
        EXPECT_FALSE(log.EnsureLoaded()) << name;
    }
    EXPECT_EQ(fake.Count(), records);
    EXPECT_EQ(fake.Inits(), inits);
}

TEST(LogDelegate, TracesFromManyThreadsAllArrive)
{
    FakeLog fake;
    CLogDllDelegate log("KestFakeLog");
    log.SetEnable(true);
    const int before = fake.Count();
    // 8 threads of 200 traces each must add exactly 1600 records.
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEach; ++i)
                log.TraceSecs2S("c" + std::to_string(t), t, i, "U1 1");
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(fake.Count(), before + kThreads * kEach);
}

}  // namespace
