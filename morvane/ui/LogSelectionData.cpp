#include "morvane/ui/LogSelectionData.h"

#include <utility>

namespace {

const QString kPlainText = QStringLiteral("text/plain");

}  // namespace

LogSelectionData::LogSelectionData(LogText::Part part)
    : m_part(std::move(part))
{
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
    if (!m_joined) {
        // UTF-8, as X11 hands text on: no conversion when it is pasted
        // elsewhere; a reader in this program gets it as text.
        QByteArray joined;
        joined.reserve(static_cast<qsizetype>(LogText::Bytes(m_part)));
        for (const LogText::Piece& piece : m_part)
            joined.append(piece.View().data(), static_cast<qsizetype>(piece.bytes));
        m_joined = std::move(joined);
        m_part = {};
    }
    return *m_joined;
}
