#pragma once
// The editors in which the custom filter dialog takes a column's values: each
// column kind's editor as a plain child window of the dialog, and the
// conversions between such an editor and a filter value.
#include "platform/runtime/variant.h"
#include "treelist/editors/calcedit.h"
#include "treelist/editors/currencyedit.h"
#include "treelist/editors/dateedit.h"
#include "treelist/editors/dblookupedit.h"
#include "treelist/editors/imageedit.h"
#include "treelist/editors/pickedit.h"
#include "treelist/editors/spinedit.h"
#include "treelist/editors/textedit.h"
#include "treelist/editors/timeedit.h"

class TuxDBTreeListColumn;

// The text editor of the kinds without their own filter editor.
class TCustomuxFilterEdit : public TuxInplaceTextEdit
{
public:
    explicit TCustomuxFilterEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};
class TCustomuxFilterDateEdit : public TuxInplaceDateEdit
{
public:
    explicit TCustomuxFilterDateEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};
// Check and image columns.
class TCustomuxFilterImageEdit : public TuxInplaceImageEdit
{
public:
    explicit TCustomuxFilterImageEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};
// Pick and MRU columns: the column's items to choose from.
class TCustomuxFilterPickEdit : public TuxInplacePickEdit
{
public:
    explicit TCustomuxFilterPickEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};
// Calc columns: the calculator to work the value out (the value is its text).
class TCustomuxFilterCalcEdit : public TuxInplaceCalcEdit
{
public:
    explicit TCustomuxFilterCalcEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};
class TCustomuxFilterSpinEdit : public TuxInplaceSpinEdit
{
public:
    explicit TCustomuxFilterSpinEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};
class TCustomuxFilterTimeEdit : public TuxInplaceTimeEdit
{
public:
    explicit TCustomuxFilterTimeEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};
class TCustomuxFilterCurrencyEdit : public TuxInplaceCurrencyEdit
{
public:
    explicit TCustomuxFilterCurrencyEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};

// Lookup columns: the lookup list of the column's field, keeping the chosen
// key to itself (the filter compares keys; the record's key fields stay).
class TCustomuxFilterLookupEdit : public TuxInplaceLookupEdit
{
public:
    explicit TCustomuxFilterLookupEdit(QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};

// A filter editor for the column, prepared with the column's settings
// (lists, formats, ranges), writable, and without the column's callbacks.
TuxInplaceEdit *CreateFilterEditor(TuxDBTreeListColumn *column, QWidget *parent);
// The filter value and the text shown for it.
void GetFilterEditorValue(TuxDBTreeListColumn *column, TuxInplaceEdit *editor, Variant &value, QString &text);
void SetFilterEditorValue(TuxDBTreeListColumn *column, TuxInplaceEdit *editor, const Variant &value);
