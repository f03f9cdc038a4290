#pragma once

#include "halvane/CEngineHolder.h"

// Holder of one engine object, obtained from the binder at construction;
// without one (Halvane or its export missing) every wrapper with a result
// returns QL_ERR_NO_ENGINE. One wrapper per engine operation; results are
// the engine's 64-bit codes narrowed to the 32-bit codes they hold.
//
// Threads: the wrappers may be called from any thread, as the engine's own
// operations may, also while ReleaseEngine runs (the engine's threads may
// call them from a callback until its release returns); the engine is
// released by ReleaseEngine or, at the latest, by the destructor.
class CHsmsObject : protected CEngineHolder {
public:
    CHsmsObject();
    // Holds an engine object of the caller's (tests), released like one from
    // the binder.
    explicit CHsmsObject(CHalvaneExport* engine);
    virtual ~CHsmsObject() = default;  // the holder releases the engine

    int StartEngine() { return Start(); }
    using CEngineHolder::FreeData;
    using CEngineHolder::SendAsync;
    using CEngineHolder::SendReply;
    using CEngineHolder::SendSync;
    using CEngineHolder::SetParam;

protected:
    using CEngineHolder::HasEngine;
    using CEngineHolder::RegisterCallback;
    // Releases the engine once the sends that passed `sends` (closed to
    // sends by now) have returned: the engine is closed first, so that they
    // return soon. Its dispatchers stop, its transport closes and its
    // threads end before this returns. Later calls do nothing.
    void ReleaseEngine(platform::ReleaseGate& sends) { ReleaseAfter(sends); }
};
