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
    m_readTimer.setSingleShot(true);
    connect(&m_readTimer, &QTimer::timeout, this, [this] { ReadUnreadSlice(); });
    connect(document(), &QTextDocument::contentsChange, this, &CLogEditView::OnContentsChange);
}

void CLogEditView::AppendLine(std::string line)
{
    const size_t bytes = line.size();
    Append(bytes, [line = std::move(line)]() mutable { return std::move(line); });
}

void CLogEditView::Append(size_t bytes, std::function<std::string()> make, bool waits)
{
    PendingEntry entry;
    entry.editsWhenQueued = m_userEdits;
    if (waits || bytes > static_cast<size_t>(kSliceChars)) {
        // Seconds of conversion for an item of megabytes, away from the window.
        entry.making = std::async(std::launch::async,
                                  [make = std::move(make)] { return ShownEntry(make()); });
    } else {
        entry.shown = ShownEntry(make());
        if (m_pending.empty()) {
            AppendSlice(entry, entry.shown.text.size());
            return;
        }
    }
    m_pending.push_back(std::move(entry));
    if (!m_appendTimer.isActive())
        m_appendTimer.start(0);
}

namespace {

std::u16string_view View(QStringView text)
{
    return {text.utf16(), static_cast<size_t>(text.size())};
}

}  // namespace

CLogEditView::Shown CLogEditView::ShownEntry(std::string line)
{
    // The lines of an entry share a block, split by line separators: a
    // block costs far more than a line, and the log only grows. The pane
    // shows and copies them as lines all the same. But the pane lays out and
    // draws a block whole, so a long entry takes as many blocks as keep each
    // within kBlockChars; and an item of megabytes, one line from the SML
    // converter, is broken into lines the pane can draw. Each text is let go
    // as soon as the next is made: an entry may hold megabytes.
    QString lines = DisplayLines(line);
    line = std::string();
    QString text = BrokenLongLines(lines);
    lines = QString();
    SeparateBlocks(&text, kBlockChars);
    auto plain = std::make_shared<const std::string>(LogText::Plain(View(text)));
    return {std::move(text), std::move(plain)};
}

qsizetype CLogEditView::TextEnd() const
{
    return document()->characterCount() - 1;
}

qsizetype CLogEditView::AppendSlice(PendingEntry& entry, qsizetype most)
{
    // An entry goes after whatever the pane holds, unless the user changed
    // the text since it came: then it goes on where the entries before it
    // ended, before what the user put there.
    const bool goesOn = entry.begun || entry.editsWhenQueued != m_userEdits;
    const qsizetype position = goesOn ? std::min(m_tail, TextEnd()) : TextEnd();
    const QString& text = entry.shown.text;
    const std::u16string_view units = View(text);
    const auto end = static_cast<qsizetype>(
        LongLines::SliceEnd(units, static_cast<size_t>(entry.appended),
                            static_cast<size_t>(std::max<qsizetype>(most, 0)),
                            QChar::LineSeparator, QChar::ParagraphSeparator));
    const qsizetype taken = end - entry.appended;
    const std::string_view plain = std::string_view(*entry.shown.plain).substr(entry.plainAppended);
    const size_t bytes = LogText::BytesOfUnits(plain, static_cast<size_t>(taken));
    InsertShown(position, QStringView(text).sliced(entry.appended, taken),
                LogText::Piece{entry.shown.plain, entry.plainAppended, bytes,
                               static_cast<size_t>(taken)},
                !entry.begun);
    entry.begun = true;
    entry.appended = end;
    entry.plainAppended += bytes;
    return taken;
}

void CLogEditView::InsertShown(qsizetype position, QStringView piece, const LogText::Piece& plain,
                               bool entryStarts)
{
    // Shorter copy texts are copied into the buffers of the copy text, so
    // that a flood of short entries leaves few pieces.
    constexpr size_t kCopiedBytes = 4096;
    QTextDocument* text = document();
    if (m_text.Units() != static_cast<size_t>(TextEnd()))
        RebuildCopyText();
    // The pane answers each change of the text's size by laying out the
    // last blocks to find its scroll range; held back until CatchUp, the
    // entries appended meanwhile cost one such pass, and only those in view
    // are laid out.
    const QSignalBlocker holdSize(text->documentLayout());
    // Appending clears the undo history, as replacing the text of an edit
    // control does; it also keeps the history from growing with the log.
    text->setUndoRedoEnabled(false);
    m_ownChange = true;
    QTextCursor at(text);
    // One layout pass for the whole piece; begun before the move, so that
    // moving does not lay out the block there only to find its x.
    at.beginEditBlock();
    at.setPosition(static_cast<int>(position));
    if (entryStarts && position > 0) {
        at.insertBlock();
        m_text.Insert(static_cast<size_t>(position), "\n");
        ++position;
    }
    at.insertText(piece.toString());
    at.endEditBlock();
    m_ownChange = false;
    text->setUndoRedoEnabled(true);
    if (plain.bytes <= kCopiedBytes)
        m_text.Insert(static_cast<size_t>(position), plain.View());
    else
        m_text.Insert(static_cast<size_t>(position), plain.buffer, plain.from, plain.bytes,
                      plain.units);
    m_tail = position + piece.size();
    m_behind = true;
    m_painting->Changed();
    ForgetOldLayouts();
}

void CLogEditView::AppendPending()
{
    const auto turnEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTurnMs);
    qsizetype budget = kSliceChars;
    while (!m_pending.empty() && budget > 0 && std::chrono::steady_clock::now() < turnEnds) {
        PendingEntry& front = m_pending.front();
        if (front.making.valid()) {
            if (front.making.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                m_appendTimer.start(kWorkerPollMs);
                return;
            }
            front.shown = front.making.get();
        }
        budget -= AppendSlice(front, std::min(budget, kPieceChars));
        if (front.appended == front.shown.text.size())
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
        AppendSlice(front, front.shown.text.size() - front.appended);
    }
}

void CLogEditView::OnContentsChange(int position, int removed, int added)
{
    if (m_ownChange)
        return;
    ++m_userEdits;
    // As the pane's own cursors move: first the removal, then what was put
    // in its place; the tail keeps its place before what is put there.
    if (m_tail > position)
        m_tail = m_tail >= position + removed ? m_tail - removed : position;
    if (m_tail > position)
        m_tail += added;
    // What an undo of a large deletion puts back takes seconds to read: it
    // is read a slice per turn, and before it is copied.
    constexpr int kReadAtOnce = 4096;
    const bool readLater = added > kReadAtOnce;
    const bool followed = m_text.Replace(
        static_cast<size_t>(position), static_cast<size_t>(removed),
        readLater ? std::string() : CopyTextOf(position, position + added));
    if (followed && readLater) {
        m_text.InsertUnread(static_cast<size_t>(position), static_cast<size_t>(added));
        if (!m_readTimer.isActive())
            m_readTimer.start(0);
    }
    // The pane reports some changes of the whole text (clearing it, say)
    // with counts of its own: then the copy text is made again.
    if (!followed || m_text.Units() != static_cast<size_t>(TextEnd()))
        RebuildCopyText();
}

std::string CLogEditView::CopyTextOf(qsizetype start, qsizetype end) const
{
    if (end <= start)
        return {};
    QTextCursor range(document());
    range.setPosition(static_cast<int>(start));
    range.setPosition(static_cast<int>(std::min(end, TextEnd())), QTextCursor::KeepAnchor);
    return LogText::Plain(View(range.selectedText()));
}

bool CLogEditView::ReadUnread(qsizetype start, qsizetype end, qsizetype most) const
{
    const LogText::Unread unread =
        m_text.FirstUnread(static_cast<size_t>(start), static_cast<size_t>(end));
    if (unread.units == 0)
        return false;
    const auto from = static_cast<qsizetype>(unread.position);
    qsizetype to = from + std::min(static_cast<qsizetype>(unread.units), std::max<qsizetype>(most, 1));
    // Never between the two halves of a pair.
    if (to < from + static_cast<qsizetype>(unread.units) &&
        document()->characterAt(static_cast<int>(to - 1)).isHighSurrogate())
        to += to - 1 > from ? -1 : 1;
    if (!m_text.Replace(unread.position, static_cast<size_t>(to - from), CopyTextOf(from, to)))
        RebuildCopyText();
    return true;
}

void CLogEditView::ReadUnreadSlice()
{
    const auto turnEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTurnMs);
    while (ReadUnread(0, TextEnd(), kPieceChars) && std::chrono::steady_clock::now() < turnEnds) {
    }
    if (m_text.HasUnread())
        m_readTimer.start(0);
}

void CLogEditView::RebuildCopyText() const
{
    m_text.Clear();
    m_text.Insert(0, LogText::Plain(View(document()->toRawText())));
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
    if (m_text.Units() != static_cast<size_t>(TextEnd()))
        RebuildCopyText();
    const QTextCursor selection = textCursor();
    while (ReadUnread(selection.selectionStart(), selection.selectionEnd(), TextEnd())) {
    }
    return new LogSelectionData(m_text.Take(static_cast<size_t>(selection.selectionStart()),
                                            static_cast<size_t>(selection.selectionEnd())));
}

void CLogEditView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        if (!isReadOnly())
            undo();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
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
