#pragma once

#include <deque>
#include <functional>

// The window's communication steps (a send, an automatic reply with the
// received message it answers, a state, an enabling, a close) in the order
// they come. A step runs at once, unless a step before it still waits for a
// send on a send worker (a message of megabytes, whose encoding would hold
// the window): then it waits its turn. So the peer gets the sends, and the
// log and the history show every step, in the order they came, while the
// window answers the user meanwhile.
//
// Window thread only; a step may Run further steps, which go behind it.
class CCommSteps
{
public:
    using Step = std::function<void()>;

    // Runs the step now, or behind the steps that wait.
    void Run(Step step);
    // Called by the running step: the steps behind it wait until Resume.
    void Hold() { m_held = true; }
    // The held step is done: the steps that waited run, in order, until one
    // of them holds again. `next`, when given, runs first, as the held
    // step's last part (it may hold again).
    void Resume(Step next = {});

    bool Held() const { return m_held; }
    // Steps waiting behind a held one.
    size_t Waiting() const { return m_waiting.size(); }

private:
    void RunWaiting();

    std::deque<Step> m_waiting;
    bool m_held = false;
    bool m_running = false;  // RunWaiting is on the stack
};
