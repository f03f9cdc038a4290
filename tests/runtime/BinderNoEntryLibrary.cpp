#include "platform/Export.h"

// A library that is bound by name but lacks "DllCreateInterface".
SECS_EXPORT int DllCreateSomethingElse(void** interfacePointer, int)
{
    if (interfacePointer != nullptr)
        *interfacePointer = nullptr;
    return 0;
}
