#pragma once

#include <atomic>

// Per-library state shared by all engine objects: whether the socket
// library has been started. On this platform there is nothing to start,
// so the start always succeeds; the flag only records it. Any thread.
class CCommonData {
public:
    CCommonData() = default;
    virtual ~CCommonData() = default;
    CCommonData(const CCommonData&) = delete;
    CCommonData& operator=(const CCommonData&) = delete;

    bool StartSocketLibrary();

private:
    std::atomic<bool> m_bSocketStarted{false};
};

CCommonData& TheCommonData();
