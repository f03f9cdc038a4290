#include "morvane/app/KestBinding.h"

// One translation unit, so that the order of construction is fixed: the slot
// outlives the binder, whose destructor still asks it.
CKestExport* g_pKestInterface = nullptr;
CKestInterfaceSlot g_kestSlot;
morvane::CImportManage g_importManage;
