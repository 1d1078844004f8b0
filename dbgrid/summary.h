#pragma once
// Summaries of the grid: the named summary groups with their items, the
// default display formats, and the accumulator that collects one summary
// over records (Nulls take no part in sum, minimum, maximum and average;
// the count counts records).
#include "dbgrid/dbcolumn.h"

#include "platform/db/fieldtypes.h"
#include "platform/runtime/exception.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TDataSet;
class TCustomuxDBTreeListControl;
class TuxDBGridSummaryItems;
class TuxDBGridSummaryGroups;

// A group name that is empty or taken.
class EuxSummaryGroupError : public Exception
{
public:
    using Exception::Exception;
};

using TuxSummaryEvent = std::function<void(TuxDBTreeListColumn *Sender, TDataSet *DataSet, double &Value)>;

// The display text of a summary value. dataType is the summed field's type;
// dates and times are written as dates unless the kind is a count.
QString FormatSummary(TuxSummaryType kind, const QString &format, TFieldType dataType, bool isFooter, double value);

// The default float format of a kind, for group rows or the footer.
QString DefaultSummaryFormat(TuxSummaryType kind, bool isFooter);

// The data type a summary is formatted with: the field's date or time type,
// else ftUnknown (also for counts and without a field).
TFieldType SummaryDataType(TuxSummaryType kind, const TField *field);

// One summary collected over records.
class TuxSummaryAccumulator
{
public:
    explicit TuxSummaryAccumulator(TuxSummaryType kind = cstNone) : m_kind(kind) {}

    TuxSummaryType Kind() const { return m_kind; }
    void Reset() { *this = TuxSummaryAccumulator(m_kind); }
    // One record: a Null or Empty value counts for cstCount only.
    void Add(const Variant &value);
    void AddValue(double value);
    // The number a value takes part with: dates as their day number, texts
    // read as numbers; false for Null, Empty, bytes and other texts.
    static bool ValueAsNumber(const Variant &value, double &number);
    // Another accumulator of the same kind (a group's part of its parent).
    void Merge(const TuxSummaryAccumulator &other);

    bool Started() const { return m_started; }
    int RecordCount() const { return m_records; }
    // The finished value: the count, the average of the values, the sum,
    // minimum or maximum; 0 when no value took part.
    double Result() const;

private:
    TuxSummaryType m_kind;
    double m_value = 0;
    bool m_started = false;
    int m_records = 0;
    int m_values = 0;
};

// The footer text of a column for a finished footer accumulator: the kind is
// the column's SummaryFooterType; the field whose date type counts is the one
// named by SummaryFooterField, or the column's own field when that is empty.
QString ColumnSummaryFooterText(const TuxDBTreeListColumn &column, const TuxSummaryAccumulator &footer);

class TuxDBGridSummaryGroup;

// The summaries a group row shows after its text: the group column's own
// summary (formatted, then a blank), then, between the summary group's begin
// and end texts, the items that name no column, joined by the separator (an
// item of kind cstNone adds neither text nor separator). itemValues holds the
// finished value per item of the group; empty when the group node has none.
QString GroupRowSummaryText(const TuxDBTreeListColumn &column, double value, const TuxDBGridSummaryGroup *group,
                            const QList<double> &itemValues, const QString &separator);

class TuxDBGridSummaryItem
{
public:
    explicit TuxDBGridSummaryItem(TuxDBGridSummaryItems *collection) : m_collection(collection) {}

    const QString &ColumnName() const { return m_columnName; }
    void SetColumnName(const QString &value);
    TuxSummaryType SummaryType() const { return m_summaryType; }
    void SetSummaryType(TuxSummaryType value);
    const QString &SummaryField() const { return m_summaryField; }
    void SetSummaryField(const QString &value);
    const QString &SummaryFormat() const { return m_summaryFormat; }
    void SetSummaryFormat(const QString &value);
    TuxSummaryEvent OnSummary;

    void Assign(const TuxDBGridSummaryItem &source);
    TuxDBGridSummaryItems *Collection() const { return m_collection; }

private:
    void changed();
    TuxDBGridSummaryItems *m_collection;
    QString m_columnName;
    TuxSummaryType m_summaryType = cstNone;
    QString m_summaryField;
    QString m_summaryFormat;
};

class TuxDBGridSummaryGroup;

class TuxDBGridSummaryItems
{
public:
    explicit TuxDBGridSummaryItems(TuxDBGridSummaryGroup *group) : m_group(group) {}

    TuxDBGridSummaryGroup *Group() const { return m_group; }
    int Count() const { return int(m_items.size()); }
    TuxDBGridSummaryItem *Item(int index) const;
    TuxDBGridSummaryItem *Add();
    void Delete(int index);
    void Clear();
    void Assign(const TuxDBGridSummaryItems &source);

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    // An item changed: the owning control lays out again.
    void Changed();

private:
    TuxDBGridSummaryGroup *m_group;
    std::vector<std::unique_ptr<TuxDBGridSummaryItem>> m_items;
    int m_updateCount = 0;
    bool m_pending = false;
};

class TuxDBGridSummaryGroup
{
public:
    explicit TuxDBGridSummaryGroup(TuxDBGridSummaryGroups *collection);

    QString BeginSummaryText;
    QString EndSummaryText;
    bool DefaultGroup() const { return m_defaultGroup; }
    void SetDefaultGroup(bool value);
    TuxDBGridSummaryItems *SummaryItems() { return &m_items; }
    const TuxDBGridSummaryItems *SummaryItems() const { return &m_items; }
    void SetSummaryItems(const TuxDBGridSummaryItems &value) { m_items.Assign(value); }
    const QString &Name() const { return m_name; }
    // Raises "Invalidate group name!" for an empty name and "Invalidate group
    // name: duplicate!" for the name of another group of the collection.
    void SetName(const QString &value);
    std::function<void(TuxDBGridSummaryGroup &)> OnNameChanged;

    void Assign(const TuxDBGridSummaryGroup &source);
    TuxDBGridSummaryGroups *Collection() const { return m_collection; }

private:
    friend class TuxDBGridSummaryGroups;
    TuxDBGridSummaryGroups *m_collection;
    TuxDBGridSummaryItems m_items;
    bool m_defaultGroup = false;
    QString m_name;
};

class TuxDBGridSummaryGroups
{
public:
    explicit TuxDBGridSummaryGroups(TCustomuxDBTreeListControl *control = nullptr) : m_control(control) {}

    TCustomuxDBTreeListControl *Control() const { return m_control; }
    int Count() const { return int(m_groups.size()); }
    bool IsEmpty() const { return m_groups.empty(); }
    TuxDBGridSummaryGroup *Item(int index) const;
    // A new group named "SummaryGroup" plus the first free number.
    TuxDBGridSummaryGroup *Add();
    void Delete(int index);
    void Clear();
    void Assign(const TuxDBGridSummaryGroups &source);
    TuxDBGridSummaryGroup *GetDefaultGroup() const;
    // Case-insensitive, as columns name their group.
    TuxDBGridSummaryGroup *FindGroup(const QString &name) const;
    // Every item naming the column oldName (ignoring case) names newName.
    void RenameColumn(const QString &oldName, const QString &newName);

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    // The collection changed: the owning control reloads its data.
    void Changed();
    // An item of a group changed: the owning control lays out again.
    void ItemChanged();
    // While the control's stored design is read nothing is forwarded.
    bool Loading = false;

private:
    TCustomuxDBTreeListControl *m_control;
    std::vector<std::unique_ptr<TuxDBGridSummaryGroup>> m_groups;
    int m_updateCount = 0;
    bool m_pending = false;
};
