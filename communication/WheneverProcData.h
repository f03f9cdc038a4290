#pragma once

#include "communication/CommEventProc.h"

// One registered callback; a null fn means none is registered.
struct WheneverProcData {
    CommEventProc fn = nullptr;
    void* user = nullptr;

    // The one way a state reaches the transport's user: "whenever_State"
    // with the state name, nothing when no callback is registered.
    void RaiseState(const char* state) const
    {
        if (fn != nullptr)
            fn(COMM_EVENT_STATE, nullptr, state, 0, user);
    }
};
