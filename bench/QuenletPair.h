#pragma once

// Two Quenlet communication objects of this process connected over
// 127.0.0.1: the equipment listens and answers every primary that wants a
// reply with the next function and a fixed body (an S1F2 of MDLN and
// SOFTREV for S1F1); the host connects and sends.
//
// Threads: the benchmark thread calls the public operations. The engine's
// threads call the two receive callbacks and the state callback; m_lock
// guards m_selected and m_answered, which the callbacks change and the
// benchmark thread waits on through m_changed.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "quenlet/quenlet.h"

class QuenletPair {
public:
    // Throws std::runtime_error when the two are not selected within 10 s.
    QuenletPair();
    ~QuenletPair();
    QuenletPair(const QuenletPair&) = delete;
    QuenletPair& operator=(const QuenletPair&) = delete;

    // S1F1 W and its S1F2, waited for; the result code of the send.
    int SendSync();
    // S1F1 W, sent once fewer than `window` messages are unanswered. The
    // result code of the send (nonzero also when the window stays full).
    int SendAsync(uint64_t window);
    // Waits until every asynchronous message sent so far is answered.
    bool WaitAllAnswered(int timeoutMs);
    uint64_t Answered();

    // Frame body sizes, for a plain TCP exchange of the same frames.
    static std::size_t RequestBodySize() { return 0; }
    std::size_t ReplyBodySize() const;

private:
    static void OnEquipmentReceive(void* comm, SECS_MSG_INFO info, void* data, void* user);
    static void OnHostReceive(void* comm, SECS_MSG_INFO info, void* data, void* user);
    static void OnState(int state, void* user);
    bool WaitSelected(int timeoutMs);
    void Close();

    void* m_equipment = nullptr;
    void* m_host = nullptr;
    void* m_request = nullptr;  // S1F1: no items
    void* m_reply = nullptr;    // read by the equipment's callbacks only
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_selected = 0;
    uint64_t m_sent = 0;  // benchmark thread only
    uint64_t m_answered = 0;
};
