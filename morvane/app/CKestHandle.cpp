/*
 * Forwards each operation to the process's single Kest interface object through a CKestCall made
 * for that call. When the call holds no object, every operation with a result returns
 * KEST_ERR_NO_INTERFACE. SetConfig turns the settings into SetParam key and value pairs, and
 * Create and Release put the object into g_kestSlot and take it back out. SendSync copies Kest's
 * reply into a std::string and hands Kest's buffer back to Kest.
 */
#include "morvane/app/CKestHandle.h"

#include "common/wrapper/CommonWrapper.h"
#include "morvane/app/KestBinding.h"

CKestHandle::CKestHandle() : m_binder(&g_importManage) {}

// Both arguments go unused; only the object's own Start is called.
int CKestHandle::Start(SECS_CONFIG_DATA, const char*)
{
    CKestCall kest;
    return kest ? kest->Start() : KEST_ERR_NO_INTERFACE;
}

void CKestHandle::SetConfig(SECS_CONFIG_DATA config)
{
    SetParam("Port", Int64ToString(config.port).c_str());
    SetParam("PassiveMode", config.passiveMode ? "1" : "0");
    SetParam("TcpAddress", config.tcpAddress.c_str());
    SetParam("DeviceID", Int64ToString(config.deviceId).c_str());
    // The timers are listed in the same order as the keys below, so index i pairs T(i+1) with its
    // value.
    const int32_t timers[] = {config.t1, config.t2, config.t3, config.t4,
                              config.t5, config.t6, config.t7, config.t8};
    const char* const timerKeys[] = {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8"};
    for (int i = 0; i < 8; ++i)
        SetParam(timerKeys[i], Int64ToString(timers[i]).c_str());
    // m_config is set even when some SetParam calls failed, because their results are not checked.
    m_config = config;
}

void CKestHandle::Create()
{
    // Only the window thread puts an object in place: nothing can come
    // between the look and the install.
    if (g_kestSlot.Current() == nullptr)
        g_kestSlot.Install(m_binder->GetInterface());
}

void CKestHandle::Release()
{
    // The slot's lock is not held while Kest releases: Kest's Release waits
    // for its dispatcher threads, which may be calling into the program.
    if (CKestExport* object = g_kestSlot.Take())
        g_kestSlot.ReleaseTaken(object);
}

int CKestHandle::RegisterCallback(const char* name, KestEventProc fn, void* user)
{
    CKestCall kest;
    if (!kest)
        return KEST_ERR_NO_INTERFACE;
    kest->RegisterCallback(name, fn, user);
    return 0;
}

int CKestHandle::SendReply(int stream, int function, int systemBytes, const char* itemText)
{
    CKestCall kest;
    return kest ? kest->SendReply(stream, function, systemBytes, itemText)
                : KEST_ERR_NO_INTERFACE;
}

int CKestHandle::SendAsync(int stream, int function, bool wbit, const char* itemText)
{
    CKestCall kest;
    return kest ? kest->SendAsync(stream, function, wbit, itemText) : KEST_ERR_NO_INTERFACE;
}

int CKestHandle::SendSync(int stream, int function, bool wbit, const char* itemText,
                          std::string* reply)
{
    CKestCall kest;
    if (!kest)
        return KEST_ERR_NO_INTERFACE;
    char* kestReply = nullptr;
    const int result = kest->SendSync(stream, function, wbit, itemText, &kestReply);
    // The reply is copied only when the call succeeded and both pointers are non-null.
    if (result == 0 && kestReply != nullptr && reply != nullptr)
        *reply = kestReply;
    // The buffer is returned through Kest's FreeData whenever Kest handed one back, even if the
    // call failed or there was nowhere to copy it.
    if (kestReply != nullptr)
        kest->FreeData(kestReply);
    return result;
}

int CKestHandle::SetParam(const char* key, const char* value)
{
    // SetConfig reaches Kest through this method, so when there is no object each of its
    // parameters is turned down here one by one.
    CKestCall kest;
    return kest ? kest->SetParam(key, value) : KEST_ERR_NO_INTERFACE;
}
