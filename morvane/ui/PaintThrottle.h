#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

// Keeps a pane that changes with every message from repainting with every
// message: after a change, the pane's painting waits until the interval has
// passed, then the pane is painted once with everything that changed
// meanwhile. Under a flood the window thread then spends its time on the
// messages, not on painting each of them; a single change shows within the
// interval. A pane may hold back more than painting (its scroll range, say):
// `beforePaint` brings that up to date just before the pane is painted.
// Window thread only.
class PaintThrottle : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 40;

    explicit PaintThrottle(QWidget* pane, std::function<void()> beforePaint = {});

    // Call after each change of the pane.
    void Changed();
    // Paints now what is held back (before a picture is taken, say).
    void Flush();

private:
    QPointer<QWidget> m_pane;
    QTimer m_timer;
    std::function<void()> m_beforePaint;
};
