#pragma once

#include "communication/CommEventProc.h"

// One registered callback; a null fn means none is registered.
struct WheneverProcData {
    CommEventProc fn = nullptr;
    void* user = nullptr;
};
