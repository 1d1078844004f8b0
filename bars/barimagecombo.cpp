#include "bars/barimagecombo.h"
#include "bars/barcontrol.h"
#include "bars/barhelpers.h"
#include "bars/itemlinks.h"

TuxBarImageCombo::TuxBarImageCombo(TuxBarManager *manager) : TuxBarCustomCombo(manager)
{
    EditorDisabled = true;
    m_imagesLink.OnChange = [this](TImageList &) {
        if (!loading())
            ImagesChanged();
    };
    m_imagesLink.OnFree = [this](TImageList &) {
        m_images = nullptr;
        ImagesChanged();
    };
}

TuxBarImageCombo::~TuxBarImageCombo()
{
    if (m_images)
        m_images->UnRegisterChanges(&m_imagesLink);
}

void TuxBarImageCombo::SetImages(TImageList *images)
{
    if (images == m_images)
        return;
    if (m_images)
        m_images->UnRegisterChanges(&m_imagesLink);
    m_images = images;
    if (m_images)
        m_images->RegisterChanges(&m_imagesLink);
    if (!loading())
        ImagesChanged();
}

void TuxBarImageCombo::SetShowText(bool v)
{
    m_showText = v;
    ContentChanged();
}

int TuxBarImageCombo::GetRowImageIndex(int row) const
{
    return row >= 0 && row < int(m_rowImages.size()) ? m_rowImages[size_t(row)] : -1;
}

void TuxBarImageCombo::SetRowImageIndex(int row, int index)
{
    if (row < 0 || row >= Items().size())
        return;
    m_rowImages.resize(size_t(Items().size()), -1);
    m_rowImages[size_t(row)] = index;
    if (row == ItemIndex())
        ContentChanged();
}

void TuxBarImageCombo::SetImageIndexes(const std::vector<int> &indexes)
{
    m_rowImages.assign(size_t(Items().size()), -1);
    for (size_t i = 0; i < indexes.size() && i < m_rowImages.size(); ++i)
        m_rowImages[i] = indexes[i];
    ContentChanged();
}

void TuxBarImageCombo::RowsMoved(const std::vector<int> &order)
{
    std::vector<int> moved(order.size(), -1);
    for (size_t i = 0; i < order.size(); ++i)
        if (size_t(order[i]) < m_rowImages.size())
            moved[i] = m_rowImages[size_t(order[i])];
    m_rowImages = moved;
}

void TuxBarImageCombo::ItemsChanged()
{
    m_rowImages.resize(size_t(Items().size()), -1);
    TuxBarCustomCombo::ItemsChanged();
}

void TuxBarImageCombo::ImagesChanged()
{
    // The controls' heights follow the images: their bars are laid out anew.
    forEachControl([](TuxBarItemLink *, TuxBarItemControl *c) { c->SizeChanged(); });
}

void TuxBarImageCombo::DrawItem(int index, const TRect &rect, TOwnerDrawState state)
{
    TCanvas *c = GetCanvas();
    if (OnDrawItem || !m_images || !c) {
        TuxBarCustomCombo::DrawItem(index, rect, state);
        return;
    }
    c->FillRect(rect);
    const int iw = m_images->Width(), ih = m_images->Height();
    const int image = GetRowImageIndex(index);
    const bool valid = image >= 0 && image < m_images->Count();
    const int left = m_showText ? rect.left + 1 : rect.left + (rect.Width() - iw) / 2;
    TRect box = Bounds(left, rect.top + (rect.Height() - ih) / 2, iw, ih);
    if (valid)
        m_images->Draw(*c, box.left, box.top, image, GetEnabled());
    else if (!GetFocusedLink())
        box.right = box.left;   // no image takes no room unless the editor is open
    if (m_showText) {
        const QString s = index >= 0 && index < Items().size() ? Items()[index] : Text();
        TRect t(box.right + 2, rect.top, rect.right, rect.bottom);
        c->SetBkMode(TRANSPARENT);
        c->DrawText(s, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    }
    if (state & odFocused)
        c->DrawFocusRect(rect);
}

void TuxBarImageCombo::MeasureItem(int index, int &height)
{
    TuxBarCustomCombo::MeasureItem(index, height);
    if (!OnMeasureItem && m_images)
        height = std::max(height, m_images->Height() + 2);
}

void TuxBarImageCombo::MeasureItemWidth(int index, int &width)
{
    if (m_showText)
        TuxBarCustomCombo::MeasureItemWidth(index, width);
    else
        width = 0;
    if (m_images)
        width += m_images->Width() + 2;
}

int TuxBarImageComboControl::GetHeight()
{
    int h = TuxBarComboControl::GetHeight();
    auto *combo = dynamic_cast<TuxBarImageCombo *>(Item());
    if (combo && combo->Images() && !Rotated())
        h = std::max(h, combo->Images()->Height() + 6);
    return h;
}
