#pragma once

#include "runtime/CMgrDllDelegate.h"

// The binder's delegate for the Kest library: it only fixes the file name.
// No lock of its own: the program's CImportManage serialises its callers.
class CKestInterface : public CMgrDllDelegate
{
public:
    CKestInterface() : CMgrDllDelegate("Kest.DLL") {}
    ~CKestInterface() override = default;
};
