#pragma once

#include "halvane/CEngineHolder.h"

// Holds the engine object of one Kest object, taken from Kest's binder at
// construction. Without one, every wrapper with a result answers
// KEST_ERR_NO_ENGINE and RegisterCallback does nothing.
//
// The pointer is set at construction and cleared by Release, which runs on
// the owner's thread after every other call has returned (the engine's
// Release waits for its threads, which may call the send wrappers).
class CHsmsEngineHolder : public CEngineHolder {
public:
    CHsmsEngineHolder();
    // Holds an engine object of the caller's (tests).
    explicit CHsmsEngineHolder(CHalvaneExport* engine);

    using CEngineHolder::SendAsync;
    using CEngineHolder::SendReply;
    // Stream and function keep their low 8 bits.
    int SendReply(int stream, int function, int systemBytes, const void* body, int length);
    int SendAsync(int stream, int function, bool wbit, const void* body, int length);
};
