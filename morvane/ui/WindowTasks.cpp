#include "morvane/ui/WindowTasks.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#define MORVANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORVANE_THREAD_SANITIZER 1
#endif
#endif
#ifdef MORVANE_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace {

constexpr auto kTaskEvent = static_cast<QEvent::Type>(QEvent::User + 1);

class TaskEvent : public QEvent
{
public:
    explicit TaskEvent(CCallbackBridge::Task task) : QEvent(kTaskEvent), m_task(std::move(task)) {}
    void Run() const { m_task(); }

private:
    CCallbackBridge::Task m_task;
};

// Qt is not built for ThreadSanitizer, which therefore does not see the lock
// under which Qt's event queue hands an event over. These two tell it: what
// the poster did before posting comes before what the window thread does
// with the event, as Qt orders it, and nothing more is ordered. Without the
// sanitizer they are nothing.
void HandOver(QEvent* event)
{
#ifdef MORVANE_THREAD_SANITIZER
    __tsan_release(event);
#else
    (void)event;
#endif
}

void TakeOver(QEvent* event)
{
#ifdef MORVANE_THREAD_SANITIZER
    __tsan_acquire(event);
#else
    (void)event;
#endif
}

}  // namespace

void WindowTasks::Post(CCallbackBridge::Task task)
{
    auto event = std::make_unique<TaskEvent>(std::move(task));
    HandOver(event.get());
    QCoreApplication::postEvent(this, event.release());
}

bool WindowTasks::event(QEvent* event)
{
    TakeOver(event);  // before the event is read: a poster wrote it
    if (event->type() != kTaskEvent)
        return QObject::event(event);
    static_cast<const TaskEvent*>(event)->Run();
    return true;
}
