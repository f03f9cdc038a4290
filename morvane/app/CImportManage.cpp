#include "morvane/app/CImportManage.h"

#include "morvane/app/CKestInterfaceSlot.h"

namespace morvane {

CImportManage::CImportManage(const char* dllName)
{
    m_delegate.SetDllName(dllName);
}

CImportManage::~CImportManage()
{
    Unload();
}

CKestExport* CImportManage::GetInterface()
{
    void* object = nullptr;
    m_delegate.CreateInterface(&object, 0);  // the code says no more than a null object
    return static_cast<CKestExport*>(object);
}

void CImportManage::Unload()
{
    if (!g_kestSlot.WaitUntilNoObject())
        return;
    m_delegate.FreeDll();
}

}  // namespace morvane
