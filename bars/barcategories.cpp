#include "bars/barcategories.h"
#include "bars/baritem.h"
#include "bars/barmanager.h"

void TuxBarManagerCategories::SetName(int index, const QString &name)
{
    if (index < 0 || index >= Count())
        return;
    m_names[index] = name;
    m_manager->Modified();
}

int TuxBarManagerCategories::IndexOf(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TuxBarManagerCategories::Add(const QString &name)
{
    m_names.append(name);
    m_records.emplace_back();
    m_manager->Modified();
    return Count() - 1;
}

void TuxBarManagerCategories::renumber(int from, int to)
{
    for (int i = 0; i < m_manager->GetItemCount(); ++i) {
        TuxBarItem *item = m_manager->GetItem(i);
        if (item->Category() == from)
            item->SetCategoryRaw(to);
    }
}

void TuxBarManagerCategories::Insert(int index, const QString &name)
{
    index = std::clamp(index, 0, Count());
    for (int c = Count() - 1; c >= index; --c)
        renumber(c, c + 1);
    m_names.insert(index, name);
    m_records.insert(m_records.begin() + index, std::nullopt);
    m_manager->Modified();
}

void TuxBarManagerCategories::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    std::vector<TuxBarItem *> doomed;
    for (int i = 0; i < m_manager->GetItemCount(); ++i)
        if (m_manager->GetItem(i)->Category() == index)
            doomed.push_back(m_manager->GetItem(i));
    for (TuxBarItem *item : doomed)
        delete item;
    for (int c = index + 1; c < Count(); ++c)
        renumber(c, c - 1);
    m_names.removeAt(index);
    m_records.erase(m_records.begin() + index);
    if (m_names.isEmpty())
        Add(uxBarResString(39101));
    m_manager->Modified();
}

void TuxBarManagerCategories::Exchange(int a, int b)
{
    if (a < 0 || a >= Count() || b < 0 || b >= Count() || a == b)
        return;
    renumber(a, -1000);
    renumber(b, a);
    renumber(-1000, b);
    m_names.swapItemsAt(a, b);
    std::swap(m_records[a], m_records[b]);
    m_manager->Modified();
}

void TuxBarManagerCategories::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    renumber(from, -1000);
    if (from < to)
        for (int c = from + 1; c <= to; ++c)
            renumber(c, c - 1);
    else
        for (int c = from - 1; c >= to; --c)
            renumber(c, c + 1);
    renumber(-1000, to);
    m_names.move(from, to);
    auto rec = std::move(m_records[from]);
    m_records.erase(m_records.begin() + from);
    m_records.insert(m_records.begin() + to, std::move(rec));
    m_manager->Modified();
}

void TuxBarManagerCategories::SetNamesRaw(const QStringList &names)
{
    m_names = names;
    m_records.assign(names.size(), std::nullopt);
}

TuxBarCategoryRecord *TuxBarManagerCategories::Record(int index)
{
    if (index < 0 || index >= Count() || !m_records[index])
        return nullptr;
    return &*m_records[index];
}

const TuxBarCategoryRecord *TuxBarManagerCategories::Record(int index) const
{
    if (index < 0 || index >= Count() || !m_records[index])
        return nullptr;
    return &*m_records[index];
}

TuxBarCategoryRecord &TuxBarManagerCategories::EnsureRecord(int index)
{
    if (!m_records[index])
        m_records[index] = TuxBarCategoryRecord();
    return *m_records[index];
}
