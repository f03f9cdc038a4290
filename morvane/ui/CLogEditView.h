#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "morvane/app/CDocumentView.h"
#include "morvane/ui/LogSelectionData.h"
#include "morvane/ui/PaintThrottle.h"

// The log pane: one plain-text edit that the user may also type into. Every
// entry goes after whatever the pane holds, on a line of its own, and is
// scrolled into view. Appending touches only the end of the text, so it costs
// the same however long the log has grown. The text holds each entry at once;
// the scroll range and the scrolling to the last entry wait for the pane's
// next painting, so that under a flood only the entries that end up in view
// are laid out.
//
// A large entry (an item of megabytes) would hold the window for seconds:
// its shown text is made on a worker thread, then appended a slice per turn
// of the event loop, and the entries after it wait behind it, so that the
// log keeps the order and the text they would have had appended at once.
// Before the user changes the text or selects all of it, everything waiting
// is appended.
//
// Threads: the window thread only, but for the making of a large entry's
// shown text (std::async, one per such entry), which touches nothing of the
// pane and shares the message's display text (SharedText), or waits for the
// worker that still makes it (SharedTextFuture); its future is read on the
// window thread.
class CLogEditView : public QPlainTextEdit, public CDocumentView
{
    Q_OBJECT

public:
    explicit CLogEditView(QWidget* parent = nullptr);

    // Writes the start line; called once when the main window is set up.
    void OnInitialUpdate();
    void OnUpdate(CDocumentView* sender, long hint, const void* pointer) override;

    // Appends one entry (bytes, lines separated by CR LF): at once, unless
    // it is large or entries still wait to be appended.
    void AppendLine(std::string line);
    // True while entries wait to be appended.
    bool IsAppending() const { return !m_pending.empty(); }
    // Appends every waiting entry now.
    void FinishAppending();

    // Held-back painting (and scrolling) of the entries appended lately.
    PaintThrottle& Painting() { return *m_painting; }

protected:
    // Copying and dragging offer the selection as plain text only, made
    // when it is read: the pane's default makes the text, HTML and Markdown
    // of the selection at once, which for a long log holds the window
    // thread for many seconds (also at Ctrl+A, which hands X11 its
    // selection).
    QMimeData* createMimeDataFromSelection() const override;
    // Alt+Backspace undoes, as Ctrl+Z does, whatever the platform's keys.
    void keyPressEvent(QKeyEvent* event) override;
    // Each way the user can change the text makes the copies first.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The most characters of one block of the text (but for a single line
    // that is longer).
    static constexpr qsizetype kBlockChars = 2000;
    // The most characters appended in one turn of the event loop; an entry
    // of more bytes has its shown text made on a worker thread.
    static constexpr qsizetype kSliceChars = 256 * 1024;
    // How often the window looks whether a worker has made its text.
    static constexpr int kWorkerPollMs = 5;

    // An entry not yet wholly in the text.
    struct PendingEntry
    {
        std::future<QString> making;  // valid until its shown text is taken
        QString shown;
        qsizetype appended = 0;  // characters of `shown` in the text
        bool begun = false;      // its block is started
    };

    // Appends the entry `make` makes, of about `bytes` bytes; a large one is
    // made on a worker thread, as is one whose `make` waits for a worker.
    void Append(size_t bytes, std::function<std::string()> make, bool waits = false);
    // The text the pane holds for an entry.
    static QString ShownEntry(std::string_view line);
    // Appends a piece of an entry's shown text; the first starts its block.
    void AppendShown(QStringView piece, bool entryStarts);
    // Appends up to kSliceChars characters of the waiting entries.
    void AppendPending();
    // Before the user changes the text.
    void BeforeUserChange();

    // Brings the scroll range up to the text and shows the last entry.
    void CatchUp();
    // Frees the laid-out lines of the blocks long scrolled past.
    void ForgetOldLayouts();
    // Makes the text of the copies not yet read, before the user changes
    // the log.
    void TakeCopies();

    PaintThrottle* m_painting;
    std::deque<PendingEntry> m_pending;  // in the order appended
    QTimer m_appendTimer;                // next turn of AppendPending
    int m_layoutsKeptFrom = 0;  // blocks before this one hold no laid-out lines
    bool m_behind = false;      // entries appended since the last CatchUp
    // The copies handed out whose text may not be made yet (the clipboard
    // owns them).
    mutable std::vector<QPointer<LogSelectionData>> m_copies;
};
