#include "capture/dialogs/exchange/indexergrid.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace {
constexpr int keptBlocks = 32;
}

TIndexerGridModel::TIndexerGridModel(TQuery &query, QObject *parent) : QAbstractTableModel(parent), m_query(query) {}

void TIndexerGridModel::Reload()
{
    beginResetModel();
    m_blocks.clear();
    m_blockOrder.clear();
    m_columns.clear();
    m_rows = 0;
    if (m_query.Active()) {
        for (int i = 0; i < m_query.FieldCount(); ++i)
            m_columns << m_query.Fields(i)->FieldName();
        m_rows = m_query.RecordCount();
    }
    endResetModel();
}

int TIndexerGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int TIndexerGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant TIndexerGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    return m_columns.at(section);
}

QVariant TIndexerGridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const QVector<QStringList> *rows = block(index.row());
    if (!rows)
        return QVariant();
    const int inBlock = index.row() % BlockRows;
    if (inBlock >= rows->size() || index.column() >= rows->at(inBlock).size())
        return QVariant();
    return rows->at(inBlock).at(index.column());
}

const QVector<QStringList> *TIndexerGridModel::block(int row) const
{
    const int first = row - row % BlockRows;
    if (const auto it = m_blocks.find(first); it != m_blocks.end())
        return &it->second;
    // The query is shared: while someone else edits it, or after it was
    // closed, the rows wait for the next reload.
    if (!m_query.Active() || m_query.State() != dsBrowse || first >= m_rows)
        return nullptr;
    QVector<QStringList> rows;
    rows.reserve(BlockRows);
    m_query.setRecNo(first + 1);
    for (int n = 0; n < BlockRows && !m_query.Eof(); ++n) {
        QStringList values;
        values.reserve(m_query.FieldCount());
        for (int i = 0; i < m_query.FieldCount(); ++i)
            values << m_query.Fields(i)->AsString();
        rows << values;
        m_query.Next();
    }
    if (int(m_blockOrder.size()) >= keptBlocks) {
        m_blocks.erase(m_blockOrder.front());
        m_blockOrder.removeFirst();
    }
    m_blockOrder << first;
    return &(m_blocks[first] = std::move(rows));
}
