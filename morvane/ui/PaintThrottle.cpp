/*
 * Changed turns the pane's painting off and starts a single-shot timer; its timeout, or a direct
 * call, runs Flush, which brings the caller's held-back state up to date and turns painting back
 * on.
 */
#include "morvane/ui/PaintThrottle.h"

#include <QWidget>

PaintThrottle::PaintThrottle(QWidget* pane, std::function<void()> beforePaint)
    : QObject(pane)
    , m_pane(pane)
    , m_beforePaint(std::move(beforePaint))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PaintThrottle::Flush);
}

void PaintThrottle::Changed()
{
    // A running timer already covers this change, and a destroyed pane (the QPointer is then null)
    // needs nothing.
    if (m_timer.isActive() || !m_pane)
        return;
    m_pane->setUpdatesEnabled(false);
    m_timer.start();
}

void PaintThrottle::Flush()
{
    // Stopping first makes a direct Flush cancel the pending timeout.
    m_timer.stop();
    if (m_pane && m_beforePaint)
        m_beforePaint();
    // Enabling updates again repaints the whole pane once.
    if (m_pane && !m_pane->updatesEnabled())
        m_pane->setUpdatesEnabled(true);
}
