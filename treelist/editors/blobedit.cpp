#include "treelist/editors/blobedit.h"

#include "platform/runtime/scopeguard.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/editcontainer.h"
#include "treelist/editors/editresources.h"

#include <QKeyEvent>

// ---- class --------------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceBlobEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceBlobEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceBlobEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxBlobEditViewData>();
}

void TuxInplaceBlobEditClass::CalcButtons(TuxDropDownEditViewData &viewData) const
{
    TuxInplaceDropDownEditClass::CalcButtons(viewData);
    const auto *vd = dynamic_cast<const TuxBlobEditViewData *>(&viewData);
    if (vd && viewData.ButtonCount > 0 && (vd->Kind == bekOle || vd->Kind == bekBlob)) {
        viewData.Buttons[0].Kind = bkEllipsis;
        viewData.Buttons[0].Glyph = QImage();
        viewData.Buttons[0].Width = GetButtonWidth(viewData, viewData.Buttons[0]);
    }
}

int TuxInplaceBlobEditClass::IconIndex(TuxBlobEditKind kind, bool empty)
{
    int index = 1;
    switch (kind) {
    case bekMemo: index = 3; break;
    case bekPict: index = 5; break;
    case bekOle: index = 7; break;
    default: index = 1; break;
    }
    return empty ? index - 1 : index;
}

bool TuxInplaceBlobEditClass::DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow,
                                          TuxEditViewData &viewData) const
{
    auto *vd = dynamic_cast<TuxBlobEditViewData *>(&viewData);
    if (vd && vd->PaintStyle == bpsIcon) {
        const TImageList &icons = EditorResources().BlobImages;
        if (!vd->CalcHeight) {
            if (!vd->Transparent) {
                canvas.Brush.Assign(vd->Brush);
                canvas.FillRect(rect);
            }
            DrawImageListImage(canvas, rect.left + (rect.Width() - icons.Width()) / 2,
                               rect.top + (rect.Height() - icons.Height()) / 2, icons,
                               IconIndex(vd->Kind, vd->Empty));
        }
        vd->Transparent = true;
        vd->Data = Variant(QString());
        return true;
    }
    if (vd) {
        vd->EndEllipsis = true;
        vd->DrawAlignment = daWordWrap;
    }
    return TuxInplaceDropDownEditClass::DrawContent(canvas, rect, false, viewData);
}

// ---- editor -------------------------------------------------------------------------------

const TuxInplaceEditClass &TuxInplaceBlobEdit::ClassType()
{
    static const TuxInplaceBlobEditClass cls;
    return cls;
}

TuxInplaceBlobEdit::TuxInplaceBlobEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceDropDownEdit(ClassType(), host, parent)
{
    m_wholeAreaButton = true;
    UpdateTextWindow();
}

TuxInplaceBlobEdit::~TuxInplaceBlobEdit()
{
    SetPopup(nullptr);
    delete m_popup;
}

void TuxInplaceBlobEdit::SetBlobValue(const QByteArray &data)
{
    if (data == m_data)
        return;
    if (Container() && Container()->IsLoadingEditValue()) {
        m_data = data;
    } else if (CanModify()) {
        m_data = data;
        Changed();
    }
    Invalidate();
}

void TuxInplaceBlobEdit::SetBlobEditKind(TuxBlobEditKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    UpdateBounds();
}

void TuxInplaceBlobEdit::SetBlobPaintStyle(TuxBlobPaintStyle style)
{
    if (m_paintStyle == style)
        return;
    m_paintStyle = style;
    Invalidate();
}

bool TuxInplaceBlobEdit::IsValueEmpty(const Variant &value) const
{
    return value.isEmptyOrNull() || (value.type() == VarType::String && value.toString().isEmpty())
        || (value.type() == VarType::Bytes && value.toBytes().isEmpty());
}

void TuxInplaceBlobEdit::SetPopupSize(int width, int height)
{
    m_popupWidth = width;
    m_popupHeight = height;
    if (OnPopupSize)
        OnPopupSize(this, width, height);
}

void TuxInplaceBlobEdit::AcceptPopupValue()
{
    if (!m_popup || !CanModify())
        return;
    if (m_kind == bekMemo) {
        SetBlobValue(m_popup->SavedText().toUtf8());
        if (m_paintStyle == bpsText)
            SetText(QString::fromUtf8(m_data));
    } else if (m_kind == bekPict) {
        SetBlobValue(m_popup->Picture().IsEmpty() ? QByteArray() : SavePictureToString(m_popup->Picture()));
    }
    SetModified(true);
}

void TuxInplaceBlobEdit::SetEditValue(const Variant &value)
{
    m_data = value.isEmptyOrNull() ? QByteArray() : value.toBytes();
    const bool was = m_settingValue;
    m_settingValue = true;
    SetText(m_kind == bekMemo ? QString::fromUtf8(m_data) : QString());
    m_settingValue = was;
    Invalidate();
}

void TuxInplaceBlobEdit::GetEditValue(Variant &value)
{
    if (m_data.isEmpty())
        value = Variant::Null();
    else if (m_kind == bekMemo)
        value = Variant(QString::fromUtf8(m_data));
    else
        value = Variant(m_data);
}

std::unique_ptr<TuxEditViewData> TuxInplaceBlobEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = TuxInplaceDropDownEdit::CreateViewData(forPaint);
    vd->Focused = !IsInplace() && vd->Focused && !IsPopupActive();
    if (auto *b = dynamic_cast<TuxBlobEditViewData *>(vd.get()))
        b->Empty = forPaint && DataDefinition() ? IsValueEmpty(DataDefinition()->DisplayValue()) : m_data.isEmpty();
    return vd;
}

void TuxInplaceBlobEdit::PrepareButtonViewData(TuxDropDownEditViewData &viewData)
{
    if (auto *b = dynamic_cast<TuxBlobEditViewData *>(&viewData)) {
        b->Kind = m_kind;
        b->PaintStyle = m_paintStyle;
    }
}

void TuxInplaceBlobEdit::DropDown()
{
    // A popup that closed itself has not yet reported it: it counts as closed.
    if ((DroppedDown() && m_popup && m_popup->isVisible()) || IsPopupActive())
        return;
    DoEditButtonClick();
    if (m_kind == bekOle || m_kind == bekBlob)
        return;
    if (!m_popup) {
        m_popup = new TCustomuxBlobPopup(this);
        m_popup->OnPopupClosed = [this] { SetDroppedDown(false); };
    }
    SetPopup(m_popup);
    m_popup->SetColor(Color());
    m_popup->Font().Assign(Font());
    m_popup->SetAccepted(false);
    m_popup->SetKind(m_kind == bekPict ? bpkPicture : bpkMemo);
    m_popup->SetBorderKind(GetPopupBorder());
    m_popup->SetShadow(Style().Shadow());
    m_popup->SetSizeable(m_sizeablePopup);
    m_popup->SetAlwaysSaveText(m_alwaysSaveText);
    m_popup->SetCharCase(m_memoCharCase);
    m_popup->SetMaxLength(m_memoMaxLength);
    m_popup->SetWantReturns(m_memoWantReturns);
    m_popup->SetWantTabs(m_memoWantTabs);
    m_popup->SetPictureAutoSize(m_pictureAutoSize);
    m_popup->SetPictureTransparency(m_pictureTransparency);
    m_popup->SetShowExPopupItems(m_showExPopupItems);
    m_popup->SetShowPicturePopup(m_showPicturePopup);
    if (m_kind == bekPict) {
        const auto clearPicture = onScopeFailure([this] { m_popup->Picture().Clear(); });
        TuxGraphicClass graphicClass;
        if (OnGetGraphicClass)
            OnGetGraphicClass(this, graphicClass);
        LoadPictureFromVariant(m_popup->Picture(), graphicClass, Variant(m_data));
    } else {
        m_popup->SetText(QString::fromUtf8(m_data));
    }
    m_popup->SetReadOnly(!CanEdit() || !CanModify());
    m_popup->SetModified(false);
    m_popup->OnAccept = [this] {
        m_popup->OnAccept = nullptr;
        AcceptPopupValue();
    };
    m_popup->OnSizeChanged = [this](int w, int h) { SetPopupSize(w, h); };
    const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
    m_popup->SetPopupBounds(TPoint(bottomLeft.x(), bottomLeft.y()), m_popupWidth, m_popupHeight);
    PositionPopup(m_popup, false);
    SetDroppedDown(true);
    m_popup->ShowPopup(TPoint(m_popup->x(), m_popup->y()));
}

void TuxInplaceBlobEdit::KeyDown(Word &key, TShiftState shift)
{
    if (IsInplace()) {
        if (key == VK_LEFT)
            FocusAdjacentCell(true);
        else if (key == VK_RIGHT)
            FocusAdjacentCell(false);
    }
    if (key == VK_DELETE) {
        key = 0;
        return;
    }
    TuxInplaceDropDownEdit::KeyDown(key, shift);
}

void TuxInplaceBlobEdit::KeyPress(QChar &key)
{
    key = QChar();
    TuxInplaceDropDownEdit::KeyPress(key);
}

unsigned TuxInplaceBlobEdit::GetDlgCode()
{
    return TuxInplaceDropDownEdit::GetDlgCode() | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

void TuxInplaceBlobEdit::keyPressEvent(QKeyEvent *e)
{
    // The open popup takes every key: it never has the focus itself.
    if (m_popup && m_popup->isVisible()) {
        m_popup->ForwardKey(e);
        e->accept();
        return;
    }
    TuxInplaceDropDownEdit::keyPressEvent(e);
}

void TuxInplaceBlobEdit::keyReleaseEvent(QKeyEvent *e)
{
    if (m_popup && m_popup->isVisible()) {
        m_popup->ForwardKey(e);
        e->accept();
        return;
    }
    TuxInplaceDropDownEdit::keyReleaseEvent(e);
}
