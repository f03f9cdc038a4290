#pragma once

#include "kest/CKestExport.h"
#include "morvane/app/CImportManage.h"
#include "morvane/app/CKestInterfaceSlot.h"
#include "runtime/vCritical.h"

// The process-wide objects of the Kest binding, built in this order before
// anything else of the program and destroyed in reverse order at exit.
//
// g_kestLock serialises Create, taking the object away (Release, a close) and
// the unload, all on the window thread; it is never held while Kest's Release
// runs.
// g_pKestInterface, the one Kest interface object or null, is guarded by
// g_kestSlot (CKestInterfaceSlot.h), through which every call reaches it.
extern vCritical g_kestLock;
extern morvane::CImportManage g_importManage;
