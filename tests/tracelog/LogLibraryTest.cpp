/*
 * Loads the log library with dlopen and drives it through the four entry points it looks up by
 * name. SetUp points SECS_LOG_DIR at a folder inside a TempFolder; TearDown releases, unloads and
 * clears the variable. Tests read back each connection's file and split each record into
 * tab-separated fields: time, connection, message type, name and escaped data. The checks cover
 * these fields under null or bad arguments, an unusable folder, and concurrent writers while init
 * and release run.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "tracelog/LogApi.h"

namespace {

// "YYYY-MM-DD HH:MM:SS.mmm"
bool IsTimeText(const std::string& text)
{
    // 'd' stands for any digit and every other character must match exactly, so "2024-03-09
    // 14:05:07.123" passes.
    const std::string pattern = "dddd-dd-dd dd:dd:dd.ddd";
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i])
            return false;
    }
    return true;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    // getline gives no field after a trailing tab, so an empty last field is added: "a\tb\t" gives
    // three fields.
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

// libLog.so as the message handler sees it: loaded by path, four entry
// points looked up by name.
class LogLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before anything the library does, since it finds its folder from this variable.
        ASSERT_EQ(setenv("SECS_LOG_DIR", Folder().c_str(), 1), 0);
        // RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps the library's symbols out
        // of later lookups.
        m_library = dlopen(LOG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_init = reinterpret_cast<log_init_proc>(dlsym(m_library, "log_init"));
        m_release = reinterpret_cast<log_release_proc>(dlsym(m_library, "log_release"));
        m_cmd = reinterpret_cast<log_cmd_proc>(dlsym(m_library, "log_cmd"));
        m_info = reinterpret_cast<log_info_proc>(dlsym(m_library, "log_info"));
        ASSERT_TRUE(m_init && m_release && m_cmd && m_info);
    }
    void TearDown() override
    {
        // Release runs before dlclose so the library can close its files while its code is still
        // loaded.
        if (m_release != nullptr)
            m_release();
        if (m_library != nullptr)
            dlclose(m_library);
        unsetenv("SECS_LOG_DIR");
    }

    std::filesystem::path Folder() const { return m_temp.Path() / "log"; }

    // The file of a connection for today (the test does not run across midnight
    // unless it is very unlucky; then the last file is the one).
    std::vector<std::string> LinesOf(const std::string& safeName) const
    {
        std::vector<std::string> all;
        for (const std::string& file : m_temp.Entries(Folder())) {
            // A connection's file is its safe name, '_', eight day digits and ".log", 13 bytes
            // more; the exact size keeps "c" from matching files of other connections that start
            // with "c_".
            if (file.rfind(safeName + "_", 0) == 0 && file.size() == safeName.size() + 13) {
                for (std::string& line : TempFolder::Lines(Folder() / file))
                    all.push_back(std::move(line));
            }
        }
        return all;
    }

    TempFolder m_temp;
    void* m_library = nullptr;
    log_init_proc m_init = nullptr;
    log_release_proc m_release = nullptr;
    log_cmd_proc m_cmd = nullptr;
    log_info_proc m_info = nullptr;
};

TEST_F(LogLibraryTest, ExportsExactlyTheFourEntryPoints)
{
    const std::string command = std::string(NM_TOOL) + " -D --defined-only " + LOG_LIBRARY;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Each nm line ends with the symbol name, taken after the last blank.
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    EXPECT_EQ(names, (std::set<std::string>{"log_cmd", "log_info", "log_init", "log_release"}));
}

TEST_F(LogLibraryTest, RecordOfASentMessage)
{
    EXPECT_EQ(m_init(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));
    // Arguments are connection, name, message type, data and data length; the record lists the
    // type before the name.
    EXPECT_EQ(m_info("127.0.0.1_5000", "S1F3", "Secs2MsgS", "U1 5", 4), 0);
    const auto lines = LinesOf("127.0.0.1_5000");
    ASSERT_EQ(lines.size(), 1u);
    const auto fields = Fields(lines[0]);
    ASSERT_EQ(fields.size(), 5u) << lines[0];
    EXPECT_TRUE(IsTimeText(fields[0])) << fields[0];
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.end()),
              (std::vector<std::string>{"127.0.0.1_5000", "Secs2MsgS", "S1F3", "U1 5"}));
}

TEST_F(LogLibraryTest, NullTextsAndBadLengthsAreAccepted)
{
    // Without log_init: the first record finds the folder itself.
    EXPECT_EQ(m_info(nullptr, nullptr, nullptr, nullptr, 0), 0);
    // Null data writes no bytes, whatever the length.
    EXPECT_EQ(m_info(nullptr, nullptr, nullptr, nullptr, 12345), 0);
    // A negative length writes no data, so "abc" with -1 or INT32_MIN leaves the last field empty,
    // while 2 writes "ab".
    EXPECT_EQ(m_info("c", nullptr, "OtherMsg", "abc", -1), 0);
    EXPECT_EQ(m_info("c", "S1F1", nullptr, "abc", 2), 0);
    EXPECT_EQ(m_info("c", nullptr, "OtherMsg", "abc", INT32_MIN), 0);
    // log_cmd answers -1 to any command, null included.
    EXPECT_EQ(m_cmd(nullptr), -1);
    EXPECT_EQ(m_cmd("anything"), -1);

    const auto unnamed = LinesOf("unnamed");
    ASSERT_EQ(unnamed.size(), 2u);
    for (const std::string& line : unnamed)
        EXPECT_EQ(line.substr(23), "\t\t\t\t");
    const auto c = LinesOf("c");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].substr(23), "\tc\tOtherMsg\t\t");
    EXPECT_EQ(c[1].substr(23), "\tc\t\tS1F1\tab");
    EXPECT_EQ(c[2].substr(23), "\tc\tOtherMsg\t\t");
}

TEST_F(LogLibraryTest, UnusableFolderGivesFailureNotACrash)
{
    // The folder would lie under a regular file, so it cannot be made: init and info give -1, and
    // release still gives 0.
    std::ofstream(m_temp.Path() / "file") << "x";
    ASSERT_EQ(setenv("SECS_LOG_DIR", (m_temp.Path() / "file" / "log").c_str(), 1), 0);
    EXPECT_EQ(m_init(), -1);
    EXPECT_EQ(m_info("c", nullptr, "OtherMsg", "abc", 3), -1);
    EXPECT_EQ(m_release(), 0);
}

TEST_F(LogLibraryTest, ConcurrentRecordsStayWholeLines)
{
    ASSERT_EQ(m_init(), 0);
    constexpr int kThreads = 6;
    constexpr int kRecords = 300;
    // "../peer" is written to the file "___peer", but its record keeps the connection as given.
    const char* connections[] = {"127.0.0.1_5000", "127.0.0.1_5001", "../peer"};
    std::atomic<int> failures{0};
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecords; ++i) {
                // Each record's data is unique, "T<thread> R<record>" plus i % 50 'x's and a
                // newline, so the lines read back can be counted one by one.
                const std::string data = "T" + std::to_string(t) + " R" + std::to_string(i) + " " +
                                         std::string(static_cast<size_t>(i % 50), 'x') + "\n";
                if (m_info(connections[(t + i) % 3], "S1F1", "Secs2MsgS", data.data(),
                           static_cast<int>(data.size())) != 0)
                    ++failures;
            }
        });
    }
    // Init and release meanwhile: files are closed and opened again under way.
    std::thread churn([&] {
        // Up to 50 release and init pairs close and reopen the files while records are written;
        // writing stops this once every writer is done.
        for (int i = 0; i < 50 && writing; ++i) {
            m_release();
            m_init();
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    writing = false;
    churn.join();
    EXPECT_EQ(failures.load(), 0);

    std::set<std::string> seen;
    size_t total = 0;
    for (const char* safe : {"127.0.0.1_5000", "127.0.0.1_5001", "___peer"}) {
        for (const std::string& line : LinesOf(safe)) {
            const auto fields = Fields(line);
            ASSERT_EQ(fields.size(), 5u) << line;
            EXPECT_TRUE(IsTimeText(fields[0])) << line;
            EXPECT_EQ(fields[1], std::string(safe) == "___peer" ? "../peer" : safe);
            EXPECT_EQ(fields[2], "Secs2MsgS");
            EXPECT_EQ(fields[3], "S1F1");
            const std::string& data = fields[4];
            // blank is the second blank, ending "T3 R17"; after it come only 'x's and then the
            // newline, escaped as the four bytes "\x0A".
            const size_t blank = data.find(' ', data.find(' ') + 1);
            ASSERT_NE(blank, std::string::npos) << line;
            EXPECT_EQ(data.substr(data.size() - 4), "\\x0A") << line;
            EXPECT_EQ(data.find_first_not_of('x', blank + 1), data.size() - 4) << line;
            seen.insert(data.substr(0, blank));  // "T<thread> R<record>"
            ++total;
        }
    }
    // All 6 × 300 = 1800 records must appear once each: none lost, split across lines, or written
    // twice.
    EXPECT_EQ(total, size_t{kThreads * kRecords});
    EXPECT_EQ(seen.size(), size_t{kThreads * kRecords});
}

}  // namespace
