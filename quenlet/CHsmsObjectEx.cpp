#include "quenlet/CHsmsObjectEx.h"

#include <cstring>
#include <string_view>

#include "platform/CallbackThreads.h"
#include "platform/DebugOutput.h"
#include "platform/ReleaseElsewhere.h"
#include "quenlet/CSecsData.h"

extern "C" {
// The engine's callback for both event names; the user pointer is the
// communication object.
static int HsmsEngineCallback(const char* eventName, const void* param1, int len1,
                              const void* param2, int len2, void* user)
{
    if (user != nullptr)
        static_cast<CHsmsObjectEx*>(user)->OnEngineEvent(eventName, param1, len1, param2, len2);
    return 0;
}
}

// A copy of the callbacks for one event. While it exists the object counts
// the event as running, so the release waits for it.
class CHsmsObjectEx::CallbackUse {
public:
    explicit CallbackUse(CHsmsObjectEx& owner) : m_owner(owner)
    {
        std::lock_guard<std::mutex> guard(owner.m_lock);
        recv = owner.m_recvFn;
        state = owner.m_stateFn;
        user = owner.m_user;
        ++owner.m_running;
    }
    ~CallbackUse()
    {
        // Notified under the lock: the releasing thread cannot destroy the
        // object before this guard has let go of it.
        std::lock_guard<std::mutex> guard(m_owner.m_lock);
        if (--m_owner.m_running == 0)
            m_owner.m_idle.notify_all();
    }
    CallbackUse(const CallbackUse&) = delete;
    CallbackUse& operator=(const CallbackUse&) = delete;

    QL_ReceiveCallback recv;
    QL_StateCallback state;
    void* user;

private:
    CHsmsObjectEx& m_owner;
};

namespace {

int StateCode(std::string_view name)
{
    if (name == "state_Disconnect")
        return QL_STATE_DISCONNECT;
    if (name == "state_Connect")
        return QL_STATE_CONNECT;
    if (name == "state_Select")
        return QL_STATE_SELECT;
    return QL_STATE_LISTEN;
}

// A data object holding the body, or null when memory is exhausted: the
// message is then dropped, as it is without a receive callback.
CSecsData* CopyBody(const void* body, int length) noexcept
{
    try {
        if (body == nullptr || length < 0)
            length = 0;
        return new CSecsData(body, length);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

CHsmsObjectEx::CHsmsObjectEx()
{
    RegisterEngineCallbacks();
}

CHsmsObjectEx::CHsmsObjectEx(CHalvaneExport* engine) : CHsmsObject(engine)
{
    RegisterEngineCallbacks();
}

void CHsmsObjectEx::RegisterEngineCallbacks()
{
    RegisterCallback("whenever_Receive", HsmsEngineCallback, this);
    RegisterCallback("whenever_State", HsmsEngineCallback, this);
}

CHsmsObjectEx::~CHsmsObjectEx()
{
    StopCallbacks();
    // Released here, not by the base: the engine may still raise events until
    // its release returns, and they reach this object. Its release closes the
    // session before it waits for its threads, so a callback blocked in a
    // send returns.
    ReleaseEngine();
    WaitCallbacks();
}

void CHsmsObjectEx::Release()
{
    if (m_bReleaseBegun.exchange(true))
        return;
    if (!m_callbackThreads.IsCallingThreadInside()) {
        delete this;
        return;
    }
    StopCallbacks();
    if (!platform::ReleaseElsewhere([this] { delete this; }))
        platform::DebugOutput("Quenlet: no thread to release an object from inside its callback; "
                              "its callbacks stay stopped");
}

void CHsmsObjectEx::StopCallbacks()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_recvFn = nullptr;
    m_stateFn = nullptr;
    m_user = nullptr;
}

void CHsmsObjectEx::WaitCallbacks()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_idle.wait(lock, [this] { return m_running == 0; });
}

void CHsmsObjectEx::SetCallbackObject(QL_ReceiveCallback recv, QL_StateCallback state,
                                      void* user)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_recvFn = recv;
    m_stateFn = state;
    m_user = user;
}

void CHsmsObjectEx::OnEngineEvent(const char* name, const void* param1, int len1,
                                  const void* param2, int len2)
{
    if (name == nullptr)
        return;
    const std::string_view event(name);
    if (event == "whenever_Receive")
        OnReceive(param1, len1, param2, len2);
    else if (event == "whenever_State" && param2 != nullptr)
        OnState(static_cast<const char*>(param2));
}

void CHsmsObjectEx::OnReceive(const void* record, int recordLength, const void* body,
                              int bodyLength)
{
    if (record == nullptr || recordLength != static_cast<int>(sizeof(HSMS_MSG_HEAD)))
        return;
    HSMS_MSG_HEAD head;
    std::memcpy(&head, record, sizeof head);

    SECS_MSG_INFO info;
    std::memset(&info, 0, sizeof info);
    info.stream = head.stream;
    info.function = head.function;
    info.wbit = head.wbit;
    info.systemBytes = head.GetSystemBytes();
    static_assert(sizeof info.header == sizeof head.header);
    std::memcpy(info.header, &head.header, sizeof info.header);

    CallbackUse use(*this);
    if (use.recv == nullptr)
        return;
    CSecsData* data = CopyBody(body, bodyLength);
    if (data == nullptr)
        return;
    platform::CallbackThreads::Scope inside(m_callbackThreads);
    use.recv(this, info, data, use.user);
}

void CHsmsObjectEx::OnState(const char* stateName)
{
    const int code = StateCode(stateName);
    CallbackUse use(*this);
    if (use.state == nullptr)
        return;
    platform::CallbackThreads::Scope inside(m_callbackThreads);
    use.state(code, use.user);
}
