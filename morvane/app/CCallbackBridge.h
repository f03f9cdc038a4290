#pragma once

#include <functional>
#include <memory>
#include <thread>

// Hands an event from an engine thread to the window thread and waits until
// the window thread has handled it, so that texts the caller passes by
// pointer stay valid while they are read. On the window thread itself the
// handler runs at once. A task that needs no answer is posted without
// waiting (a close worker's end).
//
// The window must be able to close while engine threads wait here: Shut
// releases every waiting caller whose handler has not started (a running
// handler is waited for) and drops every later event. A handler posted
// before Shut that the window thread runs afterwards does nothing.
//
// Threads: Call and Post from any thread; Shut from any thread, normally the
// window thread before it waits for engine threads (CCommLifetime::ShutDown).
// The post function runs on the calling thread and must only queue the task
// for the window thread. m_state's lock guards the shut flag
// and every call's progress; it is never held while a handler runs. Queued
// tasks own what they use, so they may run after the bridge is gone.
class CCallbackBridge
{
public:
    using Task = std::function<void()>;
    using PostFunction = std::function<void(Task)>;

    CCallbackBridge(PostFunction post, std::thread::id windowThread);
    ~CCallbackBridge();
    CCallbackBridge(const CCallbackBridge&) = delete;
    CCallbackBridge& operator=(const CCallbackBridge&) = delete;

    // Runs `handler` on the window thread and returns once it has run. False
    // when it did not run because the bridge is (or became) shut.
    bool Call(const Task& handler);
    // Queues `task` for the window thread and returns at once; false when the
    // bridge is shut. A task the window thread reaches after Shut does nothing.
    bool Post(Task task);

    void Shut();
    bool IsShut() const;

private:
    struct State;
    struct Pending;

    PostFunction m_post;
    const std::thread::id m_windowThread;
    std::shared_ptr<State> m_state;
};
