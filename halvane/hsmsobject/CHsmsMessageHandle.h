#pragma once

#include <mutex>
#include <string>
#include <thread>

#include "halvane/hsmsobject/CCommunicationControl.h"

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
// Threads: Dispatch and the On*Req/Rsp handlers run on the dispatcher (one at
// a time, in arrival order); OnState on the transport's threads or the
// releasing thread; LinktestThread on its own thread. m_sessionLock makes
// each change of the selected flag and of linktest enabling one step with the
// check that the frame still belongs to the current connection; it is never
// held while sending or calling back. m_stateLock makes each report of a
// state to the user one step with the check that its connection is still
// the current one, so the user hears the states of one connection in the
// order they happened: never "state_Select" after the "state_Disconnect" of
// its connection. It is held while the state callback runs (never while a
// frame is read); a synchronous send there returns at once when the
// connection ends. The selected flag and the idle time are atomics in
// m_param.
class CHsmsMessageHandle : public CCommunicationControl {
public:
    ~CHsmsMessageHandle() override;

    void Dispatch(HSMS_HEADER header, const void* body, int length) override;
    void OnState(const char* eventName, const char* text, const char* stateName) override;
    virtual int64_t SendSeparate();
    virtual void OnDataMessage(HSMS_HEADER header, const void* body, int length);
    virtual void OnSelectReq(HSMS_HEADER header);
    virtual void OnSelectRsp(HSMS_HEADER header);
    virtual void OnDeselectReq(HSMS_HEADER header);
    virtual void OnDeselectRsp(HSMS_HEADER header);
    virtual void OnLinktestReq(HSMS_HEADER header);
    virtual void OnLinktestRsp(HSMS_HEADER header);
    virtual void OnRejectReq(HSMS_HEADER header);
    virtual void ReservedHook();

    void CallCallback(const char* name, const void* param1, int len1, const void* param2,
                      int len2);
    void ReportState(std::string stateName);
    void EnableLinktest(bool on);

protected:
    explicit CHsmsMessageHandle(LinktestTiming timing = {});
    CHsmsMessageHandle(CCommunicationExport* transport, LinktestTiming timing);

private:
    void StartLinktest();
    void StopLinktest();
    void LinktestThread();
    // Selects the session unless the frame's connection has ended meanwhile.
    bool Select();
    void DropSession();
    // Reports "state_Select" unless the dispatched frame's connection has
    // ended meanwhile.
    void ReportSelect();
    void LinktestStep();

    const LinktestTiming m_timing;
    std::mutex m_sessionLock;
    std::recursive_mutex m_stateLock;
    std::thread m_linktest;
};
