#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "morvane/app/LargeBlocks.h"

namespace {

long Resident()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A large block freed goes back to the system, also after larger ones were
// freed before it (which let the C library keep the next ones in its heap),
// on the window thread and on a worker alike.
TEST(LargeBlocks, AFreedLargeBlockLeavesTheProcess)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocator keeps freed blocks on purpose";
#endif
    MapLargeBlocks();
    constexpr size_t kLarger = 32u << 20;
    constexpr size_t kLarge = 12u << 20;
    const auto touched = [](size_t bytes) {
        auto block = std::make_unique<char[]>(bytes);
        std::memset(block.get(), 1, bytes);
        return block;
    };
    const auto run = [&](long* kept) {
        touched(kLarger).reset();
        const auto small = touched(64);  // a block after it in the heap
        const long before = Resident();
        touched(kLarge).reset();
        *kept = Resident() - before;
    };
    long onThisThread = 0;
    run(&onThisThread);
    EXPECT_LT(onThisThread, static_cast<long>(kLarge / 4));
    long onAWorker = 0;
    std::thread([&] { run(&onAWorker); }).join();
    EXPECT_LT(onAWorker, static_cast<long>(kLarge / 4));
}

}  // namespace
