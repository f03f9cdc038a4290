// Which delivered message a reply answers: the one whose callback the
// replying thread runs, else the oldest one still waiting with the reply's
// system bytes that the reply's stream and function answer. A refused reply
// counts as that message's answer and stays refused when tried again.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "halvane/hsmsobject/CDeliveredPrimaries.h"

namespace {

using Outcome = CDeliveredPrimaries::Outcome;

struct Message {
    uint32_t systemBytes;
    uint8_t stream;
    uint8_t function;
    bool wbit;
    uint64_t connection;
};

// A reply, and what it must be taken for.
struct Reply {
    uint32_t systemBytes;
    uint8_t stream;
    uint8_t function;
    // The message it answers (index into the case's messages), -1: none.
    int answers;
    bool refused;
    Outcome outcome;  // how its send ends
};

struct Case {
    const char* name;
    std::vector<Message> messages;
    std::vector<Reply> replies;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"one message, answered once; a second reply answers none",
         {{7, 1, 1, true, 2}},
         {{7, 1, 2, 0, false, Outcome::Sent}, {7, 1, 2, -1, false, Outcome::Sent}}},
        {"the older of two with the same system bytes first, the refused one counts as answered",
         {{7, 1, 1, true, 2}, {7, 1, 1, true, 4}},
         {{7, 1, 2, 0, false, Outcome::Refused}, {7, 1, 2, 1, false, Outcome::Sent}}},
        {"a refused reply stays refused however often it is tried",
         {{0x10, 1, 1, true, 2}},
         {{0x10, 1, 2, 0, false, Outcome::Refused},
          {0x10, 1, 2, -1, true, Outcome::Sent},
          {0x10, 1, 2, -1, true, Outcome::Sent}}},
        {"a failed send lets its message wait again",
         {{7, 1, 1, true, 2}},
         {{7, 1, 2, 0, false, Outcome::Failed}, {7, 1, 2, 0, false, Outcome::Sent}}},
        {"the reply's stream and function pick among equal system bytes",
         {{1, 2, 41, true, 2}, {1, 1, 1, true, 4}, {1, 6, 11, true, 4}},
         {{1, 1, 2, 1, false, Outcome::Sent},
          {1, 6, 0, 2, false, Outcome::Sent},  // function 0 answers any function
          {1, 2, 42, 0, false, Outcome::Sent}}},
        {"a reply its messages' streams and functions do not fit answers none",
         {{7, 1, 1, true, 2}},
         {{7, 1, 4, -1, false, Outcome::Sent}, {7, 2, 2, -1, false, Outcome::Sent},
          {7, 1, 2, 0, false, Outcome::Sent}}},
        {"messages without the W-bit, or with an even function, expect no reply",
         {{7, 1, 1, false, 2}, {7, 1, 2, true, 2}},
         {{7, 1, 2, -1, false, Outcome::Sent}, {7, 1, 3, -1, false, Outcome::Sent}}},
        {"a reply of function 0 after 255",
         {{9, 3, 255, true, 2}},
         {{9, 3, 0, 0, false, Outcome::Sent}}},
    };
    return cases;
}

TEST(DeliveredPrimaries, RepliesMadeOutsideTheCallbacksAnswerTheOldestWaitingMessage)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        CDeliveredPrimaries primaries;
        std::vector<uint64_t> ids;
        for (const Message& m : c.messages)
            ids.push_back(primaries.Delivered(m.systemBytes, m.stream, m.function, m.wbit,
                                              m.connection));
        for (size_t i = 0; i < c.replies.size(); ++i) {
            const Reply& r = c.replies[i];
            SCOPED_TRACE("reply " + std::to_string(i));
            const auto choice = primaries.Choose(r.systemBytes, r.stream, r.function);
            EXPECT_EQ(choice.refused, r.refused);
            if (r.answers < 0) {
                EXPECT_EQ(choice.id, 0u);
                EXPECT_EQ(choice.connection, 0u);
            } else {
                EXPECT_EQ(choice.id, ids[static_cast<size_t>(r.answers)]);
                EXPECT_EQ(choice.connection, c.messages[static_cast<size_t>(r.answers)].connection);
            }
            primaries.Finish(choice.id, r.outcome);
        }
    }
}

// A (connection 2) and B (connection 4) share system bytes 7; B's callback
// runs on this thread.
struct InsideB {
    CDeliveredPrimaries primaries;
    uint64_t a = primaries.Delivered(7, 1, 1, true, 2);
    uint64_t b = primaries.Delivered(7, 1, 1, true, 4);
};

TEST(DeliveredPrimaries, AReplyOnTheThreadOfAMessagesCallbackAnswersThatMessage)
{
    InsideB s;
    CDeliveredPrimaries::CallbackScope inside(s.primaries, s.b, 7, 4);
    const auto choice = s.primaries.Choose(7, 1, 2);
    EXPECT_EQ(choice.id, s.b);
    EXPECT_EQ(choice.connection, 4u);
    s.primaries.Finish(choice.id, Outcome::Sent);

    // Answered already: a second reply from inside still belongs to B's
    // connection, and does not take A.
    const auto again = s.primaries.Choose(7, 1, 2);
    EXPECT_FALSE(again.refused);
    EXPECT_EQ(again.id, 0u);
    EXPECT_EQ(again.connection, 4u);

    // Other system bytes from inside follow the rule for any other reply.
    EXPECT_EQ(s.primaries.Choose(8, 1, 2).id, 0u);
}

TEST(DeliveredPrimaries, AReplyFromAnotherThreadDuringTheCallbackAnswersTheOldest)
{
    InsideB s;
    CDeliveredPrimaries::CallbackScope inside(s.primaries, s.b, 7, 4);
    CDeliveredPrimaries::Choice choice;
    std::thread other([&] { choice = s.primaries.Choose(7, 1, 2); });
    other.join();
    EXPECT_EQ(choice.id, s.a);
    EXPECT_EQ(choice.connection, 2u);
}

TEST(DeliveredPrimaries, InsideTheCallbackARefusedReplyStaysRefused)
{
    InsideB s;
    CDeliveredPrimaries::CallbackScope inside(s.primaries, s.a, 7, 2);
    const auto first = s.primaries.Choose(7, 1, 2);
    EXPECT_EQ(first.id, s.a);
    s.primaries.Finish(first.id, Outcome::Refused);
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_TRUE(s.primaries.Choose(7, 1, 2).refused) << attempt;
}

// A message that expects no reply: a reply from inside its callback still
// belongs to its connection, not to an older message with its system bytes.
TEST(DeliveredPrimaries, InsideTheCallbackOfAMessageWithoutWBit)
{
    CDeliveredPrimaries primaries;
    const uint64_t a = primaries.Delivered(7, 1, 1, true, 2);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(primaries.Delivered(7, 1, 1, false, 4), 0u);
    CDeliveredPrimaries::CallbackScope inside(primaries, 0, 7, 4);
    const auto choice = primaries.Choose(7, 1, 2);
    EXPECT_EQ(choice.id, 0u);
    EXPECT_EQ(choice.connection, 4u);
}

// While one reply to a message is on its way, a second one takes the next
// waiting message, or is refused when none waits.
TEST(DeliveredPrimaries, AMessageIsTakenByOneReplyAtATime)
{
    CDeliveredPrimaries primaries;
    const uint64_t a = primaries.Delivered(7, 1, 1, true, 2);
    const uint64_t b = primaries.Delivered(7, 1, 1, true, 2);
    const auto first = primaries.Choose(7, 1, 2);
    const auto second = primaries.Choose(7, 1, 2);
    EXPECT_EQ(first.id, a);
    EXPECT_EQ(second.id, b);
    EXPECT_TRUE(primaries.Choose(7, 1, 2).refused);
    primaries.Finish(first.id, Outcome::Sent);
    primaries.Finish(second.id, Outcome::Sent);
    EXPECT_FALSE(primaries.Choose(7, 1, 2).refused);
}

// Beyond the bound the oldest messages are forgotten: a reply to one of them
// answers none, the newest are still known.
TEST(DeliveredPrimaries, TheOldestAreForgottenBeyondTheBound)
{
    constexpr size_t kMax = CDeliveredPrimaries::kMaxEntries;
    CDeliveredPrimaries primaries;
    for (size_t i = 0; i < kMax + 10; ++i)
        primaries.Delivered(static_cast<uint32_t>(i), 1, 1, true, i < 100 ? 2 : 4);
    for (uint32_t sb = 0; sb < 10; ++sb)
        EXPECT_EQ(primaries.Choose(sb, 1, 2).id, 0u) << sb;
    for (uint32_t sb = 10; sb < 20; ++sb)
        EXPECT_EQ(primaries.Choose(sb, 1, 2).connection, 2u) << sb;
    const auto newest = primaries.Choose(static_cast<uint32_t>(kMax + 9), 1, 2);
    EXPECT_NE(newest.id, 0u);
    EXPECT_EQ(newest.connection, 4u);
}

}  // namespace
