/*
 * Turns the engine's two events into the program's receive and state callbacks and ties their
 * lifetime to a ReleaseGate. HsmsEngineCallback hands each event to OnEngineEvent, which routes by
 * name: OnReceive builds SECS_MSG_INFO from the head record and a CSecsData from the body, OnState
 * maps the state name to a code. Each program callback runs inside a callback pass with a snapshot
 * of the three fields taken under m_lock. Destruction closes the gate, clears the fields, releases
 * the engine and then waits for running callbacks, in that order.
 */
#include "quenlet/CHsmsObjectEx.h"

#include <cstring>
#include <string_view>

#include "quenlet/CSecsData.h"

extern "C" {
// The engine's callback for both event names; the user pointer is the
// communication object.
static int HsmsEngineCallback(const char* eventName, const void* param1, int len1,
                              const void* param2, int len2, void* user)
{
    // A null user pointer makes the event a no-op; the engine always gets 0 back.
    if (user != nullptr)
        static_cast<CHsmsObjectEx*>(user)->OnEngineEvent(eventName, param1, len1, param2, len2);
    return 0;
}
}

namespace {

int StateCode(std::string_view name)
{
    if (name == "state_Disconnect")
        return QL_STATE_DISCONNECT;
    if (name == "state_Connect")
        return QL_STATE_CONNECT;
    if (name == "state_Select")
        return QL_STATE_SELECT;
    // Any name other than the three listed maps to listen.
    return QL_STATE_LISTEN;
}

// A data object holding the body, or null when memory is exhausted: the
// message is then dropped, as it is without a receive callback.
CSecsData* CopyBody(const void* body, int length) noexcept
{
    try {
        // A null body or negative length gives an empty data object rather than none.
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
    // New sends fail at once from here; ReleaseEngine then waits for those that already passed.
    m_gate.CloseToSends();
    m_gate.CloseToCallbacks();
    ClearCallbacks();
    // Released here, not by the base: the engine may still raise events until
    // its release returns, and they reach this object.
    ReleaseEngine(m_gate);
    // Waits last for callbacks that got a pass before the gate closed, so none still uses this
    // object when its members are destroyed.
    m_gate.WaitCallbacks();
}

void CHsmsObjectEx::Release()
{
    // From inside one of this object's callbacks the delete runs on another thread; otherwise the
    // object is deleted before this returns.
    m_gate.Release([this] { delete this; }, "Quenlet");
}

void CHsmsObjectEx::ClearCallbacks()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_recvFn = nullptr;
    m_stateFn = nullptr;
    m_user = nullptr;
}

CHsmsObjectEx::Callbacks CHsmsObjectEx::CopyCallbacks()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A copy, so the program callback runs without m_lock and may call SetCallbackObject or
    // Release itself.
    return Callbacks{m_recvFn, m_stateFn, m_user};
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
    // A state event carries its name in param2; one without a name is ignored.
    if (event == "whenever_Receive")
        OnReceive(param1, len1, param2, len2);
    else if (event == "whenever_State" && param2 != nullptr)
        OnState(static_cast<const char*>(param2));
}

void CHsmsObjectEx::OnReceive(const void* record, int recordLength, const void* body,
                              int bodyLength)
{
    // Only a record of exactly HSMS_MSG_HEAD's size is taken; memcpy rather than a cast leaves its
    // alignment irrelevant.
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

    // Without a pass the event is dropped; with one, the release waits until the callback returns.
    const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Callback);
    if (!pass)
        return;
    const Callbacks use = CopyCallbacks();
    if (use.recv == nullptr)
        return;
    // Made only when a receive callback will take it, and handed to the program with it; on
    // allocation failure the message is dropped.
    CSecsData* data = CopyBody(body, bodyLength);
    if (data == nullptr)
        return;
    use.recv(this, info, data, use.user);
}

void CHsmsObjectEx::OnState(const char* stateName)
{
    // Worked out before the pass, so the gate is held only around the program callback.
    const int code = StateCode(stateName);
    const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Callback);
    if (!pass)
        return;
    const Callbacks use = CopyCallbacks();
    if (use.state == nullptr)
        return;
    use.state(code, use.user);
}
