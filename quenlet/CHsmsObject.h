#pragma once

#include "halvane/CHalvaneExport.h"

// Holder of one engine object, obtained from the binder at construction;
// without one (Halvane or its export missing) every wrapper with a result
// returns QL_ERR_NO_ENGINE. One wrapper per engine operation; results are
// the engine's 64-bit codes narrowed to the 32-bit codes they hold.
//
// Threads: the wrappers may be called from any thread, as the engine's own
// operations may; m_engine is written only by the constructor and by
// ReleaseEngine, which its owner calls once no other call can be running.
class CHsmsObject {
public:
    CHsmsObject();
    // Holds an engine object of the caller's (tests), released like one from
    // the binder.
    explicit CHsmsObject(CHalvaneExport* engine);
    virtual ~CHsmsObject();
    CHsmsObject(const CHsmsObject&) = delete;
    CHsmsObject& operator=(const CHsmsObject&) = delete;

    int StartEngine();
    int SetParam(const char* key, const char* value);
    int SendReply(HSMS_MSG_HEAD head, const void* data, int len);
    int SendAsync(HSMS_MSG_HEAD* head, const void* data, int len);
    int SendSync(HSMS_MSG_HEAD* head, const void* data, int len, HSMS_MSG_HEAD* replyHead,
                 void** replyData, int* replyLen);
    // A null body is not passed on.
    void FreeData(void* p);

protected:
    bool HasEngine() const { return m_engine != nullptr; }
    void RegisterCallback(const char* name, HsmsEventProc fn, void* user);
    // Releases the engine: its dispatchers stop, its transport closes and its
    // threads end before this returns. Later calls do nothing.
    void ReleaseEngine();

private:
    CHalvaneExport* m_engine;
};
