#pragma once

#include <QTableView>
#include <QTimer>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "morvane/app/CDocumentView.h"
#include "morvane/ui/HistoryTableModel.h"
#include "morvane/ui/PaintThrottle.h"

// The history list: one row per message sent or received, in the order they
// happen, on a table model so that it grows without limit. Rows are added at
// the end and neither selected nor scrolled to. The SML cell shows the start
// of the message's display text (HistoryCellText), so that no cell costs
// more to lay out, measure and paint than a screenful. A large message comes
// with its display text still being made on a worker, or with one of
// megabytes: its row is added at once, in its place, and its SML cell is
// made on a worker of its own and filled in when ready.
// Window thread only, but for the cell workers (std::async, one per large
// message), which share the display text and touch nothing of the view;
// their futures are read on the window thread.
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

    // True while a row's SML cell waits for its display text.
    bool IsFilling() const { return !m_unfilled.empty(); }

protected:
    void changeEvent(QEvent* event) override;
    // A cell's tooltip is its text cut to fit the screen: a long SML text
    // would make one taller than any screen, placed off it.
    bool viewportEvent(QEvent* event) override;

private:
    // How often the view looks whether a worker has made its text.
    static constexpr int kWorkerPollMs = 5;

    // A display text of more bytes than this has its cell made on a worker.
    static constexpr size_t kCellOnWorker = 256 * 1024;

    struct UnfilledCell
    {
        int row;
        std::future<QString> text;
    };

    // Fills the SML cells whose text is ready.
    void FillReadyCells();

    HistoryTableModel* m_model;
    PaintThrottle* m_painting;
    mutable std::map<qsizetype, int> m_rowHeights;  // by the SML cell's line count
    std::vector<UnfilledCell> m_unfilled;
    QTimer m_fillTimer;  // next look at m_unfilled
};
