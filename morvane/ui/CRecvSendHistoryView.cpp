#include "morvane/ui/CRecvSendHistoryView.h"

#include <QHeaderView>

#include "morvane/app/CHistoryRow.h"
#include "morvane/app/LocalTimeText.h"
#include "morvane/ui/DisplayText.h"

CRecvSendHistoryView::CRecvSendHistoryView(QWidget* parent)
    : QTableView(parent)
    , m_model(new HistoryTableModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    // A row is as high as its tallest cell, so the SML cell shows the whole
    // text; each row is measured once, when it is added.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    resizeRowToContents(row);
            });
}

void CRecvSendHistoryView::OnInitialUpdate()
{
    for (int column = 0; column < HistoryTableModel::kColumns; ++column)
        setColumnWidth(column, kHistoryColumns[static_cast<size_t>(column)].width);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void CRecvSendHistoryView::OnUpdate(CDocumentView*, long hint, const void* pointer)
{
    const std::optional<CHistoryRow> row = CHistoryRow::ForHint(hint, pointer, LocalTimeText());
    if (!row)
        return;
    HistoryTableModel::Row texts;
    const std::array<std::string, 5> columns = row->Columns();
    for (size_t i = 0; i < columns.size(); ++i)
        texts[i] = DisplayLines(columns[i]);
    m_model->AppendRow(std::move(texts));
}
