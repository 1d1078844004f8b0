#pragma once
// The manager's category list. Items hold plain indexes into it, so every
// structural change renumbers the items of the categories it moves.
#include "bars/bartypes.h"
#include <QStringList>
#include <optional>
#include <vector>

class TuxBarManager;

// The record a category gets on its first change.
struct TuxBarCategoryRecord
{
    TuxBarItemVisible ItemsVisible = ivAlways;
    int LoadedItemsVisible = -1;   // -1: nothing parked
    bool Visible = true;
};

class TuxBarManagerCategories
{
public:
    explicit TuxBarManagerCategories(TuxBarManager *manager) : m_manager(manager) {}

    int Count() const { return int(m_names.size()); }
    const QString &operator[](int index) const { return m_names.at(index); }
    void SetName(int index, const QString &name);
    int IndexOf(const QString &name) const;
    int Add(const QString &name);
    void Insert(int index, const QString &name);
    // Destroys the items of the category; an emptied list gets "Standard" again.
    void Delete(int index);
    void Exchange(int a, int b);
    void Move(int from, int to);
    // Replaces the names without renumbering (reading a stored design).
    void SetNamesRaw(const QStringList &names);
    const QStringList &Names() const { return m_names; }

    TuxBarCategoryRecord *Record(int index);
    const TuxBarCategoryRecord *Record(int index) const;
    TuxBarCategoryRecord &EnsureRecord(int index);

private:
    void renumber(int from, int to);
    TuxBarManager *m_manager;
    QStringList m_names;
    std::vector<std::optional<TuxBarCategoryRecord>> m_records;
};
