/*
 * Drives CLogWriter through a fixture whose clock returns m_now, so each test sets the exact
 * moment and checks file names and line texts to the millisecond. Records go to a fresh temporary
 * folder owned by TempFolder, and Entries and Lines read the results back. The tests cover one
 * file per connection per day, appending across writer instances, file names made safe, escaping
 * of fields, the folder taken from SECS_LOG_DIR and made again, and a folder that cannot be made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include "TempFolder.h"
#include "tracelog/CLogWriter.h"

namespace {

using namespace std::chrono;

// A local moment as a clock value; the test then knows the exact time text.
system_clock::time_point LocalMoment(int year, int month, int day, int hour, int minute, int second,
                                     int millisecond)
{
    // mktime reads these parts as local time, the same way LocalTime prints them, so the expected
    // texts need no zone offset.
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies on that date.
    parts.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&parts)) + milliseconds(millisecond);
}

class LogWriterTest : public ::testing::Test {
protected:
    // The clock lambda reads m_now on every call, so a test moves time by changing m_now. m_now is
    // declared before m_writer and so is set first. The start is 2 ms before midnight.
    LogWriterTest()
        : m_now(LocalMoment(2024, 3, 9, 23, 59, 59, 998)), m_writer([this] { return m_now; })
    {
    }

    std::filesystem::path Folder() const { return m_temp.Path() / "log"; }
    std::vector<std::string> Lines(const std::string& file) const
    {
        return TempFolder::Lines(Folder() / file);
    }
    bool Write(std::string_view connection, std::string_view category, std::string_view subtitle,
               std::string_view data)
    {
        // Passes the view's bytes and size as raw data, so embedded NUL bytes such as those in the
        // header record are kept.
        return m_writer.Write(connection, category, subtitle, data.data(), data.size());
    }

    TempFolder m_temp;
    system_clock::time_point m_now;
    CLogWriter m_writer;
};

TEST_F(LogWriterTest, OneLinePerRecordInTheConnectionsFileOfTheDay)
{
    ASSERT_TRUE(m_writer.Init(Folder().string()));
    EXPECT_TRUE(Write("127.0.0.1_5000", "Secs2MsgS", "S1F3", "U1 5"));
    // Adding 1 ms gives 23:59:59.999. The other connection's record below takes the same time.
    m_now += milliseconds(1);
    EXPECT_TRUE(Write("127.0.0.1_5000", "Secs2MsgR", "S1F4", "L:2 {A:2 ok} {U1:1 0} "));
    EXPECT_TRUE(Write("10.0.0.2_6000", "ConnectState", "", "state_Select"));
    m_now += milliseconds(1);  // midnight: a new day, a new file
    // Every byte here is a control or the lone continuation byte 0x81, so all ten are written as
    // \xHH.
    EXPECT_TRUE(Write("127.0.0.1_5000", "MsgHeaderHexR", "", std::string("\x00\x01\x81\x03\x00\x00\x00\x00\x00\x07", 10)));

    // Entries sorts by byte, so the 10.* file comes before the 127.* ones.
    EXPECT_EQ(m_temp.Entries(Folder()),
              (std::vector<std::string>{"10.0.0.2_6000_20240309.log", "127.0.0.1_5000_20240309.log",
                                        "127.0.0.1_5000_20240310.log"}));
    EXPECT_EQ(Lines("127.0.0.1_5000_20240309.log"),
              (std::vector<std::string>{
                  "2024-03-09 23:59:59.998\t127.0.0.1_5000\tSecs2MsgS\tS1F3\tU1 5",
                  "2024-03-09 23:59:59.999\t127.0.0.1_5000\tSecs2MsgR\tS1F4\tL:2 {A:2 ok} {U1:1 0} ",
              }));
    EXPECT_EQ(Lines("10.0.0.2_6000_20240309.log"),
              (std::vector<std::string>{"2024-03-09 23:59:59.999\t10.0.0.2_6000\tConnectState\t\tstate_Select"}));
    EXPECT_EQ(Lines("127.0.0.1_5000_20240310.log"),
              (std::vector<std::string>{"2024-03-10 00:00:00.000\t127.0.0.1_5000\tMsgHeaderHexR\t\t"
                                        "\\x00\\x01\\x81\\x03\\x00\\x00\\x00\\x00\\x00\\x07"}));
}

TEST_F(LogWriterTest, RecordsAreAppendedToAnExistingFile)
{
    ASSERT_TRUE(m_writer.Init(Folder().string()));
    EXPECT_TRUE(Write("c", "OtherMsg", "", "first"));
    m_writer.Release();
    // Release closed the file, and a second writer opens the same name for appending, so the first
    // line stays.
    CLogWriter second([this] { return m_now; });
    ASSERT_TRUE(second.Init(Folder().string()));
    EXPECT_TRUE(second.Write("c", "OtherMsg", "", "second", 6));
    const auto lines = Lines("c_20240309.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("first"), std::string::npos);
    EXPECT_NE(lines[1].find("second"), std::string::npos);
}

TEST_F(LogWriterTest, UnsafeConnectionNamesStayInTheFolder)
{
    const auto folder = m_temp.Path() / "deep" / "log";
    ASSERT_TRUE(m_writer.Init(folder.string()));
    // Each name maps as SafeConnectionName does. A leading dot, a dot next to a dot and every
    // slash become '_', so "../escape" gives "___escape" and the empty name gives "unnamed".
    for (const char* connection : {"../escape", "../../escape", "/tmp/escape", "..", ".", "a/../../b", ""})
        EXPECT_TRUE(Write(connection, "ConnectState", "", "x")) << connection;

    // Nothing was made beside or above the log folder.
    EXPECT_EQ(m_temp.Entries(m_temp.Path()), std::vector<std::string>{"deep"});
    EXPECT_EQ(m_temp.Entries(m_temp.Path() / "deep"), std::vector<std::string>{"log"});
    EXPECT_EQ(m_temp.Entries(folder),
              (std::vector<std::string>{"__20240309.log", "___20240309.log", "______escape_20240309.log",
                                        "___escape_20240309.log", "_tmp_escape_20240309.log",
                                        "a_______b_20240309.log", "unnamed_20240309.log"}));
    // The line keeps the name the peer gave.
    const auto lines = TempFolder::Lines(folder / "___escape_20240309.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "2024-03-09 23:59:59.998\t../escape\tConnectState\t\tx");
}

TEST_F(LogWriterTest, FieldsAreEscapedSoARecordStaysOneLine)
{
    ASSERT_TRUE(m_writer.Init(Folder().string()));
    // The tab in the connection becomes '_' in the file name but \x09 in the line, and the
    // backslash in the data is doubled.
    EXPECT_TRUE(Write("c\tx", "Cat\n", "S1\rF1", "a\nb\tc\\d"));
    // Null data with a nonzero length writes an empty data field.
    EXPECT_TRUE(m_writer.Write("c\tx", "Cat\n", "S1\rF1", nullptr, 100));
    EXPECT_EQ(Lines("c_x_20240309.log"),
              (std::vector<std::string>{
                  "2024-03-09 23:59:59.998\tc\\x09x\tCat\\x0A\tS1\\x0DF1\ta\\x0Ab\\x09c\\\\d",
                  "2024-03-09 23:59:59.998\tc\\x09x\tCat\\x0A\tS1\\x0DF1\t",
              }));
}

TEST_F(LogWriterTest, FolderComesFromTheEnvironmentAndIsMadeAgainWhenRemoved)
{
    const auto folder = m_temp.Path() / "from-env";
    ASSERT_EQ(setenv("SECS_LOG_DIR", folder.c_str(), 1), 0);
    // Without Init, the first Write's InitLocked reads SECS_LOG_DIR.
    EXPECT_TRUE(Write("c", "OtherMsg", "", "first")) << "the first record finds the folder itself";
    EXPECT_EQ(m_writer.Folder(), folder.string());
    EXPECT_EQ(TempFolder::Lines(folder / "c_20240309.log").size(), 1u);

    std::filesystem::remove_all(folder);
    m_now += milliseconds(5);  // a new day: a new file is opened
    // 5 ms after 23:59:59.998 is 00:00:00.003 on the 10th. FileFor's open fails in the removed
    // folder, so it makes the folder again and retries.
    EXPECT_TRUE(Write("c", "OtherMsg", "", "second"));
    EXPECT_EQ(TempFolder::Lines(folder / "c_20240310.log").size(), 1u);

    // Release forgets the folder, so the next Write reads the changed variable.
    m_writer.Release();
    EXPECT_EQ(m_writer.Folder(), "");
    const auto other = m_temp.Path() / "changed";
    ASSERT_EQ(setenv("SECS_LOG_DIR", other.c_str(), 1), 0);
    EXPECT_TRUE(Write("c", "OtherMsg", "", "third"));
    EXPECT_EQ(TempFolder::Lines(other / "c_20240310.log").size(), 1u);
    // Leaves the environment as other tests in the process expect it.
    unsetenv("SECS_LOG_DIR");
}

TEST_F(LogWriterTest, UnusableFolderFailsWithoutThrowing)
{
    // A regular file stands where a parent folder should be, so mkdir below it fails.
    std::ofstream(m_temp.Path() / "file") << "x";
    EXPECT_FALSE(m_writer.Init((m_temp.Path() / "file" / "log").string()));
    // Init left m_folder set, so each Write tries to open the file and make the folder again, and
    // fails both times.
    EXPECT_FALSE(Write("c", "OtherMsg", "", "lost"));
    EXPECT_FALSE(Write("c", "OtherMsg", "", "lost again"));
}

}  // namespace
