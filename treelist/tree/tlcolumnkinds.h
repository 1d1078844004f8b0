#pragma once
// The column kinds shared by the plain tree list and the data-aware one: each
// kind is a template over the family's column base (TuxTreeListColumn or
// TuxDBTreeListColumn), so both families behave alike towards the editor and
// the painting. This file: the drop-down base, the check kind and the image
// kind. The plain family's classes follow at the end; the data-aware ones are
// in dbgrid/dbcolumnkinds.h.
#include "platform/widgets/imagelist.h"
#include "platform/widgets/updatebracket.h"
#include "treelist/editors/checkedit.h"
#include "treelist/editors/dropdownedit.h"
#include "treelist/editors/imageedit.h"
#include "treelist/tree/tlcolumn.h"
#include "treelist/tree/tlcolumnedit.h"
#include "treelist/tree/tlcontrol.h"
#include "treelist/tree/tlnode.h"

#include <QFontMetrics>
#include <QStringList>
#include <functional>
#include <optional>

// The texts of a check column's two states until they are set ("True", "False").
QString TuxCheckDefaultChecked();
QString TuxCheckDefaultUnchecked();

// A BeginUpdate / EndUpdate bracket on the column's control, when it has one.
class TuxColumnUpdate
{
public:
    explicit TuxColumnUpdate(TuxTreeListColumn &column)
    {
        if (column.TreeList())
            m_bracket.emplace(*column.TreeList());
    }

private:
    std::optional<TUpdateBracket<TCustomuxTreeListControl>> m_bracket;
};

// ---- button style ----------------------------------------------------------------------

// When a kind's cells show their editor button (the drop-down and spin kinds).
template <class Base>
class TuxButtonStyleColumnKind : public Base
{
public:
    using Base::Base;

    TuxShowButtonStyle ShowButtonStyle() const { return m_showButtonStyle; }
    void SetShowButtonStyle(TuxShowButtonStyle value)
    {
        if (m_showButtonStyle == value)
            return;
        m_showButtonStyle = value;
        this->Changed(false);
    }
    // Whether a cell of the node shows its button now.
    virtual bool IsButtonVisible(TuxTreeListNode *node) const
    {
        if (m_showButtonStyle == sbNone || !this->TreeList() || !this->TreeList()->IsButtonAlwaysShown())
            return false;
        return m_showButtonStyle == sbAlways || (node && node->GetFocused());
    }
    bool NeedShowButton(bool defaultValue) const override
    {
        if (this->DisableEditor() || m_showButtonStyle == sbNone)
            return false;
        return m_showButtonStyle == sbAlways ? true : defaultValue;
    }

protected:
    TuxShowButtonStyle m_showButtonStyle = sbDefault;
};

// ---- drop-down base --------------------------------------------------------------------

template <class Base>
class TuxDropDownColumnKind : public TuxButtonStyleColumnKind<Base>
{
public:
    TuxDropDownColumnKind() = default;

    int DropDownRows = 7;
    int DropDownWidth = 0;
    bool ImmediateDropDown = false;
    bool ImmediatePopup = false;
    TAlignment PopupAlignment = taLeftJustify;
    TuxPopupBorder PopupBorder = pbDefault;
    std::function<void(TuxTreeListColumn &Sender)> OnEditButtonClick;

    // A null image is no glyph: the cell paints the standard button.
    const QImage &ButtonGlyph() const { return m_buttonGlyph; }
    void SetButtonGlyph(const QImage &glyph)
    {
        m_buttonGlyph = glyph.isNull() || glyph.width() == 0 || glyph.height() == 0 ? QImage() : glyph;
        this->Changed(false);
    }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceDropDownEdit::ClassType(); }

    // The list closed with a text; the kinds that have a close-up event fire it.
    virtual void DoCloseUp(QString &text, bool &accept) {}
    virtual void DoEditButtonClick()
    {
        if (OnEditButtonClick)
            OnEditButtonClick(*this);
    }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Base::InitEditor(editor);
        auto *dropDown = dynamic_cast<TuxInplaceDropDownEdit *>(editor);
        if (!dropDown)
            return;
        dropDown->SetButtonGlyph(m_buttonGlyph);
        dropDown->SetImmediateDropDown(ImmediateDropDown);
        dropDown->SetDropDownRows(DropDownRows);
        dropDown->SetDropDownWidth(DropDownWidth);
        dropDown->SetImmediatePopup(ImmediatePopup);
        dropDown->SetPopupAlignment(PopupAlignment);
        dropDown->SetPopupBorder(PopupBorder);
        dropDown->OnCloseUpCallback = [this](TObject *, Variant &value, bool &accept) {
            QString text = value.isEmptyOrNull() ? QString() : value.toString();
            DoCloseUp(text, accept);
            value = Variant(text);
        };
        dropDown->OnEditButtonCallback = [this](TObject *) { DoEditButtonClick(); };
    }

    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        Base::PrepareViewData(viewData, cell);
        if (auto *vd = dynamic_cast<TuxDropDownEditViewData *>(&viewData)) {
            vd->Glyph = m_buttonGlyph;
            vd->ButtonsHidden = !this->IsButtonVisible(cell.Node);
            vd->HotButton = -1;
            vd->PressedButton = -1;
        }
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxDropDownColumnKind *>(&source);
        if (!src) {
            Base::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Base::Assign(source);
        DropDownRows = src->DropDownRows;
        DropDownWidth = src->DropDownWidth;
        ImmediateDropDown = src->ImmediateDropDown;
        ImmediatePopup = src->ImmediatePopup;
        PopupAlignment = src->PopupAlignment;
        PopupBorder = src->PopupBorder;
        this->SetShowButtonStyle(src->m_showButtonStyle);
    }

    void RestoreDefaults() override
    {
        Base::RestoreDefaults();
        DropDownRows = 7;
        DropDownWidth = 0;
        ImmediateDropDown = false;
        ImmediatePopup = false;
        PopupAlignment = taLeftJustify;
        PopupBorder = pbDefault;
        this->m_showButtonStyle = sbDefault;
    }

private:
    QImage m_buttonGlyph;
};

// ---- check kind ------------------------------------------------------------------------

template <class Base>
class TuxCheckColumnKind : public Base
{
public:
    TuxCheckColumnKind()
        : m_valueChecked(TuxCheckDefaultChecked()), m_valueUnchecked(TuxCheckDefaultUnchecked())
    {
        this->SetMinWidth(16);
    }

    bool AllowGrayed = false;
    std::function<void(TuxTreeListColumn &Sender, const QString &Text, TuxCheckBoxState State)> OnToggleClick;

    bool Border3D() const { return m_border3D; }
    void SetBorder3D(bool value) { setAll(m_border3D, value); }
    // A null image is none.
    const QImage &Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph)
    {
        m_glyph = glyph;
        this->Changed(true);
    }
    int GlyphCount() const { return m_glyphCount; }
    void SetGlyphCount(int value)
    {
        if (m_glyphCount == value)
            return;
        m_glyphCount = value;
        if (!m_glyph.isNull())
            this->Changed(true);
    }
    TuxShowNullFieldStyle ShowNullFieldStyle() const { return m_showNullFieldStyle; }
    void SetShowNullFieldStyle(TuxShowNullFieldStyle value) { setAll(m_showNullFieldStyle, value); }
    const QString &ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &value) { setAll(m_valueChecked, value); }
    const QString &ValueGrayed() const { return m_valueGrayed; }
    void SetValueGrayed(const QString &value) { setAll(m_valueGrayed, value); }
    const QString &ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &value) { setAll(m_valueUnchecked, value); }

    // Checked when the text is ValueChecked, unchecked when ValueUnchecked
    // (both without regard to case), grayed otherwise.
    TuxCheckBoxState GetCheckState(const QString &text) const
    {
        if (QString::compare(text, m_valueChecked, Qt::CaseInsensitive) == 0)
            return cbsChecked;
        if (QString::compare(text, m_valueUnchecked, Qt::CaseInsensitive) == 0)
            return cbsUnchecked;
        return cbsGrayed;
    }
    QString GetStateText(TuxCheckBoxState state) const
    {
        if (state == cbsUnchecked)
            return m_valueUnchecked;
        if (state == cbsChecked)
            return m_valueChecked;
        return m_valueGrayed;
    }
    // The text a cell shows for a stored text.
    QString GetDisplayValue(const QString &text) const { return GetStateText(GetCheckState(text)); }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceCheckEdit::ClassType(); }
    // One glyph image's height, else the check box's own height and a margin.
    int GetMinRowLineHeight() const override
    {
        TSize size;
        return GetCheckGlyphSize(m_glyph, m_glyphCount, size) ? size.cy : size.cy + 2;
    }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Base::InitEditor(editor);
        auto *check = dynamic_cast<TuxInplaceCheckEdit *>(editor);
        if (!check)
            return;
        check->SetAlignment(taCenter);
        check->SetAllowGrayed(AllowGrayed);
        check->Style().SetButtonStyle(m_border3D ? bts3D : btsSimple);
        check->SetGlyph(&m_glyph);
        check->SetGlyphCount(m_glyphCount);
        check->SetShowNullFieldStyle(m_showNullFieldStyle);
    }

    void DoChange() override
    {
        Base::DoChange();
        TCustomuxTreeListControl *control = this->TreeList();
        if (!control || control->UpdateLock() > 0 || control->IsLoadingEditValue() || !OnToggleClick)
            return;
        if (auto *check = dynamic_cast<TuxInplaceCheckEdit *>(control->InplaceEditor()))
            OnToggleClick(*this, GetStateText(check->State()), check->State());
    }

    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        Base::PrepareViewData(viewData, cell);
        auto *vd = dynamic_cast<TuxCheckEditViewData *>(&viewData);
        if (!vd)
            return;
        vd->Caption.clear();
        vd->Data = Variant(GetCheckState(cell.Text));
        vd->Alignment = taCenter;
        vd->ButtonStyle = m_border3D ? bts3D : btsSimple;
        vd->Glyph = m_glyph;
        vd->GlyphCount = m_glyphCount;
        vd->NullStyle = m_showNullFieldStyle;
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxCheckColumnKind *>(&source);
        if (!src) {
            Base::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Base::Assign(source);
        AllowGrayed = src->AllowGrayed;
        SetBorder3D(src->m_border3D);
        SetGlyphCount(src->m_glyphCount);
        SetShowNullFieldStyle(src->m_showNullFieldStyle);
        SetValueChecked(src->m_valueChecked);
        SetValueGrayed(src->m_valueGrayed);
        SetValueUnchecked(src->m_valueUnchecked);
        if (!src->m_glyph.isNull())
            SetGlyph(src->m_glyph);
    }

    void RestoreDefaults() override
    {
        Base::RestoreDefaults();
        this->SetMinWidth(16);
        AllowGrayed = false;
        m_border3D = false;
        m_glyph = QImage();
        m_glyphCount = 6;
        m_showNullFieldStyle = nsUnchecked;
        m_valueChecked = TuxCheckDefaultChecked();
        m_valueGrayed.clear();
        m_valueUnchecked = TuxCheckDefaultUnchecked();
    }

private:
    template <class T>
    void setAll(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        this->Changed(true);
    }

    bool m_border3D = false;
    QImage m_glyph;
    int m_glyphCount = 6;
    TuxShowNullFieldStyle m_showNullFieldStyle = nsUnchecked;
    QString m_valueChecked;
    QString m_valueGrayed;
    QString m_valueUnchecked;
};

// ---- image kind ------------------------------------------------------------------------

// Parent is the family's drop-down column.
template <class Parent>
class TuxImageColumnKind : public Parent
{
public:
    TuxImageColumnKind()
    {
        this->SetMinWidth(16);
        this->SetAlignment(taLeftJustify);
        m_imagesLink.OnChange = [this](TImageList &) { this->Changed(true); };
        m_imagesLink.OnFree = [this](TImageList &) { SetImages(nullptr); };
        m_largeImagesLink.OnFree = [this](TImageList &) { SetLargeImages(nullptr); };
    }

    bool Incremental = false;
    std::function<void(TuxTreeListColumn &Sender, QString &Value, bool &Accept)> OnCloseUp;

    bool DefaultImages() const { return m_defaultImages; }
    void SetDefaultImages(bool value) { setThis(m_defaultImages, value); }
    bool MultiLineText() const { return m_multiLineText; }
    void SetMultiLineText(bool value) { setThis(m_multiLineText, value); }
    bool ShowDescription() const { return m_showDescription; }
    void SetShowDescription(bool value) { setThis(m_showDescription, value); }
    const QStringList &Descriptions() const { return m_descriptions; }
    void SetDescriptions(const QStringList &value) { setList(m_descriptions, value); }
    const QStringList &ImageIndexes() const { return m_imageIndexes; }
    void SetImageIndexes(const QStringList &value) { setList(m_imageIndexes, value); }
    const QStringList &Values() const { return m_values; }
    void SetValues(const QStringList &value) { setList(m_values, value); }
    int ListWidth() const { return this->DropDownWidth; }
    void SetListWidth(int value) { this->DropDownWidth = value; }

    // The image lists are the form's: the column watches them and lets go of
    // one that is destroyed.
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *list) { setList(m_images, m_imagesLink, list); }
    TImageList *LargeImages() const { return m_largeImages; }
    void SetLargeImages(TImageList *list) { setList(m_largeImages, m_largeImagesLink, list); }

    // The description index and the image index of the item whose value is the text.
    void FindItem(const QString &text, int &descriptionIndex, int &imageIndex) const
    {
        FindImageEditItem(text, m_descriptions, m_imageIndexes, m_defaultImages, m_values, descriptionIndex,
                          imageIndex);
    }
    // The description of the matching item, else the text itself.
    QString GetDisplayValue(const QString &text) const
    {
        int description = -1, image = -1;
        FindItem(text, description, image);
        return description >= 0 && description < m_descriptions.size() ? m_descriptions[description] : text;
    }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceImageEdit::ClassType(); }
    int GetMinRowLineHeight() const override { return m_images ? m_images->Height() : 0; }

    void DoCloseUp(QString &text, bool &accept) override
    {
        if (OnCloseUp)
            OnCloseUp(*this, text, accept);
    }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Parent::InitEditor(editor);
        auto *image = dynamic_cast<TuxInplaceImageEdit *>(editor);
        if (!image)
            return;
        image->SetDefaultImages(m_defaultImages);
        image->SetDescriptions(m_descriptions);
        image->SetImages(m_images);
        image->SetImageIndexes(m_imageIndexes);
        image->SetIncremental(Incremental);
        image->SetLargeImages(m_largeImages);
        image->SetMultiLineText(m_multiLineText);
        image->SetShowDescription(m_showDescription);
        image->SetValues(m_values);
    }

    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        Parent::PrepareViewData(viewData, cell);
        auto *vd = dynamic_cast<TuxImageEditViewData *>(&viewData);
        if (!vd)
            return;
        if (m_multiLineText)
            vd->DrawAlignment = daWordWrap;
        vd->DefaultImages = m_defaultImages;
        vd->Descriptions = m_descriptions;
        vd->ImageIndexes = m_imageIndexes;
        vd->Images = m_images;
        vd->ShowDescription = m_showDescription;
        vd->Values = m_values;
    }

    int GetBestFitWidth(TuxTreeListNode *node) const override
    {
        if (!node || !this->TreeList())
            return Parent::GetBestFitWidth(node);
        const QString text = this->TreeList()->GetNodeString(node, this->GetIndex());
        int description = -1, image = -1;
        FindItem(text, description, image);
        int width = 0;
        if (description >= 0 && description < m_descriptions.size())
            width = QFontMetrics(this->Font()).horizontalAdvance(m_descriptions[description]);
        return width + (m_images ? m_images->Width() : 0);
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxImageColumnKind *>(&source);
        if (!src) {
            Parent::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Parent::Assign(source);
        SetDefaultImages(src->m_defaultImages);
        SetDescriptions(src->m_descriptions);
        SetImages(src->m_images);
        SetImageIndexes(src->m_imageIndexes);
        Incremental = src->Incremental;
        SetLargeImages(src->m_largeImages);
        SetMultiLineText(src->m_multiLineText);
        SetShowDescription(src->m_showDescription);
        SetValues(src->m_values);
    }

    void RestoreDefaults() override
    {
        Parent::RestoreDefaults();
        this->SetMinWidth(16);
        m_defaultImages = true;
        Incremental = false;
        m_multiLineText = false;
        m_showDescription = false;
    }

private:
    void setThis(bool &member, bool value)
    {
        if (member == value)
            return;
        member = value;
        this->Changed(false);
    }
    void setList(QStringList &member, const QStringList &value)
    {
        member = value;
        this->Changed(false);
    }
    void setList(TImageList *&member, TChangeLink &link, TImageList *list)
    {
        if (member == list)
            return;
        if (member)
            member->UnRegisterChanges(&link);
        member = list;
        if (list)
            list->RegisterChanges(&link);
        this->Changed(true);
    }

    bool m_defaultImages = true;
    bool m_multiLineText = false;
    bool m_showDescription = false;
    QStringList m_descriptions;
    QStringList m_imageIndexes;
    QStringList m_values;
    TImageList *m_images = nullptr;
    TImageList *m_largeImages = nullptr;
    TChangeLink m_imagesLink;
    TChangeLink m_largeImagesLink;
};

// ---- the plain family --------------------------------------------------------------------

// The drop-down base of the plain family (not a column kind of its own).
class TuxTreeListDropDownColumn : public TuxDropDownColumnKind<TuxTreeListColumn>
{
};

// The cell text is the check state's text; the node keeps it.
class TuxTreeListCheckColumn : public TuxCheckColumnKind<TuxTreeListColumn>
{
public:
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
};

class TuxTreeListImageColumn : public TuxImageColumnKind<TuxTreeListDropDownColumn>
{
};
