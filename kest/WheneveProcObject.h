#pragma once

#include "kest/CKestExport.h"

namespace kest {

// One registration of a user callback: the function (may be null, which
// blocks the event) and the user pointer handed back on every call.
struct WheneveProcObject {
    KestEventProc fn = nullptr;
    void* user = nullptr;
};

}  // namespace kest
