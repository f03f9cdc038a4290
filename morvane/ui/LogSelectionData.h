#pragma once

#include <QMimeData>
#include <QPointer>
#include <QString>
#include <optional>

class QTextDocument;

// A copied part of the log as plain text, made only when someone reads it
// (a paste, the X11 selection asked for): a log of megabytes takes most of
// a second to copy out, and Ctrl+A alone hands X11 its selection. The log
// pane calls Take before anything may change the copied part; appending
// after it changes nothing in it. Window thread only.
class LogSelectionData : public QMimeData
{
    Q_OBJECT

public:
    // The characters from `start` up to `end` of the log's text.
    LogSelectionData(QTextDocument* text, int start, int end);

    // Makes the text now, while the log still holds it.
    void Take() const;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QPointer<QTextDocument> m_text;
    int m_start;
    int m_end;
    mutable std::optional<QString> m_made;
};
