/*
 * Holds the one binder for "Halvane" as a namespace-scope object, shared by reference.
 */
#include "quenlet/QuenletImport.h"

namespace {
CImportManage g_importManage("Halvane");
}

CImportManage& QuenletImport()
{
    return g_importManage;
}
