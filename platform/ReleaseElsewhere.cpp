#include "platform/ReleaseElsewhere.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Thread.h"

namespace platform {

namespace {

// The release threads started by this library. A finished one is joined
// when the next starts; the rest when the library goes.
// Any thread; m_lock guards m_threads.
class ReleaseThreads {
public:
    ~ReleaseThreads()
    {
        // Joined without the lock, round by round: a release still running
        // may start another, which the next round joins.
        for (;;) {
            std::list<Entry> running;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                running.swap(m_threads);
            }
            if (running.empty())
                return;
            for (Entry& entry : running)
                JoinThread(entry.thread);
        }
    }

    bool Start(std::function<void()> release)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_threads.remove_if([](Entry& entry) {
            if (!entry.done->load())
                return false;
            JoinThread(entry.thread);
            return true;
        });
        Entry entry;
        entry.done = std::make_shared<std::atomic<bool>>(false);
        auto done = entry.done;
        if (!StartThread(entry.thread, [release = std::move(release), done] {
                try {
                    release();
                } catch (...) {
                }
                done->store(true);
            }))
            return false;
        m_threads.push_back(std::move(entry));
        return true;
    }

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_lock;
    std::list<Entry> m_threads;
};

}  // namespace

bool ReleaseElsewhere(std::function<void()> release) noexcept
{
    try {
        static ReleaseThreads threads;
        return threads.Start(std::move(release));
    } catch (...) {
        return false;
    }
}

}  // namespace platform
