#pragma once

#include <QSize>
#include <QString>
#include <memory>

class QListWidget;
class TextWidths;

// Adds the rows of a list widget with their sizes set, so that laying out
// 100,000 rows lays out none of their texts: Qt's own delegate measures
// every row's text at every layout of the list, and the list lays itself out
// again after every row added or removed. The style measures one row itself;
// the others get its size, widened by how much wider their text is
// (TextWidths). A text TextWidths does not measure is left to the style.
// Window thread only.
class ListRowSizes
{
public:
    explicit ListRowSizes(QListWidget* list);
    ~ListRowSizes();

    // Inserts a row of that text at `row`.
    void Insert(int row, const QString& text);

private:
    QListWidget* m_list;
    std::unique_ptr<TextWidths> m_widths;
    QString m_sample;  // the text of the row the style measured; empty: none yet
    QSize m_sampleSize;
};
