#pragma once

#include <QPlainTextEdit>
#include <QPointer>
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
// are laid out. Window thread only.
class CLogEditView : public QPlainTextEdit, public CDocumentView
{
    Q_OBJECT

public:
    explicit CLogEditView(QWidget* parent = nullptr);

    // Writes the start line; called once when the main window is set up.
    void OnInitialUpdate();
    void OnUpdate(CDocumentView* sender, long hint, const void* pointer) override;

    // Appends one entry (bytes, lines separated by CR LF).
    void AppendLine(const std::string& line);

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

    // Brings the scroll range up to the text and shows the last entry.
    void CatchUp();
    // Frees the laid-out lines of the blocks long scrolled past.
    void ForgetOldLayouts();
    // Makes the text of the copies not yet read, before the user changes
    // the log.
    void TakeCopies();

    PaintThrottle* m_painting;
    int m_layoutsKeptFrom = 0;  // blocks before this one hold no laid-out lines
    bool m_behind = false;      // entries appended since the last CatchUp
    // The copies handed out whose text may not be made yet (the clipboard
    // owns them).
    mutable std::vector<QPointer<LogSelectionData>> m_copies;
};
