#pragma once
// The grid's column classes: each column kind as the grid uses it. The grid's
// column properties (grouping, summaries, the filter switch) are those of the
// data-aware column base; the check and image classes turn cell texts into the
// texts shown in group rows and filter lists.
#include "dbgrid/dbcolumnkinds.h"

class TuxDBGridButtonColumn : public TuxDBTreeListButtonColumn
{
};
class TuxDBGridDateColumn : public TuxDBTreeListDateColumn
{
};
class TuxDBGridSpinColumn : public TuxDBTreeListSpinColumn
{
};
class TuxDBGridPickColumn : public TuxDBTreeListPickColumn
{
};
class TuxDBGridCalcColumn : public TuxDBTreeListCalcColumn
{
};
class TuxDBGridHyperLinkColumn : public TuxDBTreeListHyperLinkColumn
{
};
class TuxDBGridTimeColumn : public TuxDBTreeListTimeColumn
{
};
class TuxDBGridCurrencyColumn : public TuxDBTreeListCurrencyColumn
{
};
class TuxDBGridMemoColumn : public TuxDBTreeListMemoColumn
{
};
class TuxDBGridMRUColumn : public TuxDBTreeListMRUColumn
{
};

class TuxDBGridCheckColumn : public TuxDBTreeListCheckColumn
{
public:
    const QString &DisplayChecked() const { return m_displayChecked; }
    void SetDisplayChecked(const QString &value) { setAll(m_displayChecked, value); }
    const QString &DisplayUnChecked() const { return m_displayUnChecked; }
    void SetDisplayUnChecked(const QString &value) { setAll(m_displayUnChecked, value); }
    const QString &DisplayNull() const { return m_displayNull; }
    void SetDisplayNull(const QString &value) { setAll(m_displayNull, value); }

    // The text of a state's display text when it is set, else the text itself.
    QString ConvertCellText(const QString &text) const
    {
        const int state = GetCheckState(text);
        const QString &display = state == cbsUnchecked ? m_displayUnChecked
                                 : state == cbsChecked ? m_displayChecked
                                                       : m_displayNull;
        return display.isEmpty() ? text : display;
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxDBGridCheckColumn *>(&source);
        if (!src) {
            TuxDBTreeListCheckColumn::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        TuxDBTreeListCheckColumn::Assign(source);
        SetDisplayChecked(src->m_displayChecked);
        SetDisplayUnChecked(src->m_displayUnChecked);
        SetDisplayNull(src->m_displayNull);
    }
    void RestoreDefaults() override
    {
        TuxDBTreeListCheckColumn::RestoreDefaults();
        m_displayChecked.clear();
        m_displayUnChecked.clear();
        m_displayNull.clear();
    }

private:
    void setAll(QString &member, const QString &value)
    {
        if (member == value)
            return;
        member = value;
        Changed(true);
    }
    QString m_displayChecked, m_displayUnChecked, m_displayNull;
};

class TuxDBGridImageColumn : public TuxDBTreeListImageColumn
{
public:
    // The description of the matching item, else the text.
    QString ConvertCellText(const QString &text) const { return GetDisplayValue(text); }
};

class TuxDBGridGraphicColumn : public TuxDBTreeListGraphicColumn
{
};
class TuxDBGridLookupColumn : public TuxDBTreeListLookupColumn
{
};
class TuxDBGridWrapperColumn : public TuxDBTreeListWrapperColumn
{
};
class TuxDBGridBlobColumn : public TuxDBTreeListBlobColumn
{
};

// ---- default columns by field type -------------------------------------------------------------

// One entry of the table of default column classes: how to make the column
// and the priority of the chooser that set it.
struct TuxDefaultColumnEntry
{
    TuxDBTreeListColumn *(*Create)() = nullptr;
    int Priority = 0;
};
using TuxChooseColumnClass = void (*)(TFieldType dataType, TFieldKind fieldKind, TuxDefaultColumnEntry &entry);

// The grid's chooser: the column kind that suits a data type (priority 1).
void ChooseDefaultColumnClass(TFieldType dataType, TFieldKind fieldKind, TuxDefaultColumnEntry &entry);
// Offers every entry (data types 0 to 21, then the lookup entry) to a chooser;
// an answer of higher priority replaces the entry. The grid's own chooser is
// registered before the first query.
void RegisterDefaultColumnClass(TuxChooseColumnClass chooser);
// Every entry back to the plain grid column of priority 0 (the grid's own
// chooser is then registered again by the next query).
void ResetDefaultColumnClasses();
// A new column of the class the table gives for the field: a lookup field the
// lookup entry, data types 0 to 21 their entry, anything else the plain column.
TuxDBTreeListColumn *GetColumnClassForField(const TField *field);

// Makes the data-aware column classes known to form texts (and so to
// AssignColumns): their names, the data-aware and mask properties they add
// to the tree list's column, the filter switch and their kinds' own
// settings. Every grid calls it when it is made.
void RegisterGridColumnClasses();
