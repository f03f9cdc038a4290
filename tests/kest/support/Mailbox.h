#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Items posted by callback threads and awaited by the test thread, with
// every wait bounded.
template <class T>
class Mailbox {
public:
    void Post(T item)
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_items.push_back(std::move(item));
        }
        m_posted.notify_all();
    }

    // The first item, in posting order, that matches; waits up to timeoutMs.
    std::optional<T> WaitFor(const std::function<bool(const T&)>& match, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::optional<T> found;
        m_posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const T& item : m_items) {
                if (match(item)) {
                    found = item;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // Waits until `find`, given every item so far, finds something.
    std::optional<T> WaitUntil(
        const std::function<std::optional<T>(const std::vector<T>&)>& find, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::optional<T> found;
        m_posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            found = find(m_items);
            return found.has_value();
        });
        return found;
    }

    // Waits until at least n items are there; false on timeout.
    bool WaitForCount(std::size_t n, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_posted.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return m_items.size() >= n; });
    }

    std::vector<T> Snapshot() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_items;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::vector<T> m_items;
};
