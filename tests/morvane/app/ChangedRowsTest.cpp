/*
 * Tests FindChangedRows, which compares the rows on show with the current rows and returns
 * `first`, `shownEnd` and `nowEnd`: the rows from `first` up to each end differ, and everything
 * around them matches. Apply splices the current rows of that range into the shown ones, and each
 * test checks that this rebuilds `now`. A table of single edits fixes the exact ranges. A seeded
 * random run checks the same rules over many small edits.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "morvane/app/ChangedRows.h"

namespace {

using Rows = std::vector<std::string>;

// `shown` with the changed rows replaced by those of `now`.
Rows Apply(const Rows& shown, const Rows& now, const ChangedRows& changed)
{
    // Rows before `first` match in both lists, so they come from `shown`. For "replaced", {1,2,3}
    // to {1,9,3} gives {1,2,2}: the splice keeps "1", takes now[1..2) = "9", then shown[2..) =
    // "3".
    Rows rows(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(changed.first));
    rows.insert(rows.end(), now.begin() + static_cast<std::ptrdiff_t>(changed.first),
                now.begin() + static_cast<std::ptrdiff_t>(changed.nowEnd));
    rows.insert(rows.end(), shown.begin() + static_cast<std::ptrdiff_t>(changed.shownEnd),
                shown.end());
    return rows;
}

}  // namespace

TEST(ChangedRows, OneEditChangesOneRow)
{
    struct Case
    {
        const char* what;
        Rows shown;
        Rows now;
        ChangedRows expected;
    };
    // Each expected value is {first, shownEnd, nowEnd}. In "deleted one of repeats", {5,5,5} to
    // {5,5} gives {2,3,2}: the matching prefix runs as far as it can, so the last row counts as
    // removed.
    const Case cases[] = {
        {"nothing", {"1", "2", "3"}, {"1", "2", "3"}, {3, 3, 3}},
        {"added last", {"1", "2"}, {"1", "2", "7"}, {2, 2, 3}},
        {"replaced", {"1", "2", "3"}, {"1", "9", "3"}, {1, 2, 2}},
        {"deleted first", {"1", "2", "3"}, {"2", "3"}, {0, 1, 0}},
        {"deleted one of repeats", {"5", "5", "5"}, {"5", "5"}, {2, 3, 2}},
        {"all new", {}, {"1", "2"}, {0, 0, 2}},
        {"all gone", {"1", "2"}, {}, {0, 2, 0}},
        {"every row other", {"1", "2"}, {"3", "4", "5"}, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        const ChangedRows changed = FindChangedRows(c.shown, c.now);
        EXPECT_EQ(changed.first, c.expected.first) << c.what;
        EXPECT_EQ(changed.shownEnd, c.expected.shownEnd) << c.what;
        EXPECT_EQ(changed.nowEnd, c.expected.nowEnd) << c.what;
        EXPECT_EQ(Apply(c.shown, c.now, changed), c.now) << c.what;
    }
}

TEST(ChangedRows, ReplacingTheChangedRowsGivesTheNewOnes)
{
    // The fixed seed makes any failure repeat. Up to five rows from only three values, with up to
    // two edits, make repeated rows common.
    std::mt19937 random(3);
    for (int round = 0; round < 2000; ++round) {
        Rows shown(random() % 6);
        for (std::string& row : shown)
            row = std::to_string(random() % 3);
        Rows now = shown;
        for (int edit = static_cast<int>(random() % 3); edit > 0; --edit) {
            // `at` may equal the size, which lets an insert go at the end; erase and replace skip
            // that position.
            const size_t at = now.empty() ? 0 : random() % (now.size() + 1);
            switch (random() % 3) {
            case 0:
                now.insert(now.begin() + static_cast<std::ptrdiff_t>(at), std::to_string(random() % 3));
                break;
            case 1:
                if (at < now.size())
                    now.erase(now.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:
                if (at < now.size())
                    now[at] = std::to_string(random() % 3);
                break;
            }
        }
        const ChangedRows changed = FindChangedRows(shown, now);
        ASSERT_LE(changed.first, changed.shownEnd);
        ASSERT_LE(changed.first, changed.nowEnd);
        // The rows after each end are the same rows in both lists, so the two tails have equal
        // length.
        ASSERT_EQ(shown.size() - changed.shownEnd, now.size() - changed.nowEnd);
        ASSERT_EQ(Apply(shown, now, changed), now);
    }
}
