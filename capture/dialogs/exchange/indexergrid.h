#pragma once
// The rows of the index server's job table for a view, read from the open
// query a block at a time as the view shows them: a table of a million jobs
// opens as fast as one of ten, and only the rows on screen are read.
#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>
#include <map>

class TQuery;

class TIndexerGridModel : public QAbstractTableModel
{
public:
    explicit TIndexerGridModel(TQuery &query, QObject *parent = nullptr);

    // Takes the query's columns and row count anew (after it was opened again).
    void Reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static constexpr int BlockRows = 128;

private:
    const QVector<QStringList> *block(int row) const;

    TQuery &m_query;
    QStringList m_columns;
    int m_rows = 0;
    // The blocks read so far, by first row; the oldest go beyond a few screens.
    mutable std::map<int, QVector<QStringList>> m_blocks;
    mutable QVector<int> m_blockOrder;
};
