#include "runtime/CImportManage.h"

#include "runtime/vAutoLock.h"

CImportManage::CImportManage(const char* dllName)
    : m_dllName(dllName == nullptr ? "" : dllName)
{
}

CImportManage::~CImportManage()
{
    // Objects made by the library may outlive this binder: the library stays
    // loaded until the process ends.
    if (m_pDelegate)
        m_pDelegate->KeepLoaded();
}

void* CImportManage::GetInterface()
{
    vAutoLock guard(&m_lock, 0);
    if (!m_pDelegate)
        m_pDelegate = std::make_unique<CMgrDllDelegate>(m_dllName.c_str());
    void* object = nullptr;
    m_pDelegate->CreateInterface(&object, 0);
    return object;
}
