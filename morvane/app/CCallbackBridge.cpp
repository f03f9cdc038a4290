/*
 * Runs a handler on the window thread for an engine thread and waits until it has run, or posts a
 * task without waiting. Every posted task holds its own copy of the shared State, so it can run
 * after the bridge is gone. A waiting call and its queued task agree, under State's lock, on who
 * owns the handler. Either the task starts it, or the caller gives it up when Shut releases it
 * first.
 */
#include "morvane/app/CCallbackBridge.h"

#include <condition_variable>
#include <mutex>

struct CCallbackBridge::State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool shut = false;
};

// One call handed to the window thread.
struct CCallbackBridge::Pending
{
    // Queued until the window thread picks the task up, Running while the handler runs, Done after
    // it. Abandoned is set by a caller that Shut released first, so a later run of the task skips
    // the handler.
    enum class Step { Queued, Running, Done, Abandoned };
    Step step = Step::Queued;
};

CCallbackBridge::CCallbackBridge(PostFunction post, std::thread::id windowThread)
    : m_post(std::move(post)), m_windowThread(windowThread), m_state(std::make_shared<State>())
{
}

CCallbackBridge::~CCallbackBridge()
{
    Shut();
}

bool CCallbackBridge::Call(const Task& handler)
{
    if (IsShut())
        return false;
    // Waiting here would block the only thread that runs the queued task, so the handler runs
    // inline.
    if (std::this_thread::get_id() == m_windowThread) {
        handler();
        return true;
    }

    // Shared with the task, so that the task still sees the caller's Abandoned mark after Call has
    // returned.
    auto pending = std::make_shared<Pending>();
    // The task reaches the handler only while the caller still waits for
    // it: the caller cannot leave while it runs, and marks it abandoned when
    // it leaves without it.
    m_post([state = m_state, pending, &handler] {
        {
            std::lock_guard guard(state->mutex);
            if (state->shut || pending->step != Pending::Step::Queued)
                return;
            pending->step = Pending::Step::Running;
        }
        handler();
        std::lock_guard guard(state->mutex);
        pending->step = Pending::Step::Done;
        state->changed.notify_all();
    });

    std::unique_lock lock(m_state->mutex);
    // Shut releases only a call still Queued; one whose handler is Running is waited for until
    // Done.
    m_state->changed.wait(lock, [&] {
        return pending->step == Pending::Step::Done ||
               (m_state->shut && pending->step == Pending::Step::Queued);
    });
    if (pending->step == Pending::Step::Done)
        return true;
    // The task holds `handler` by reference; with this mark a late run of it returns before
    // touching the reference.
    pending->step = Pending::Step::Abandoned;
    return false;
}

bool CCallbackBridge::Post(Task task)
{
    if (IsShut())
        return false;
    m_post([state = m_state, task = std::move(task)] {
        {
            std::lock_guard guard(state->mutex);
            if (state->shut)
                return;
        }
        task();
    });
    return true;
}

void CCallbackBridge::Shut()
{
    std::lock_guard guard(m_state->mutex);
    m_state->shut = true;
    m_state->changed.notify_all();
}

bool CCallbackBridge::IsShut() const
{
    std::lock_guard guard(m_state->mutex);
    return m_state->shut;
}
