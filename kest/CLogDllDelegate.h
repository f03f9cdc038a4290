#pragma once

#include <atomic>
#include <string>

#include "runtime/vCritical.h"
#include "tracelog/LogApi.h"

// The tracing library, bound by name ("Log.dll" gives libLog.so) and asked
// to write trace records while tracing is enabled. A library that is missing
// or lacks an entry point is looked for again at the next record; once bound
// it stays bound and loaded for the rest of the process, so a record being
// written on one thread never loses its library under it.
//
// Threads: traces come from the user's thread (sends), the engine's
// dispatcher (received messages, "state_Select") and the transport's threads
// (other states, now and then on the dispatcher too), several at a time. m_lock serialises loading and
// resolving; m_bValid is set (release) only after the entry points are
// stored, and nothing changes them afterwards, so a reader that sees it set
// (acquire) calls them without the lock. The enable flag is an atomic.
class CLogDllDelegate {
public:
    explicit CLogDllDelegate(const char* dllName);
    virtual ~CLogDllDelegate();
    CLogDllDelegate(const CLogDllDelegate&) = delete;
    CLogDllDelegate& operator=(const CLogDllDelegate&) = delete;

    virtual void Resolve();
    virtual void CheckValid();

    void SetEnable(bool on);
    bool IsEnabled() const;

    // Each does nothing while tracing is off; a null text counts as empty.
    void TraceSecs2S(const std::string& connection, int stream, int function, const char* text);
    void TraceSecs2R(const std::string& connection, int stream, int function, const char* text);
    void TraceHeaderR(const std::string& connection, const unsigned char* header);
    void TraceHeaderS(const std::string& connection, const unsigned char* header);
    void TraceLowLevelS(const std::string& connection, const void* data, int length);
    void TraceLowLevelR(const std::string& connection, const void* data, int length);
    void TraceState(const std::string& connection, const char* state);
    void TraceOther(const std::string& connection, const char* text);

    // Hands one record to log_info when the library is bound.
    void Write(const char* connection, const char* subtitle, const char* category,
               const void* data, int length);
    void Init();
    bool EnsureLoaded();

private:
    void TraceMessage(const std::string& connection, const char* category, int stream,
                      int function, const char* text);
    void TraceText(const std::string& connection, const char* category, const char* text);

    vCritical m_lock;
    std::atomic<bool> m_bValid{false};
    const std::string m_szDllName;
    void* m_hModule = nullptr;
    log_init_proc m_pfnInit = nullptr;
    log_release_proc m_pfnRelease = nullptr;
    log_cmd_proc m_pfnCmd = nullptr;
    log_info_proc m_pfnInfo = nullptr;
    std::atomic<bool> m_bEnable{false};
};
