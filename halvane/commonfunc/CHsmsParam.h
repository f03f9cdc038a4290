#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "halvane/commonfunc/CCallbackTable.h"
#include "platform/Event.h"
#include "runtime/vCritical.h"

// The settings block every engine object embeds: configuration with its
// defaults, the run state, the callback table, the system-bytes counter and
// the locks and linktest fields the engine shares.
//
// Threads: SetParam runs on the user's thread, before Start or between sends
// of that thread. The numbers are atomics because the transport's receive
// thread (PassiveMode, T3 for Select.req), the linktest thread (T3, idle time)
// and the dispatcher (selected flag, idle time) read them while the user may
// still change T3 or DeviceID. m_strTcpAddress is read only by Start, which
// must not overlap SetParam. m_nRunState is guarded by m_startLock;
// m_nSystemBytes and the pending check by m_systemBytesLock.
class CHsmsParam {
public:
    // Answers whether a transaction of this engine object with these system
    // bytes is still pending, so the counter skips it.
    using PendingCheck = std::function<bool(uint32_t systemBytes)>;

    CHsmsParam() = default;
    CHsmsParam(const CHsmsParam&) = delete;
    CHsmsParam& operator=(const CHsmsParam&) = delete;

    // Stores one setting by its exact, case-sensitive key; unknown keys are
    // ignored. 0, or 39015 (HSMS_ERR_NULL_PARAM) for a null key or value.
    int SetParam(const char* key, const char* value);

    // The system bytes of a new transaction: 1 to 4095, then 1 again, never 0.
    // Values the pending check reports as pending are skipped; when every
    // value is pending the next one in turn is handed out anyway. Any thread.
    int NextSystemBytes();

    // Installs the check NextSystemBytes consults. The engine object calls it
    // once while it is built, before any thread draws system bytes; the check
    // runs under m_systemBytesLock and must not draw system bytes itself.
    void SetPendingCheck(PendingCheck isPending);

    std::atomic<int> m_nPort{5555};
    std::string m_strTcpAddress;
    std::atomic<bool> m_bPassiveMode{true};
    std::atomic<int> m_nDeviceID{0};
    std::atomic<int> m_nT1{1000};
    std::atomic<int> m_nT2{1000};
    std::atomic<int> m_nT3{45000};  // the reply timeout of every transaction
    std::atomic<int> m_nT4{1000};
    std::atomic<int> m_nT5{10000};
    std::atomic<int> m_nT6{5000};
    std::atomic<int> m_nT7{10000};
    std::atomic<int> m_nT8{5000};
    // The values of m_nRunState.
    static constexpr int kRunIdle = 1;
    static constexpr int kRunStarted = 2;
    // The values of m_bSelected.
    static constexpr int kNotSelected = 0;
    static constexpr int kSelected = 1;

    int m_nRunState = kRunIdle;
    CCallbackTable m_callbackTable;
    int64_t m_nSystemBytes = 1;  // the next value to hand out
    vCritical m_systemBytesLock;
    vCritical m_startLock;
    platform::ManualResetEvent m_hLinktestEnable;
    platform::ManualResetEvent m_hLinktestStop;
    platform::ManualResetEvent m_hLinktestOver;
    std::atomic<int> m_nIdleTime{0};
    std::atomic<int> m_bSelected{kNotSelected};

private:
    int AdvanceSystemBytes();

    PendingCheck m_isPending;
};
