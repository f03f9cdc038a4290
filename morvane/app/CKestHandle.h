#pragma once

#include <string>

#include "kest/CKestExport.h"
#include "morvane/app/SECS_CONFIG_DATA.h"

// The simulator's own result: there is no Kest interface object.
inline constexpr int KEST_ERR_NO_INTERFACE = 55201;

namespace morvane {
class CImportManage;
}

// A value handle onto the one Kest interface object of the process
// (g_pKestInterface). Copies are cheap and all reach the same object;
// constructing, copying or destroying a handle never creates or releases it.
// Create asks the handle's binder for the object: the program's
// (g_importManage), or the one handed in, which must outlive the handle.
// The window thread calls every operation; a close hands the object to a
// close worker to release (CCommLifetime::Close).
class CKestHandle
{
public:
    CKestHandle();
    explicit CKestHandle(morvane::CImportManage& binder) : m_binder(&binder) {}
    virtual ~CKestHandle() = default;
    CKestHandle(const CKestHandle&) = default;
    CKestHandle& operator=(const CKestHandle&) = default;

    virtual int Start(SECS_CONFIG_DATA config, const char* text);
    virtual void SetConfig(SECS_CONFIG_DATA config);
    virtual void Create();
    virtual void Release();
    virtual int RegisterCallback(const char* name, KestEventProc fn, void* user);
    virtual int SendReply(int stream, int function, int systemBytes, const char* itemText);
    virtual int SendAsync(int stream, int function, bool wbit, const char* itemText);
    // On 0 with a reply, *reply receives a copy of Kest's reply text.
    virtual int SendSync(int stream, int function, bool wbit, const char* itemText,
                         std::string* reply);
    virtual int SetParam(const char* key, const char* value);

private:
    morvane::CImportManage* m_binder;
    SECS_CONFIG_DATA m_config;  // the settings last given to SetConfig; nothing reads it
};
