#pragma once

#include "runtime/CCallbackTableT.h"

// The engine's user callback: event name, first data pointer and its length,
// second data pointer and its length, the pointer given at registration. The
// pointers are valid only during the call; the result is ignored.
extern "C" typedef int (*HsmsEventProc)(const char* eventName, const void* param1, int len1,
                                        const void* param2, int len2, void* user);

// One registration of an engine callback.
using WheneveProcObject = WheneveProcObjectT<HsmsEventProc>;
