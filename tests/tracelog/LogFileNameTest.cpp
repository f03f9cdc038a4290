/*
 * Tests SafeConnectionName and LogFileName. SafeConnectionName turns a connection name into a file
 * name part: bytes other than letters, digits, '-', '_' and '.' become '_', and so do a leading
 * dot and each dot in a run of two or more. An empty name becomes "unnamed" and a long one is cut
 * to kMaxConnectionPart. LogFileName adds '_', the eight-digit day and ".log".
 */
#include <gtest/gtest.h>

#include <string>

#include "tracelog/LogFileName.h"

namespace {

TEST(LogFileName, ConnectionNamesCannotLeaveTheFolder)
{
    struct Case {
        std::string connection;
        std::string safe;
    } cases[] = {
        {"127.0.0.1_5000", "127.0.0.1_5000"},
        {"", "unnamed"},
        {"host-a_5000", "host-a_5000"},
        {"..", "__"},
        {".", "_"},
        {"...", "___"},
        {"../../etc/passwd", "______etc_passwd"},
        {"/etc/passwd", "_etc_passwd"},
        {"a/../b", "a____b"},
        {"a\\..\\b", "a____b"},
        {".hidden", "_hidden"},
        {"a..b.c", "a__b.c"},
        {"with blank\ttab\nline", "with_blank_tab_line"},
        {"\xE4\xBD\xA0", "___"},
        {std::string("nul\0x", 5), "nul_x"},
        {"*?:<>|\"'", "________"},
    };
    for (const Case& c : cases) {
        // Whatever the input, the result must hold no '/' and no "..", and must not start with a
        // dot.
        const std::string safe = SafeConnectionName(c.connection);
        EXPECT_EQ(safe, c.safe) << c.connection;
        EXPECT_EQ(safe.find('/'), std::string::npos);
        EXPECT_EQ(safe.find(".."), std::string::npos);
        EXPECT_NE(safe.front(), '.');
    }
}

TEST(LogFileName, LongNamesAreCutAndTheDayIsAppended)
{
    const std::string safe = SafeConnectionName(std::string(5000, 'x'));
    // 5000 letters are cut to exactly kMaxConnectionPart.
    EXPECT_EQ(safe, std::string(kMaxConnectionPart, 'x'));
    EXPECT_EQ(LogFileName("127.0.0.1_5000", 20240309), "127.0.0.1_5000_20240309.log");
    EXPECT_EQ(LogFileName("", 20991231), "unnamed_20991231.log");
    // Even 5000 slashes, each made '_' and then cut, must give a name shorter than 255 bytes.
    EXPECT_LT(LogFileName(std::string(5000, '/'), 20240309).size(), 255u);
}

}  // namespace
