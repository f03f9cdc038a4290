#pragma once

// A callback on one thread racing a Release made from inside a callback on
// another: the racing callback is held between the lookup of its
// registration and its call, where a release that only set a flag let it
// slip through. A registration of a long name holds the callback table's
// lock for a while, over and over (TableLockHolder), and the racing
// callback's lookup waits for it meanwhile.

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/Event.h"

// What the callbacks of the object under test saw. Any thread.
struct CallbackRace {
    std::function<void()> release;
    platform::ManualResetEvent holding;  // the releasing callback is inside
    platform::ManualResetEvent go;       // it may release now
    platform::ManualResetEvent releaseReturned;
    std::atomic<bool> armed{false};
    std::atomic<bool> released{false};
    std::atomic<int> afterRelease{0};  // callbacks begun after the release returned

    // Every callback calls it first. The first releasing one once armed
    // holds until the test lets it go, then releases its own object.
    void OnCallback(bool releasing)
    {
        if (released.load())
            afterRelease.fetch_add(1);
        if (!releasing || !armed.exchange(false))
            return;
        holding.Set();
        go.Wait(10000);
        release();
        released.store(true);
        releaseReturned.Set();
    }
};

// Registers a long name over and over on its own thread until stopped; each
// registration holds the table's lock while it copies and compares the name.
class TableLockHolder {
public:
    explicit TableLockHolder(std::function<void(const char*)> registerName)
        : m_register(std::move(registerName)), m_name(32u << 20, 'n')
    {
        m_thread = std::thread([this] {
            while (!m_stop.load())
                m_register(m_name.c_str());
        });
    }
    ~TableLockHolder() { Stop(); }
    TableLockHolder(const TableLockHolder&) = delete;
    TableLockHolder& operator=(const TableLockHolder&) = delete;

    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    const std::function<void(const char*)> m_register;
    const std::string m_name;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
