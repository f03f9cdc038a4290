#include "morvane/ui/CLogEditView.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>

#include "morvane/app/CLogEntries.h"
#include "morvane/app/LocalTimeText.h"
#include "morvane/app/LongLines.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/LogSelectionData.h"
#include "morvane/ui/LongLineText.h"

CLogEditView::CLogEditView(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_painting(new PaintThrottle(this, [this] { CatchUp(); }))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setReadOnly(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab stops every eight average characters, as a plain edit control has.
    setTabStopDistance(QFontMetricsF(font()).averageCharWidth() * 8);
    m_appendTimer.setSingleShot(true);
    connect(&m_appendTimer, &QTimer::timeout, this, [this] { AppendPending(); });
}

void CLogEditView::AppendLine(std::string line)
{
    const size_t bytes = line.size();
    Append(bytes, [line = std::move(line)]() mutable { return std::move(line); });
}

void CLogEditView::Append(size_t bytes, std::function<std::string()> make, bool waits)
{
    PendingEntry entry;
    if (waits || bytes > static_cast<size_t>(kSliceChars)) {
        // Seconds of conversion for an item of megabytes, away from the window.
        entry.making = std::async(std::launch::async,
                                  [make = std::move(make)] { return ShownEntry(make()); });
    } else {
        entry.shown = ShownEntry(make());
        if (m_pending.empty()) {
            AppendShown(entry.shown, true);
            return;
        }
    }
    m_pending.push_back(std::move(entry));
    if (!m_appendTimer.isActive())
        m_appendTimer.start(0);
}

QString CLogEditView::ShownEntry(std::string_view line)
{
    // The lines of an entry share a block, split by line separators: a
    // block costs far more than a line, and the log only grows. The pane
    // shows and copies them as lines all the same. But the pane lays out and
    // draws a block whole, so a long entry takes as many blocks as keep each
    // within kBlockChars; and an item of megabytes, one line from the SML
    // converter, is broken into lines the pane can draw.
    QString entry = BrokenLongLines(DisplayLines(line));
    SeparateBlocks(&entry, kBlockChars);
    return entry;
}

void CLogEditView::AppendShown(QStringView piece, bool entryStarts)
{
    QTextDocument* text = document();
    // The pane answers each change of the text's size by laying out the
    // last blocks to find its scroll range; held back until CatchUp, the
    // entries appended meanwhile cost one such pass, and only those in view
    // are laid out.
    const QSignalBlocker holdSize(text->documentLayout());
    // Appending clears the undo history, as replacing the text of an edit
    // control does; it also keeps the history from growing with the log.
    text->setUndoRedoEnabled(false);
    QTextCursor end(text);
    // One layout pass for the whole piece; begun before the move, so that
    // moving to the end does not lay out the last block only to find its x.
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    if (entryStarts && !text->isEmpty())
        end.insertBlock();
    end.insertText(piece.toString());
    end.endEditBlock();
    text->setUndoRedoEnabled(true);
    m_behind = true;
    m_painting->Changed();
    ForgetOldLayouts();
}

namespace {

// Where the next slice of an entry's shown text ends (LongLines::SliceEnd):
// at least one whole character past `from`, whatever the budget.
qsizetype SliceEnd(const QString& shown, qsizetype from, qsizetype most)
{
    const std::u16string_view text(QStringView(shown).utf16(), static_cast<size_t>(shown.size()));
    return static_cast<qsizetype>(LongLines::SliceEnd(
        text, static_cast<size_t>(from), static_cast<size_t>(std::max<qsizetype>(most, 0)),
        QChar::LineSeparator, QChar::ParagraphSeparator));
}

}  // namespace

void CLogEditView::AppendPending()
{
    qsizetype budget = kSliceChars;
    while (!m_pending.empty() && budget > 0) {
        PendingEntry& front = m_pending.front();
        if (front.making.valid()) {
            if (front.making.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                m_appendTimer.start(kWorkerPollMs);
                return;
            }
            front.shown = front.making.get();
        }
        const qsizetype end = SliceEnd(front.shown, front.appended, budget);
        AppendShown(QStringView(front.shown).sliced(front.appended, end - front.appended),
                    !front.begun);
        front.begun = true;
        budget -= end - front.appended;
        front.appended = end;
        if (end == front.shown.size())
            m_pending.pop_front();
    }
    if (!m_pending.empty())
        m_appendTimer.start(0);
}

void CLogEditView::FinishAppending()
{
    m_appendTimer.stop();
    for (; !m_pending.empty(); m_pending.pop_front()) {
        PendingEntry& front = m_pending.front();
        if (front.making.valid())
            front.shown = front.making.get();
        AppendShown(QStringView(front.shown).sliced(front.appended), !front.begun);
    }
}

void CLogEditView::BeforeUserChange()
{
    // What the user types goes after the whole log, and no copy may change.
    FinishAppending();
    TakeCopies();
}

void CLogEditView::CatchUp()
{
    if (!m_behind)
        return;
    m_behind = false;
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    Q_EMIT layout->documentSizeChanged(layout->documentSize());
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CLogEditView::ForgetOldLayouts()
{
    // The pane lays out every block it is given and keeps the glyphs, several
    // times the text's own size; the log only grows. A block whose layout is
    // gone is laid out again when it is shown.
    constexpr int kKeptBlocks = 1000;
    const QTextDocument* text = document();
    const int end = text->blockCount() - kKeptBlocks;
    if (m_layoutsKeptFrom > text->blockCount())
        m_layoutsKeptFrom = 0;  // the user deleted text
    if (end <= m_layoutsKeptFrom)
        return;
    for (QTextBlock block = text->findBlockByNumber(m_layoutsKeptFrom);
         block.isValid() && block.blockNumber() < end; block = block.next())
        block.clearLayout();
    m_layoutsKeptFrom = end;
}

QMimeData* CLogEditView::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    auto data = std::make_unique<LogSelectionData>(document(), selection.selectionStart(),
                                                   selection.selectionEnd());
    std::erase_if(m_copies, [](const QPointer<LogSelectionData>& copy) { return copy.isNull(); });
    m_copies.emplace_back(data.get());
    return data.release();  // the caller owns it
}

void CLogEditView::TakeCopies()
{
    for (const QPointer<LogSelectionData>& copy : m_copies) {
        if (copy)
            copy->Take();
    }
    m_copies.clear();
}

namespace {

// Keys that move, select or copy and never change the text.
bool LeavesTextAlone(const QKeyEvent& event)
{
    if (event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll))
        return true;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35;
    }
}

}  // namespace

void CLogEditView::keyPressEvent(QKeyEvent* event)
{
    if (!LeavesTextAlone(*event))
        BeforeUserChange();
    else if (event->matches(QKeySequence::SelectAll))
        FinishAppending();  // all of it
    if (event->key() == Qt::Key_Backspace &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        if (!isReadOnly())
            undo();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CLogEditView::inputMethodEvent(QInputMethodEvent* event)
{
    BeforeUserChange();
    QPlainTextEdit::inputMethodEvent(event);
}

void CLogEditView::dropEvent(QDropEvent* event)
{
    BeforeUserChange();
    QPlainTextEdit::dropEvent(event);
}

void CLogEditView::contextMenuEvent(QContextMenuEvent* event)
{
    // Its cut, paste, delete, undo and redo change the text; Select All
    // takes all of it.
    BeforeUserChange();
    QPlainTextEdit::contextMenuEvent(event);
}

void CLogEditView::insertFromMimeData(const QMimeData* source)
{
    BeforeUserChange();
    QPlainTextEdit::insertFromMimeData(source);
}

void CLogEditView::OnInitialUpdate()
{
    AppendLine(CLogEntries::StartLine(LocalTimeNow()));
}

void CLogEditView::OnUpdate(CDocumentView*, long hint, const void* pointer)
{
    // A message's display text is shared, not copied, until the entry is made.
    if (std::optional<CLogEntries::Later> entry =
            CLogEntries::EntryForHintLater(hint, pointer, LocalTimeText()))
        Append(entry->bytes, std::move(entry->make), entry->waits);
}
