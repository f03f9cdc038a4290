#include "halvane/hsmsobject/CHsmsOusideInterface.h"
#include "platform/Export.h"
#include "runtime/DllCreateInterface.h"

// Every call makes a new, independent engine object; all of them share the
// process timer.
SECS_EXPORT int DllCreateInterface(void** out, int /*reserved*/)
{
    return CreateInterfaceObject<CHalvaneExport, CHsmsOusideInterface>(out);
}
