#pragma once
// The column kinds of binary values shared by both families (see
// tlcolumnkinds.h): the graphic kind paints the picture itself, the blob kind
// an icon of the content's kind, the content as text, or nothing, and edits it
// in the blob editor's popup.
#include "treelist/editors/blobedit.h"
#include "treelist/editors/graphicedit.h"
#include "treelist/editors/picturehelpers.h"
#include "treelist/tree/tlcolumnkinds.h"

// ---- graphic kind ------------------------------------------------------------------------------

template <class Base>
class TuxGraphicColumnKind : public Base
{
public:
    TuxGraphicColumnKind() { this->SetHeaderMaxLineCount(0); }

    QString CustomFilter;
    bool DblClickActivate = true;
    std::function<void(TuxTreeListColumn &Sender, TuxPicture &Picture)> OnAssignPicture;
    std::function<void(TuxTreeListColumn &Sender)> OnCustomClick;
    // Names the class that reads a node's picture data (starting from none).
    std::function<void(TuxTreeListColumn &Sender, TuxTreeListNode *Node, TuxGraphicClass &GraphicClass)>
        OnGetGraphicClass;

    // The picture toolbar's settings, copied into every editor.
    const TuxPopupToolBarWindow &PopupToolBar() const { return m_toolBar; }
    void SetPopupToolBar(const TuxPopupToolBarWindow &value)
    {
        m_toolBar = value;
        this->Changed(false);
    }
    // The toolbar shows again where the user last put it; off forgets that place.
    bool PopupToolbarPosStored() const { return m_posStored; }
    void SetPopupToolbarPosStored(bool value)
    {
        m_posStored = value;
        if (!value)
            m_toolBarPos = QPoint(-10000, -10000);
    }
    // Where the user last put the toolbar ((-10000, -10000): nowhere).
    QPoint ToolBarPos() const { return m_toolBarPos; }
    // The pictures are of the class OnGetGraphicClass names.
    bool CustomGraphic() const { return m_customGraphic; }
    void SetCustomGraphic(bool value) { setThis(m_customGraphic, value); }

    virtual TuxGraphicClass GetGraphicClass(TuxTreeListNode *node) const
    {
        TuxGraphicClass graphicClass;
        if (OnGetGraphicClass)
            OnGetGraphicClass(const_cast<TuxGraphicColumnKind &>(*this), node, graphicClass);
        return graphicClass;
    }
    // The class of the focused node's picture, for the editor.
    virtual TuxGraphicClass GetEditorGraphicClass() const
    {
        return GetGraphicClass(this->TreeList() ? this->TreeList()->FocusedNode() : nullptr);
    }

    bool Center() const { return m_center; }
    void SetCenter(bool value) { setThis(m_center, value); }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool value) { setThis(m_stretch, value); }
    bool QuickDraw() const { return m_quickDraw; }
    void SetQuickDraw(bool value) { setThis(m_quickDraw, value); }
    bool ShadowSelection() const { return m_shadowSelection; }
    void SetShadowSelection(bool value) { setThis(m_shadowSelection, value); }
    TuxGraphicEditTransparency GraphicTransparency() const { return m_transparency; }
    void SetGraphicTransparency(TuxGraphicEditTransparency value)
    {
        if (m_transparency == value)
            return;
        m_transparency = value;
        this->Changed(false);
    }

    // The picture the cells are painted from, loaded per painted cell.
    const TuxPicture &Picture() const { return m_picture; }
    // Loads the painting picture from the node's value for the column; a value
    // that is no picture data leaves it empty.
    void LoadPicture(TuxTreeListNode *node)
    {
        if (!node || !this->TreeList()) {
            m_picture.Clear();
            return;
        }
        LoadPictureFromVariant(m_picture, GetGraphicClass(node), this->TreeList()->GetNodeValue(node, this->GetIndex()));
    }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceGraphicEdit::ClassType(); }

    virtual void DoAssignPicture(TuxPicture &picture)
    {
        if (OnAssignPicture)
            OnAssignPicture(*this, picture);
    }
    virtual void DoCustomClick()
    {
        if (OnCustomClick)
            OnCustomClick(*this);
    }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Base::InitEditor(editor);
        auto *graphic = dynamic_cast<TuxInplaceGraphicEdit *>(editor);
        if (!graphic)
            return;
        graphic->SetCenter(m_center);
        graphic->SetCustomFilter(CustomFilter);
        graphic->SetDblClickActivate(DblClickActivate);
        graphic->SetGraphicTransparency(m_transparency);
        graphic->SetQuickDraw(m_quickDraw);
        graphic->SetStretch(m_stretch);
        graphic->PopupToolBar() = m_toolBar;
        graphic->SetStoredToolBarPos(m_toolBarPos);
        graphic->SetPopupToolbarPosStored(m_posStored);
        graphic->SetCustomGraphic(m_customGraphic);
        graphic->OnAssignPicture = [this](TObject *, TuxPicture &picture) { DoAssignPicture(picture); };
        graphic->OnCustomClick = [this](TObject *) { DoCustomClick(); };
        graphic->OnGetGraphicClass = [this](TObject *, TuxGraphicClass &graphicClass) {
            graphicClass = GetEditorGraphicClass();
        };
        graphic->OnToolBarPosStored = [this](const QPoint &pos) { m_toolBarPos = pos; };
    }

    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        Base::PrepareViewData(viewData, cell);
        auto *vd = dynamic_cast<TuxGraphicEditViewData *>(&viewData);
        if (!vd)
            return;
        if (cell.Inactive)
            m_picture.Clear();
        else
            LoadPicture(cell.Node);
        if (m_transparency != gtDefault && !m_picture.IsEmpty())
            m_picture.SetTransparent(m_transparency == gtTransparent);
        vd->Picture = &m_picture;
        vd->Data = Variant(QString());
        vd->DataLength = 0;
        vd->Center = m_center;
        vd->Shadow = cell.Selected && m_shadowSelection;
        vd->QuickDraw = m_quickDraw;
        vd->Stretch = m_stretch;
        vd->Offsets = TRect();
    }

    int GetBestFitWidth(TuxTreeListNode *node) const override
    {
        if (m_stretch)
            return 0;
        TuxPicture picture;
        if (node && this->TreeList())
            LoadPictureFromVariant(picture, GetGraphicClass(node), this->TreeList()->GetNodeValue(node, this->GetIndex()));
        return picture.IsEmpty() ? 0 : picture.Width();
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxGraphicColumnKind *>(&source);
        if (!src) {
            Base::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Base::Assign(source);
        SetCenter(src->m_center);
        SetGraphicTransparency(src->m_transparency);
        SetQuickDraw(src->m_quickDraw);
        SetShadowSelection(src->m_shadowSelection);
        SetStretch(src->m_stretch);
        SetCustomGraphic(src->m_customGraphic);
        SetPopupToolBar(src->m_toolBar);
        SetPopupToolbarPosStored(src->m_posStored);
        CustomFilter = src->CustomFilter;
        DblClickActivate = src->DblClickActivate;
    }

    void RestoreDefaults() override
    {
        Base::RestoreDefaults();
        this->SetHeaderMaxLineCount(0);
        m_center = true;
        DblClickActivate = true;
        m_transparency = gtDefault;
        m_quickDraw = false;
        m_shadowSelection = true;
        m_stretch = true;
        m_customGraphic = false;
        SetPopupToolbarPosStored(true);
    }

protected:
    // Loads a node's value into a graphic editor's picture.
    void loadEditor(TuxInplaceGraphicEdit &graphic, TuxTreeListNode *node, const Variant &value) const
    {
        graphic.SetOffsets(TRect());
        graphic.SetText(QString());
        LoadPictureFromVariant(graphic.Picture(), GetGraphicClass(node), value);
    }

private:
    void setThis(bool &member, bool value)
    {
        if (member == value)
            return;
        member = value;
        this->Changed(false);
    }

    bool m_center = true;
    bool m_stretch = true;
    bool m_quickDraw = false;
    bool m_shadowSelection = true;
    TuxGraphicEditTransparency m_transparency = gtDefault;
    TuxPicture m_picture;
    TuxPopupToolBarWindow m_toolBar;
    bool m_posStored = true;
    bool m_customGraphic = false;
    QPoint m_toolBarPos = QPoint(-10000, -10000);
};

// ---- blob kind ---------------------------------------------------------------------------------

// Parent is the family's drop-down column.
template <class Parent>
class TuxBlobColumnKind : public Parent
{
public:
    TuxBlobColumnKind() { this->SetMinWidth(20); }

    bool AlwaysSaveText = false;
    int MaxDisplayLength = 255;
    TEditCharCase MemoCharCase = ecNormal;
    bool MemoHideScrollBars = true;
    int MemoMaxLength = 0;
    bool MemoOEMConvert = false;
    TScrollStyle MemoScrollBars = ssBoth;
    bool MemoSelectionBar = false;
    bool MemoWantReturns = true;
    bool MemoWantTabs = true;
    bool MemoWordWrap = true;
    bool PictureAutoSize = true;
    QString PictureFilter;
    TuxGraphicEditTransparency PictureTransparency = gtDefault;
    int PopupHeight = 140;
    int PopupWidth = 200;
    bool ShowExPopupItems = false;
    bool ShowPicturePopup = false;
    bool SizeablePopup = true;
    std::function<void(TuxTreeListColumn &Sender, TuxPicture &Picture)> OnAssignPicture;

    TuxBlobPaintStyle BlobPaintStyle() const { return m_paintStyle; }
    virtual void SetBlobPaintStyle(TuxBlobPaintStyle value)
    {
        if (m_paintStyle == value)
            return;
        m_paintStyle = value;
        this->Changed(false);
    }
    // The kind of content the editor and the icon are for.
    virtual TuxBlobEditKind EffectiveBlobEditKind() const = 0;

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceBlobEdit::ClassType(); }

    virtual void DoAssignPicture(TuxPicture &picture)
    {
        if (OnAssignPicture)
            OnAssignPicture(*this, picture);
    }
    // The class that reads a node's picture: the handler's answer, starting
    // from DefaultGraphicClass.
    TuxGraphicClass DefaultGraphicClass;
    std::function<void(TuxTreeListColumn &Sender, TuxTreeListNode *Node, TuxGraphicClass &GraphicClass)>
        OnGetGraphicClass;
    virtual TuxGraphicClass GetGraphicClass(TuxTreeListNode *node) const
    {
        TuxGraphicClass graphicClass = DefaultGraphicClass;
        if (OnGetGraphicClass)
            OnGetGraphicClass(const_cast<TuxBlobColumnKind &>(*this), node, graphicClass);
        return graphicClass;
    }
    // The class of the focused node's picture, for the editor.
    virtual TuxGraphicClass GetEditorGraphicClass() const
    {
        return GetGraphicClass(this->TreeList() ? this->TreeList()->FocusedNode() : nullptr);
    }
    // A resized popup keeps its size for the next edit.
    virtual void SavePopupSize(int width, int height)
    {
        PopupWidth = width;
        PopupHeight = height;
    }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Parent::InitEditor(editor);
        auto *blob = dynamic_cast<TuxInplaceBlobEdit *>(editor);
        if (!blob)
            return;
        blob->SetAlwaysSaveText(AlwaysSaveText);
        blob->SetBlobEditKind(EffectiveBlobEditKind());
        blob->SetBlobPaintStyle(m_paintStyle);
        blob->SetMemoCharCase(MemoCharCase);
        blob->SetMemoMaxLength(MemoMaxLength);
        blob->SetMemoWantReturns(MemoWantReturns);
        blob->SetMemoWantTabs(MemoWantTabs);
        blob->SetPictureAutoSize(PictureAutoSize);
        blob->SetPictureTransparency(PictureTransparency);
        blob->SetPopupSize(PopupWidth, PopupHeight);
        blob->SetShowExPopupItems(ShowExPopupItems);
        blob->SetShowPicturePopup(ShowPicturePopup);
        blob->SetSizeablePopup(SizeablePopup);
        blob->OnPopupSize = [this](TObject *, int width, int height) { SavePopupSize(width, height); };
        blob->OnGetGraphicClass = [this](TObject *, TuxGraphicClass &graphicClass) {
            graphicClass = GetEditorGraphicClass();
        };
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxBlobColumnKind *>(&source);
        if (!src) {
            Parent::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Parent::Assign(source);
        AlwaysSaveText = src->AlwaysSaveText;
        SetBlobPaintStyle(src->m_paintStyle);
        MaxDisplayLength = src->MaxDisplayLength;
        MemoMaxLength = src->MemoMaxLength;
        MemoCharCase = src->MemoCharCase;
        MemoHideScrollBars = src->MemoHideScrollBars;
        MemoOEMConvert = src->MemoOEMConvert;
        MemoScrollBars = src->MemoScrollBars;
        MemoSelectionBar = src->MemoSelectionBar;
        MemoWantReturns = src->MemoWantReturns;
        MemoWantTabs = src->MemoWantTabs;
        MemoWordWrap = src->MemoWordWrap;
        PictureAutoSize = src->PictureAutoSize;
        PictureFilter = src->PictureFilter;
        PictureTransparency = src->PictureTransparency;
        PopupHeight = src->PopupHeight;
        PopupWidth = src->PopupWidth;
        ShowExPopupItems = src->ShowExPopupItems;
        ShowPicturePopup = src->ShowPicturePopup;
        SizeablePopup = src->SizeablePopup;
    }

    void RestoreDefaults() override
    {
        Parent::RestoreDefaults();
        this->SetMinWidth(20);
        AlwaysSaveText = false;
        m_paintStyle = bpsIcon;
        MaxDisplayLength = 255;
        MemoCharCase = ecNormal;
        MemoHideScrollBars = true;
        MemoMaxLength = 0;
        MemoOEMConvert = false;
        MemoScrollBars = ssBoth;
        MemoSelectionBar = false;
        MemoWantReturns = true;
        MemoWantTabs = true;
        MemoWordWrap = true;
        PictureAutoSize = true;
        PictureTransparency = gtDefault;
        PopupHeight = 140;
        PopupWidth = 200;
        ShowExPopupItems = false;
        ShowPicturePopup = false;
        SizeablePopup = true;
    }

protected:
    // Fills the blob view data from the painted data.
    void fillBlobViewData(TuxEditViewData &viewData, const Variant &data)
    {
        auto *vd = dynamic_cast<TuxBlobEditViewData *>(&viewData);
        if (!vd)
            return;
        vd->Kind = EffectiveBlobEditKind();
        vd->PaintStyle = m_paintStyle;
        vd->Data = data;
        vd->Empty = data.isEmptyOrNull() || (data.type() == VarType::String && data.toString().isEmpty())
                    || (data.type() == VarType::Bytes && data.toBytes().isEmpty());
    }

private:
    TuxBlobPaintStyle m_paintStyle = bpsIcon;
};

// ---- the plain family ----------------------------------------------------------------------------

// The picture lives in the node's value; the node's text is left alone.
class TuxTreeListGraphicColumn : public TuxGraphicColumnKind<TuxTreeListColumn>
{
public:
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
};

class TuxTreeListBlobColumn : public TuxBlobColumnKind<TuxTreeListDropDownColumn>
{
public:
    TuxBlobEditKind BlobEditKind = bekMemo;

    TuxBlobEditKind EffectiveBlobEditKind() const override { return BlobEditKind; }
    void Assign(const TuxTreeListColumn &source) override;
    void RestoreDefaults() override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override;
};
