/*
 * Loads a library by name, looks up its creation entry point and calls that entry point to make
 * interface objects. EnsureLoaded runs LoadDll, Resolve and CheckValid in that order, and m_bValid
 * caches success so that later calls skip all three. A failed load leaves m_hModule null and is
 * tried again on the next call.
 */
#include "runtime/CMgrDllDelegate.h"

#include "platform/LibraryLoader.h"

namespace {

// An address inside the library that builds the binder in: a bound library
// is looked for first in the folder of the library that asks for it.
const char kModuleAnchor = 0;

}  // namespace

CMgrDllDelegate::CMgrDllDelegate(const char* dllName)
    : m_bValid(0), m_hModule(nullptr), m_pfnCreate(nullptr)
{
    SetDllName(dllName);
}

CMgrDllDelegate::~CMgrDllDelegate()
{
    FreeDll();
}

void CMgrDllDelegate::SetDllName(const char* dllName)
{
    m_szDllName = dllName == nullptr ? "" : dllName;
}

int CMgrDllDelegate::CreateInterface(void** interfacePointer, int reserved)
{
    if (!EnsureLoaded())
        return GetLoadError();
    // m_pfnCreate is non-null here because m_bValid is 1 only when CheckValid found it so. The
    // library's own result is returned unchanged.
    return m_pfnCreate(interfacePointer, reserved);
}

bool CMgrDllDelegate::EnsureLoaded()
{
    if (m_bValid == 1)
        return true;
    // When the module loaded but has no symbol, m_hModule stays set, so a later call skips the
    // load and only resolves the symbol again.
    if (!LoadDll())
        return false;
    Resolve();
    CheckValid();
    return m_bValid == 1;
}

bool CMgrDllDelegate::LoadDll()
{
    if (m_hModule == nullptr)
        m_hModule = platform::LoadLibraryByName(m_szDllName, &kModuleAnchor);
    return m_hModule != nullptr;
}

void CMgrDllDelegate::Resolve()
{
    m_pfnCreate = reinterpret_cast<DllCreateInterfaceProc>(
        platform::FindSymbol(m_hModule, kDllCreateInterfaceName));
}

void CMgrDllDelegate::CheckValid()
{
    m_bValid = m_pfnCreate != nullptr ? 1 : 0;
}

int CMgrDllDelegate::GetLoadError() const
{
    // A null module means the load failed; a loaded module means the entry point was missing.
    return m_hModule == nullptr ? DLL_ERR_NOT_LOADED : DLL_ERR_NO_ENTRY;
}

void CMgrDllDelegate::FreeDll()
{
    platform::FreeLibrary(m_hModule);
    KeepLoaded();
}

void CMgrDllDelegate::KeepLoaded()
{
    // The handle is forgotten without being freed, so a later FreeDll passes a null handle.
    m_hModule = nullptr;
    m_pfnCreate = nullptr;
    m_bValid = 0;
}
