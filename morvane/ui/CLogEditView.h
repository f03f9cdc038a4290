#pragma once

#include <QPlainTextEdit>
#include <QTimer>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "morvane/app/CDocumentView.h"
#include "morvane/app/LogText.h"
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
// The user is never kept waiting for them: what the user types, deletes or
// selects meanwhile takes effect at once, and what is put at the end of the
// log goes after the entries that were waiting then.
//
// Beside the pane's text the view keeps the log as a copy reads it
// (LogText), so that a copy of megabytes is taken at once and stays as it
// was after the log changes or goes (the clipboard may be read after the
// window closed).
//
// Threads: the window thread only, but for the making of a large entry's
// shown text (std::async, one per such entry), which touches nothing of the
// pane and shares the message's display text (SharedText), or waits for the
// worker that still makes it (SharedTextFuture); its future is read on the
// window thread. No lock.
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
    // Copying and dragging offer the selection as plain text only, taken
    // from the copy text at once: the pane's default makes the text, HTML
    // and Markdown of the selection from the pane's text, which for a long
    // log holds the window thread for seconds (also at Ctrl+A, which hands
    // X11 its selection).
    QMimeData* createMimeDataFromSelection() const override;
    // Alt+Backspace undoes, as Ctrl+Z does, whatever the platform's keys.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The most characters of one block of the text (but for a single line
    // that is longer).
    static constexpr qsizetype kBlockChars = 2000;
    // The most characters appended in one turn of the event loop; an entry
    // of more bytes has its shown text made on a worker thread.
    static constexpr qsizetype kSliceChars = 256 * 1024;
    // A turn appends pieces of at most this many characters, and no more
    // once it has taken kTurnMs: a slow or busy machine gets a turn of
    // about the same length, not of the same characters.
    static constexpr qsizetype kPieceChars = 32 * 1024;
    static constexpr int kTurnMs = 15;
    // How often the window looks whether a worker has made its text.
    static constexpr int kWorkerPollMs = 5;

    // An entry as the pane shows it and as a copy of it reads.
    struct Shown
    {
        QString text;
        std::shared_ptr<const std::string> plain;  // LogText::Plain of text
    };
    // An entry not yet wholly in the text.
    struct PendingEntry
    {
        std::future<Shown> making;  // valid until its shown text is taken
        Shown shown;
        qsizetype appended = 0;      // characters of shown.text in the pane
        size_t plainAppended = 0;    // bytes of shown.plain in m_text
        bool begun = false;          // its block is started
        unsigned editsWhenQueued = 0;
    };

    // Appends the entry `make` makes, of about `bytes` bytes; a large one is
    // made on a worker thread, as is one whose `make` waits for a worker.
    void Append(size_t bytes, std::function<std::string()> make, bool waits = false);
    // The text the pane holds for an entry.
    static Shown ShownEntry(std::string line);
    // Appends up to `most` characters (at least one) of the first waiting
    // entry; returns how many.
    qsizetype AppendSlice(PendingEntry& entry, qsizetype most);
    // Inserts a piece of an entry's shown text at `position`, with its copy
    // text; the first piece of an entry starts its block.
    void InsertShown(qsizetype position, QStringView piece, const LogText::Piece& plain,
                     bool entryStarts);
    // Appends up to kSliceChars characters of the waiting entries, for about
    // kTurnMs at most.
    void AppendPending();

    // The pane's text changed: by the user unless the view itself changes it.
    void OnContentsChange(int position, int removed, int added);
    // The pane's text from `start` up to `end`, as a copy reads it.
    std::string CopyTextOf(qsizetype start, qsizetype end) const;
    // Reads up to `most` units of the copy text that the user's changes put
    // in and that are not read yet (at least one whole character); false
    // when none was left.
    bool ReadUnread(qsizetype start, qsizetype end, qsizetype most) const;
    // Reads them for about kTurnMs, kPieceChars units at a time.
    void ReadUnreadSlice();
    // Makes the copy text again from the pane's (when the two no longer
    // match, as after the pane was cleared).
    void RebuildCopyText() const;
    qsizetype TextEnd() const;

    // Brings the scroll range up to the text and shows the last entry.
    void CatchUp();
    // Frees the laid-out lines of the blocks long scrolled past.
    void ForgetOldLayouts();

    PaintThrottle* m_painting;
    std::deque<PendingEntry> m_pending;  // in the order appended
    QTimer m_appendTimer;                // next turn of AppendPending
    QTimer m_readTimer;                  // next turn of ReadUnreadSlice
    int m_layoutsKeptFrom = 0;  // blocks before this one hold no laid-out lines
    bool m_behind = false;      // entries appended since the last CatchUp
    // The log as a copy reads it, unit for unit the pane's text.
    mutable LogText m_text;
    // Where the entries waiting go on: after the last entry appended. What
    // the user puts there goes after it.
    qsizetype m_tail = 0;
    unsigned m_userEdits = 0;   // changes the user made, counted
    bool m_ownChange = false;   // the view is changing the text
};
