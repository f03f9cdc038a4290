#pragma once

#include <memory>

#include "runtime/CMgrDllDelegate.h"
#include "runtime/vCritical.h"

// The one binder of a library: binds the library below it by name on first
// use, tries a failed load again on every later request, hands out a new
// interface object per request and never unloads what it bound.
//
// Any thread may call GetInterface; m_lock guards m_pDelegate and everything
// the delegate does, including the library's "DllCreateInterface".
class CImportManage {
public:
    explicit CImportManage(const char* dllName);
    virtual ~CImportManage();
    CImportManage(const CImportManage&) = delete;
    CImportManage& operator=(const CImportManage&) = delete;

    // A new interface object that the caller owns, or null when the library
    // could not be loaded, has no "DllCreateInterface" or made no object.
    void* GetInterface();

private:
    vCritical m_lock;
    std::unique_ptr<CMgrDllDelegate> m_pDelegate;
    const std::string m_dllName;
};
