/*
 * Tests vCritical as a lock that the holding thread may take again, and vAutoLock as a guard that
 * holds a lock for its scope. Another thread must wait until every guard is gone, a null lock is
 * ignored, and the lock also works through the vLockObject interface.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "runtime/vAutoLock.h"
#include "runtime/vCritical.h"

TEST(vCritical, IsRecursiveAndFreedOnlyAfterEveryGuard)
{
    vCritical lock;
    std::atomic<bool> otherEntered{false};
    std::thread other;
    {
        vAutoLock outer(&lock);
        {
            vAutoLock inner(&lock);  // must not block
            other = std::thread([&] {
                vAutoLock guard(&lock);
                otherEntered = true;
            });
        }
        // Fifty milliseconds give the other thread time to try; it must still wait, since the
        // outer guard holds the lock after the inner one is gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherEntered.load()) << "lock freed while the outer guard held it";
    }
    other.join();
    EXPECT_TRUE(otherEntered.load());
}

TEST(vAutoLock, NullLockDoesNothing)
{
    vAutoLock guard(static_cast<vLockObject*>(nullptr));
    SUCCEED();
}

TEST(vCritical, WorksThroughTheAbstractInterface)
{
    std::unique_ptr<vLockObject> lock = std::make_unique<vCritical>();
    // Two Lock(0) calls need two Unlock(0) calls before the other thread below can take the lock.
    lock->Lock(0);
    lock->Lock(0);
    lock->Unlock(0);
    lock->Unlock(0);
    std::thread other([&] { vAutoLock guard(lock.get()); });
    other.join();
    lock.reset();
    SUCCEED();
}
