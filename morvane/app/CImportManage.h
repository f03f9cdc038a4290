#pragma once

#include "kest/CKestExport.h"
#include "morvane/app/CKestInterface.h"

namespace morvane {

// The program's binder of the Kest library. Unlike the shared binder of the
// other libraries it holds its delegate by value, has no lock of its own and
// can unload the library.
//
// Window thread only: Create calls GetInterface and the end of communication
// Unload (CCommLifetime::ShutDown); the destructor unloads at exit, when no
// other thread is left.
class CImportManage
{
public:
    // Binds Kest's library, or the library `dllName` names when one is
    // handed in (through CKestHandle; the program's binder, g_importManage,
    // binds Kest's).
    CImportManage() = default;
    explicit CImportManage(const char* dllName);
    virtual ~CImportManage();
    CImportManage(const CImportManage&) = delete;
    CImportManage& operator=(const CImportManage&) = delete;

    // A new Kest interface object, or null when the library cannot be loaded,
    // has no "DllCreateInterface" or made none. A failed load is tried again
    // on the next call.
    CKestExport* GetInterface();

    // Frees the library once no interface object needs its code any more: it
    // waits for a release still running on a close worker, and keeps the
    // library loaded while an object exists.
    void Unload();

private:
    CKestInterface m_delegate;
};

}  // namespace morvane
