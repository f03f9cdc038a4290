#pragma once

// One large message of one shape in the real main window (Qt's offscreen
// platform), received from or sent to a raw HSMS host over loopback through
// the real engine and Kest, then the user's actions on the log and the
// history, each timed until the window thread has nothing left to do and
// counted only when what it shows was painted meanwhile.
//
// Received: the host sends an S6F11 W holding the message; the library
// holds an automatic S6F12, so the reply goes out from the window thread.
// Sent: the library holds the message as S6F11; it is selected there (the
// item editor shows it), then the window sends it as the message tree's
// menu does.
//
// Threads: everything on the window thread (the caller's), but Report,
// which the watchdog's thread may call while the window thread hangs:
// m_resultsLock guards every result.

#include <QObject>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "BusyProbe.h"
#include "HsmsHostPeer.h"
#include "LargeShapes.h"
#include "StepWatchdog.h"
#include "WindowBench.h"
#include "morvane/ui/CMorvaneApp.h"

class CLogEditView;
class CRecvSendHistoryView;
class QTreeWidgetItem;

class ShapeBench
{
public:
    enum class Direction { Received, Sent };

    ShapeBench(const LargeShape& shape, Direction direction, size_t bytes);
    ~ShapeBench();
    ShapeBench(const ShapeBench&) = delete;
    ShapeBench& operator=(const ShapeBench&) = delete;

    // False when the run failed: the window did not start, the host got
    // nothing, the copied log missed values.
    bool Run(StepWatchdog& watchdog);
    // Prints what was measured so far against its targets; true when every
    // target measured is met. Any thread.
    bool Report() const;
    // While a message arrives, the window thread's longest stretch away
    // from its event loop so far, for the watchdog; none at other times.
    // Any thread.
    std::optional<double> BusySoFarMs() const
    {
        return m_busy.Running() ? std::optional<double>(m_busy.LongestSoFarMs()) : std::nullopt;
    }

private:
    class HandOverStamp;

    // The longest one action of the user may take before the run is stopped.
    static constexpr std::chrono::seconds kActionLimit{20};

    bool SetUp();
    bool WarmUp();
    bool Arrive();
    bool Receive();
    bool Send();
    void NoteReply(const HsmsHostPeer::Frame& reply, std::chrono::steady_clock::time_point sentAt);
    bool Shown(std::chrono::steady_clock::time_point start);
    bool Look();
    void MeasureMemory();
    bool LookOnce(int pass);
    bool SelectInLibrary();
    void Measure(Case* into, double ms);
    void Info(const std::string& line);
    // A target not reached at all within `limit`.
    void Miss(const std::string& what, std::chrono::seconds limit);
    bool Time(Case* into, QWidget* shown, const std::function<void()>& action,
              std::chrono::seconds longest = kActionLimit);
    // Times `action` until the first window of type T it opens is painted;
    // the window is then closed unchosen.
    template <typename T>
    bool TimeModal(Case* into, const std::function<void()>& action);
    void Scroll(class QScrollBar* bar, int value);
    void ShowToolTip();
    bool ClickHistoryRow(int row);
    bool TypeInLog();
    bool CopiedEverything();
    QTreeWidgetItem* MessageItem(const char* name) const;
    bool Fail(const std::string& why) const;
    void Step(const std::string& step, std::chrono::seconds longest);
    CLogEditView& Log() const;
    CRecvSendHistoryView& History() const;

    const LargeShape& m_shape;
    const Direction m_direction;
    const size_t m_bytes;
    LargeMessage m_message;
    size_t m_bodyBytes = 0;  // of the message on the wire
    CMorvaneApp m_app;
    std::unique_ptr<HandOverStamp> m_handOver;
    std::optional<HsmsHostPeer> m_host;
    StepWatchdog* m_watchdog = nullptr;
    PaintCounter m_paints;
    BusyProbe m_busy;
    long m_residentBefore = 0;

    mutable std::mutex m_resultsLock;
    std::vector<std::string> m_info;  // lines printed for information
    std::vector<std::string> m_missed;  // targets not reached, with their limits
    Case m_arrival;
    Case m_reply{"automatic S6F12 sent, after the hand-over", 100.0, {}};
    Case m_repaint{"log painted again whole", 100.0, {}};
    Case m_dialog{"a dialog over the log shown", 100.0, {}};
    Case m_menu{"main menu opened", 100.0, {}};
    Case m_top{"log scrolled to the top", 100.0, {}};
    Case m_page{"log: Page Down", 100.0, {}};
    Case m_middle{"log scrolled to the middle", 100.0, {}};
    Case m_sideways{"log scrolled sideways", 100.0, {}};
    Case m_bottom{"log scrolled to the bottom", 100.0, {}};
    Case m_selectAll{"log: Ctrl+A", 100.0, {}};
    Case m_copy{"log: Ctrl+C, clipboard holds the whole log", 100.0, {}};
    Case m_key{"log: a key typed in the middle", 100.0, {}};
    Case m_history{"history painted again whole", 100.0, {}};
    Case m_historyClick{"history: a click on a row", 100.0, {}};
    Case m_toolTip{"history: tooltip of the large row", 100.0, {}};
    Case m_open{"Ctrl+O: the open dialog shown", 100.0, {}};
    Case m_select{"library: select it, item tree shown", 200.0, {}};
    std::optional<double> m_memoryRatio;
};
