#pragma once

#include "morvane/app/CCallbackBridge.h"
#include "morvane/app/CSecsMessageSink.h"

// Stands for the message tree's window: the user pointer of Kest's two
// callbacks. An event delivered to it is a call handed to the window thread
// through the bridge: the sink handles it there while the caller waits.
//
// Threads: Deliver from any thread (engine threads, the window thread, a
// releasing thread); the sink runs on the window thread only. Both
// references must outlive every Kest object the window is registered with,
// or the bridge must be shut first.
class CMessageTreeWindow
{
public:
    CMessageTreeWindow(CCallbackBridge& bridge, CSecsMessageSink& sink)
        : m_bridge(bridge), m_sink(sink)
    {
    }

    // False when the bridge is shut and the event was dropped.
    bool Deliver(int event, const void* param1, const void* param2)
    {
        return m_bridge.Call([&] { m_sink.OnSecsMessage(event, param1, param2); });
    }

private:
    CCallbackBridge& m_bridge;
    CSecsMessageSink& m_sink;
};
