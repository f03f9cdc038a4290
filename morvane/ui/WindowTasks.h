#pragma once

#include <QObject>

#include "morvane/app/CCallbackBridge.h"

class QEvent;

// The window thread's receiver of tasks from other threads (Kest's callbacks
// through CCallbackBridge): Post wraps a task in an event of its own, which
// the window thread's event loop runs and then destroys. The poster never
// touches the event again, so the task is the window thread's alone.
//
// Threads: Post from any thread; event on the window thread, which owns this
// object. Qt's event queue orders each hand-over under a lock of its own.
class WindowTasks : public QObject
{
public:
    void Post(CCallbackBridge::Task task);

protected:
    bool event(QEvent* event) override;
};
