#include <new>

#include "halvane/hsmsobject/CHsmsOusideInterface.h"
#include "platform/Export.h"

// Every call makes a new, independent engine object; all of them share the
// process timer.
SECS_EXPORT int DllCreateInterface(void** out, int /*reserved*/)
{
    if (out == nullptr)
        return 2;
    *out = nullptr;
    try {
        CHalvaneExport* engine = new CHsmsOusideInterface();
        *out = engine;
    } catch (...) {
    }
    return 0;
}
