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
#include <QTextDocumentFragment>
#include <memory>

#include "morvane/app/CLogEntries.h"
#include "morvane/app/LocalTimeText.h"
#include "morvane/ui/DisplayText.h"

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
}

void CLogEditView::AppendLine(const std::string& line)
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
    // One layout pass for the whole entry; begun before the move, so that
    // moving to the end does not lay out the last block only to find its x.
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    if (!text->isEmpty())
        end.insertBlock();
    // The entry's lines stay in one block, split by line separators: a
    // block costs far more than a line, and the log only grows. The pane
    // shows and copies them as lines all the same.
    QString entry = DisplayLines(line);
    entry.replace(QLatin1Char('\n'), QChar::LineSeparator);
    end.insertText(entry);
    end.endEditBlock();
    text->setUndoRedoEnabled(true);
    m_behind = true;
    m_painting->Changed();
    ForgetOldLayouts();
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
    auto data = std::make_unique<QMimeData>();
    // The fragment's plain text has the entries' line separators as line
    // breaks, as the default's plain text has.
    data->setText(textCursor().selection().toPlainText());
    return data.release();  // the caller owns it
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
    if (const std::optional<std::string> entry =
            CLogEntries::EntryForHint(hint, pointer, LocalTimeText()))
        AppendLine(*entry);
}
