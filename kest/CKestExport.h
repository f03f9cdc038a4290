#pragma once

// The interface of the data message handler, as the simulator sees it: what
// libKest.so's "DllCreateInterface" (void** out, int reserved) hands out. It
// returns 2 for a null out; otherwise it stores a new object (or null) and
// returns 0. Each object owns its own engine object.
//
// Messages go out as stream, function, W-bit or system bytes and item list
// text (kest/codec/ItemEncoder.h); received messages come back as message
// list text: stream, function, W-bit (0/1), system bytes, the hex text of the
// 10 header bytes and the received item text (kest/codec/ItemDecoder.h).
//
// Results: 0 or a code (kest/KestCodes.h). There is no virtual destructor:
// an object is destroyed only by its own Release. From inside one of its
// callbacks Release returns at once: no callback begins afterwards, and the
// object goes once the callbacks running have returned.

#include "kest/KestCodes.h"

// Callbacks, registered by name:
//   "whenever_Receive" (null, message list text)            a received data message
//   "whenever_State"   (null, state name)                   "state_Listen",
//                      "state_Connect", "state_Disconnect", "state_Select"
// They run on engine or transport threads; texts are valid during the call.
extern "C" typedef void (*KestEventProc)(const char* eventName, void* param1, void* param2,
                                         void* user);

class CKestExport {
public:
    virtual int Start() = 0;
    // Kest reads "DeviceID", "EnableLog", "TcpAddress" and "Port"; every pair
    // also goes to the engine.
    virtual int SetParam(const char* key, const char* value) = 0;
    virtual void Release() = 0;
    // The first registration of a name wins.
    virtual void RegisterCallback(const char* name, KestEventProc fn, void* user) = 0;
    virtual int SendReply(int stream, int function, int systemBytes, const char* itemText) = 0;
    virtual int SendAsync(int stream, int function, bool wbit, const char* itemText) = 0;
    // On success *reply (when reply is not null) receives the reply as
    // message list text, to be freed with FreeData.
    virtual int SendSync(int stream, int function, bool wbit, const char* itemText,
                         char** reply) = 0;
    virtual void FreeData(void* p) = 0;

protected:
    CKestExport() = default;
    ~CKestExport() = default;
};
