// Tasks posted to the window thread from other threads: each runs there once,
// in the order its poster posted them; a task still queued when the receiver
// goes is destroyed without running.
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "morvane/ui/WindowTasks.h"

namespace {

constexpr int kPosters = 3;
constexpr int kTasksEach = 500;

TEST(WindowTasks, EachTaskRunsOnceOnTheWindowThreadInItsPostersOrder)
{
    WindowTasks tasks;
    const std::thread::id window = std::this_thread::get_id();
    std::vector<std::vector<int>> ran(kPosters);  // the window thread's alone
    std::atomic<int> elsewhere{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kTasksEach; ++i) {
                tasks.Post([&, p, i] {
                    if (std::this_thread::get_id() != window)
                        ++elsewhere;
                    ran[p].push_back(i);
                });
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    const auto all = [&] {
        for (const std::vector<int>& r : ran) {
            if (r.size() < static_cast<std::size_t>(kTasksEach))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(all, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(elsewhere.load(), 0);
    std::vector<int> order(kTasksEach);
    for (int i = 0; i < kTasksEach; ++i)
        order[i] = i;
    for (const std::vector<int>& r : ran)
        EXPECT_EQ(r, order);
}

TEST(WindowTasks, ATaskLeftWhenTheReceiverGoesIsDestroyedUnrun)
{
    auto tasks = std::make_unique<WindowTasks>();
    auto owned = std::make_shared<int>(0);
    bool ran = false;
    std::thread([&] { tasks->Post([&ran, owned] { ran = true; }); }).join();
    EXPECT_EQ(owned.use_count(), 2) << "the queued task holds what it captured";
    tasks.reset();
    EXPECT_FALSE(ran);
    EXPECT_EQ(owned.use_count(), 1);
}

}  // namespace
