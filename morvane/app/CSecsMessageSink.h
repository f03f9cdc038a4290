#pragma once

// What handles the two events of Kest's callbacks (WM_SECS_RECEIVE,
// WM_SECS_STATE) once the bridge has handed them to the window thread: the
// message tree's commands. Called on the window thread.
class CSecsMessageSink
{
public:
    virtual ~CSecsMessageSink() = default;
    // param2 is the message list text or the state name, valid during the
    // call; param1 is not used.
    virtual void OnSecsMessage(int message, const void* param1, const void* param2) = 0;
};
