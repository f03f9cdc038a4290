/*
 * Returns the same process-wide binder to every caller, by reference.
 */
#include "halvane/hsmsobject/HalvaneImport.h"

namespace {
CImportManage g_importManage("Communication");
}

CImportManage& HalvaneImport()
{
    return g_importManage;
}
