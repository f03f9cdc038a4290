#pragma once

#include "kest/CKestExport.h"
#include "morvane/app/CImportManage.h"
#include "morvane/app/CKestInterfaceSlot.h"

// The process-wide objects of the Kest binding, built in this order before
// anything else of the program and destroyed in reverse order at exit.
//
// g_pKestInterface, the one Kest interface object or null, is guarded by
// g_kestSlot (CKestInterfaceSlot.h), through which every call reaches it;
// the slot's lock is the binding's only one. g_importManage is used on the
// window thread only.
extern morvane::CImportManage g_importManage;
