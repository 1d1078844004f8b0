#pragma once
// Columns of the tree list: header, place in the band layout, width rules, sort
// mark and the editor defaults of their cells. Cell values are not kept here:
// a cell is (node, column data index) and goes through the control.
#include "treelist/editors/textedit.h"
#include "treelist/tree/tloptions.h"

#include <QChar>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QObject;
class TCustomuxTreeListControl;
class TuxTreeListNode;
class TuxTreeListColumn;
struct TuxTreeListCellViewData;

// Custom drawing of a cell and of a column header; a handler that paints the
// whole cell itself sets done.
using TuxTLCustomDrawCell = std::function<void(TCustomuxTreeListControl &Sender, TCanvas &ACanvas, const TRect &ARect,
                                               TuxTreeListNode *ANode, TuxTreeListColumn *AColumn, bool ASelected,
                                               bool AFocused, bool ANewItemRow, QString &AText, TColor &AColor,
                                               TFont &AFont, TAlignment &AAlignment, bool &ADone)>;
using TuxTLCustomDrawHeader = std::function<void(TCustomuxTreeListControl &Sender, TuxTreeListColumn *AColumn,
                                                 TCanvas &ACanvas, const TRect &ARect, QString &AText, TColor &AColor,
                                                 TFont &AFont, TAlignment &AAlignment, TuxTreeListColumnSort &ASorted,
                                                 bool &ADone)>;

// Bits of TuxTreeListColumn::AssignedValues.
enum TuxColumnAssignedValue : unsigned {
    cavAlignment = 1, cavCaption = 2, cavReadOnly = 4, cavWidth = 8, cavColor = 16, cavFont = 32, cavMaxLength = 64
};

class TuxTreeListColumn
{
public:
    TuxTreeListColumn();
    virtual ~TuxTreeListColumn();
    TuxTreeListColumn(const TuxTreeListColumn &) = delete;
    TuxTreeListColumn &operator=(const TuxTreeListColumn &) = delete;

    TCustomuxTreeListControl *TreeList() const { return m_treeList; }
    void SetTreeList(TCustomuxTreeListControl *treeList);
    const QString &Name() const { return m_name; }
    // Raises on a duplicate name in the control; data-aware columns also
    // rename what refers to them by name.
    virtual void SetName(const QString &name);
    std::function<void(TuxTreeListColumn &)> OnNameChanged;
    // The component that owns the column for streaming; nullptr: its control.
    QObject *Owner() const { return m_owner; }
    void SetOwner(QObject *owner) { m_owner = owner; }

    // Properties that answer a default until assigned.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    QString Caption() const;
    void SetCaption(const QString &value);
    int MaxLength() const;
    void SetMaxLength(int value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    TColor Color() const;
    void SetColor(TColor value);
    int Width() const { return m_width; }
    void SetWidth(int value);
    QFont Font() const;
    void SetFont(const QFont &font);
    void SyncFont();
    void SyncDefaultWidth();
    unsigned AssignedValues() const { return m_assignedValues; }

    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase value);
    bool DisableCaption() const { return m_disableCaption; }
    void SetDisableCaption(bool value);
    bool DisableCustomizing() const { return m_disableCustomizing; }
    void SetDisableCustomizing(bool value);
    bool DisableDragging() const { return m_disableDragging; }
    void SetDisableDragging(bool value) { m_disableDragging = value; }
    bool DisableEditor() const { return m_disableEditor; }
    void SetDisableEditor(bool value) { m_disableEditor = value; }
    bool DisableFilter() const { return m_disableFilter; }
    void SetDisableFilter(bool value);
    // The picture in the header; a null image is none.
    const QImage &HeaderGlyph() const { return m_headerGlyph; }
    void SetHeaderGlyph(const QImage &image);
    TAlignment HeaderAlignment() const { return m_headerAlignment; }
    void SetHeaderAlignment(TAlignment value);
    int MinWidth() const { return m_minWidth; }
    void SetMinWidth(int value);
    bool OEMConvert() const { return m_oemConvert; }
    void SetOEMConvert(bool value);
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar value);
    bool Sizing() const { return m_sizing; }
    void SetSizing(bool value);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool value) { m_tabStop = value; }
    TTextLayout VertAlignment() const { return m_vertAlignment; }
    void SetVertAlignment(TTextLayout value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    int HeaderMaxLineCount() const { return m_headerMaxLineCount; }
    void SetHeaderMaxLineCount(int value);

    // Place in the band layout.
    int BandIndex() const { return m_bandIndex; }
    void SetBandIndex(int value);
    int RowIndex() const;
    void SetRowIndex(int value);
    int StoredRowIndex() const { return m_storedRowIndex; }
    int ColIndex() const;
    void SetColIndex(int value);

    // Sorting.
    TuxTreeListColumnSort Sorted() const { return m_sorted; }
    void SetSorted(TuxTreeListColumnSort value);
    int GetSortedOrder() const;
    int StoredSortedOrder = -1;
    int ForcedIndex = -1;
    TuxTreeListNode *CurrentNode = nullptr;

    std::function<void(TuxTreeListColumn &)> OnChange;
    std::function<void(TuxTreeListColumn &, QString &errorText, bool &accept)> OnValidate;
    TuxTLCustomDrawCell OnCustomDrawCell;
    TuxTLCustomDrawHeader OnCustomDrawColumnHeader;

    // ---- the in-place editor of the column's cells and cell painting ----
    // The editor kind that edits and paints the cells.
    virtual const TuxInplaceEditClass &GetEditorClass() const;
    // The view data the cells are painted from (made by the editor class on first use).
    virtual TuxEditViewData *GetViewData();
    virtual void InitEditor(TuxInplaceEdit *editor);
    virtual void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value);
    virtual void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value);
    virtual void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell);
    // Callbacks of the editor (its OnChange and OnValidate).
    virtual void DoChange();
    virtual void DoValidate(QString &errorText, bool &accept);
    virtual void DoCustomDrawCell(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, bool selected, bool focused,
                                  bool newItemRow, bool firstCell, bool lastCell, TBrush &brush, QString &text,
                                  TColor &color, TFont &font, TAlignment &alignment, bool &done);
    virtual void GetCellCursor(TuxTreeListNode *node, TCursor &cursor) {}
    virtual bool IsHeaderHotTrack(QPoint point, int &state) const;
    virtual bool ConvertExportValue(Variant &value, bool html) const { return false; }

    // Overridable behaviour.
    virtual int GetIndex() const;
    virtual void SetIndex(int index);
    virtual void Assign(const TuxTreeListColumn &source);
    virtual void RestoreDefaults();
    virtual bool HasCustomDrawCell() const { return bool(OnCustomDrawCell); }
    virtual QString GetDisplayText(TuxTreeListNode *node) const;
    virtual bool IsEditorEnabled() const { return !m_disableEditor; }
    virtual int GetMinRowLineHeight() const { return 0; }
    virtual bool IsMultiLine() const { return false; }
    virtual bool NeedShowButton(bool defaultValue) const { return false; }
    virtual bool IsCellHotTrack(QPoint point, TuxTreeListNode *node) const { return false; }
    virtual bool ConvertValueText(const QString &text, QString &result) const { result = text; return true; }
    virtual TAlignment GetDefaultAlignment() const { return taLeftJustify; }
    virtual QString GetDefaultCaption() const { return QString(); }
    virtual int GetDefaultMaxLength() const { return 0; }
    virtual bool GetDefaultReadOnly() const { return false; }
    virtual int GetDefaultWidth() const { return 100; }
    virtual int GetBestFitWidth(TuxTreeListNode *node) const;
    void Changed(bool allColumns);

public:
    // A column bound to a field of a dataset (the data-aware controls' own
    // class) says so while it lives, so that its control tells it apart
    // without a type check for every cell of every record it reads.
    bool IsDataColumn() const { return m_dataColumn; }

protected:
    void SetDataColumn(bool value) { m_dataColumn = value; }

private:
    friend class TuxTreeListBand;
    friend class TCustomuxTreeListControl;
    friend class TuxTreeList;

    TCustomuxTreeListControl *m_treeList = nullptr;
    // Where the control found this column last: checked first, so that a
    // record's cells (each asking its column's index) need no search.
    mutable int m_indexHint = -1;
    QObject *m_owner = nullptr;
    QString m_name;
    TAlignment m_alignment = taLeftJustify;
    QString m_caption;
    TEditCharCase m_charCase = ecNormal;
    bool m_disableCaption = false;
    bool m_disableCustomizing = false;
    bool m_disableEditor = false;
    std::unique_ptr<TuxEditViewData> m_viewData;
    bool m_disableDragging = false;
    bool m_disableFilter = false;
    QFont m_font;
    TAlignment m_headerAlignment = taLeftJustify;
    QImage m_headerGlyph;
    int m_maxLength = 0;
    TColor m_color = clWindow;
    int m_minWidth = 20;
    bool m_oemConvert = false;
    QChar m_passwordChar;
    bool m_readOnly = false;
    bool m_sizing = true;
    bool m_tabStop = true;
    TTextLayout m_vertAlignment = tlTop;
    bool m_visible = true;
    int m_width = 100;
    unsigned m_assignedValues = 0;
    int m_bandIndex = 0;
    int m_rowIndex = 0;
    int m_headerMaxLineCount = 1;
    int m_storedRowIndex = 0;
    TuxTreeListColumnSort m_sorted = csNone;
    bool m_dataColumn = false;
};

// A column whose editor uses an edit mask.
class TuxTreeListMaskColumn : public TuxTreeListColumn
{
public:
    QString EditMask;
    bool IgnoreMaskBlank = false;
    void Assign(const TuxTreeListColumn &source) override;
    void RestoreDefaults() override;
    const TuxInplaceEditClass &GetEditorClass() const override;
    void InitEditor(TuxInplaceEdit *editor) override;
};
