#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

// Closes a dialog as Cancel does (rejected), any other window plainly.
void CloseWindow(QWidget* window);

// Answers the pop-up menus and modal dialogs that a command opens while the
// test waits inside it. Each new one is handed once to the handler, which
// must close it. A watchdog closes whatever stays open longer than allowed,
// so that no test ever blocks on a window nobody closes.
class ModalWatch : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(QWidget*)>;

    explicit ModalWatch(Handler handler, int watchdogMs = 10000);

    int Seen() const { return m_seen; }
    bool TimedOut() const { return m_timedOut; }

private:
    void Poll();

    Handler m_handler;
    int m_watchdogMs;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    int m_openMs = 0;
    int m_seen = 0;
    bool m_timedOut = false;
};
