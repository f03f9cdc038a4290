#include "kest/CHsmsEngineHolder.h"

#include "kest/KestCodes.h"
#include "kest/KestImport.h"

namespace {

HSMS_MSG_HEAD MakeHead(int stream, int function, bool wbit)
{
    HSMS_MSG_HEAD head;
    head.stream = static_cast<uint8_t>(stream);
    head.function = static_cast<uint8_t>(function);
    head.SetWbit(wbit);
    return head;
}

}  // namespace

CHsmsEngineHolder::CHsmsEngineHolder()
    : m_pEngine(static_cast<CHalvaneExport*>(KestImport().GetInterface()))
{
}

CHsmsEngineHolder::~CHsmsEngineHolder()
{
    Release();
}

int CHsmsEngineHolder::Start()
{
    return m_pEngine == nullptr ? KEST_ERR_NO_ENGINE : static_cast<int>(m_pEngine->Start());
}

int CHsmsEngineHolder::SetParam(const char* key, const char* value)
{
    return m_pEngine == nullptr ? KEST_ERR_NO_ENGINE
                                : static_cast<int>(m_pEngine->SetParam(key, value));
}

void CHsmsEngineHolder::Release()
{
    if (m_pEngine == nullptr)
        return;
    m_pEngine->Release();
    m_pEngine = nullptr;
}

void CHsmsEngineHolder::RegisterCallback(const char* name, HsmsEventProc fn, void* user)
{
    if (m_pEngine != nullptr)
        m_pEngine->RegisterCallback(name, fn, user);
}

int CHsmsEngineHolder::SendReply(int stream, int function, int systemBytes, const void* body,
                                 int length)
{
    if (m_pEngine == nullptr)
        return KEST_ERR_NO_ENGINE;
    HSMS_MSG_HEAD head = MakeHead(stream, function, false);
    head.SetSystemBytes(systemBytes);
    return static_cast<int>(m_pEngine->SendReply(head, body, length));
}

int CHsmsEngineHolder::SendAsync(int stream, int function, bool wbit, const void* body,
                                 int length)
{
    if (m_pEngine == nullptr)
        return KEST_ERR_NO_ENGINE;
    HSMS_MSG_HEAD head = MakeHead(stream, function, wbit);
    return static_cast<int>(m_pEngine->SendAsync(&head, body, length));
}

int CHsmsEngineHolder::SendSync(HSMS_MSG_HEAD* head, const void* body, int length,
                                HSMS_MSG_HEAD* replyHead, void** replyBody, int* replyLength)
{
    if (m_pEngine == nullptr)
        return KEST_ERR_NO_ENGINE;
    return static_cast<int>(
        m_pEngine->SendSync(head, body, length, replyHead, replyBody, replyLength));
}

void CHsmsEngineHolder::FreeData(void* p)
{
    if (m_pEngine != nullptr && p != nullptr)
        m_pEngine->FreeData(p);
}
