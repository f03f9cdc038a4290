#pragma once

#include <string>

#include "runtime/DllCreateInterface.h"

// Results of CMgrDllDelegate::CreateInterface besides the library's own.
inline constexpr int DLL_ERR_NOT_LOADED = static_cast<int>(0x80000004u);
inline constexpr int DLL_ERR_NO_ENTRY = static_cast<int>(0x80000005u);

// One library bound by name, loaded and resolved on demand. It moves from
// nothing loaded, to loaded without the entry, to ready; a request in either
// of the first two states tries the missing step again.
//
// No lock of its own: its owner calls it from one thread at a time.
class CMgrDllDelegate {
public:
    explicit CMgrDllDelegate(const char* dllName);
    virtual ~CMgrDllDelegate();
    CMgrDllDelegate(const CMgrDllDelegate&) = delete;
    CMgrDllDelegate& operator=(const CMgrDllDelegate&) = delete;

    virtual void Resolve();
    virtual void CheckValid();

    void SetDllName(const char* dllName);
    const char* GetDllName() const { return m_szDllName.c_str(); }

    int CreateInterface(void** interfacePointer, int reserved);
    bool EnsureLoaded();
    bool LoadDll();
    int GetLoadError() const;
    int IsValid() const { return m_bValid; }
    void* GetModule() const { return m_hModule; }
    void FreeDll();

    // Forgets the module without unloading it, so the library stays loaded
    // after this delegate is gone.
    void KeepLoaded();

private:
    int m_bValid;
    std::string m_szDllName;
    void* m_hModule;
    DllCreateInterfaceProc m_pfnCreate;
};
