/*
 * Polls every 20 ms for the active pop-up, or else the active modal window. The first poll that
 * sees a new visible one counts it and hands it to the handler. Later polls of the same window add
 * up its open time until, past the watchdog limit, it is closed: dialogs by reject, others by
 * close.
 */
#include "ModalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QWidget>

namespace {

constexpr int kPollMs = 20;

QWidget* OpenWindow()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}

}  // namespace

void CloseWindow(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

ModalWatch::ModalWatch(Handler handler, int watchdogMs)
    : m_handler(std::move(handler))
    , m_watchdogMs(watchdogMs)
{
    connect(&m_timer, &QTimer::timeout, this, &ModalWatch::Poll);
    m_timer.start(kPollMs);
}

void ModalWatch::Poll()
{
    QWidget* window = OpenWindow();
    if (!window || !window->isVisible()) {
        m_current = nullptr;
        return;
    }
    if (window != m_current) {
        m_current = window;
        m_openMs = 0;
        ++m_seen;
        m_handler(window);
        return;
    }
    m_openMs += kPollMs;
    if (m_openMs > m_watchdogMs) {
        m_timedOut = true;
        CloseWindow(window);
    }
}
