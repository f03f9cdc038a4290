#pragma once

#include <QTableView>
#include <map>

#include "morvane/app/CDocumentView.h"
#include "morvane/ui/HistoryTableModel.h"
#include "morvane/ui/PaintThrottle.h"

// The history list: one row per message sent or received, in the order they
// happen, on a table model so that it grows without limit. Rows are added at
// the end and neither selected nor scrolled to. Window thread only.
class CRecvSendHistoryView : public QTableView, public CDocumentView
{
    Q_OBJECT

public:
    explicit CRecvSendHistoryView(QWidget* parent = nullptr);

    // The column widths, grid lines and full-row selection.
    void OnInitialUpdate();
    void OnUpdate(CDocumentView* sender, long hint, const void* pointer) override;


    // A row is as high as its SML cell's lines (the other cells hold one
    // line): measured once per line count, not per row.
    int sizeHintForRow(int row) const override;

protected:
    void changeEvent(QEvent* event) override;
    // A cell's tooltip is its text cut to fit the screen: a long SML text
    // would make one taller than any screen, placed off it.
    bool viewportEvent(QEvent* event) override;

private:
    HistoryTableModel* m_model;
    PaintThrottle* m_painting;
    mutable std::map<qsizetype, int> m_rowHeights;  // by the SML cell's line count
};
