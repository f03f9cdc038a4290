// Built only under ThreadSanitizer, with the window tests' suppressions
// (UiTestMain): a race in the program's own code, between a thread that
// posts a task and the task on the window thread, must still be reported.
// The hand-over orders only what the poster did before posting; its write
// after Post races with the task's read. ctest passes when the sanitizer
// reports this file's race.
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "morvane/ui/WindowTasks.h"

namespace {

int g_afterThePost = 0;  // racy on purpose

TEST(TsanRaceCheck, AWriteAfterThePostRacesWithTheTask)
{
    WindowTasks tasks;
    std::atomic<int> seen{-1};
    std::thread poster([&] {
        tasks.Post([&] { seen = g_afterThePost; });  // the window thread reads
        g_afterThePost = 1;  // the poster writes, ordered with nothing
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.load() >= 0; }, 30000));
    poster.join();
}

}  // namespace
