#pragma once

#include "kest/CLogDllDelegate.h"

// The process's one binding of the tracing library ("Log.dll"), shared by
// every Kest object; the enable flag set by "EnableLog" holds for all of
// them. Built on first use: the Kest library uses it as soon as it is
// loaded.
CLogDllDelegate& KestLog();
