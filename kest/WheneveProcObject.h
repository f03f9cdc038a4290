#pragma once

#include "kest/CKestExport.h"
#include "runtime/CCallbackTableT.h"

namespace kest {

// One registration of a Kest user callback.
using WheneveProcObject = WheneveProcObjectT<KestEventProc>;

}  // namespace kest
