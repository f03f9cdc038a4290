#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <vector>

// The rows of the history list: five texts each, only ever appended. The
// table view draws them; nothing sorts, edits or removes them. Window thread
// only.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumns = 5;
    using Row = std::array<QString, kColumns>;

    explicit HistoryTableModel(QObject* parent = nullptr);

    // Adds a row at the end.
    void AppendRow(Row row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<Row> m_rows;
};
