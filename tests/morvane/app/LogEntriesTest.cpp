/*
 * Checks the text that CLogEntries writes to the log and the rows that CHistoryRow makes for the
 * message history. Each function takes a hint id, an untyped pointer whose meaning depends on the
 * hint, and a time text. Message hints expect a RECV_MSG_DATA or LOG_MSG_DATA record,
 * HINT_COMM_STATE expects a code cast to a pointer, and HINT_LOG_TEXT expects a C string. Hints
 * that write nothing yield std::nullopt. EntryForHintLater returns a Later whose make() builds the
 * same entry after the record is gone, sharing the record's display text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "morvane/app/CHistoryRow.h"
#include "morvane/app/CLogEntries.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/SML_DATA.h"

namespace {

const CLocalTime kFixedTime{2026, 1, 2, 3, 4, 5, 6};
// The exact text of kFixedTime: two blanks between date and time, and three digits of
// milliseconds.
const std::string kTime = "2026/01/02  03:04:05.006";

// For HINT_COMM_STATE the pointer argument carries the code itself, so an integer is cast to it.
const void* StateCode(intptr_t code)
{
    return reinterpret_cast<const void*>(code);
}

TEST(LogEntries, TimeTextsAndTheStartLine)
{
    EXPECT_EQ(LocalTimeText(kFixedTime), kTime);
    // The year is padded to four digits, and the largest field values keep their widths.
    EXPECT_EQ(LocalTimeText(CLocalTime{999, 12, 31, 23, 59, 59, 999}), "0999/12/31  23:59:59.999");
    // The start line begins with four tabs, has one blank between date and time, and drops the
    // milliseconds.
    EXPECT_EQ(CLogEntries::StartLine(kFixedTime), "\t\t\t\tMorvane started at 2026/01/02 03:04:05.");
    // The current time uses the same fixed width as kFixedTime.
    EXPECT_EQ(LocalTimeText().size(), kTime.size());
}

TEST(LogEntries, MessageEntriesByteForByte)
{
    struct Case
    {
        LOG_MSG_DATA record;
        std::string expected;
    };
    // Each entry is the time, the SxFy, S when the flag is set and R otherwise, then the display
    // form of the SML text, with one tab per nesting level and CRLF line ends, then a line holding
    // a period. An empty text and "Q 1" both give an empty body. A display text given in the
    // record is used as is, and its SML text is ignored.
    const std::vector<Case> cases = {
        {{"S1F13", "Establish", true, "L {A abc} {U4 5}", std::nullopt},
         kTime + "  S1F13  S\r\n<L[2] \r\n\t<A[3] abc >\r\n\t<U4[1] 5 >\r\n>\r\n."},
        {{"S6F11", "S6F11", false, "U1:2 1 2", std::nullopt},
         kTime + "  S6F11  R\r\n<U1[2] 1 2 >\r\n."},
        {{"S1F1", "Are You There", true, "", std::nullopt}, kTime + "  S1F1  S\r\n\r\n."},
        {{"S1F1", "x", true, "Q 1", std::nullopt}, kTime + "  S1F1  S\r\n\r\n."},
        {{"S2F41", "x", true, "never converted", std::string("<made once>")},
         kTime + "  S2F41  S\r\n<made once>\r\n."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLogEntries::MessageEntry(kTime, c.record), c.expected) << c.record.smlText;
}

TEST(LogEntries, StateLinesOnlyForKnownCodes)
{
    // Only codes 1 to 4 have a line. For 0, 5 and -1 the line is empty and EntryForHint writes
    // nothing.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, ""},
        {1, "通讯状态：建立连接"},
        {2, "通讯状态：断开连接"},
        {3, "通讯状态：等待对方主动连接（倾听）状态"},
        {4, "通讯状态：基本通讯认证完成"},
        {5, ""},
        {-1, ""},
    };
    for (const auto& [code, line] : cases) {
        EXPECT_EQ(CLogEntries::StateLine(code), line) << code;
        const auto entry = CLogEntries::EntryForHint(HINT_COMM_STATE, StateCode(code), kTime);
        EXPECT_EQ(entry.has_value(), !line.empty()) << code;
    }
}

TEST(LogEntries, WhichHintsWriteWhat)
{
    // Stream 6 and function 11 are shown as S6F11, and the received text "L:0" becomes an empty
    // list.
    const RECV_MSG_DATA received{6, 11, true, 77, "00", "L:0", std::nullopt};
    const LOG_MSG_DATA sent{"S1F13", "Establish", true, "", std::nullopt};
    const SML_DATA added{"S1F1", "a", "", "", ""};
    EXPECT_EQ(CLogEntries::EntryForHint(HINT_RECV_MSG, &received, kTime),
              kTime + "  S6F11  R\r\n<L[0] \r\n>\r\n.");
    EXPECT_EQ(CLogEntries::EntryForHint(HINT_SEND_MSG, &sent, kTime),
              kTime + "  S1F13  S\r\n\r\n.");
    EXPECT_EQ(CLogEntries::EntryForHint(HINT_LOG_TEXT, "关闭通讯", kTime), "关闭通讯");
    // These hints, including two command ids, produce no log entry whatever their pointer.
    const std::vector<std::pair<long, const void*>> silent = {
        {0, nullptr},
        {HINT_RELOAD_SXFY, nullptr},
        {HINT_SHOW_SML, "L"},
        {HINT_ADD_SXFY, &added},
        {ID_COMM_ENABLE, nullptr},
        {ID_SML_OPEN, nullptr},
    };
    for (const auto& [hint, pointer] : silent)
        EXPECT_EQ(CLogEntries::EntryForHint(hint, pointer, kTime), std::nullopt) << hint;
}

// The log may make a message's entry later, on another thread: the entry
// made then is the one made at once, though the record is gone.
TEST(LogEntries, AnEntryMadeLaterSharesTheDisplayText)
{
    // One display text shared by both kinds of record, so the entry made later can outlive them.
    const SharedText display(std::string("<B[2] 0x01 0xFF >"));
    struct Case
    {
        long hint;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {HINT_RECV_MSG, kTime + "  S6F11  R\r\n<B[2] 0x01 0xFF >\r\n."},
        {HINT_SEND_MSG, kTime + "  S6F11  S\r\n<B[2] 0x01 0xFF >\r\n."},
    };
    for (const Case& c : cases) {
        std::optional<CLogEntries::Later> later;
        {
            auto received = std::make_unique<RECV_MSG_DATA>(
                RECV_MSG_DATA{6, 11, true, 77, "00", "never converted", display});
            auto sent = std::make_unique<LOG_MSG_DATA>(
                LOG_MSG_DATA{"S6F11", "Trace", true, "never converted", display});
            const void* record = c.hint == HINT_RECV_MSG ? static_cast<const void*>(received.get())
                                                         : static_cast<const void*>(sent.get());
            EXPECT_EQ(CLogEntries::EntryForHint(c.hint, record, kTime), c.expected);
            // The records are destroyed when this block ends, so make() below works from what
            // Later kept.
            later = CLogEntries::EntryForHintLater(c.hint, record, kTime);
        }
        ASSERT_TRUE(later.has_value()) << c.hint;
        // bytes may overestimate the entry's size but must never be smaller.
        EXPECT_GE(later->bytes, c.expected.size()) << c.hint;
        std::string made;
        std::thread([&] { made = later->make(); }).join();
        EXPECT_EQ(made, c.expected) << c.hint;
    }
    // A plain log text is kept too and comes back unchanged.
    const std::optional<CLogEntries::Later> line =
        CLogEntries::EntryForHintLater(HINT_LOG_TEXT, "关闭通讯", kTime);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->make(), "关闭通讯");
}

TEST(HistoryRows, ReceivedAndSentRows)
{
    const RECV_MSG_DATA received{6, 11, false, 5, "00", "L {U4 1} {A ab}", std::nullopt};
    const auto row = CHistoryRow::ForHint(HINT_RECV_MSG, &received, kTime);
    ASSERT_TRUE(row.has_value());
    // A received row is named "recv:" plus its SxFy, and its SML column holds the display text
    // without the entry's final period line.
    EXPECT_EQ((std::array<std::string, 4>{row->time, row->sxfy, row->name, row->direction}),
              (std::array<std::string, 4>{kTime, "S6F11", "recv:S6F11", "R"}));
    ASSERT_TRUE(row->sml);
    EXPECT_EQ(*row->sml, "<L[2] \r\n\t<U4[1] 1 >\r\n\t<A[2] ab >\r\n>");

    LOG_MSG_DATA sent{"S1F14", "Online Ack", false, "B 0", std::nullopt};
    const auto sentRow = CHistoryRow::ForHint(HINT_SEND_MSG, &sent, kTime);
    ASSERT_TRUE(sentRow.has_value());
    EXPECT_EQ(sentRow->name, "Online Ack");
    // The record's flag is false here, yet the row's direction comes from the hint.
    EXPECT_EQ(sentRow->direction, "S") << "a send hint is always shown as sent";
    ASSERT_TRUE(sentRow->sml);
    EXPECT_EQ(*sentRow->sml, "<B[1] 0 >");

    for (long hint : {0L, HINT_LOG_TEXT, HINT_SHOW_SML, HINT_RELOAD_SXFY})
        EXPECT_EQ(CHistoryRow::ForHint(hint, "x", kTime), std::nullopt) << hint;
    // A communication state gives no row, even for a code that has a log line.
    EXPECT_EQ(CHistoryRow::ForHint(HINT_COMM_STATE, StateCode(4), kTime), std::nullopt);
}

TEST(HistoryRows, ColumnsOfTheList)
{
    std::vector<std::string> titles;
    for (const CHistoryColumn& column : kHistoryColumns)
        titles.push_back(column.title);
    // The five column titles in order; the direction column is centred and the SML column is 600
    // wide.
    EXPECT_EQ(titles, (std::vector<std::string>{"时间", "SxFy", "名称", "Send/Recv", "SML"}));
    EXPECT_TRUE(kHistoryColumns[3].centred);
    EXPECT_EQ(kHistoryColumns[4].width, 600);
}

}  // namespace
