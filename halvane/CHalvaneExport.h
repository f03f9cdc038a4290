#pragma once

// The engine's interface, as Kest and Quenlet see it: what libHalvane.so's
// DllCreateInterface hands out. Operations in slot order; every 64-bit
// result is 0 or a 32-bit code widened. There is no virtual destructor: an
// object is destroyed only through its own Release, which returns once
// every send in progress has returned; a send begun after Release began
// fails at once with 39013. From inside one of its callbacks Release
// returns at once: no callback begins afterwards, and the object goes once
// the callbacks running have returned.
//
// Close, after the eight operations, is the first half of Release for a
// caller that sends through the object from several threads (Kest,
// Quenlet): no send begins any more, every send in progress returns soon
// (a synchronous one waiting for its reply at once) and the session ends,
// but the object stays valid, so that the caller can wait for its own
// threads to leave it before it calls Release. Callbacks may still come
// until Release.

#include <cstdint>

#include "halvane/commonfunc/HSMS_MSG_HEAD.h"
#include "halvane/commonfunc/WheneveProcObject.h"

class CHalvaneExport {
public:
    virtual int64_t Start() = 0;
    virtual int64_t SetParam(const char* key, const char* value) = 0;
    virtual void Release() = 0;
    virtual void RegisterCallback(const char* name, HsmsEventProc fn, void* user) = 0;
    virtual int64_t SendReply(HSMS_MSG_HEAD head, const void* data, int len) = 0;
    virtual int64_t SendAsync(HSMS_MSG_HEAD* head, const void* data, int len) = 0;
    virtual int64_t SendSync(HSMS_MSG_HEAD* head, const void* data, int len,
                             HSMS_MSG_HEAD* replyHead, void** replyData, int* replyLen) = 0;
    virtual void FreeData(void* p) = 0;
    virtual void Close() = 0;

protected:
    CHalvaneExport() = default;
    ~CHalvaneExport() = default;
};

// The library's one export: stores a new engine object into *out (or null
// when none could be made) and returns 0; returns 2 when out is null.
extern "C" typedef int (*HalvaneCreateInterfaceProc)(void** out, int reserved);
