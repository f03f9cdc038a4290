#pragma once

#include "kest/WheneveProcObject.h"
#include "runtime/CCallbackTableT.h"

namespace kest {

// The user's callbacks by event name.
using CCallbackTable = CCallbackTableT<KestEventProc>;

}  // namespace kest
