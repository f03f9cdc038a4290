#include "BinderTestObject.h"
#include "platform/Export.h"

namespace {

// Deliberately unguarded: the binder must serialise calls into the library.
int g_made = 0;

}  // namespace

SECS_EXPORT int DllCreateInterface(void** interfacePointer, int reserved)
{
    (void)reserved;
    if (interfacePointer == nullptr)
        return 2;
    *interfacePointer = nullptr;
    *interfacePointer = new BinderTestObject{++g_made};
    return 0;
}
