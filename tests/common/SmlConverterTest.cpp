/*
 * Checks the conversion of item text into SML display text, through the exported
 * `common_switchSemiSML` and, for one test, `common::ConvertToSml` called directly. Item text
 * comes in two forms: item-list text such as "L {A abc}", and received text that carries counts
 * such as "L:2". Each result is one line per item joined by CR LF. A list's header line is
 * followed by its children one tab deeper, and its closing ">" goes back at the list's own indent.
 * `Sml` owns each block the library returns and frees it through `common_free`. `DebugCapture`
 * collects the messages that malformed text produces, so tests can check which error got reported.
 */
#include "DebugCapture.h"

#include "common/CommonExports.h"
#include "common/SmlConverter.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Deleter for `unique_ptr`, so that each block from the library goes back through `common_free`
// and not through `delete`.
struct CommonFree {
    void operator()(char* block) const { common_free(block); }
};

// The call is expected to return 0 even for bad input. A null result is reported with the item
// that caused it and comes back as an empty string, so a table of cases keeps running.
std::string Sml(const std::string& item)
{
    char* display = nullptr;
    EXPECT_EQ(common_switchSemiSML(item.c_str(), &display), 0);
    // Ownership is taken before any check, so the block is freed on every path, including a failed
    // expectation.
    const std::unique_ptr<char, CommonFree> owned(display);
    EXPECT_NE(display, nullptr) << item;
    return display != nullptr ? std::string(display) : std::string();
}

// Lines joined by CR LF, none after the last.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\r\n") + lines[i];
    return text;
}

// Each search restarts one byte past the previous match, so overlapping matches count: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Both forms give the same layout. They differ only in the B value, which keeps its text as
// written: "1" from the item list, "0x01" from received text.
TEST(SmlDisplay, WorkedExampleFromBothItemForms)
{
    const std::string fromItemList = Sml("L {L {A abc} {U4 5}} {B 1}");
    const std::string fromReceived = Sml("L:2 {L:2 {A:3 abc} {U4:1 5 }} {B:1 0x01}");
    EXPECT_EQ(fromItemList,
              "<L[2] \r\n\t<L[2] \r\n\t\t<A[3] abc >\r\n\t\t<U4[1] 5 >\r\n\t>\r\n\t<B[1] 1 >\r\n>");
    EXPECT_EQ(fromReceived,
              "<L[2] \r\n\t<L[2] \r\n\t\t<A[3] abc >\r\n\t\t<U4[1] 5 >\r\n\t>\r\n\t<B[1] 0x01 >\r\n>");
}

// As the cases show, an empty braced value leaves two spaces where a bare token leaves one. A
// takes only the first word of item-list text. HEX pairs digits and drops an odd last one ("abc"
// gives one byte 0xab). A list's count covers only the children that were shown, so unknown or
// empty children lower it.
TEST(SmlDisplay, ItemsByTheirToken)
{
    struct Case {
        std::string item;
        std::string sml;
    };
    const std::vector<Case> cases = {
        {"A", "<A[0] >"},
        {"A {}", "<A[0]  >"},
        {"A:0 {}", "<A[0]  >"},
        {"A {hello world}", "<A[11] hello world >"},
        {"A:11 {hello world}", "<A[11] hello world >"},
        {"A x y", "<A[1] x >"},
        {"A \xE4\xBD\xA0", "<A[3] \xE4\xBD\xA0 >"},
        {"B", "<B[0] >"},
        {"B:0 ", "<B[0] >"},
        {"B 1 2", "<B[2] 1 2 >"},
        {"B:2 0x01 0xFF", "<B[2] 0x01 0xFF >"},
        {"HEX 0a0B", "<B[2] 0x0a 0x0B >"},
        {"HEX abc", "<B[1] 0xab >"},
        {"HEX", "<B[0] >"},
        {"H 12 34", "<B[1] 0x12 >"},
        {"TF 1 0", "<TF[2] 1 0 >"},
        {"TF:2  1 0", "<TF[2] 1 0 >"},
        {"T", "<TF[0] >"},
        {"U1 5 6", "<U1[2] 5 6 >"},
        {"U1:2 5 6 ", "<U1[2] 5 6 >"},
        {"F4:1 1.500000 ", "<F4[1] 1.500000 >"},
        {"F8:2 1.23e-07 -1e-300 ", "<F8[2] 1.23e-07 -1e-300 >"},
        {"U4:3 1 2 3", "<U4[3] 1 2 3 >"},
        {"I16 7", "<I1[1] 7 >"},
        {"F", "<F[0] >"},
        {"I8 {-1}", "<I8[1] -1 >"},
        {"L", "<L[0] \r\n>"},
        {"L:0 ", "<L[0] \r\n>"},
        {"L {X 1} {A a}", "<L[1] \r\n\t<A[1] a >\r\n>"},
        {"L {} {A a} {{}}", "<L[1] \r\n\t<A[1] a >\r\n>"},
    };
    // Each failure is labelled with its input item.
    for (const Case& c : cases)
        EXPECT_EQ(Sml(c.item), c.sml) << c.item;
}

// The fixed text "%f" writes for the largest F8: 309 integer digits.
std::string LargestF8Fixed()
{
    return "17976931348623157081452742373170435679807056752584499659891747680315726078002853876"
           "05895586327668781715404589535143824642343213268894641827684675467035375169860499105"
           "76551282076245490090389328944075868508455133942304583236903222948165808559332123348"
           "274797826204144723168738177180919299881250404026184124858368.000000";
}

// Values as the item carries them: U4 and U8 unsigned, however the text
// writes them; an A or J item of received text with every byte, a zero
// byte shown as "\0"; F4 and F8 extremes in their shortest text.
TEST(SmlDisplay, ValuesAsTheItemCarriesThem)
{
    struct Case {
        std::string item;
        std::string sml;
    };
    // U4 and U8 values are shown as unsigned: -1 becomes 4294967295, and -5000000000 is first
    // clamped to -2^31 and shows as 2147483648. An F value in fixed text with more than 16 integer
    // digits is rewritten in its shortest form: the 17-digit 10000000000000000.000000 becomes
    // 1e+16. Received A and J text keeps every byte up to its count, with each escaped zero byte
    // shown as \0.
    const std::vector<Case> cases = {
        {"U4:2 -1 4294967295 ", "<U4[2] 4294967295 4294967295 >"},
        {"U4:2 -2147483648 7 ", "<U4[2] 2147483648 7 >"},
        {"U8:2 -1 -9223372036854775808 ", "<U8[2] 18446744073709551615 9223372036854775808 >"},
        {"U4 -1", "<U4[1] 4294967295 >"},
        // as the encoder reads it: clamped to -2^31 first
        {"U4 -5000000000", "<U4[1] 2147483648 >"},
        {"U8 -0", "<U8[1] 0 >"},
        // not a number of the encoder's form, or not U4 / U8: as written
        {"U4 -1x +5 -", "<U4[3] -1x +5 - >"},
        {"I4:1 -1 ", "<I4[1] -1 >"},
        {"U2 -1", "<U2[1] -1 >"},
        {"A:7 ctl\\000nul", "<A[7] ctl\\0nul >"},
        {"A:25 ctl\\000nul\\ and\\ 12\\ more\\ bytes", "<A[25] ctl\\0nul and 12 more bytes >"},
        {"A:3 \\000\\0001", "<A[3] \\0\\01 >"},
        // item list text: the encoder sends the text up to its first zero byte
        {"A ctl\\000nul", "<A[3] ctl >"},
        {"J:3 abc", "<J[3] abc >"},
        {"J:0 {}", "<J[0]  >"},
        {"J:4 a\\000bc", "<J[4] a\\0bc >"},
        {"L:3 {U1:1 7 } {J:2 \xB1\xB2} {A:1 x}",
         Lines({"<L[3] ", "\t<U1[1] 7 >", "\t<J[2] \xB1\xB2 >", "\t<A[1] x >", ">"})},
        {"F4:2 340282346638528859811704183484516925440.000000 "
         "-340282346638528859811704183484516925440.000000 ",
         "<F4[2] 3.4028235e+38 -3.4028235e+38 >"},
        {"F8:1 " + LargestF8Fixed() + " ", "<F8[1] 1.7976931348623157e+308 >"},
        {"F8:2 10000000000000000.000000 -12345678901234567890.000000 ",
         "<F8[2] 1e+16 -12345678901234567168 >"},
        // up to 16 integer digits, and other texts, as written
        {"F8:3 9999999999999998.000000 1234.567800 1e+300 ",
         "<F8[3] 9999999999999998.000000 1234.567800 1e+300 >"},
        {"F4:2 1.500000 16777216.000000 ", "<F4[2] 1.500000 16777216.000000 >"},
        {"F4 00000000000000000001.5 12345678901234567x", "<F4[2] 00000000000000000001.5 12345678901234567x >"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sml(c.item), c.sml) << c.item;
}

// Every bad item still returns 0 and a block. `memcmp` checks that the first four bytes are all
// zero, not just the first, which is more than a string compare would see.
TEST(SmlDisplay, UnknownEmptyOrMalformedGiveTheEmptyText)
{
    DebugCapture debug;
    for (const std::string item : {"", "   ", "X", "a", "C 1", "{} 1", "9 1", "{abc"}) {
        char* display = nullptr;
        EXPECT_EQ(common_switchSemiSML(item.c_str(), &display), 0);
        const std::unique_ptr<char, CommonFree> owned(display);
        ASSERT_NE(display, nullptr) << item;
        EXPECT_EQ(std::memcmp(display, "\0\0\0\0", 4), 0) << item;
    }
    // Of all these items, only "{abc" reports anything; the others fail silently.
    EXPECT_EQ(debug.Take(), std::vector<std::string>{"unmatched open brace in argv: {"});
}

// The child with an unmatched quote is left out and the count drops to 2, while its siblings are
// still shown.
TEST(SmlDisplay, MalformedChildIsLeftOutAndReported)
{
    DebugCapture debug;
    EXPECT_EQ(Sml("L {A a} {\"abc} {B 1}"), Lines({"<L[2] ", "\t<A[1] a >", "\t<B[1] 1 >", ">"}));
    EXPECT_EQ(debug.Take(), std::vector<std::string>{"unmatched open quote in argv: \""});
}

// What a list's children meet counts only once the list's own text is known
// to be well formed, as when each text was split whole first.
TEST(SmlDisplay, MalformedListTextHidesWhatItsChildrenMet)
{
    // Here the outer text itself has an unmatched brace. The whole result is empty, and only the
    // outer error is reported; the child's quote error is not.
    DebugCapture debug;
    EXPECT_EQ(Sml("L {A a} {\"abc} {B 1} {x"), "");
    EXPECT_EQ(debug.Take(), std::vector<std::string>{"unmatched open brace in argv: {"});

    // The outer text is well formed, so the inner A with trailing text after its brace is dropped
    // and reported, and the inner list shows as L[1].
    EXPECT_EQ(Sml("L {L {A {x}y} {B 1}} {U1 2}"),
              Lines({"<L[2] ", "\t<L[1] ", "\t\t<B[1] 1 >", "\t>", "\t<U1[1] 2 >", ">"}));
    EXPECT_EQ(debug.Take(),
              std::vector<std::string>{"list element in braces followed by non-whitespace:y"});

    // The trailing quoted word makes the outer text malformed, so the inner error from the
    // previous case is hidden and only this one is reported.
    EXPECT_EQ(Sml("L {L {A {x}y} {B 1}} {U1 2} \"q\"r"), "");
    EXPECT_EQ(debug.Take(),
              std::vector<std::string>{"list element in quotes followed by non-whitespace:r"});
}

TEST(SmlDisplay, NullTextAndNullAddress)
{
    // The pointer starts out non-null (its own address), so the check below shows that the call
    // itself writes nullptr when the text is null.
    char* display = reinterpret_cast<char*>(&display);
    EXPECT_EQ(common_switchSemiSML(nullptr, &display), 0);
    EXPECT_EQ(display, nullptr);
    // A null result address is accepted with either a null text or a real one, and the code is
    // still 0.
    EXPECT_EQ(common_switchSemiSML(nullptr, nullptr), 0);
    EXPECT_EQ(common_switchSemiSML("L {A a}", nullptr), 0);
}

TEST(SmlDisplay, ThreeNestedListsIndentEachLevel)
{
    EXPECT_EQ(Sml("L {L {L {U1 1} {U1 2}}} {A z}"),
              Lines({"<L[2] ", "\t<L[1] ", "\t\t<L[2] ", "\t\t\t<U1[1] 1 >", "\t\t\t<U1[1] 2 >",
                     "\t\t>", "\t>", "\t<A[1] z >", ">"}));
}

// `levels` lists, one inside the other, around an ASCII item.
std::string NestedLists(int levels)
{
    // Each pass wraps the item once more: with levels 2 the result is "L {L {A x}}".
    std::string item = "A x";
    for (int i = 0; i < levels; ++i)
        item = "L {" + item + "}";
    return item;
}

TEST(SmlDisplay, NestingUpTo256LevelsIsShown)
{
    // 255 lists put the ASCII item at level 256.
    const std::string sml = Sml(NestedLists(common::kMaxSmlDepth - 1));
    // The item sits at level 256, so its line starts with CR LF and 255 tabs.
    EXPECT_EQ(Occurrences(sml, "<L[1] "), static_cast<std::size_t>(common::kMaxSmlDepth - 1));
    EXPECT_NE(sml.find("\r\n" + std::string(common::kMaxSmlDepth - 1, '\t') + "<A[1] x >"),
              std::string::npos);
}

TEST(SmlDisplay, NestingDeeperThan256LevelsShowsAsNothing)
{
    // With 256 lists the item would sit at level 257, so it is dropped. 255 lists still show L[1],
    // and the innermost one shown becomes L[0].
    const std::string sml = Sml(NestedLists(common::kMaxSmlDepth));
    EXPECT_EQ(sml.find("<A["), std::string::npos);
    EXPECT_EQ(Occurrences(sml, "<L[1] "), static_cast<std::size_t>(common::kMaxSmlDepth - 1));
    // The innermost list shown, at level 256, has lost its only child.
    EXPECT_EQ(Occurrences(sml, "<L[0] "), 1u);
    EXPECT_NE(sml.find(std::string(common::kMaxSmlDepth - 1, '\t') + "<L[0] "), std::string::npos);
}

// Deep nesting from a peer must not exhaust even a small thread stack.
TEST(SmlDisplay, DeepNestingFitsASmallStack)
{
    // Shared with the worker thread. The 20000-level item is built here on the calling thread, and
    // the result is read only after the join.
    struct Job {
        std::string item;
        std::string sml;
    } job{NestedLists(20000), {}};

    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // Destroys the attributes on every return, including a failed ASSERT below.
    const std::unique_ptr<pthread_attr_t, int (*)(pthread_attr_t*)> attributesGuard(
        &attributes, &pthread_attr_destroy);
    // A 1 MiB stack for the conversion thread.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1024 * 1024), 0);
    pthread_t thread{};
    // A lambda without captures converts to the plain function pointer that `pthread_create`
    // needs.
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      auto* work = static_cast<Job*>(argument);
                      work->sml = common::ConvertToSml({}, work->item);
                      return nullptr;
                  },
                  &job),
              0);
    // Joining orders the worker's write to `job.sml` before the read below.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    // Depth is capped: 255 L[1] headers plus one L[0], which gives exactly `kMaxSmlDepth` list
    // headers.
    EXPECT_EQ(Occurrences(job.sml, "<L["), static_cast<std::size_t>(common::kMaxSmlDepth));
}

}  // namespace
