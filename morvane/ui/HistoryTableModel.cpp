/*
 * Holds rows of five texts in a deque and serves them to views. AppendRow passes each text through
 * Shared, which keeps a four-slot ring of recent texts per column; SetText stores its text as
 * given. Each text serves as both display and tooltip, and the column table gives titles and
 * alignment.
 */
#include "morvane/ui/HistoryTableModel.h"

#include "morvane/app/CHistoryRow.h"

// Ties the column count to the entries of kHistoryColumns, which IsCentred and headerData index by
// column.
static_assert(static_cast<size_t>(HistoryTableModel::kColumns) == kHistoryColumns.size());

namespace {

bool IsCentred(int column)
{
    return kHistoryColumns[static_cast<size_t>(column)].centred;
}

}  // namespace

HistoryTableModel::HistoryTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

QString HistoryTableModel::Shared(size_t column, QString text)
{
    std::array<QString, kRecent>& recent = m_recent[column];
    // An equal recent text is returned instead, so the row holds a copy that shares that text's
    // storage.
    for (const QString& known : recent) {
        if (known == text)
            return known;
    }
    // On a miss the oldest slot is overwritten: the fifth distinct text replaces the first as the
    // cursor wraps from 3 back to 0.
    recent[m_nextRecent[column]] = text;
    m_nextRecent[column] = (m_nextRecent[column] + 1) % kRecent;
    return text;
}

void HistoryTableModel::AppendRow(Row row)
{
    for (size_t column = 0; column < row.size(); ++column)
        row[column] = Shared(column, std::move(row[column]));
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void HistoryTableModel::SetText(int row, int column, QString text)
{
    const QModelIndex at = index(row, column);
    // A row or column out of range gives an invalid index, so such a call changes nothing and
    // emits nothing.
    if (!at.isValid())
        return;
    m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = std::move(text);
    Q_EMIT dataChanged(at, at);
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const
{
    // The bounds are checked before the deque and the column table are indexed.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment horizontal = IsCentred(index.column()) ? Qt::AlignHCenter : Qt::AlignLeft;
        return static_cast<int>(horizontal | Qt::AlignTop);
    }
    return {};
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kHistoryColumns[static_cast<size_t>(section)].title);
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(IsCentred(section) ? Qt::AlignCenter
                                                   : (Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}
