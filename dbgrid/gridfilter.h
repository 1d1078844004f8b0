#pragma once
// The grid's filter: a criteria tree of column conditions that the user
// builds from each column's list of values (all, custom, blanks, non-blanks,
// or one value). In load-all mode the grid shows only the records that pass;
// with AutoDataSetFilter the filter text also becomes the dataset's Filter.
#include "dbgrid/gridcriteria.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class TCustomuxDBGrid;
class TDataSet;

enum class TuxDBGridFilterStatus { fsAuto, fsNone, fsAlways };

// The values of a column's filter list: display text and value.
class TuxDBGridFilterValues
{
public:
    struct Entry
    {
        QString Text;
        Variant Value;
    };

    bool AnsiSort = false;
    bool CaseInsensitive = false;
    int MaxCount = 1000;

    void Clear() { m_entries.clear(); }
    int Count() const { return int(m_entries.size()); }
    const Entry &At(int index) const { return m_entries[index]; }
    // Sorted and distinct, at most MaxCount values (the load-all way).
    void AddSorted(const Variant &value, const QString &text);
    // In the order given (values from the enumeration event).
    void Append(const Variant &value, const QString &text) { m_entries.append({text, value}); }

private:
    int compare(const Variant &a, const Variant &b) const;
    QList<Entry> m_entries;
};

// What the filter holds for a column.
enum TuxColumnFilterKind { cfkNone = 0, cfkBlanks, cfkNonBlanks, cfkValue, cfkCustom };

class TuxDBGridFilter
{
public:
    explicit TuxDBGridFilter(TCustomuxDBGrid *grid);
    virtual ~TuxDBGridFilter();

    TCustomuxDBGrid *Grid() const { return m_grid; }
    TuxDBGridCriteria &Criteria() { return m_criteria; }
    const TuxDBGridCriteria &Criteria() const { return m_criteria; }

    bool Active() const { return m_active; }
    void SetActive(bool value);
    bool AutoDataSetFilter() const { return m_autoDataSetFilter; }
    void SetAutoDataSetFilter(bool value);
    bool CaseInsensitive() const { return m_caseInsensitive; }
    void SetCaseInsensitive(bool value);
    TuxDBGridFilterStatus FilterStatus() const { return m_filterStatus; }
    void SetFilterStatus(TuxDBGridFilterStatus value);
    int DropDownCount = 12;
    int DropDownWidth = 0;
    int MaxDropDownCount = 1000;

    virtual QString GetDisplayText() const { return m_criteria.GetDisplayText(); }
    virtual QString GetFilterText() const { return m_criteria.GetFilterText(); }
    virtual void FilterByValue(TuxDBTreeListColumn *column, const Variant &value, const QString &displayText);
    virtual void FilterByBlanks(TuxDBTreeListColumn *column, bool nonBlanks);
    virtual void Clear();
    virtual bool HasColumnFilter(TuxDBTreeListColumn *column) const;
    bool IsEmpty() const { return m_criteria.Root()->GetCount() == 0; }
    virtual void ClearColumnFilter(TuxDBTreeListColumn *column);
    // The custom filter dialog for the column; true when confirmed.
    virtual bool CustomFilter(TuxDBTreeListColumn *column);

    TuxColumnFilterKind GetColumnFilterKind(TuxDBTreeListColumn *column, Variant &value) const;
    bool EvaluateNode(TuxTreeListNode *node) const { return m_criteria.EvaluateNode(node); }

    // The entries of a column's list: "(All)", "(Custom...)", "(Blanks)" and
    // "(NonBlanks)" when some value is empty, then the values; values holds
    // the values of the entries after the fixed ones.
    QStringList FilterListItems(TuxDBTreeListColumn *column, TuxDBGridFilterValues &values) const;
    // The entry to preselect in that list (-1: none).
    int FilterListSelection(TuxDBTreeListColumn *column, const QStringList &items,
                            const TuxDBGridFilterValues &values) const;
    // Applies the choice of an entry of that list.
    void ChooseFilterListItem(TuxDBTreeListColumn *column, int index, const QStringList &items,
                              const TuxDBGridFilterValues &values);

    // The layout value "Filter": the published settings and the criteria
    // stream in our own framing. Reading a damaged value raises EReadError
    // "Stream-Read-Fehler" and changes nothing.
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray &bytes);

    // The values and texts (by column index) of the records the filter took
    // out of the load-all grid; the filter lists offer them too.
    using HeldRecord = std::vector<std::pair<Variant, QString>>;
    std::vector<HeldRecord> &HeldAside() { return m_heldAside; }

private:
    std::vector<HeldRecord> m_heldAside;
    TCustomuxDBGrid *m_grid;
    TuxDBGridCriteria m_criteria;
    bool m_active = false;
    bool m_autoDataSetFilter = false;
    bool m_caseInsensitive = false;
    TuxDBGridFilterStatus m_filterStatus = TuxDBGridFilterStatus::fsAuto;
};

// The texts of the fixed entries of the filter list.
QString FilterAllText();
QString FilterCustomText();
QString FilterBlanksText();
QString FilterNonBlanksText();
