#pragma once

#include <atomic>

#include "halvane/CHalvaneExport.h"
#include "platform/ReleaseGate.h"
#include "runtime/CImportManage.h"

// The one binder of the engine library in a library that builds this header
// in (Kest, Quenlet): binds "Halvane" on the first request, tries a failed
// load again on every later one and hands out a new engine object per
// request. Each library has its own (hidden symbols).
inline CImportManage& HalvaneBinder()
{
    static CImportManage binder("Halvane");
    return binder;
}

// Holds one engine object: one wrapper per engine operation, results
// narrowed to the 32-bit codes they hold. Without an engine (library or its
// export missing) every wrapper with a result answers the holder's own code
// and the others do nothing.
//
// Threads: any thread may call the wrappers, as the engine's own operations
// may. The owner counts its sends through its own gate and releases the
// engine with ReleaseAfter once that gate is closed to sends: the engine is
// closed first, so that the sends in progress return, and freed only once
// they have left it (a thread between the owner's gate and the engine's must
// never find it freed). The engine's Release waits for its own threads,
// which may still call the wrappers, so the pointer is cleared only after it
// returns.
class CEngineHolder {
public:
    // An engine object from the binder.
    explicit CEngineHolder(int noEngineCode)
        : CEngineHolder(static_cast<CHalvaneExport*>(HalvaneBinder().GetInterface()),
                        noEngineCode)
    {
    }
    // Takes over an engine object of the caller's (tests use fakes).
    CEngineHolder(CHalvaneExport* engine, int noEngineCode)
        : m_engine(engine), m_noEngineCode(noEngineCode)
    {
    }
    ~CEngineHolder() { Release(); }
    CEngineHolder(const CEngineHolder&) = delete;
    CEngineHolder& operator=(const CEngineHolder&) = delete;

    bool HasEngine() const { return m_engine.load() != nullptr; }

    int Start()
    {
        CHalvaneExport* engine = m_engine.load();
        return engine == nullptr ? m_noEngineCode : static_cast<int>(engine->Start());
    }

    int SetParam(const char* key, const char* value)
    {
        CHalvaneExport* engine = m_engine.load();
        return engine == nullptr ? m_noEngineCode
                                 : static_cast<int>(engine->SetParam(key, value));
    }

    // Stops and destroys the engine object; later calls do nothing. Only
    // when no send can be in progress (see ReleaseAfter).
    void Release()
    {
        CHalvaneExport* engine = m_engine.load();
        if (engine == nullptr)
            return;
        engine->Release();
        m_engine.store(nullptr);
    }

    // Closes the engine, waits until every send that passed `sends` (closed
    // to sends by now) has returned, then releases the engine.
    void ReleaseAfter(platform::ReleaseGate& sends)
    {
        if (CHalvaneExport* engine = m_engine.load(); engine != nullptr)
            engine->Close();
        sends.WaitSends();
        Release();
    }

    void RegisterCallback(const char* name, HsmsEventProc fn, void* user)
    {
        if (CHalvaneExport* engine = m_engine.load(); engine != nullptr)
            engine->RegisterCallback(name, fn, user);
    }

    int SendReply(HSMS_MSG_HEAD head, const void* data, int len)
    {
        CHalvaneExport* engine = m_engine.load();
        return engine == nullptr ? m_noEngineCode
                                 : static_cast<int>(engine->SendReply(head, data, len));
    }

    int SendAsync(HSMS_MSG_HEAD* head, const void* data, int len)
    {
        CHalvaneExport* engine = m_engine.load();
        return engine == nullptr ? m_noEngineCode
                                 : static_cast<int>(engine->SendAsync(head, data, len));
    }

    int SendSync(HSMS_MSG_HEAD* head, const void* data, int len, HSMS_MSG_HEAD* replyHead,
                 void** replyData, int* replyLen)
    {
        CHalvaneExport* engine = m_engine.load();
        if (engine == nullptr)
            return m_noEngineCode;
        return static_cast<int>(
            engine->SendSync(head, data, len, replyHead, replyData, replyLen));
    }

    // A null body is not passed on.
    void FreeData(void* p)
    {
        if (CHalvaneExport* engine = m_engine.load(); engine != nullptr && p != nullptr)
            engine->FreeData(p);
    }

private:
    std::atomic<CHalvaneExport*> m_engine;
    const int m_noEngineCode;
};
