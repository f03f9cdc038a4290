#include "morvane/ui/CRecvSendHistoryView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QToolTip>
#include <algorithm>
#include <chrono>

#include "morvane/app/CHistoryRow.h"
#include "morvane/app/LocalTimeText.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/HistoryCellText.h"
#include "morvane/ui/ToolTipText.h"

CRecvSendHistoryView::CRecvSendHistoryView(QWidget* parent)
    : QTableView(parent)
    , m_model(new HistoryTableModel(this))
    , m_painting(new PaintThrottle(this))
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
    // text; each row is measured once, when it is added. Rows are added while
    // painting is held back and the height is set quietly: otherwise the
    // table looks for the place of each resized row, a walk over all rows,
    // and the list slows down as it grows. The insertion itself has already
    // asked the table to lay itself out again.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                const QSignalBlocker quiet(verticalHeader());
                for (int row = first; row <= last; ++row)
                    resizeRowToContents(row);
            });
    m_fillTimer.setSingleShot(true);
    connect(&m_fillTimer, &QTimer::timeout, this, [this] { FillReadyCells(); });
}

int CRecvSendHistoryView::sizeHintForRow(int row) const
{
    constexpr int kSmlColumn = HistoryTableModel::kColumns - 1;
    const QModelIndex sml = m_model->index(row, kSmlColumn);
    if (!sml.isValid())
        return QTableView::sizeHintForRow(row);
    const qsizetype lines = sml.data().toString().count(QLatin1Char('\n')) + 1;
    const auto known = m_rowHeights.find(lines);
    if (known != m_rowHeights.end())
        return known->second;
    // As the table measures a row, but always with the SML cell, wherever
    // the view is scrolled to.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int height = 0;
    for (const QModelIndex& index : {m_model->index(row, 0), sml})
        height = std::max(height, itemDelegateForIndex(index)->sizeHint(option, index).height());
    if (showGrid())
        ++height;
    m_rowHeights.emplace(lines, height);
    return height;
}

void CRecvSendHistoryView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_rowHeights.clear();
    QTableView::changeEvent(event);
}

bool CRecvSendHistoryView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data(Qt::ToolTipRole).toString();
    const QScreen* screen = QGuiApplication::screenAt(help->globalPos());
    if (!screen)
        screen = this->screen();
    if (text.isEmpty() || !screen) {
        QToolTip::hideText();
        return true;
    }
    // The tooltip's frame and margins come on top of its text.
    constexpr int kMargin = 32;
    const QSize room = screen->availableGeometry().size() - QSize(kMargin, kMargin);
    QToolTip::showText(help->globalPos(), FitToolTip(text, QFontMetrics(QToolTip::font()), room),
                       viewport(), visualRect(index));
    return true;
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
    std::optional<CHistoryRow> row = CHistoryRow::ForHint(hint, pointer, LocalTimeText());
    if (!row)
        return;
    constexpr int kSml = HistoryTableModel::kColumns - 1;
    HistoryTableModel::Row texts;
    const std::array<const std::string*, kSml> columns = {&row->time, &row->sxfy, &row->name,
                                                          &row->direction};
    for (size_t i = 0; i < columns.size(); ++i)
        texts[i] = DisplayLines(*columns[i]);
    const bool later = row->smlLater || row->sml->size() > kCellOnWorker;
    if (!later)
        texts[kSml] = HistoryCellText(*row->sml);
    m_painting->Changed();
    m_model->AppendRow(std::move(texts));
    if (!later)
        return;
    // The worker shares the display text, or waits for the worker making it.
    m_unfilled.push_back(
        {m_model->rowCount() - 1,
         std::async(std::launch::async, [display = row->sml, making = row->smlLater] {
             return HistoryCellText(display ? *display : *making.Get());
         })});
    if (!m_fillTimer.isActive())
        m_fillTimer.start(kWorkerPollMs);
}

void CRecvSendHistoryView::FillReadyCells()
{
    constexpr int kSml = HistoryTableModel::kColumns - 1;
    std::erase_if(m_unfilled, [this](UnfilledCell& cell) {
        if (cell.text.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        m_model->SetText(cell.row, kSml, cell.text.get());
        resizeRowToContents(cell.row);
        m_painting->Changed();
        return true;
    });
    if (!m_unfilled.empty())
        m_fillTimer.start(kWorkerPollMs);
}
