#include "morvane/ui/CLogEditView.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "morvane/app/CLogEntries.h"
#include "morvane/app/LocalTimeText.h"
#include "morvane/ui/DisplayText.h"

CLogEditView::CLogEditView(QWidget* parent)
    : QPlainTextEdit(parent)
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
    // Appending clears the undo history, as replacing the text of an edit
    // control does; it also keeps the history from growing with the log.
    text->setUndoRedoEnabled(false);
    QTextCursor end(text);
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();  // one layout pass for the whole entry
    if (!text->isEmpty())
        end.insertBlock();
    end.insertText(DisplayLines(line));
    end.endEditBlock();
    text->setUndoRedoEnabled(true);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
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
