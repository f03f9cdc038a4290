#pragma once

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "halvane/hsmsobject/CCommunicationControl.h"
#include "halvane/hsmsobject/CStateReports.h"
#include "platform/ReleaseGate.h"

// How often the linktest thread counts idle time, and after how much idle
// time it sends a Linktest.req. Fixed in the library; tests shorten it.
struct LinktestTiming {
    int stepMs = 1000;
    int periodMs = 10000;  // LINKTEST_PERIOD
};

// The HSMS session layer: answers select, deselect, linktest and reject,
// keeps the selected flag, sends Select.req when the active side connects,
// hands data messages to "whenever_Receive" while selected and every state to
// "whenever_State", and runs the linktest thread.
//
// Threads: OnArrival and the On*Req/Rsp handlers run on the receive thread
// in arrival order: control messages are answered there at once, and each
// data message is taken or rejected by the selected flag as it arrives, so a
// slow callback holds up no answer. Dispatch runs on the dispatcher (one at
// a time, in arrival order) for what the user hears: the data messages taken
// and the "state_Select" of each select. OnState runs on the transport's
// threads or the releasing thread: it changes the session at once, and
// hands the user's report of the state to the dispatcher when frames are
// still queued or in hand, so that the user hears it behind them (the
// report then runs on the dispatcher). LinktestThread on its own thread.
// m_sessionLock makes each change of the selected flag and of linktest
// enabling one step with the check that the frame still belongs to the
// current connection; it is never held while sending or calling back.
// m_stateReports hands the states to the user one at a time, in order, and
// holds no lock while the callback runs. The selected flag and the idle
// time are atomics in m_param. Every user callback and every send of the
// interface passes m_gate (which has its own lock): the release closes it.
class CHsmsMessageHandle : public CCommunicationControl {
public:
    ~CHsmsMessageHandle() override;

    bool OnArrival(const HSMS_HEADER& header, uint64_t connection) override;
    void Dispatch(HSMS_HEADER header, const void* body, int length) override;
    void OnState(const char* eventName, const char* text, const char* stateName) override;
    // Nothing calls it; it holds its place in the exported table of virtual
    // functions, so it must not be deleted.
    virtual int64_t SendSeparate();
    // Receive thread: true when the message is taken for the user (the
    // session is selected); otherwise it is rejected here.
    virtual bool OnDataArrival(HSMS_HEADER header);
    // Dispatcher: hands a taken message to the user.
    virtual void OnDataMessage(HSMS_HEADER header, const void* body, int length);
    // Receive thread. The two select handlers return true when the session
    // was selected: "state_Select" is then reported in turn by Dispatch.
    virtual bool OnSelectReq(HSMS_HEADER header, uint64_t connection);
    virtual bool OnSelectRsp(HSMS_HEADER header, uint64_t connection);
    virtual void OnDeselectReq(HSMS_HEADER header, uint64_t connection);
    virtual void OnDeselectRsp(HSMS_HEADER header);
    virtual void OnLinktestReq(HSMS_HEADER header);
    virtual void OnLinktestRsp(HSMS_HEADER header);
    virtual void OnRejectReq(HSMS_HEADER header);
    // Does nothing and nothing calls it: it holds its place in the exported
    // table of virtual functions, so it must not be deleted.
    virtual void ReservedHook();

    // Calls the user's callback, unless the gate is closed to callbacks.
    void CallCallback(const char* name, const void* param1, int len1, const void* param2,
                      int len2);
    void EnableLinktest(bool on);

protected:
    explicit CHsmsMessageHandle(LinktestTiming timing = {});
    CHsmsMessageHandle(CCommunicationExport* transport, LinktestTiming timing);

    // Passed by every user callback and every send of the interface.
    platform::ReleaseGate m_gate;

private:
    void StartLinktest();
    void StopLinktest();
    void LinktestThread();
    // Selects the session unless the frame's connection has ended meanwhile.
    bool Select(uint64_t connection);
    void DropSession();
    // Reports "state_Select" after every state handed in before it, unless
    // the dispatched frame's connection has ended by then.
    void ReportSelect();
    void LinktestStep();
    // Calls the user's "whenever_State", on whichever thread reports it.
    void DeliverState(const char* text, const std::string& state);

    const LinktestTiming m_timing;
    std::mutex m_sessionLock;
    CStateReports m_stateReports{
        [this](const char* text, const std::string& state) { DeliverState(text, state); }};
    std::thread m_linktest;
    // The connection of the last state handed to m_stateReports: the one the
    // user hears about. Set before the state is handed in.
    std::atomic<uint64_t> m_nHeardConnection{1};
};
