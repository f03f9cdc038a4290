/*
 * Tests how CSmlFile reads and writes its text library format, in which each message is a block
 * that runs from a #begin line to an #end line. Load turns these blocks into groups of messages
 * and Save writes a library back out. ReadLines, WriteLines, MakeBeginLine and ParseBeginLine are
 * the line-level steps that Load and Save are built on, and they are tested on their own. Each
 * table case is written to a file in a TempFolder, read once with LF and once with CR LF line
 * ends, and compared through DescribeLibrary. Damaged files also check the CSmlLoadReport, and a
 * save-and-reload pass checks that a second read drops nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "LibraryText.h"
#include "TempFolder.h"
#include "morvane/library/CSmlFile.h"

namespace {

// Puts a CR before every LF, so the LF-only case texts become CR LF files; a CR that is not
// followed by LF, as in "x\ry", is left alone.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::list<SxFy_DATA> LoadText(const TempFolder& folder, const std::string& bytes)
{
    // Every call writes to the same file name, so the cases of one loop reuse one file.
    const std::string path = folder.File("library.sml");
    WriteBytes(path, bytes);
    std::list<SxFy_DATA> library;
    // A failed load is recorded as a test failure, but the library is still returned so the
    // comparison that follows shows what was read.
    EXPECT_TRUE(CSmlFile().Load(path, library));
    return library;
}

struct ParseCase
{
    const char* title;
    std::string file;  // written with LF; each case is also read with CR LF
    std::list<SxFy_DATA> expected;
};

const std::string kBody = "<L [2]\n  <A 'x'>\n>";
// Body lines are joined with CR LF and the last one gets no line end, whatever line ends the file
// used; so an LF file and a CR LF file must both give this text.
const std::string kBodyRead = "<L [2]\r\n  <A 'x'>\r\n>";

std::vector<ParseCase> ParserCases()
{
    // Expected libraries are lists of groups; a group's key is its canonical name, and each
    // message keeps the stream and function text it had in the file.
    return {
        {"empty file", "", {}},
        {"no begin line", "hello\n#end\n<L>\n", {}},
        {"one block", "#begin S1F1 {Are You There} reply auto\n" + kBody + "\n#end\n\n",
         {{"S1F1", {Message("S1F1", "Are You There", "reply", "auto", kBodyRead)}}}},
        {"last line without a line end", "#begin S1F1 a no no\n<L>\n#end",
         {{"S1F1", {Message("S1F1", "a", "no", "no", "<L>")}}}},
        {"empty body line", "#begin S1F1 a no no\n\n#end\n",
         {{"S1F1", {Message("S1F1", "a")}}}},
        {"no body line at all", "#begin S1F1 a no no\n#end\n",
         {{"S1F1", {Message("S1F1", "a")}}}},
        {"empty body lines are kept", "#begin S1F1 a no no\n\n<L>\n\n#end\n",
         {{"S1F1", {Message("S1F1", "a", "no", "no", "\r\n<L>\r\n")}}}},
        {"a CR inside a line stays", "#begin S1F1 a no no\n<A 'x\ry'>\n#end\n",
         {{"S1F1", {Message("S1F1", "a", "no", "no", "<A 'x\ry'>")}}}},
        {"empty elements", "#begin S1F1 {} {} {}\n<L>\n#end\n",
         {{"S1F1", {Message("S1F1", "", "", "", "<L>")}}}},
        {"text between blocks is ignored",
         "junk\n#begin S1F1 a no no\n<L>\n#end\n\nmore junk\n<A 'x'>\n\n#begin S1F2 b no no\n<L>\n#end\n",
         {{"S1F1", {Message("S1F1", "a", "no", "no", "<L>")}},
          {"S1F2", {Message("S1F2", "b", "no", "no", "<L>")}}}},
        {"stray end lines add nothing",
         "#end\n#begin S1F1 a no no\n<L>\n#end\n#end\n\n#end\n#begin S1F1 b no no\n<L>\n#end\n",
         {{"S1F1", {Message("S1F1", "a", "no", "no", "<L>"), Message("S1F1", "b", "no", "no", "<L>")}}}},
        {"a block without end before another begin is lost",
         "#begin S1F1 lost no no\n<L>\n#begin S1F1 kept no no\n<A>\n#end\n",
         {{"S1F1", {Message("S1F1", "kept", "no", "no", "<A>")}}}},
        {"a block without end at the end of the file is lost",
         "#begin S1F1 a no no\n<L>\n#end\n#begin S1F2 lost no no\n<L>\n", 
         {{"S1F1", {Message("S1F1", "a", "no", "no", "<L>")}}}},
        {"a body line holding #end ends the block",
         "#begin S1F1 a no no\n<L\n<A '#end'>\n>\n#end\n",
         {{"S1F1", {Message("S1F1", "a", "no", "no", "<L")}}}},
        {"a body line holding #begin starts a new block",
         "#begin S1F1 lost no no\n<A '#begin'>\n#end\n#begin S1F3 b no no\n<L>\n#end\n",
         {{"S1F3", {Message("S1F3", "b", "no", "no", "<L>")}}}},
        {"four, six elements and malformed list text lose their blocks",
         "#begin S1F1 a no\n<L>\n#end\n#begin S1F1 b no no extra\n<L>\n#end\n"
         "#begin S1F1 {c no no\n<L>\n#end\n#begin S1F1 d no no\n<L>\n#end\n",
         {{"S1F1", {Message("S1F1", "d", "no", "no", "<L>")}}}},
        {"#beginning counts as a begin line",
         "#beginning S1F1 a no no\n<L>\n#end\n",
         {{"S1F1", {Message("S1F1", "a", "no", "no", "<L>")}}}},
        {"a begin line holding #end is a begin line",
         "#begin S1F1 {to #end} no no\n<L>\n#end\n",
         {{"S1F1", {Message("S1F1", "to #end", "no", "no", "<L>")}}}},
        {"duplicate names in a group keep the first",
         "#begin S1F1 a reply no\n<A 'first'>\n#end\n#begin S1F1 a no auto\n<A 'second'>\n#end\n"
         "#begin S1F1 A no no\n<L>\n#end\n#begin S1F2 a no no\n<L>\n#end\n",
         {{"S1F1",
           {Message("S1F1", "a", "reply", "no", "<A 'first'>"), Message("S1F1", "A", "no", "no", "<L>")}},
          {"S1F2", {Message("S1F2", "a", "no", "no", "<L>")}}}},
        {"groups are ordered by number and gather scattered messages",
         "#begin S10F1 t no no\n<L>\n#end\n#begin S2F1 u no no\n<L>\n#end\n"
         "#begin S1F3 v no no\n<L>\n#end\n#begin S2F1 w no no\n<L>\n#end\n",
         {{"S1F3", {Message("S1F3", "v", "no", "no", "<L>")}},
          {"S2F1", {Message("S2F1", "u", "no", "no", "<L>"), Message("S2F1", "w", "no", "no", "<L>")}},
          {"S10F1", {Message("S10F1", "t", "no", "no", "<L>")}}}},
        {"different texts for the same numbers share one canonical group",
         "#begin S01F01 a no no\n<A '1'>\n#end\n#begin S1F1 b no no\n<A '2'>\n#end\n"
         "#begin S1F1 a no no\n<A '3'>\n#end\n#begin X c no no\n<L>\n#end\n#begin Y c no no\n<L>\n#end\n",
         {{"S0F0", {Message("X", "c", "no", "no", "<L>")}},
          {"S1F1", {Message("S01F01", "a", "no", "no", "<A '1'>"), Message("S1F1", "b", "no", "no", "<A '2'>")}}}},
        {"bytes of any code page pass unchanged",
         "#begin S1F1 {\xC4\xE3\xBA\xC3 \xe4\xbd\xa0} no no\n<A '\xC4\xE3\xBA\xC3'>\n#end\n",
         {{"S1F1",
           {Message("S1F1", "\xC4\xE3\xBA\xC3 \xe4\xbd\xa0", "no", "no", "<A '\xC4\xE3\xBA\xC3'>")}}}},
    };
}

}  // namespace

// Every case is checked twice against one expected text, which shows that a CR just before LF is
// stripped from a line while any other CR is kept.
TEST(SmlFileLoad, ParserEdgeCases)
{
    TempFolder folder;
    for (const ParseCase& c : ParserCases()) {
        SCOPED_TRACE(c.title);
        const std::string expected = DescribeLibrary(c.expected);
        EXPECT_EQ(DescribeLibrary(LoadText(folder, c.file)), expected) << "LF line ends";
        EXPECT_EQ(DescribeLibrary(LoadText(folder, WithCrLf(c.file))), expected) << "CR LF line ends";
    }
}

TEST(SmlFileLoad, UnreadableFileLeavesTheLibraryAlone)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.File("fifo.sml").c_str(), 0600), 0);
    const std::list<SxFy_DATA> before = {{"S1F1", {Message("S1F1", "keep me", "reply", "auto", "<L>")}}};
    // Five paths that cannot be read as a file: a missing file, the folder itself, the empty path,
    // a file under a missing folder, and a FIFO that exists but is no regular file.
    for (const std::string& path : {folder.File("missing.sml"), folder.Path(), std::string(),
                                    folder.File("missing/deeper.sml"), folder.File("fifo.sml")}) {
        SCOPED_TRACE("path '" + path + "'");
        std::list<SxFy_DATA> library = before;
        // A failed Load must return false and leave the caller's library exactly as it was, not
        // cleared.
        EXPECT_FALSE(CSmlFile().Load(path, library));
        EXPECT_EQ(DescribeLibrary(library), DescribeLibrary(before));
    }
}

TEST(SmlFileLoad, ReadableFileWithoutBlocksGivesAnEmptyLibrary)
{
    TempFolder folder;
    // Readable files that hold no block: Load succeeds and replaces the old contents with an empty
    // library.
    for (const std::string bytes : {"", "\r\n", "no blocks here\n#end\n"}) {
        WriteBytes(folder.File("empty.sml"), bytes);
        std::list<SxFy_DATA> library = {{"S1F1", {Message("S1F1", "old")}}};
        EXPECT_TRUE(CSmlFile().Load(folder.File("empty.sml"), library));
        EXPECT_TRUE(library.empty()) << DescribeLibrary(library);
    }
}

// An empty library from a file that held text is no library at all: the
// caller is told, so that it can keep what it shows.
TEST(SmlFileLoad, TellsTextWithoutABlockFromAnEmptyFile)
{
    TempFolder folder;
    const std::string path = folder.File("some.sml");
    // textWithoutBlock is true when the file held text other than white space but gave no message;
    // a file that is empty or holds only white space gives false.
    struct Case
    {
        std::string bytes;
        bool textWithoutBlock;
    };
    const std::vector<Case> cases = {
        {"", false},
        {"\r\n\r\n \t\v\f\n", false},
        {"#begin S1F1 a no no\nL\n#end\n", false},
        {"no blocks here\n#end\n", true},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true},
        {"\xa0", true},
        {"#begin S1F1 a no\nL\n#end\n", true},
        {"#begin S1F1 a no no\nL\n", true},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        std::list<SxFy_DATA> library;
        CSmlLoadReport report;
        // The flag starts opposite to the expected value, so the check can only pass if Load
        // writes the flag in both cases.
        report.textWithoutBlock = !c.textWithoutBlock;
        ASSERT_TRUE(CSmlFile().Load(path, library, &report)) << c.bytes;
        EXPECT_EQ(report.textWithoutBlock, c.textWithoutBlock) << c.bytes;
        // The library is empty exactly when the file has no #end or its text gave no block; for
        // example, the case with four elements has an #end but is flagged, so its library is
        // empty.
        EXPECT_EQ(library.empty(), c.bytes.find("#end") == std::string::npos || c.textWithoutBlock)
            << c.bytes;
    }
}

namespace {

using Reason = DroppedBlock::Reason;

// Like ParseCase, but also gives the line and reason of each dropped block, with lines counted
// from 1 in the file as written.
struct DamagedCase
{
    const char* title;
    std::string file;  // written with LF; each case is also read with CR LF
    std::list<SxFy_DATA> kept;
    std::vector<DroppedBlock> dropped;
};

const std::string kGood = "#begin S1F1 good no no\n<L>\n#end\n\n";  // four lines

std::vector<DamagedCase> DamagedCases()
{
    // The one message that kGood loads into, so that many cases can expect it.
    const SxFy_DATA good{"S1F1", {Message("S1F1", "good", "no", "no", "<L>")}};
    std::string manyBad;
    std::vector<DroppedBlock> manyDropped;
    for (size_t i = 0; i < 30; ++i) {
        manyBad += "#begin S2F" + std::to_string(i + 1) + " x no no extra\n<L>\n#end\n\n";
        manyDropped.push_back({4 * i + 5, Reason::BadBeginLine});
    }
    return {
        {"cut in the middle of the only block", "#begin S1F1 cut no no\n<L\n  <A 'x'>\n",
         {}, {{1, Reason::NotEnded}}},
        {"cut in the middle of the last block", kGood + "#begin S1F2 cut no no\n<L\n",
         {good}, {{5, Reason::NotEnded}}},
        {"cut right after the begin line", kGood + "#begin S1F2 cut no no", {good},
         {{5, Reason::NotEnded}}},
        {"a begin line of six elements", "#begin S1F1 six no no extra\n<L>\n#end\n\n" + kGood,
         {good}, {{1, Reason::BadBeginLine}}},
        {"four elements and text that is no list",
         kGood + "#begin S1F2 four no\n<L>\n#end\n\n#begin S1F3 {open no no\n<L>\n#end\n",
         {good}, {{5, Reason::BadBeginLine}, {9, Reason::BadBeginLine}}},
        {"a block interrupted by the next begin line",
         "#begin S1F2 lost no no\n<L>\n" + kGood, {good}, {{1, Reason::NotEnded}}},
        {"a body line holding #begin interrupts its block",
         "#begin S1F2 lost no no\n<A '#begin'>\n#end\n\n" + kGood,
         {good}, {{1, Reason::NotEnded}, {2, Reason::BadBeginLine}}},
        {"a repeated name in one group",
         kGood + "#begin S1F1 good reply auto\n<A 'again'>\n#end\n", {good},
         {{5, Reason::RepeatedName}}},
        {"a repeated name across texts of the same numbers",
         "#begin S01F01 a no no\n<L>\n#end\n#begin S1F1 b no no\n<L>\n#end\n"
         "#begin S1F1 a no no\n<L>\n#end\n#begin X c no no\n<L>\n#end\n#begin Y c no no\n<L>\n#end\n",
         {{"S0F0", {Message("X", "c", "no", "no", "<L>")}},
          {"S1F1", {Message("S01F01", "a", "no", "no", "<L>"), Message("S1F1", "b", "no", "no", "<L>")}}},
         {{7, Reason::RepeatedName}, {13, Reason::RepeatedName}}},
        {"merging drops the first of its text when a later text came first",
         "#begin S01F01 b no no\n<L>\n#end\n#begin S1F1 a no no\n<L>\n#end\n"
         "#begin S01F01 a no no\n<L>\n#end\n",
         {{"S1F1", {Message("S01F01", "b", "no", "no", "<L>"), Message("S01F01", "a", "no", "no", "<L>")}}},
         {{4, Reason::RepeatedName}}},
        {"stray end lines are no blocks", "#end\n" + kGood + "#end\n#end\n", {good}, {}},
        {"several bad blocks among good ones",
         "#begin S1F2 six no no x\n<L>\n#end\n" + kGood + "#begin S1F3 cut no no\n" +
             "#begin S2F1 two no no\n<L>\n#end\n#begin S1F1 good no no\n<L>\n#end\n"
             "#begin S2F2 last no no\n<L>\n",
         {good, {"S2F1", {Message("S2F1", "two", "no", "no", "<L>")}}},
         {{1, Reason::BadBeginLine}, {8, Reason::NotEnded}, {12, Reason::RepeatedName},
          {15, Reason::NotEnded}}},
        {"many bad blocks", kGood + manyBad, {good}, manyDropped},
        {"a sound file drops nothing", kGood + "#begin S1F2 {two words} no no\n\n#end\n",
         {good, {"S1F2", {Message("S1F2", "two words", "no", "no", "")}}}, {}},
    };
}

// Turns the drops into "line:reason " pairs, so a mismatch shows which block differs and how.
std::string Describe(const std::vector<DroppedBlock>& dropped)
{
    std::string text;
    for (const DroppedBlock& block : dropped)
        text += std::to_string(block.line) + ":" + std::to_string(static_cast<int>(block.reason)) + " ";
    return text;
}

}  // namespace

// Dropped blocks are reported with the line each began on, and the library
// still holds every block that could be read.
TEST(SmlFileLoad, ReportsEveryDroppedBlockAndKeepsTheGoodOnes)
{
    TempFolder folder;
    const std::string path = folder.File("damaged.sml");
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.title);
        for (const bool crLf : {false, true}) {
            WriteBytes(path, crLf ? WithCrLf(c.file) : c.file);
            std::list<SxFy_DATA> library;
            CSmlLoadReport report;
            report.dropped = {{999, Reason::NotEnded}};  // replaced, not appended to
            ASSERT_TRUE(CSmlFile().Load(path, library, &report));
            EXPECT_EQ(DescribeLibrary(library), DescribeLibrary(c.kept)) << "CR LF " << crLf;
            EXPECT_EQ(Describe(report.dropped), Describe(c.dropped)) << "CR LF " << crLf;
            // Every damaged file holds text, so it is flagged as text without a block exactly when
            // nothing was kept.
            EXPECT_EQ(report.textWithoutBlock, c.kept.empty()) << "CR LF " << crLf;
        }
    }
}

// Saving what was read and reading it again drops nothing more: the report
// names exactly what the file lost.
TEST(SmlFileLoad, WhatWasReadSavesAndReadsBackWithoutDrops)
{
    TempFolder folder;
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.title);
        WriteBytes(folder.File("damaged.sml"), c.file);
        std::list<SxFy_DATA> library;
        ASSERT_TRUE(CSmlFile().Load(folder.File("damaged.sml"), library));
        ASSERT_TRUE(CSmlFile().Save(folder.File("saved.sml"), library));
        std::list<SxFy_DATA> reread;
        CSmlLoadReport report;
        ASSERT_TRUE(CSmlFile().Load(folder.File("saved.sml"), reread, &report));
        // Save must write only blocks that load back without a drop, including elements that hold
        // spaces or are empty.
        EXPECT_TRUE(report.dropped.empty()) << Describe(report.dropped);
        size_t messages = 0;
        for (const SxFy_DATA& group : reread)
            messages += group.smlList.size();
        size_t blocks = 0;
        // Counts every "#begin" in the text, including one inside a body line; the loader counts
        // such a line as a dropped block, so the sum still matches.
        for (size_t at = c.file.find("#begin"); at != std::string::npos;
             at = c.file.find("#begin", at + 1))
            ++blocks;
        // Each begin line becomes either a kept message or a reported drop, never both and never
        // neither.
        EXPECT_EQ(messages + c.dropped.size(), blocks);
    }
}

TEST(SmlFileLines, ReadAndWriteLineEnds)
{
    TempFolder folder;
    const std::string path = folder.File("lines.txt");
    CSmlFile file;
    std::list<std::string> lines;

    // One CR is stripped only when it comes just before LF: "c\r\r\n" keeps one CR, "d\re" is one
    // line, and a last line with no line end is still read.
    WriteBytes(path, "a\r\nb\nc\r\r\nd\re\n\nlast");
    ASSERT_TRUE(file.ReadLines(path, lines));
    EXPECT_EQ(lines, (std::list<std::string>{"a", "b", "c\r", "d\re", "", "last"}));

    WriteBytes(path, "a\n\n");
    // A final line end adds no empty line, but the empty line before it is kept; the list is
    // replaced, not appended to.
    ASSERT_TRUE(file.ReadLines(path, lines));
    EXPECT_EQ(lines, (std::list<std::string>{"a", ""}));

    ASSERT_TRUE(file.WriteLines(path, {"x", "", "y\rz"}));
    // Every line, the last included, is written with CR LF, and a lone CR inside a line is written
    // as it is.
    EXPECT_EQ(ReadBytes(path), "x\r\n\r\ny\rz\r\n");
}

TEST(SmlFileLines, BeginLineRoundTripAndInvalidLinesLeaveTheTarget)
{
    CSmlFile file;
    // The reply flag is empty and the name holds a space and a brace, so MakeBeginLine has to
    // bracket or escape them for ParseBeginLine to recover them.
    const SML_DATA message = Message("S01F01", "a {b", "", "auto", "ignored");
    const std::string line = file.MakeBeginLine(message);
    SML_DATA target = Message("old", "old", "old", "old", "body stays");
    // ParseBeginLine fills only the four header fields and leaves smlText as it was.
    ASSERT_TRUE(file.ParseBeginLine(line, &target));
    EXPECT_EQ(DescribeLibrary({{"", {target}}}),
              DescribeLibrary({{"", {Message("S01F01", "a {b", "", "auto", "body stays")}}}));

    // An element with a space is wrapped in braces; plain elements are written bare.
    EXPECT_EQ(file.MakeBeginLine(Message("S1F13", "Hello world", "reply", "no")),
              "#begin S1F13 {Hello world} reply no");

    // Rejected lines: empty, four or six elements counting #begin, an open brace or quote with no
    // end, and text right after a closing brace.
    for (const char* bad : {"", "#begin S1F1 a no", "#begin S1F1 a no no no", "#begin {S1F1 a no no",
                            "#begin \"S1F1 a no no", "#begin {S1F1}x a no no"}) {
        SML_DATA untouched = Message("old", "old", "old", "old", "old");
        EXPECT_FALSE(file.ParseBeginLine(bad, &untouched)) << bad;
        EXPECT_EQ(DescribeLibrary({{"", {untouched}}}),
                  DescribeLibrary({{"", {Message("old", "old", "old", "old", "old")}}}))
            << bad;
    }
}
