#include "kest/KestLog.h"

CLogDllDelegate& KestLog()
{
    // A function-local static: the language builds it once, even when first calls race.
    static CLogDllDelegate log("Log.dll");
    return log;
}
