#pragma once

#include <cstdint>

#include "communication/CommEventProc.h"
#include "communication/CommResultCodes.h"
#include "communication/START_PARAM.h"

// The transport interface that DllCreateInterface hands out. The slot order
// is fixed; there is no virtual destructor because an object is destroyed
// only by its own Release.
//
// Send may be called from any number of threads, also while Close runs.
// Start, Close and Release are meant for one controlling thread and must
// not be called from inside a callback of the same object.
class CCommunicationExport {
public:
    virtual void Release() = 0;                                        // slot 0
    virtual int64_t Start(const START_PARAM* param) = 0;               // slot 1
    virtual int64_t Reserved1(int value) = 0;                          // slot 2
    virtual void Close() = 0;                                          // slot 3
    virtual void Reserved2() = 0;                                      // slot 4
    // data = the 10-byte header followed by the body, len counts both; the
    // transport adds the 4-byte length. 0, or COMM_ERR_SEND.
    virtual int64_t Send(const void* data, int len) = 0;               // slot 5
    virtual int64_t RegisterCallback(const char* name, CommEventProc fn,
                                     void* user) = 0;                  // slot 6
    // Send with time limits (ms, negative: none): a frame whose bytes make
    // no progress for stallMs ends the session as a broken connection does;
    // the whole call, the wait for earlier frames included, returns within
    // totalMs (a frame cut short by it ends the session too). 0, or
    // COMM_ERR_SEND.
    virtual int64_t SendWithin(const void* data, int len, int stallMs,
                               int totalMs) = 0;                       // slot 7

protected:
    CCommunicationExport() = default;
    ~CCommunicationExport() = default;
    CCommunicationExport(const CCommunicationExport&) = delete;
    CCommunicationExport& operator=(const CCommunicationExport&) = delete;
};
