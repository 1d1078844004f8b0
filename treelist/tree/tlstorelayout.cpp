// The layout store of the column-owning control: control values, bands and
// columns written to and read from the registry or an ini file through one
// settings wrapper.
#include "treelist/tree/tlcontrol.h"

#include "platform/runtime/scopeguard.h"
#include "platform/widgets/updatebracket.h"

#include <QStringList>
#include <algorithm>

namespace {

// A leading "\" added, a trailing one removed; an empty path stays empty.
QString normalizedPath(QString path)
{
    if (path.isEmpty())
        return path;
    if (!path.startsWith(QLatin1Char('\\')))
        path.prepend(QLatin1Char('\\'));
    while (path.size() > 1 && path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

QString bandKey(const QString &path, int n)
{
    return path + QStringLiteral("\\Band\\Band") + QString::number(n);
}

QString columnKey(const QString &path, const TuxTreeListColumn *column)
{
    return path + QStringLiteral("\\Columns\\") + column->Name();
}

// Items noted with their stored index, given their new places in that order.
template <typename T>
std::vector<T *> byStoredIndex(std::vector<std::pair<int, T *>> noted)
{
    std::stable_sort(noted.begin(), noted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<T *> items;
    for (const auto &n : noted)
        items.push_back(n.second);
    return items;
}

} // namespace

void TCustomuxTreeListControl::BeginLoadLayout()
{
    BeginUpdate();
    if (GetOptionsEx().contains(aoMultiSort))
        BeginSorting();
}

void TCustomuxTreeListControl::EndLoadLayout()
{
    struct EndUpdateAtEnd
    {
        TCustomuxTreeListControl &tree;
        ~EndUpdateAtEnd() noexcept(false) { tree.EndUpdate(); }
    } end{*this};
    if (GetOptionsEx().contains(aoMultiSort))
        EndSorting();
}

void TCustomuxTreeListControl::LoadControlLayout(TuxRegIniWrapper &store, const QString &path)
{
    SetShowGrid(store.ReadBool(path, QStringLiteral("ShowGrid"), ShowGrid()));
    SetShowPreviewGrid(store.ReadBool(path, QStringLiteral("ShowPreviewGrid"), ShowPreviewGrid()));
    SetBandRowCount(store.ReadInteger(path, QStringLiteral("BandRowCount"), BandRowCount()));
    SetDefaultRowHeight(store.ReadInteger(path, QStringLiteral("DefaultRowHeight"), DefaultRowHeight()));
    const int current = GetOptionsEx().contains(aoAutoHeaderPanelHeight) ? -1 : HeaderPanelRowCount();
    const int rows = store.ReadInteger(path, QStringLiteral("HeaderPanelRowCount"), current);
    if (rows != -1) {
        ClearAutoHeaderPanelHeight();
        SetHeaderPanelRowCount(rows);
    }
}

void TCustomuxTreeListControl::SaveControlLayout(TuxRegIniWrapper &store, const QString &path)
{
    store.WriteBool(path, QStringLiteral("ShowGrid"), ShowGrid());
    store.WriteBool(path, QStringLiteral("ShowPreviewGrid"), ShowPreviewGrid());
    store.WriteInteger(path, QStringLiteral("BandRowCount"), BandRowCount());
    store.WriteInteger(path, QStringLiteral("DefaultRowHeight"), DefaultRowHeight());
    store.WriteInteger(path, QStringLiteral("HeaderPanelRowCount"),
                       GetOptionsEx().contains(aoAutoHeaderPanelHeight) ? -1 : HeaderPanelRowCount());
    for (int n = 0; n < m_bands->Count(); ++n) {
        const TuxTreeListBand *band = m_bands->GetItem(n);
        const QString key = bandKey(path, n);
        store.WriteInteger(key, QStringLiteral("ID"), band->ID());
        store.WriteBool(key, QStringLiteral("Visible"), band->Visible());
        store.WriteInteger(key, QStringLiteral("Index"), n);
        store.WriteInteger(key, QStringLiteral("Width"), band->Width());
    }
}

void TCustomuxTreeListControl::LoadColumnLayout(TuxRegIniWrapper &store, const QString &key, TuxTreeListColumn *column)
{
    column->SetVisible(store.ReadBool(key, QStringLiteral("Visible"), column->Visible()));
    column->SetWidth(store.ReadInteger(key, QStringLiteral("Width"), column->Width()));
    const int sorted = store.ReadInteger(key, QStringLiteral("Sorted"), int(column->Sorted()));
    if (sorted >= csNone && sorted <= csUp)
        column->SetSorted(TuxTreeListColumnSort(sorted));
    column->StoredSortedOrder = store.ReadInteger(key, QStringLiteral("SortedOrder"), -1);
}

void TCustomuxTreeListControl::SaveColumnLayout(TuxRegIniWrapper &store, const QString &key, TuxTreeListColumn *column)
{
    store.WriteInteger(key, QStringLiteral("BandIndex"), column->BandIndex());
    store.WriteInteger(key, QStringLiteral("RowIndex"), column->RowIndex());
    store.WriteInteger(key, QStringLiteral("ColIndex"), column->ColIndex());
    store.WriteBool(key, QStringLiteral("Visible"), column->Visible());
    store.WriteInteger(key, QStringLiteral("Index"), IndexOfColumn(column));
    store.WriteInteger(key, QStringLiteral("Width"), column->Width());
    store.WriteInteger(key, QStringLiteral("Sorted"), int(column->Sorted()));
    const auto sorted = std::find(m_sortedColumns.begin(), m_sortedColumns.end(), column);
    store.WriteInteger(key, QStringLiteral("SortedOrder"),
                       sorted == m_sortedColumns.end() ? -1 : int(sorted - m_sortedColumns.begin()));
    store.WriteInteger(key, QStringLiteral("StoredRowIndex"), column->StoredRowIndex());
}

void TCustomuxTreeListControl::LoadLayout(TuxRegIniWrapper &store, const QString &rawPath)
{
    const QString path = normalizedPath(rawPath);
    BeginLoadLayout();
    struct EndAtEnd
    {
        TCustomuxTreeListControl &tree;
        int exceptions = std::uncaught_exceptions();
        ~EndAtEnd() noexcept(false)
        {
            if (std::uncaught_exceptions() > exceptions) {
                try {
                    tree.EndLoadLayout();
                } catch (...) {
                }
            } else {
                tree.EndLoadLayout();
            }
        }
    } end{*this};

    LoadControlLayout(store, path);

    // Bands, found again by their ID.
    std::vector<std::pair<int, TuxTreeListBand *>> bands;
    for (int n = 0, count = m_bands->Count(); n < count; ++n) {
        const QString key = bandKey(path, n);
        const int id = store.ReadInteger(key, QStringLiteral("ID"), -1);
        if (id == -1)
            continue;
        TuxTreeListBand *band = nullptr;
        for (int i = 0; i < m_bands->Count() && !band; ++i)
            if (m_bands->GetItem(i)->ID() == id)
                band = m_bands->GetItem(i);
        if (!band)
            continue;
        band->SetVisible(store.ReadBool(key, QStringLiteral("Visible"), band->Visible()));
        band->SetWidth(store.ReadInteger(key, QStringLiteral("Width"), band->Width()));
        bands.emplace_back(store.ReadInteger(key, QStringLiteral("Index"), band->Index()), band);
    }
    const std::vector<TuxTreeListBand *> bandOrder = byStoredIndex(bands);
    for (size_t k = 0; k < bandOrder.size(); ++k)
        if (bandOrder[k]->Fixed() == bfNone)
            bandOrder[k]->SetIndex(int(k));

    // Columns, found again by their names.
    std::vector<std::pair<int, TuxTreeListColumn *>> columns;
    const std::vector<TuxTreeListColumn *> current = m_columns;
    for (TuxTreeListColumn *column : current) {
        const QString key = columnKey(path, column);
        LoadColumnLayout(store, key, column);
        columns.emplace_back(store.ReadInteger(key, QStringLiteral("Index"), IndexOfColumn(column)), column);
    }
    const std::vector<TuxTreeListColumn *> columnOrder = byStoredIndex(columns);
    for (size_t k = 0; k < columnOrder.size(); ++k)
        columnOrder[k]->SetIndex(int(k));

    BeginLayoutLoading();
    {
        const auto endLoading = onScopeExit([this] { EndLayoutLoading(); });
        const std::vector<TuxTreeListColumn *> ordered = m_columns;
        for (TuxTreeListColumn *column : ordered) {
            const QString key = columnKey(path, column);
            column->SetBandIndex(store.ReadInteger(key, QStringLiteral("BandIndex"), column->BandIndex()));
            column->SetRowIndex(store.ReadInteger(key, QStringLiteral("RowIndex"), column->RowIndex()));
            column->m_storedRowIndex =
                std::max(store.ReadInteger(key, QStringLiteral("StoredRowIndex"), column->StoredRowIndex()), 0);
        }
    }
    for (TuxTreeListColumn *column : std::vector<TuxTreeListColumn *>(m_columns))
        ColumnChanged(column);
    if (GetOptionsEx().contains(aoMultiSort))
        RebuildSortedColumns();
}

void TCustomuxTreeListControl::SaveLayout(TuxRegIniWrapper &store, const QString &rawPath)
{
    const QString path = normalizedPath(rawPath);
    if (store.IniFile()) {
        // Only this control's own section and its sub-sections: a section
        // that merely begins with the same name (Grid1 and Grid10 on one
        // form) belongs to another control.
        QStringList sections;
        store.ReadSections(sections);
        for (const QString &section : sections)
            if (section == path || section.startsWith(path + QLatin1Char('\\')))
                store.EraseSection(section);
    }
    SaveControlLayout(store, path);
    for (TuxTreeListColumn *column : m_columns)
        SaveColumnLayout(store, columnKey(path, column), column);
}

void TCustomuxTreeListControl::LoadStoredLayout()
{
    if (m_storedLayoutLoaded)
        return;
    m_storedLayoutLoaded = true;
    if (GetOptions().contains(aoStoreToRegistry) && !RegistryPath.isEmpty())
        LoadFromRegistry(RegistryPath);
    if (GetOptions().contains(aoStoreToIniFile) && !IniFileName.isEmpty())
        LoadFromIniFile(IniFileName);
}

void TCustomuxTreeListControl::SaveStoredLayout()
{
    if (m_storedLayoutSaved)
        return;
    m_storedLayoutSaved = true;
    if (GetOptions().contains(aoStoreToRegistry) && !RegistryPath.isEmpty())
        SaveToRegistry(RegistryPath);
    if (GetOptions().contains(aoStoreToIniFile) && !IniFileName.isEmpty())
        SaveToIniFile(IniFileName);
}
