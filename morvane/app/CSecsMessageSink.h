#pragma once

#include <functional>

// What handles the two events of Kest's callbacks (WM_SECS_RECEIVE,
// WM_SECS_STATE) once the bridge has handed them to the window thread: the
// message tree's commands.
class CSecsMessageSink
{
public:
    virtual ~CSecsMessageSink() = default;
    // param2 is the message list text or the state name, valid during the
    // call; param1 is not used. Called on the window thread.
    virtual void OnSecsMessage(int message, const void* param1, const void* param2) = 0;

    // Called on the thread that delivers the event, before the hand-over:
    // does the work on param2 that needs nothing of the window thread (the
    // caller waits for the window thread anyway, and meanwhile the window
    // answers the user) and returns what the window thread then runs instead
    // of OnSecsMessage; an empty function when there is nothing to do ahead.
    // Must touch no state of the sink: it runs while the window thread does.
    virtual std::function<void()> Prepare(int message, const void* param2)
    {
        (void)message;
        (void)param2;
        return {};
    }
};
