#pragma once
// The data-aware column (bound to one dataset field by name), the record node
// that keeps a record's key, preview text and raw field values beside the
// texts, and the mask column.
#include "dbgrid/cellvalue.h"
#include "dbgrid/rowdata.h"
#include "treelist/tree/tlcolumn.h"
#include "treelist/tree/tlnode.h"

#include "platform/db/field.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCustomuxDBTreeListControl;

enum TuxSummaryType { cstNone, cstSum, cstMin, cstMax, cstCount, cstAvg };

// Bits of TNodeVariantData::AssignedValues.
enum : uint8_t { nvdValue = 0x01, nvdLookupValue = 0x02 };

// The raw values of one cell of a record node.
struct TNodeVariantData
{
    uint8_t AssignedValues = 0;
    Variant Value = Variant::Null();
    Variant LookupValue = Variant::Null();
};

// A record node: the record's key value, and in one block (TRowData) the raw
// values of the cells that keep one, the cell texts and the preview text.
// While the control reads a record into the node the values and texts are
// collected beside it and packed once at the end (BeginFill, EndFill). It is
// no text node: it has no text list and no image indexes of its own (the
// control's events give those).
class TuxDBTreeListControlNode : public TuxTreeListNode
{
public:
    explicit TuxDBTreeListControlNode(TCustomuxTreeList *owner) : TuxTreeListNode(owner) {}
    ~TuxDBTreeListControlNode() override;

    TCellValue KeyValue = Variant::Null();
    // The preview text (most nodes have none).
    QString PreviewText() const;
    void SetPreviewText(const QString &text);

    // The cell texts (the control reads and writes them). A text the node
    // does not hold is empty.
    QString TextAt(int index) const;
    QStringList TextList() const;
    int TextCount() const;
    bool HasTexts() const { return TextCount() > 0; }
    void SetTextAt(int index, const QString &text);
    void AssignTexts(const QStringList &texts);

    // The stored values of a column data index (all empty when none).
    TNodeVariantData GetVariantData(int index) const;
    // The stored raw value of a column data index; false when it has none.
    bool StoredValue(int index, Variant &value) const;
    // Whether the cell's text is the one its field shows of its stored value
    // (the node keeps the value only).
    bool TextFromValue(int index, Variant &value) const;
    void SetVariantData(int index, const TNodeVariantData &data);
    // Stores a value whose text is the field's text of it (the text itself
    // is not kept); key: the value is the node's key, kept once.
    void SetValueWithText(int index, const Variant &value, bool key);
    // The cell's text is held from now on (a text made of the value is no more).
    void KeepText(int index);
    // While the node is filled: the cell keeps this text and no value, as
    // after setting its string and values without any (straight into what
    // is collected, which a million-row load does for most of its cells).
    void FillText(int index, const QString &text);
    // The same for a text of Latin-1 bytes, which the block takes as they
    // are (a text of a page of rows, without a QString in between).
    void FillLatin1(int index, QLatin1StringView text);
    // The same for an empty cell whose value is Null: no text, the value Null.
    void FillNull(int index);
    // Removes the values of the index; those of higher indexes move down one.
    void DeleteVariantData(int index);
    size_t ValueCount() const;
    // Texts and values of column oldIndex go to newIndex, those between
    // move up or down one (a column moved to another place).
    void MoveColumnData(int oldIndex, int newIndex);
    // The bytes the node's block takes.
    size_t RowBytes() const { return m_row.byteSize(); }

    // Reading a record into the node: values and texts set in between are
    // collected and written into the block at the end (one allocation).
    void BeginFill();
    // The same, the control naming its key field (the cells of that field
    // then know they are the key's without asking the control).
    void BeginFill(const TField *keyField);
    void EndFill();
    bool Filling() const;
    // While filled after BeginFill(keyField): that field.
    bool FillKeyField(const TField *&keyField) const;

    // Deletes the record of the node (the grid's nodes know how).
    virtual void DeleteRecord() {}

private:
    // The stored value of a column data index, also while the node is filled.
    bool FindStoredValue(int index, TRowValue &v) const;

    TRowData m_row;
};

class TuxDBTreeListColumn : public TuxTreeListColumn
{
public:
    TuxDBTreeListColumn();
    ~TuxDBTreeListColumn() override;

    using TColumnGetText = std::function<void(TuxDBTreeListColumn &Sender, TuxTreeListNode *ANode, QString &AText)>;

    bool DisableGrouping() const { return m_disableGrouping; }
    void SetDisableGrouping(bool value);
    const QString &FieldName() const { return m_fieldName; }
    virtual void SetFieldName(const QString &name);
    TField *Field() const { return m_field; }
    // Drops the field reference (the dataset frees its fields).
    void ForgetField() { m_field = nullptr; }
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int value);
    // Stored directly by the control that keeps the group list.
    void StoreGroupIndex(int value) { m_groupIndex = value; }

    TuxSummaryType SummaryType() const { return m_summaryType; }
    void SetSummaryType(TuxSummaryType value);
    TuxSummaryType SummaryFooterType() const { return m_summaryFooterType; }
    void SetSummaryFooterType(TuxSummaryType value);
    bool SortBySummary() const { return m_sortBySummary && m_summaryType != cstNone; }
    void SetSortBySummary(bool value) { m_sortBySummary = value && m_summaryType != cstNone; }
    QString SummaryFormat, SummaryFooterFormat, SummaryField, SummaryFooterField, SummaryGroupName;
    TColumnGetText OnGetText;
    // A value of a group summary or of the footer summary before it is collected.
    using TSummaryValueEvent = std::function<void(TuxDBTreeListColumn *Sender, TDataSet *DataSet, double &Value)>;
    TSummaryValueEvent OnSummary, OnSummaryFooter;

    TCustomuxDBTreeListControl *GetOwnerControl() const;

    // Reads the current record's value and text into the node.
    virtual void ReadRecordValue(TuxDBTreeListControlNode *node);
    virtual bool KeepsAllValues() const { return false; }
    virtual bool CompareAsValue() const { return false; }
    // Whether the cell text is the field's text of its value (the column
    // shows neither a text of its own making nor a converted one): a node
    // then keeps numbers and dates as values only.
    virtual bool TextIsFieldText() const { return true; }
    virtual QString ValueToText(const Variant &value) const;
    virtual bool IsEditValueEqual(const Variant &value) const;
    virtual bool IsValidChar(QChar key) const;
    // Variant type the filter dialog converts typed values to.
    int GetFilterVarType() const;
    void NotifyFieldChanged(bool allColumns);

    // Overrides of the tree-list column.
    void Assign(const TuxTreeListColumn &source) override;
    // Renames the summary items that name the column, then tells the listener.
    void SetName(const QString &name) override;
    void RestoreDefaults() override;
    QString GetDisplayText(TuxTreeListNode *node) const override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
    void SetIndex(int index) override;
    TAlignment GetDefaultAlignment() const override;
    QString GetDefaultCaption() const override;
    int GetDefaultMaxLength() const override;
    bool GetDefaultReadOnly() const override;
    int GetDefaultWidth() const override;
    // How often the default width was measured (the caption's text shaped).
    int DefaultWidthMeasures() const { return m_widthMemo.measures; }

    // Binds the field without the checks of SetFieldName (the control does).
    void bindField(TField *field) { m_field = field; }

private:
    friend class TCustomuxDBTreeListControl;
    bool m_disableGrouping = false;
    QString m_fieldName;
    TField *m_field = nullptr;
    int m_groupIndex = -1;
    TuxSummaryType m_summaryType = cstNone;
    TuxSummaryType m_summaryFooterType = cstNone;
    bool m_sortBySummary = false;
    // The default width and what it was measured from: while a column is set
    // up its properties change many times and each change asks for the
    // width again, but its caption, fonts and field seldom change, and each
    // measure shapes the caption's text.
    struct TWidthMemo
    {
        QString caption;
        TFontFace header, body;
        std::optional<QFont> ownFont;
        int digits = -1;
        int width = -1;
        int measures = 0;
    };
    mutable TWidthMemo m_widthMemo;
};

// A data-aware column with an edit mask: its own, else the field's.
class TuxDBTreeListMaskColumn : public TuxDBTreeListColumn
{
public:
    QString EditMask() const;
    void SetEditMask(const QString &mask);
    bool IsEditMaskAssigned() const { return m_maskAssigned; }
    bool IgnoreMaskBlank = false;

    void Assign(const TuxTreeListColumn &source) override;
    void RestoreDefaults() override;
    const TuxInplaceEditClass &GetEditorClass() const override;
    void InitEditor(TuxInplaceEdit *editor) override;
    bool IsEditValueEqual(const Variant &value) const override;

private:
    QString m_editMask;
    bool m_maskAssigned = false;
};

// Frees a node, or the highest ancestor that has no other descendant.
void FreeNodeUpward(TuxTreeListNode *node);
