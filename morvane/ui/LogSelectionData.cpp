#include "morvane/ui/LogSelectionData.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

const QString kPlainText = QStringLiteral("text/plain");

// The characters between two positions, with the text's block and line
// separators as line breaks, as the pane's own copy has them.
QString PlainText(QTextDocument& text, int start, int end)
{
    QTextCursor cursor(&text);
    const int last = text.characterCount() - 1;
    cursor.setPosition(std::clamp(start, 0, last));
    cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    QString plain = cursor.selectedText();
    for (QChar& c : plain) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
        else if (c == QChar::Nbsp)
            c = QLatin1Char(' ');
    }
    return plain;
}

}  // namespace

LogSelectionData::LogSelectionData(QTextDocument* text, int start, int end)
    : m_text(text)
    , m_start(start)
    , m_end(end)
{
}

void LogSelectionData::Take() const
{
    if (!m_made)
        m_made = m_text ? PlainText(*m_text, m_start, m_end) : QString();
}

QStringList LogSelectionData::formats() const
{
    return {kPlainText};
}

bool LogSelectionData::hasFormat(const QString& mimeType) const
{
    return mimeType == kPlainText;
}

QVariant LogSelectionData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType != kPlainText)
        return QMimeData::retrieveData(mimeType, type);
    Take();
    return *m_made;
}
