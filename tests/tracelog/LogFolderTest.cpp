/*
 * Tests LogFolderFrom, which chooses the log folder from three values in order. A non-empty
 * variable is used as it is, even if relative. Otherwise an absolute XDG state folder gets
 * "secs-simulator/log". Otherwise a non-empty home gets ".local/state/secs-simulator/log", and
 * with none of them the result is empty. Also tests MakeLogFolder, which creates the folder with
 * its missing parents.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "TempFolder.h"
#include "tracelog/LogFolder.h"

namespace {

TEST(LogFolder, VariableThenXdgStateThenHome)
{
    struct Case {
        const char* logDir;
        const char* xdg;
        const char* home;
        std::string folder;
    } cases[] = {
        {"/var/tmp/traces", "/x", "/home/u", "/var/tmp/traces"},
        {"relative/traces", nullptr, "/home/u", "relative/traces"},
        {"", "/state", "/home/u", "/state/secs-simulator/log"},
        {nullptr, "/state", "/home/u", "/state/secs-simulator/log"},
        {nullptr, "not/absolute", "/home/u", "/home/u/.local/state/secs-simulator/log"},
        {nullptr, "", "/home/u", "/home/u/.local/state/secs-simulator/log"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/state/secs-simulator/log"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogFolderFrom(c.logDir, c.xdg, c.home), c.folder)
            << (c.logDir ? c.logDir : "-") << " " << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
}

TEST(LogFolder, CreatesMissingParentsForTheOwnerOnly)
{
    TempFolder temp;
    const auto folder = temp.Path() / "a" / "b" / "log";
    // "a" and "b" do not exist yet, so this also creates the parents.
    ASSERT_TRUE(MakeLogFolder(folder.string()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The new folder must have mode 0700, so only its owner can read or enter it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(MakeLogFolder(folder.string())) << "an existing folder is fine";
    // A trailing slash names the same existing folder.
    EXPECT_TRUE(MakeLogFolder(folder.string() + "/"));

    std::ofstream(temp.Path() / "file") << "x";
    // A path that is a file, or lies under a file, gives false, as does an empty path.
    EXPECT_FALSE(MakeLogFolder((temp.Path() / "file").string()));
    EXPECT_FALSE(MakeLogFolder((temp.Path() / "file" / "log").string()));
    EXPECT_FALSE(MakeLogFolder(""));
}

}  // namespace
