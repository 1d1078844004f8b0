#include "treelist/editors/imageedit.h"

#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/popuplistbox.h"

#include <QFontMetrics>

void FindImageEditItem(const QString &value, const QStringList &descriptions, const QStringList &imageIndexes,
                       bool defaultImages, const QStringList &values, int &descriptionIndex, int &imageIndex)
{
    // Values are found without regard to case, as the string list's IndexOf.
    int position = -1;
    for (int i = 0; i < values.size() && position < 0; ++i)
        if (QString::compare(values.at(i), value, Qt::CaseInsensitive) == 0)
            position = i;
    descriptionIndex = position < descriptions.size() ? position : -1;
    imageIndex = position;
    if (!defaultImages && position != -1 && position < imageIndexes.size()) {
        bool ok = false;
        const int i = imageIndexes.at(position).trimmed().toInt(&ok);
        imageIndex = ok ? i : -1;
    }
}

// ---- class --------------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceImageEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceImageEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceImageEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxImageEditViewData>();
}

bool TuxInplaceImageEditClass::DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow,
                                           TuxEditViewData &viewData) const
{
    auto *vd = dynamic_cast<TuxImageEditViewData *>(&viewData);
    if (!vd)
        return TuxInplaceDropDownEditClass::DrawContent(canvas, rect, inWindow, viewData);
    const QString value = vd->Data.isEmptyOrNull() ? QString() : vd->Data.toString();
    int description = -1, image = -1;
    FindImageEditItem(value, vd->Descriptions, vd->ImageIndexes, vd->DefaultImages, vd->Values, description, image);
    const int iw = vd->Images ? vd->Images->Width() : 0;
    const int ih = vd->Images ? vd->Images->Height() : 0;
    TRect r = rect;
    auto drawImage = [&](int x, int y) {
        if (vd->Images && image >= 0 && image < vd->Images->Count())
            DrawImageListImage(canvas, x, y, *vd->Images, image);
    };
    if (vd->ShowDescription) {
        if (description != -1)
            vd->Data = Variant(vd->Descriptions.at(description));
        if (vd->Images) {
            const TRect column(r.left, r.top, r.left + iw, r.bottom);
            r.left += iw;
            if (!vd->CalcHeight) {
                if (!vd->Transparent) {
                    canvas.Brush.Assign(vd->Brush);
                    canvas.FillRect(column);
                }
                drawImage(column.left, column.top + (column.Height() - ih) / 2);
            }
        }
    } else {
        if (vd->Images && !vd->CalcHeight) {
            if (!vd->Transparent) {
                canvas.Brush.Assign(vd->Brush);
                canvas.FillRect(r);
            }
            drawImage(r.left + (r.Width() - iw) / 2, r.top + (r.Height() - ih) / 2);
            vd->Transparent = true;
        }
        vd->Data = Variant(QString());
    }
    return TuxInplaceDropDownEditClass::DrawContent(canvas, r, false, viewData);
}

int TuxInplaceImageEditClass::GetMinHeight(const TuxEditViewData &viewData) const
{
    int h = TuxInplaceDropDownEditClass::GetMinHeight(viewData);
    if (const auto *vd = dynamic_cast<const TuxImageEditViewData *>(&viewData); vd && vd->Images)
        h = qMax(h, vd->Images->Height());
    return h;
}

// ---- editor -------------------------------------------------------------------------------

const TuxInplaceEditClass &TuxInplaceImageEdit::ClassType()
{
    static const TuxInplaceImageEditClass cls;
    return cls;
}

TuxInplaceImageEdit::TuxInplaceImageEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceImageEdit(ClassType(), host, parent)
{
}

TuxInplaceImageEdit::TuxInplaceImageEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceDropDownEdit(cls, host, parent)
{
    m_wholeAreaButton = true;
    m_list = new TuxPopupImageListBox(this);
    m_list->OnPopupClosed = [this] {
        if (DroppedDown())
            CloseUp(false);
    };
    SetPopup(m_list);
    UpdateTextWindow();
}

TuxInplaceImageEdit::~TuxInplaceImageEdit()
{
    SetPopup(nullptr);
    delete m_list;
}

void TuxInplaceImageEdit::SetDefaultImages(bool value)
{
    if (m_defaultImages != value) {
        m_defaultImages = value;
        Invalidate();
    }
}

void TuxInplaceImageEdit::SetDescriptions(const QStringList &value)
{
    m_descriptions = value;
    UpdateBounds();
}

void TuxInplaceImageEdit::SetImageIndexes(const QStringList &value)
{
    m_imageIndexes = value;
    UpdateBounds();
}

void TuxInplaceImageEdit::SetImages(const TImageList *value)
{
    m_images = value;
    UpdateBounds();
}

void TuxInplaceImageEdit::SetLargeImages(const TImageList *value)
{
    m_largeImages = value;
    UpdateBounds();
}

void TuxInplaceImageEdit::SetMultiLineText(bool value)
{
    if (m_multiLineText != value) {
        m_multiLineText = value;
        UpdateBounds();
    }
}

void TuxInplaceImageEdit::SetShowDescription(bool value)
{
    if (m_showDescription != value) {
        m_showDescription = value;
        Invalidate();
    }
}

void TuxInplaceImageEdit::SetValues(const QStringList &value)
{
    m_values = value;
    UpdateBounds();
}

void TuxInplaceImageEdit::SetValueText(const QString &text)
{
    if (text != GetText() && CanEdit() && CanModify()) {
        SetText(text);
        SetModified(true);
        Invalidate();
    }
}

std::unique_ptr<TuxEditViewData> TuxInplaceImageEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = TuxInplaceDropDownEdit::CreateViewData(forPaint);
    vd->Focused = !IsInplace() && vd->Focused && !IsPopupActive();
    if (m_multiLineText)
        vd->DrawAlignment = daWordWrap;
    if (auto *i = dynamic_cast<TuxImageEditViewData *>(vd.get())) {
        i->DefaultImages = m_defaultImages;
        i->Descriptions = m_descriptions;
        i->ImageIndexes = m_imageIndexes;
        i->Images = m_images;
        i->ShowDescription = m_showDescription;
        i->Values = m_values;
    }
    return vd;
}

void TuxInplaceImageEdit::StepItem(int delta, bool)
{
    if (ReadOnly() || m_values.isEmpty())
        return;
    const int position = int(m_values.indexOf(GetText()));
    const int next = position == -1 ? 0 : qBound(0, position + delta, int(m_values.size()) - 1);
    SetValueText(m_values.at(next));
}

void TuxInplaceImageEdit::DropDown()
{
    if (!CanEdit())
        return;
    if (!FocusForDropDown())
        return;
    if (m_values.isEmpty())
        return;
    m_list->SetColor(Color());
    m_list->Font().Assign(Font());
    const TImageList *images = m_largeImages ? m_largeImages : m_images;
    m_list->SetImages(images);
    m_list->SetMultiLine(m_multiLineText);
    m_list->SetPopupBorder(GetPopupBorder());
    m_list->SetShadow(Style().Shadow());
    m_list->ClearItems();
    int widest = 0;
    for (int i = 0; i < m_values.size(); ++i) {
        const QString text = i < m_descriptions.size() ? m_descriptions.at(i) : QString();
        int image = i;
        if (!m_defaultImages) {
            bool ok = false;
            image = i < m_imageIndexes.size() ? m_imageIndexes.at(i).trimmed().toInt(&ok) : -1;
            if (!ok)
                image = -1;
        }
        m_list->AddItem(text, image < 0 ? -2 : image);
        widest = qMax(widest, m_list->TextWidth(text));
    }
    const int rows = qMin(int(m_values.size()), DropDownRows());
    const int imageWidth = images ? images->Width() : m_list->ItemHeight();
    const TRect in = m_list->NonClientInsets();
    const int height = rows * m_list->ItemHeight();
    if (DropDownWidth() != 0)
        m_list->SetClientSize(DropDownWidth() - in.left - in.right, height);
    else
        m_list->SetClientSize(qMax(10, widest + 2) + imageWidth + 4, height);
    m_list->SetItemIndex(int(m_values.indexOf(GetText())));
    PositionPopup(m_list, true);
    m_list->ShowPopup(TPoint(m_list->x(), m_list->y()));
    SetDroppedDown(true);
}

void TuxInplaceImageEdit::CloseUp(bool accept)
{
    if (!DroppedDown())
        return;
    PutListAway(m_list);
    const int selected = m_list->ItemIndex();
    if (selected < 0 || selected >= m_values.size())
        return;
    Variant text(m_values.at(selected));
    DoCloseUp(text, accept);
    if (accept)
        SetValueText(text.isEmptyOrNull() ? QString() : text.toString());
}

void TuxInplaceImageEdit::KeyDown(Word &key, TShiftState shift)
{
    if ((!IsInplace() || m_incremental) && !DroppedDown() && !shift.Contains(ssAlt)) {
        bool consumed = true;
        switch (key) {
        case VK_PRIOR: StepItem(1 - DropDownRows()); break;
        case VK_NEXT: StepItem(DropDownRows() - 1); break;
        case VK_END: StepItem(int(m_values.size())); break;
        case VK_HOME: StepItem(-int(m_values.size())); break;
        case VK_RIGHT:
        case VK_DOWN: StepItem(1); break;
        case VK_LEFT:
        case VK_UP: StepItem(-1); break;
        default: consumed = false; break;
        }
        if (consumed) {
            key = 0;
            return;
        }
    }
    if (IsInplace() && !DroppedDown()) {
        if (key == VK_LEFT)
            FocusAdjacentCell(true);
        else if (key == VK_RIGHT)
            FocusAdjacentCell(false);
    }
    TuxInplaceDropDownEdit::KeyDown(key, shift);
}

void TuxInplaceImageEdit::KeyPress(QChar &key)
{
    const QChar typed = key;
    TuxInplaceDropDownEdit::KeyPress(key);
    if (typed.unicode() < 32 || m_values.isEmpty() || DroppedDown())
        return;
    const int current = int(m_values.indexOf(GetText()));
    const int start = current + 1;
    const int count = int(m_descriptions.size());
    auto matches = [&](int i) {
        return i < count && !m_descriptions.at(i).isEmpty()
            && m_descriptions.at(i).left(1).compare(QString(typed), Qt::CaseInsensitive) == 0;
    };
    int found = -1;
    for (int i = start; i < count && found == -1; ++i)
        if (matches(i))
            found = i;
    for (int i = 0; i < start && found == -1; ++i)
        if (matches(i))
            found = i;
    if (found != -1 && found != current && found < m_values.size())
        SetValueText(m_values.at(found));
}

unsigned TuxInplaceImageEdit::GetDlgCode()
{
    return TuxInplaceDropDownEdit::GetDlgCode() | DLGC_WANTARROWS;
}
