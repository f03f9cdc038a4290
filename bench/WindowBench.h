#pragma once

// What the programs that time the main window (offscreen) share: running the
// window thread until it is idle, counting the paints of a pane, waiting for
// a window's first paint, and the runs of one case against its target.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Runs the window thread's pending events until there are none left.
inline void Drain()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}

inline double MsSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Counts the paint events of a widget and its descendants.
class PaintCounter : public QObject
{
public:
    void Watch(QWidget* widget)
    {
        m_watched = widget;
        m_count = 0;
        qApp->installEventFilter(this);
    }
    int Count() const { return m_count; }
    int Stop()
    {
        qApp->removeEventFilter(this);
        return m_count;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(object);
            m_count += widget && (widget == m_watched || m_watched->isAncestorOf(widget));
        }
        return false;
    }

private:
    QWidget* m_watched = nullptr;
    int m_count = 0;
};

// While it lives, calls `then` once on the window thread, as soon as a window
// of type T has been painted whole for the first time (a modal one too: from
// within its own event loop).
template <typename T>
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(std::function<void(T*)> then) : m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }
    bool Fired() const { return m_fired; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_fired)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        T* window = widget ? qobject_cast<T*>(widget->window()) : nullptr;
        if (!window)
            return false;
        m_fired = true;
        // After the whole window is painted; not at all once it is gone.
        QTimer::singleShot(0, this, [this, shown = QPointer<T>(window)] {
            if (shown)
                m_then(shown);
        });
        return false;
    }

private:
    std::function<void(T*)> m_then;
    bool m_fired = false;
};

// The runs of one case and its target.
struct Case
{
    std::string what;
    double targetMs = 0;
    std::vector<double> ms;

    double Median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Prints each case's median and slowest run against its target; true when
// every median is within its target.
inline bool ReportCases(const std::vector<const Case*>& cases)
{
    bool met = true;
    for (const Case* c : cases) {
        const bool caseMet = c->Median() <= c->targetMs;
        std::printf("target %-52s %9.2f ms (%9.2f) <= %-4g %s\n", c->what.c_str(), c->Median(),
                    c->Max(), c->targetMs, caseMet ? "met" : "MISSED");
        met &= caseMet;
    }
    return met;
}
