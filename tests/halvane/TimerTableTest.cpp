/*
 * Tests the deadline table that registered users, keyed by serial, fill with deadlines keyed by
 * serial and id, each with a due tick and an optional event. Expire(now) takes every deadline
 * whose tick lies strictly before now, returns them sorted by due tick and then id, and sets their
 * events. Its return value says whether any group of due ticks is still held, including groups
 * that Remove has emptied. A key can be pending once, and a removed or expired key can be added
 * again. Adds are refused for serials never added or already removed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "halvane/commonfunc/timer/CTimerTable.h"

namespace {

using platform::ManualResetEvent;
using Expired = std::vector<std::pair<uint64_t, uint32_t>>;  // (due, id)

// A table with two users whose expiry the test drives by hand.
class TimerTableTest : public ::testing::Test {
protected:
    // Both serials are registered in SetUp, so Add accepts them; any other serial, such as 99, is
    // refused.
    static constexpr uint64_t kUser = 7;
    static constexpr uint64_t kOther = 8;

    void SetUp() override
    {
        ASSERT_TRUE(table.AddUser(kUser));
        ASSERT_TRUE(table.AddUser(kOther));
    }

    // The serial defaults to kUser. The result is table.Add's, which is false for a key that is
    // still pending or for an unregistered serial.
    bool Add(uint32_t id, uint64_t due, ManualResetEvent* event = nullptr, uint64_t serial = kUser)
    {
        TIMER_EVENT timer;
        timer.serial = serial;
        timer.id = id;
        timer.due = due;
        timer.event = event;
        return table.Add(timer);
    }

    // Reduces the expired deadlines to (due, id) pairs for comparison. Expire's return value goes
    // to more when asked for: it is true while any group of due ticks is left.
    Expired ExpireAt(uint64_t now, bool* more = nullptr)
    {
        std::vector<TIMER_EVENT> expired;
        const bool left = table.Expire(now, &expired);
        if (more != nullptr)
            *more = left;
        Expired result;
        for (const TIMER_EVENT& timer : expired)
            result.emplace_back(timer.due, timer.id);
        return result;
    }

    CTimerTable table;
};

TEST_F(TimerTableTest, ExpiresByDueTickThenId)
{
    ASSERT_TRUE(Add(5, 100));
    ASSERT_TRUE(Add(3, 100));
    ASSERT_TRUE(Add(9, 50));
    ASSERT_TRUE(Add(1, 200));
    ASSERT_TRUE(Add(4, 100));

    bool more = false;
    // At 150 the deadlines due at 50 and 100 go, 9 first and then 3, 4 and 5 by id, although they
    // were added as 5, 3, 4. Id 1, due at 200, stays, so more is true.
    EXPECT_EQ(ExpireAt(150, &more), (Expired{{50, 9}, {100, 3}, {100, 4}, {100, 5}}));
    EXPECT_TRUE(more);
    EXPECT_FALSE(table.IsPending(kUser, 3));
    EXPECT_TRUE(table.IsPending(kUser, 1));
    EXPECT_EQ(ExpireAt(201, &more), (Expired{{200, 1}}));
    EXPECT_FALSE(more);
    EXPECT_EQ(table.PendingCount(), 0u);
    // Once its last deadline has expired, no group of due ticks is left either.
    EXPECT_EQ(table.GroupCount(), 0u);
}

TEST_F(TimerTableTest, NothingExpiresBeforeItsTickHasPassed)
{
    ManualResetEvent event;
    ASSERT_TRUE(Add(1, 1000, &event));
    EXPECT_EQ(ExpireAt(0), Expired{});
    EXPECT_EQ(ExpireAt(999), Expired{});
    EXPECT_EQ(ExpireAt(1000), Expired{});  // due, not yet past
    EXPECT_FALSE(event.IsSet());
    EXPECT_TRUE(table.IsPending(kUser, 1));
    EXPECT_EQ(ExpireAt(1001), (Expired{{1000, 1}}));
    EXPECT_TRUE(event.IsSet());
    // An expired deadline is no longer pending, so Remove finds nothing to take.
    EXPECT_FALSE(table.Remove(kUser, 1));
}

TEST_F(TimerTableTest, ExpirySetsOnlyTheEventsOfExpiredDeadlines)
{
    ManualResetEvent early;
    ManualResetEvent late;
    ASSERT_TRUE(Add(1, 10, &early));
    ASSERT_TRUE(Add(2, 10));  // without event: expires silently
    ASSERT_TRUE(Add(3, 30, &late));
    EXPECT_EQ(ExpireAt(20), (Expired{{10, 1}, {10, 2}}));
    EXPECT_TRUE(early.IsSet());
    EXPECT_FALSE(late.IsSet());
    EXPECT_FALSE(table.Remove(kUser, 2));  // only this shows the silent expiry
}

TEST_F(TimerTableTest, RemovedDeadlineNeverExpires)
{
    ManualResetEvent event;
    ASSERT_TRUE(Add(4, 100, &event));
    EXPECT_TRUE(table.Remove(kUser, 4));
    EXPECT_FALSE(table.Remove(kUser, 4));
    EXPECT_FALSE(table.IsPending(kUser, 4));
    EXPECT_EQ(ExpireAt(500), Expired{});
    EXPECT_FALSE(event.IsSet());
}

TEST_F(TimerTableTest, EmptyGroupsStayUntilTheirTickAndBlockNothing)
{
    ASSERT_TRUE(Add(1, 10));
    ASSERT_TRUE(Add(2, 20));
    ASSERT_TRUE(Add(3, 40));
    ASSERT_TRUE(table.Remove(kUser, 1));
    ASSERT_TRUE(table.Remove(kUser, 3));
    EXPECT_EQ(table.GroupCount(), 3u);  // emptied groups remain ...
    EXPECT_EQ(table.PendingCount(), 1u);

    bool more = false;
    EXPECT_EQ(ExpireAt(30, &more), (Expired{{20, 2}}));  // ... and do not stop the pass
    EXPECT_TRUE(more);  // the empty group of 40 still asks for polling
    // At 30 the emptied group of 10 and the group of 20 are dropped, which leaves only the empty
    // group of 40.
    EXPECT_EQ(table.GroupCount(), 1u);
    EXPECT_EQ(ExpireAt(41, &more), Expired{});
    EXPECT_FALSE(more);
    EXPECT_EQ(table.GroupCount(), 0u);
}

TEST_F(TimerTableTest, ReAddAfterRemovalUsesTheNewDeadline)
{
    ManualResetEvent first;
    ManualResetEvent second;
    ASSERT_TRUE(Add(6, 10, &first));
    ASSERT_TRUE(table.Remove(kUser, 6));
    // The same key is accepted again after Remove and takes the new tick, 50; the old tick of 10
    // no longer counts.
    ASSERT_TRUE(Add(6, 50, &second));
    EXPECT_EQ(ExpireAt(20), Expired{});
    EXPECT_EQ(ExpireAt(60), (Expired{{50, 6}}));
    EXPECT_FALSE(first.IsSet());
    EXPECT_TRUE(second.IsSet());
}

TEST_F(TimerTableTest, PendingKeyKeepsItsFirstDeadline)
{
    ManualResetEvent first;
    ManualResetEvent second;
    ASSERT_TRUE(Add(4, 100, &first));
    // A key still pending refuses a second Add and keeps its first tick: at 75 nothing expires,
    // and only the first event is set at 150.
    EXPECT_FALSE(Add(4, 50, &second));
    EXPECT_EQ(ExpireAt(75), Expired{});
    EXPECT_EQ(ExpireAt(150), (Expired{{100, 4}}));
    EXPECT_TRUE(first.IsSet());
    EXPECT_FALSE(second.IsSet());
}

TEST_F(TimerTableTest, UsersWithTheSameIdNeverShareADeadline)
{
    ManualResetEvent mine;
    ManualResetEvent theirs;
    ASSERT_TRUE(Add(1, 100, &mine, kUser));
    ASSERT_TRUE(Add(1, 300, &theirs, kOther));

    EXPECT_TRUE(table.Remove(kUser, 1));  // my reply takes only my deadline
    EXPECT_TRUE(table.IsPending(kOther, 1));
    EXPECT_EQ(ExpireAt(200), Expired{});
    // My id 1 is added again while theirs is still pending; only my deadline, due at 100, expires
    // at 200.
    ASSERT_TRUE(Add(1, 100, &mine, kUser));
    EXPECT_EQ(ExpireAt(200), (Expired{{100, 1}}));
    EXPECT_TRUE(mine.IsSet());
    EXPECT_FALSE(theirs.IsSet());
    EXPECT_TRUE(table.IsPending(kOther, 1));
    EXPECT_TRUE(table.Remove(kOther, 1));
}

TEST_F(TimerTableTest, OneTickExpiresIdsOfSeveralUsersInIdOrder)
{
    ASSERT_TRUE(Add(2, 10, nullptr, kUser));
    ASSERT_TRUE(Add(1, 10, nullptr, kOther));
    ASSERT_TRUE(Add(2, 10, nullptr, kOther));
    std::vector<TIMER_EVENT> expired;
    table.Expire(11, &expired);
    ASSERT_EQ(expired.size(), 3u);
    // On one tick the order is by id first, so id 1 of kOther comes before id 2 of kUser.
    EXPECT_EQ(std::make_pair(expired[0].id, expired[0].serial), std::make_pair(1u, kOther));
    EXPECT_EQ(std::make_pair(expired[1].id, expired[1].serial), std::make_pair(2u, kUser));
    EXPECT_EQ(std::make_pair(expired[2].id, expired[2].serial), std::make_pair(2u, kOther));
}

TEST_F(TimerTableTest, OnlyUsersRegisterAndAGoneUserLeavesNothing)
{
    ManualResetEvent event;
    EXPECT_FALSE(Add(1, 10, &event, 99));  // no such user
    EXPECT_FALSE(table.IsPending(99, 1));

    ASSERT_TRUE(Add(1, 10, &event, kUser));
    ASSERT_TRUE(Add(2, 10, nullptr, kUser));
    ASSERT_TRUE(Add(1, 20, nullptr, kOther));
    // RemoveUser succeeds once; a second call for the same serial returns false.
    EXPECT_TRUE(table.RemoveUser(kUser));
    EXPECT_FALSE(table.RemoveUser(kUser));
    EXPECT_FALSE(table.IsPending(kUser, 1));
    EXPECT_FALSE(Add(3, 10, nullptr, kUser));  // gone users register nothing
    EXPECT_EQ(table.PendingCount(), 1u);
    // Only kOther's deadline, due at 20, is left to expire.
    EXPECT_EQ(ExpireAt(100), (Expired{{20, 1}}));
    EXPECT_FALSE(event.IsSet());  // its event may be gone with it
}

}  // namespace
