// What libKest.so adds to kest_core: its one export, and the binding of the
// tracing library as soon as the library is loaded.

#include "kest/CKestMsgHandle.h"
#include "kest/KestLog.h"
#include "platform/Export.h"
#include "runtime/DllCreateInterface.h"

namespace {

struct BindLogOnLoad {
    BindLogOnLoad() { KestLog(); }
};
const BindLogOnLoad g_bindLogOnLoad;

}  // namespace

// Every call makes a new object with its own engine object.
SECS_EXPORT int DllCreateInterface(void** out, int /*reserved*/)
{
    return CreateInterfaceObject<CKestExport, CKestMsgHandle>(out);
}
