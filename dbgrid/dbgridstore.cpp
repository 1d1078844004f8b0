// The grid's additions to the saved layout: the group level of each column,
// the four Show flags, applied with one rebuild at the end, and (registry
// only) the filter as the binary value "Filter".
#include "dbgrid/dbgrid.h"
#include "dbgrid/gridfilter.h"

#include <algorithm>

namespace {

QString columnSection(const QString &path, const TuxTreeListColumn *column)
{
    return path + QStringLiteral("\\") + column->Name();
}

} // namespace

void TCustomuxDBGrid::LoadLayout(TuxRegIniWrapper &store, const QString &path)
{
    BeginGroupUpdate();
    BeginUpdate();
    struct End
    {
        TCustomuxDBGrid *g;
        ~End()
        {
            g->EndUpdate();
            g->EndGroupUpdate();
        }
    } end{this};
    TCustomuxDBTreeListControl::LoadLayout(store, path);
    // The stored levels, in level order; columns the layout does not name keep
    // theirs, names the grid does not have are ignored.
    std::vector<std::pair<int, TuxDBTreeListColumn *>> levels;
    for (int i = 0; i < GetColumnCount(); ++i) {
        TuxDBTreeListColumn *c = DBColumn(i);
        if (!c)
            continue;
        const int index = store.ReadInteger(columnSection(path, c), QStringLiteral("GroupIndex"), c->GroupIndex());
        if (index >= 0)
            levels.emplace_back(index, c);
    }
    std::stable_sort(levels.begin(), levels.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    while (GetGroupColumnCount() > 0)
        RemoveGroupColumn(GetGroupColumnCount() - 1);
    for (const auto &[index, column] : levels)
        AddGroupColumn(GetGroupColumnCount(), column);
    SetShowGroupPanel(store.ReadBool(path, QStringLiteral("ShowGroupPanel"), ShowGroupPanel()));
    SetShowNewItemRow(store.ReadBool(path, QStringLiteral("ShowNewItemRow"), ShowNewItemRow()));
    SetShowRowFooter(store.ReadBool(path, QStringLiteral("ShowRowFooter"), ShowRowFooter()));
    SetShowSummaryFooter(store.ReadBool(path, QStringLiteral("ShowSummaryFooter"), ShowSummaryFooter()));
    // Last: a damaged value raises "Stream-Read-Fehler" and leaves the filter as it was.
    const int size = store.ReadBinaryData(path, QStringLiteral("Filter"), 0, nullptr);
    if (size > 0) {
        QByteArray bytes(size, Qt::Uninitialized);
        bytes.truncate(store.ReadBinaryData(path, QStringLiteral("Filter"), size, bytes.data()));
        Filter().LoadFromBytes(bytes);
    }
}

void TCustomuxDBGrid::SaveLayout(TuxRegIniWrapper &store, const QString &path)
{
    TCustomuxDBTreeListControl::SaveLayout(store, path);
    for (int i = 0; i < GetColumnCount(); ++i)
        if (TuxDBTreeListColumn *c = DBColumn(i))
            store.WriteInteger(columnSection(path, c), QStringLiteral("GroupIndex"), c->GroupIndex());
    store.WriteBool(path, QStringLiteral("ShowGroupPanel"), ShowGroupPanel());
    store.WriteBool(path, QStringLiteral("ShowNewItemRow"), ShowNewItemRow());
    store.WriteBool(path, QStringLiteral("ShowRowFooter"), ShowRowFooter());
    store.WriteBool(path, QStringLiteral("ShowSummaryFooter"), ShowSummaryFooter());
    if (store.Registry()) {
        const QByteArray bytes = Filter().SaveToBytes();
        store.WriteBinaryData(path, QStringLiteral("Filter"), int(bytes.size()), bytes.constData());
    }
}
