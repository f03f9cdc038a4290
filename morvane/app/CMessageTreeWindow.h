#pragma once

#include "morvane/app/CCallbackBridge.h"
#include "morvane/app/CSecsMessageSink.h"

// Stands for the message tree's window: the user pointer of Kest's two
// callbacks. An event delivered to it is a call handed to the window thread
// through the bridge: the sink handles it there while the caller waits. What
// the sink prepares ahead (a received message's display text) is made on the
// calling thread first, so that a large message holds the caller, not the
// window.
//
// Threads: Deliver from any thread (engine threads, the window thread, a
// releasing thread); the sink's Prepare runs on the calling thread, the rest
// of the sink on the window thread only. Both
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
        if (const std::function<void()> prepared = m_sink.Prepare(event, param2))
            return m_bridge.Call(prepared);
        return m_bridge.Call([&] { m_sink.OnSecsMessage(event, param1, param2); });
    }

private:
    CCallbackBridge& m_bridge;
    CSecsMessageSink& m_sink;
};
