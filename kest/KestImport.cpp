/*
 * Holds the single "Halvane" binder that KestImport returns to every caller.
 */
#include "kest/KestImport.h"

namespace {
CImportManage g_importManage("Halvane");
}

CImportManage& KestImport()
{
    return g_importManage;
}
