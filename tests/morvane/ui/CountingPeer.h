#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "quenlet/quenlet.h"

// A Quenlet active side on loopback that counts its selections and the S1F2
// replies it hears; what it sends is up to the class built on it, which must
// stop its own sending threads in its destructor.
//
// Threads: the engine's threads run the callbacks. m_mutex guards the counts;
// every change is announced on m_changed.
class CountingPeer
{
public:
    CountingPeer(int port, int t3Ms);
    virtual ~CountingPeer();
    CountingPeer(const CountingPeer&) = delete;
    CountingPeer& operator=(const CountingPeer&) = delete;

    int Selections();
    uint64_t Answered();

protected:
    void* m_comm;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_selections = 0;
    uint64_t m_answered = 0;

private:
    static void OnReceive(void*, SECS_MSG_INFO info, void* data, void* user);
    static void OnState(int state, void* user);
};
