#pragma once
// The data-aware column kinds: the kinds of the tree list (treelist/tree/
// tlcolumnkinds*.h) over TuxDBTreeListColumn. The value lives in the bound
// field; the node keeps the field's text. Without a field every kind behaves
// as the data-aware base.
#include "dbgrid/dbcolumn.h"
#include "treelist/tree/tlcolumnkinds.h"
#include "treelist/tree/tlcolumnkindspicture.h"
#include "treelist/tree/tlcolumnkindstext.h"
#include "treelist/tree/tlcolumnkindsvalue.h"
#include "treelist/editors/dblookupedit.h"

// The no-date value of the date editor and of empty date fields.
constexpr double NoDateValue = -700000;

class TuxDBTreeListDropDownColumn : public TuxDropDownColumnKind<TuxDBTreeListColumn>
{
};

class TuxDBTreeListCheckColumn : public TuxCheckColumnKind<TuxDBTreeListColumn>
{
public:
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
    bool IsEditValueEqual(const Variant &value) const override;
};

class TuxDBTreeListImageColumn : public TuxImageColumnKind<TuxDBTreeListDropDownColumn>
{
public:
    // Exports write the descriptions, not the stored values.
    bool ConvertExportValue(Variant &value, bool html) const override;
};

class TuxDBTreeListSpinColumn : public TuxSpinColumnKind<TuxDBTreeListColumn>
{
public:
    // Own limits once assigned, else the field's.
    double MinValue() const override;
    void SetMinValue(double value) override;
    double MaxValue() const override;
    void SetMaxValue(double value) override;
    bool IsMinValueAssigned() const { return m_minAssigned; }
    bool IsMaxValueAssigned() const { return m_maxAssigned; }
    double GetFieldMinValue() const;
    double GetFieldMaxValue() const;
    bool IsFloatField() const;

    TuxValueType EditorValueType() const override { return IsFloatField() ? vtFloat : vtInt; }
    void Assign(const TuxTreeListColumn &source) override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
    bool IsEditValueEqual(const Variant &value) const override;

private:
    bool m_minAssigned = false;
    bool m_maxAssigned = false;
};

class TuxDBTreeListCurrencyColumn : public TuxCurrencyColumnKind<TuxDBTreeListColumn>
{
public:
    bool Nullable() const { return m_nullable; }
    void SetNullable(bool value);
    const QString &NullString() const { return m_nullString; }
    void SetNullString(const QString &value);

    void Assign(const TuxTreeListColumn &source) override;
    void InitEditor(TuxInplaceEdit *editor) override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override;
    bool IsEditValueEqual(const Variant &value) const override;

private:
    bool m_nullable = false;
    QString m_nullString;
};

class TuxDBTreeListDateColumn : public TuxDateColumnKind<TuxDBTreeListDropDownColumn>
{
public:
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
    bool IsEditValueEqual(const Variant &value) const override;
};

// A time edit keeps the date part of the field's value.
class TuxDBTreeListTimeColumn : public TuxTimeColumnKind<TuxDBTreeListColumn>
{
public:
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
    bool IsEditValueEqual(const Variant &value) const override;
};

class TuxDBTreeListMemoColumn : public TuxMemoColumnKind<TuxDBTreeListColumn>
{
public:
    TuxDBTreeListMemoColumn() { SetDisableFilter(true); }
    // Characters of the memo a cell shows; negative: all.
    int MaxDisplayLength = 255;

    QString GetDisplayText(TuxTreeListNode *node) const override;
    bool TextIsFieldText() const override { return false; }
    bool CompareAsValue() const override { return true; }
    bool IsEditValueEqual(const Variant &value) const override;
    void Assign(const TuxTreeListColumn &source) override;
    void RestoreDefaults() override;
};

class TuxDBTreeListPickColumn : public TuxPickColumnKind<TuxDBTreeListDropDownColumn>
{
};
class TuxDBTreeListMRUColumn : public TuxMRUColumnKind<TuxDBTreeListPickColumn>
{
};
class TuxDBTreeListCalcColumn : public TuxCalcColumnKind<TuxDBTreeListDropDownColumn>
{
};
class TuxDBTreeListButtonColumn : public TuxButtonColumnKind<TuxDBTreeListDropDownColumn>
{
};

// An HTML export makes a link of a cell that holds an http, https, ftp,
// mailto or file address; any other text stays text.
class TuxDBTreeListHyperLinkColumn : public TuxHyperLinkColumnKind<TuxDBTreeListColumn>
{
public:
    TuxDBTreeListHyperLinkColumn() { rebuildLinkFont(); }
    // The HTML of a link to the text (escaped), or false when the text is no
    // address that may become a link.
    static bool HTMLLink(const QString &text, QString &html);
    bool ConvertExportValue(Variant &value, bool html) const override;

protected:
    TFont baseLinkFont() const override { return TFont::fromQFont(Font()); }
};

// The picture comes from the field; the node keeps the field's value.
class TuxDBTreeListGraphicColumn : public TuxGraphicColumnKind<TuxDBTreeListColumn>
{
public:
    TuxDBTreeListGraphicColumn() { SetDisableFilter(true); }
    bool KeepsAllValues() const override { return true; }
    bool CompareAsValue() const override { return true; }
    void RestoreDefaults() override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
};

enum TuxBlobKind { bkAuto, bkBlob, bkMemo, bkPict, bkOle };

class TuxDBTreeListBlobColumn : public TuxBlobColumnKind<TuxDBTreeListDropDownColumn>
{
public:
    TuxDBTreeListBlobColumn() { SetDisableFilter(true); }
    TuxBlobKind BlobKind = bkAuto;

    // The column's kind, or by the field's type with bkAuto.
    TuxBlobEditKind EffectiveBlobEditKind() const override;
    // A new paint style reloads the cell texts while the data is open.
    void SetBlobPaintStyle(TuxBlobPaintStyle value) override;
    bool CompareAsValue() const override { return true; }
    QString GetDisplayText(TuxTreeListNode *node) const override;
    bool TextIsFieldText() const override { return false; }
    void Assign(const TuxTreeListColumn &source) override;
    void RestoreDefaults() override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override;
};

// A column on a lookup field: cells show the looked-up text, the editor lists
// the lookup dataset, and filtering compares the key fields' values.
class TuxDBTreeListLookupColumn : public TuxDBTreeListDropDownColumn
{
public:
    TShortCut ClearKey = 0;
    QString ListFieldName;
    int ListFieldIndex = 0;   // stored only
    bool CanDeleteText = false;
    std::function<void(TuxTreeListColumn &Sender, Variant &Value, bool &Accept)> OnCloseUp;

    int ListWidth() const { return DropDownWidth; }
    void SetListWidth(int value) { DropDownWidth = value; }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceLookupEdit::ClassType(); }
    void InitEditor(TuxInplaceEdit *editor) override;
    void ReadRecordValue(TuxDBTreeListControlNode *node) override;
    // The key value a node holds for the column (Null when none).
    Variant GetNodeCellValue(TuxTreeListNode *node) const;
    void Assign(const TuxTreeListColumn &source) override;
    void RestoreDefaults() override;
};

// Each node's cell through the column OnGetReferenceColumn names for it;
// record values are read by that column into this column's cell.
class TuxDBTreeListWrapperColumn : public TuxWrapperColumnKind<TuxDBTreeListColumn>
{
public:
    TuxDBTreeListWrapperColumn() { SetDisableFilter(true); }
    void RestoreDefaults() override
    {
        TuxWrapperColumnKind::RestoreDefaults();
        SetDisableFilter(true);
    }
    void ReadRecordValue(TuxDBTreeListControlNode *node) override
    {
        if (auto *ref = dynamic_cast<TuxDBTreeListColumn *>(GetReferenceColumn(node)))
            lend(*ref, [&] { ref->ReadRecordValue(node); });
        else
            TuxWrapperColumnKind::ReadRecordValue(node);
    }
    bool KeepsAllValues() const override
    {
        const auto *ref = dynamic_cast<const TuxDBTreeListColumn *>(current());
        return ref ? ref->KeepsAllValues() : TuxWrapperColumnKind::KeepsAllValues();
    }
    bool CompareAsValue() const override
    {
        const auto *ref = dynamic_cast<const TuxDBTreeListColumn *>(current());
        return ref ? ref->CompareAsValue() : TuxWrapperColumnKind::CompareAsValue();
    }
    bool TextIsFieldText() const override { return false; }
    QString ValueToText(const Variant &value) const override
    {
        const auto *ref = dynamic_cast<const TuxDBTreeListColumn *>(current());
        return ref ? ref->ValueToText(value) : TuxWrapperColumnKind::ValueToText(value);
    }
    bool IsEditValueEqual(const Variant &value) const override
    {
        const auto *ref = dynamic_cast<const TuxDBTreeListColumn *>(current());
        return ref ? ref->IsEditValueEqual(value) : TuxWrapperColumnKind::IsEditValueEqual(value);
    }
};
