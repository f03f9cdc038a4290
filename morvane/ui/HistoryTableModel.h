#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <deque>

// The rows of the history list: five texts each, only ever appended. The
// table view draws them; nothing sorts, edits or removes them (a text made
// later is set once, see SetText). Window thread
// only.
//
// The list grows for as long as the program runs, so a row costs little: a
// text equal to one of the last few of its column shares that one's storage
// (the same reply, sxfy and name come again and again), and the rows live in
// a deque, which never copies them as it grows.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumns = 5;
    using Row = std::array<QString, kColumns>;

    explicit HistoryTableModel(QObject* parent = nullptr);

    // Adds a row at the end.
    void AppendRow(Row row);
    // Sets a text of a row added already (one made later).
    void SetText(int row, int column, QString text);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    static constexpr size_t kRecent = 4;
    // Shares a text with an equal one of the last kRecent of its column.
    QString Shared(size_t column, QString text);

    std::deque<Row> m_rows;
    std::array<std::array<QString, kRecent>, kColumns> m_recent;
    std::array<size_t, kColumns> m_nextRecent{};
};
