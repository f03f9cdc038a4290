/*
 * Tests CSmlFile::Save: byte-identical save, load and save round trips, the written block format
 * with CR LF endings, refusal of bodies that would read back differently, and empty libraries.
 * They also check that failed saves leave neither a partial file nor a stray one. VariedLibrary
 * collects awkward names, flags and bodies. WithoutEmptyGroups gives what Load returns once an
 * empty group has been written as nothing. BigLibrary makes a file large enough to pass a
 * file-size limit, and the midway-failure test sets that limit in a forked child while the parent
 * checks the old file.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LibraryText.h"
#include "TempFolder.h"
#include "morvane/library/CSmlFile.h"

namespace {

// Sorted groups, messages carrying their group's text, bodies free of the
// block marks: such a library must come back exactly as it was saved.
std::list<SxFy_DATA> VariedLibrary()
{
    return {
        {"S1F1",
         {Message("S1F1", "Are You There", "reply", "no", "<L [0]\r\n>"),
          Message("S1F1", "{braced}", "no", "auto", "<L>"),
          Message("S1F1", "a {b", "", "", ""),
          Message("S1F1", "} odd { braces", "reply", "auto", "<A>"),
          Message("S1F1", "$dollar [x] ;semi \"quoted\" back\\slash", "no", "no", "<B 0x01>"),
          Message("S1F1", "", "", "", "<L>")}},
        {"S1F13",
         {Message("S1F13", "Establish", "reply", "no",
                  "<L [2]\r\n  <A 'MDLN'>\r\n  <A 'SOFTREV'>\r\n>"),
          Message("S1F13", "  leading and trailing  ", "no", "no", "\r\n\r\nblank lines\r\n\r\n")}},
        {"S1F14", {Message("S1F14", "ack", "no", "auto", "<L [2]\r\n  <B 0x00>\r\n  <L>\r\n>")}},
        {"S6F11",
         {Message("S6F11", "\xC4\xE3\xBA\xC3 GBK", "reply", "no", "<A '\xC4\xE3\xBA\xC3'>"),
          Message("S6F11", "\xe4\xbd\xa0 UTF-8", "no", "no", "<A '\xe4\xbd\xa0'>\r\n"),
          Message("S6F11", "tab\there", "no", "no", "trailing CR\r")}},
        {"S10F3", {}},  // an empty group writes nothing
    };
}

std::list<SxFy_DATA> WithoutEmptyGroups(std::list<SxFy_DATA> library)
{
    // Load cannot return an empty group, because an empty group writes no bytes.
    library.remove_if([](const SxFy_DATA& group) { return group.smlList.empty(); });
    return library;
}

std::list<SxFy_DATA> BigLibrary(int messages)
{
    SxFy_DATA group{"S1F1", {}};
    for (int i = 0; i < messages; ++i) {
        // Each body holds 200 'x' characters, so 200 messages come to well over 40,000 bytes, far
        // past the 4096-byte limit used below.
        group.smlList.push_back(Message("S1F1", "message " + std::to_string(i), "reply", "no",
                                        "<L [1]\r\n  <A '" + std::string(200, 'x') + "'>\r\n>"));
    }
    return {group};
}

}  // namespace

TEST(SmlFileSave, SaveLoadSaveGivesIdenticalBytes)
{
    TempFolder folder;
    const std::string first = folder.File("first.sml");
    const std::string second = folder.File("second.sml");
    CSmlFile file;

    ASSERT_TRUE(file.Save(first, VariedLibrary()));
    std::list<SxFy_DATA> loaded;
    ASSERT_TRUE(file.Load(first, loaded));
    EXPECT_EQ(DescribeLibrary(loaded), DescribeLibrary(WithoutEmptyGroups(VariedLibrary())));

    // Saving the loaded copy must give the same bytes, not just the same content.
    ASSERT_TRUE(file.Save(second, loaded));
    const std::string bytes = ReadBytes(first);
    EXPECT_EQ(ReadBytes(second), bytes);
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "every line ends with CR LF";
    // Every LF in the file must have a CR just before it.
    for (size_t lf = bytes.find('\n'); lf != std::string::npos; lf = bytes.find('\n', lf + 1))
        ASSERT_EQ(bytes[lf - 1], '\r') << "bare LF at " << lf;
}

TEST(SmlFileSave, WritesTheBlockFormat)
{
    TempFolder folder;
    const std::string path = folder.File("format.sml");
    const std::list<SxFy_DATA> library = {
        {"S1F1", {Message("S01F01", "Hello world", "reply", "auto", "<L [1]\r\n  <A 'x'>\r\n>"),
                  Message("S1F1", "empty", "", "", "")}},
        {"S2F1", {Message("S2F1", "two", "no", "no", "<L>")}},
    };
    ASSERT_TRUE(CSmlFile().Save(path, library));
    // Each block is "#begin", the SxFy as given (S01F01 is not normalised), the name in braces
    // when it holds spaces, and then the two flags, with empty fields written as {}. Next come the
    // body and a CR LF, then "#end" and a blank line.
    EXPECT_EQ(ReadBytes(path),
              "#begin S01F01 {Hello world} reply auto\r\n"
              "<L [1]\r\n  <A 'x'>\r\n>\r\n"
              "#end\r\n"
              "\r\n"
              "#begin S1F1 empty {} {}\r\n"
              "\r\n"
              "#end\r\n"
              "\r\n"
              "#begin S2F1 two no no\r\n"
              "<L>\r\n"
              "#end\r\n"
              "\r\n");
}

// A body typed with bare LF is written as the CR LF lines it is read back
// as, so the next save gives the same bytes.
TEST(SmlFileSave, BareLineFeedsInABodyBecomeLines)
{
    TempFolder folder;
    const std::list<SxFy_DATA> library = {
        {"S1F1", {Message("S1F1", "lf", "no", "no", "<L [1]\n  <A 'x'>\r\n>")}}};
    ASSERT_TRUE(CSmlFile().Save(folder.File("a.sml"), library));
    // The bare LF is written as CR LF, and one more CR LF closes the body.
    EXPECT_EQ(ReadBytes(folder.File("a.sml")),
              "#begin S1F1 lf no no\r\n<L [1]\r\n  <A 'x'>\r\n>\r\n#end\r\n\r\n");
    std::list<SxFy_DATA> loaded;
    ASSERT_TRUE(CSmlFile().Load(folder.File("a.sml"), loaded));
    ASSERT_TRUE(CSmlFile().Save(folder.File("b.sml"), loaded));
    EXPECT_EQ(ReadBytes(folder.File("b.sml")), ReadBytes(folder.File("a.sml")));
}

// The reader takes a line holding "#begin" or "#end" anywhere for a block
// mark: a body with such a line would come back cut short, or not at all.
TEST(SmlFileSave, AMessageThatWouldReadBackDifferentIsNeverWritten)
{
    struct Case
    {
        SML_DATA message;
        bool same;
    };
    // A body is refused only when it holds the exact lowercase text "#begin" or "#end", on any
    // line. Other cases, split letters, and marks inside the name or the flags are accepted.
    const std::vector<Case> cases = {
        {Message("S1F1", "a", "no", "no", "L {A #end}"), false},
        {Message("S1F1", "a", "no", "no", "L\r\n{A {x#endy}}\r\n"), false},
        {Message("S1F1", "a", "no", "no", "#begin"), false},
        {Message("S1F1", "a", "no", "no", "L {A #beginning}"), false},
        {Message("S1F1", "a", "no", "no", "L\n{A #end}"), false},
        {Message("S1F1", "a", "no", "no", "L {A #END} {A #Begin} {A # end} {A #en d}"), true},
        {Message("S1F1", "to #end and #begin", "no", "no", "L"), true},
        {Message("S1F1", "a", "#end", "#begin", "L"), true},
        {Message("S1F1", "", "", "", ""), true},
        {Message("S1F1", "lf", "no", "no", "L\n{A x}\r\n"), true},
        {Message("S1F1", "a", "no", "no", "\r\n\r\n"), true},
    };
    TempFolder folder;
    const std::string path = folder.File("library.sml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.name + ": " + c.message.smlText);
        // ReadsBackSame must predict Save's result for each message.
        EXPECT_EQ(CSmlFile().ReadsBackSame(c.message), c.same);
        // "old" is written first, so a refused save can be seen to leave the file untouched.
        WriteBytes(path, "old");
        const std::list<SxFy_DATA> library = {
            {"S1F1", {Message("S1F1", "before"), c.message, Message("S1F1", "after")}}};
        EXPECT_EQ(CSmlFile().Save(path, library), c.same);
        if (!c.same) {
            EXPECT_EQ(ReadBytes(path), "old") << "nothing written";
            continue;
        }
        std::list<SxFy_DATA> loaded;
        ASSERT_TRUE(CSmlFile().Load(path, loaded));
        ASSERT_EQ(loaded.size(), 1u);
        ASSERT_EQ(loaded.front().smlList.size(), 3u);
        const SML_DATA& read = *std::next(loaded.front().smlList.begin());
        EXPECT_EQ(read.name, c.message.name);
        // The three fields are compared as one joined string.
        EXPECT_EQ(read.sxfy + read.autoFlag + read.replyFlag,
                  c.message.sxfy + c.message.autoFlag + c.message.replyFlag);
    }
}

TEST(SmlFileSave, EmptyLibraryGivesAnEmptyFile)
{
    TempFolder folder;
    const std::string path = folder.File("empty.sml");
    WriteBytes(path, "old content\r\n");
    // An empty library and a library with one empty group both truncate the file to zero bytes.
    ASSERT_TRUE(CSmlFile().Save(path, {}));
    EXPECT_EQ(ReadBytes(path), "");
    ASSERT_TRUE(CSmlFile().Save(path, {{"S1F1", {}}}));
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(SmlFileSave, SaveThatCannotCompleteReportsFailure)
{
    TempFolder folder;
    ::mkdir(folder.File("folder.sml").c_str(), 0755);
    for (const std::string& path :
         {folder.File("missing/library.sml"), folder.File("folder.sml"), folder.Path(), std::string()}) {
        SCOPED_TRACE("path '" + path + "'");
        EXPECT_FALSE(CSmlFile().Save(path, VariedLibrary()));
    }
    // Only the directory remains, so no temporary or partial file was left beside it.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"folder.sml"}) << "no file left behind";
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("folder.sml")));
}

// The child may write no more than a few kilobytes, so the save fails in the
// middle of its writing; the file it was to replace must keep every byte.
TEST(SmlFileSave, SaveFailingMidwayLeavesTheOldFile)
{
    TempFolder folder;
    const std::string path = folder.File("library.sml");
    ASSERT_TRUE(CSmlFile().Save(path, VariedLibrary()));
    const std::string before = ReadBytes(path);
    constexpr rlim_t kLimit = 4096;
    ASSERT_GT(before.size(), 0u);
    // The first save fits under the limit, so only BigLibrary's size makes the child's save fail.
    ASSERT_LT(before.size(), kLimit);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        const rlimit limit{kLimit, kLimit};
        // Exit code 3 means the limit could not be set. It is kept apart from 1 (the save
        // succeeded) and 0 (the save failed, as required).
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        const bool saved = CSmlFile().Save(path, BigLibrary(200));
        ::_exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal rather than exiting fails here.
    ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed save must report failure";
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"library.sml"}) << "no file left behind";

    // Without the limit the same save goes through.
    ASSERT_TRUE(CSmlFile().Save(path, BigLibrary(200)));
    std::list<SxFy_DATA> loaded;
    ASSERT_TRUE(CSmlFile().Load(path, loaded));
    // A full-size save and load must keep all 200 messages unchanged.
    EXPECT_EQ(DescribeLibrary(loaded), DescribeLibrary(BigLibrary(200)));
}

TEST(SmlFileSave, ReplacingKeepsOwnerPermissionsAndLinks)
{
    TempFolder folder;
    const std::string real = folder.File("real.sml");
    const std::string link = folder.File("link.sml");
    WriteBytes(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const bool canChown = ::geteuid() == 0;  // root may give the file away, and so may test it
    if (canChown) {
        // These ids belong to no particular user. They only show that ownership survives the
        // replacement.
        ASSERT_EQ(::chown(real.c_str(), 12345, 23456), 0);
    }
    // A relative link target is resolved against the link's own folder, so it points at real.sml
    // next to it.
    ASSERT_EQ(::symlink("real.sml", link.c_str()), 0);

    // Saving through the link must rewrite real.sml and keep both the link and mode 0640.
    ASSERT_TRUE(CSmlFile().Save(link, VariedLibrary()));
    struct stat info;
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (canChown) {
        EXPECT_EQ(info.st_uid, 12345u);
        EXPECT_EQ(info.st_gid, 23456u);
    }
    std::list<SxFy_DATA> loaded;
    ASSERT_TRUE(CSmlFile().Load(real, loaded));
    EXPECT_EQ(DescribeLibrary(loaded), DescribeLibrary(WithoutEmptyGroups(VariedLibrary())));
    // Exactly these two entries must remain, so no temporary file is left behind.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"link.sml", "real.sml"}));
}
