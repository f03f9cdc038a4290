#include "quenlet/CHsmsObject.h"

#include "quenlet/QuenletImport.h"
#include "quenlet/quenlet.h"

CHsmsObject::CHsmsObject()
    : CHsmsObject(static_cast<CHalvaneExport*>(QuenletImport().GetInterface()))
{
}

CHsmsObject::CHsmsObject(CHalvaneExport* engine) : m_engine(engine) {}

CHsmsObject::~CHsmsObject()
{
    ReleaseEngine();
}

void CHsmsObject::ReleaseEngine()
{
    if (m_engine == nullptr)
        return;
    CHalvaneExport* engine = m_engine;
    m_engine = nullptr;
    engine->Release();
}

void CHsmsObject::RegisterCallback(const char* name, HsmsEventProc fn, void* user)
{
    if (m_engine != nullptr)
        m_engine->RegisterCallback(name, fn, user);
}

int CHsmsObject::StartEngine()
{
    if (m_engine == nullptr)
        return QL_ERR_NO_ENGINE;
    return static_cast<int>(m_engine->Start());
}

int CHsmsObject::SetParam(const char* key, const char* value)
{
    if (m_engine == nullptr)
        return QL_ERR_NO_ENGINE;
    return static_cast<int>(m_engine->SetParam(key, value));
}

int CHsmsObject::SendReply(HSMS_MSG_HEAD head, const void* data, int len)
{
    if (m_engine == nullptr)
        return QL_ERR_NO_ENGINE;
    return static_cast<int>(m_engine->SendReply(head, data, len));
}

int CHsmsObject::SendAsync(HSMS_MSG_HEAD* head, const void* data, int len)
{
    if (m_engine == nullptr)
        return QL_ERR_NO_ENGINE;
    return static_cast<int>(m_engine->SendAsync(head, data, len));
}

int CHsmsObject::SendSync(HSMS_MSG_HEAD* head, const void* data, int len,
                          HSMS_MSG_HEAD* replyHead, void** replyData, int* replyLen)
{
    if (m_engine == nullptr)
        return QL_ERR_NO_ENGINE;
    return static_cast<int>(m_engine->SendSync(head, data, len, replyHead, replyData, replyLen));
}

void CHsmsObject::FreeData(void* p)
{
    if (m_engine != nullptr && p != nullptr)
        m_engine->FreeData(p);
}
