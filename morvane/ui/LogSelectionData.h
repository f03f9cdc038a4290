#pragma once

#include <QByteArray>
#include <QMimeData>
#include <optional>

#include "morvane/app/LogText.h"

// A copied part of the log as plain text (UTF-8). It shares the pieces of
// the log's copy text, which never change, so taking it costs next to
// nothing and it holds the text as it was when copied, also once the log
// has changed or gone. The text is joined only when someone reads it (a
// paste, the X11 selection asked for): a log of megabytes takes a while to
// join, and Ctrl+A alone hands X11 its selection. Window thread only.
class LogSelectionData : public QMimeData
{
    Q_OBJECT

public:
    explicit LogSelectionData(LogText::Part part);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    mutable LogText::Part m_part;  // let go once joined
    mutable std::optional<QByteArray> m_joined;
};
