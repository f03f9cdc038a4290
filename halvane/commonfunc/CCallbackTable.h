#pragma once

#include "halvane/commonfunc/WheneveProcObject.h"
#include "runtime/CCallbackTableT.h"

// The engine's user callbacks by event name.
using CCallbackTable = CCallbackTableT<HsmsEventProc>;
