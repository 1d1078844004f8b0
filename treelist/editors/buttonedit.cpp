#include "treelist/editors/buttonedit.h"

#include "platform/runtime/exception.h"

// ---- button -------------------------------------------------------------------------------

TuxEditButton::TuxEditButton(TuxEditButtons *collection) : m_collection(collection)
{
    if (collection && collection->Count() >= MaxEditButtons)
        throw Exception(QStringLiteral("Too many buttons ( >= %1)").arg(MaxEditButtons));
    m_visible = true;
}

int TuxEditButton::Index() const
{
    if (!m_collection)
        return -1;
    for (int i = 0; i < m_collection->Count(); ++i)
        if (m_collection->GetItem(i) == this)
            return i;
    return -1;
}

void TuxEditButton::changed()
{
    if (m_collection)
        m_collection->Changed();
}

void TuxEditButton::RestoreDefaults()
{
    m_glyph = QImage();
    m_glyphCreated = false;
    m_kind = bkEllipsis;
    m_leftAlignment = false;
    m_visible = true;
    m_width = 0;
    changed();
}

void TuxEditButton::Assign(const TuxEditButton &source)
{
    if (m_collection)
        m_collection->BeginUpdate();
    struct End { TuxEditButtons *c; ~End() { if (c) c->EndUpdate(); } } end{m_collection};
    RestoreDefaults();
    SetDefault(source.m_default);
    SetGlyph(source.HasGlyph() ? &source.m_glyph : nullptr);
    SetKind(source.m_kind);
    SetLeftAlignment(source.m_leftAlignment);
    SetVisible(source.m_visible);
    SetWidth(source.m_width);
}

void TuxEditButton::SetDefault(bool value)
{
    if (m_default == value)
        return;
    if (value && m_collection)
        for (int i = 0; i < m_collection->Count(); ++i)
            m_collection->GetItem(i)->m_default = false;
    m_default = value;
    changed();
}

QImage &TuxEditButton::Glyph()
{
    m_glyphCreated = true;
    return m_glyph;
}

void TuxEditButton::SetGlyph(const QImage *value)
{
    if (!value) {
        m_glyph = QImage();
        m_glyphCreated = false;
    } else {
        m_glyph = value->copy();
        m_glyphCreated = true;
    }
    changed();
}

void TuxEditButton::SetKind(TuxEditButtonKind value)
{
    if (m_kind == value)
        return;
    m_kind = value;
    changed();
}

void TuxEditButton::SetLeftAlignment(bool value)
{
    if (m_leftAlignment == value)
        return;
    m_leftAlignment = value;
    changed();
}

void TuxEditButton::SetVisible(bool value)
{
    if (m_visible == value)
        return;
    m_visible = value;
    changed();
}

void TuxEditButton::SetWidth(int value)
{
    if (m_width == value)
        return;
    m_width = value;
    changed();
}

// ---- collection ---------------------------------------------------------------------------

TuxEditButtons::TuxEditButtons(TObject *owner) : m_owner(owner) {}

TuxEditButtons::~TuxEditButtons() = default;

TuxEditButton *TuxEditButtons::Add()
{
    auto button = std::make_unique<TuxEditButton>(this);
    TuxEditButton *b = button.get();
    m_items.push_back(std::move(button));
    Changed();
    return b;
}

void TuxEditButtons::Delete(int index)
{
    m_items.erase(m_items.begin() + index);
    Changed();
}

void TuxEditButtons::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    Changed();
}

void TuxEditButtons::Assign(const TuxEditButtons &source)
{
    if (&source == this)
        return;
    BeginUpdate();
    struct End { TuxEditButtons *c; ~End() { c->EndUpdate(); } } end{this};
    m_items.clear();
    for (int i = 0; i < source.Count(); ++i)
        Add()->Assign(*source.GetItem(i));
}

void TuxEditButtons::RestoreDefaults()
{
    BeginUpdate();
    struct End { TuxEditButtons *c; ~End() { c->EndUpdate(); } } end{this};
    for (auto &b : m_items)
        b->RestoreDefaults();
}

int TuxEditButtons::GetVisibleCount() const
{
    int n = 0;
    for (const auto &b : m_items)
        if (b->Visible())
            ++n;
    return n;
}

int TuxEditButtons::VisibleIndexToIndex(int n) const
{
    if (n < 0)
        return -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Visible() && n-- == 0)
            return int(i);
    return -1;
}

TuxEditButton *TuxEditButtons::GetVisibleItem(int n) const
{
    const int i = VisibleIndexToIndex(n);
    return i < 0 ? nullptr : m_items[size_t(i)].get();
}

void TuxEditButtons::EndUpdate()
{
    if (--m_updateCount == 0)
        Changed();
}

void TuxEditButtons::Changed()
{
    if (m_updateCount == 0)
        Update();
}

void TuxEditButtons::Update()
{
    if (!m_loading && m_items.size() == 1)
        m_items.front()->m_default = true;
}

TuxInplaceEditButtons::TuxInplaceEditButtons(TuxInplaceButtonEdit *owner) : TuxEditButtons(owner), m_edit(owner) {}

void TuxInplaceEditButtons::Update()
{
    TuxEditButtons::Update();
    if (m_edit)
        m_edit->UpdateBounds();
}

// ---- class --------------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceButtonEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceButtonEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceButtonEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxButtonEditViewData>();
}

void TuxInplaceButtonEditClass::CalcButtons(TuxDropDownEditViewData &viewData) const
{
    TuxInplaceDropDownEditClass::CalcButtons(viewData);
    auto *vd = dynamic_cast<TuxButtonEditViewData *>(&viewData);
    if (!vd || !vd->EditButtons || vd->ButtonsHidden)
        return;
    const TuxEditButtons &buttons = *vd->EditButtons;
    vd->ButtonCount = qMin(buttons.GetVisibleCount(), MaxEditButtons);
    int total = 0;
    for (int i = 0; i < vd->ButtonCount; ++i) {
        TuxEditButton *b = buttons.GetVisibleItem(i);
        TuxEditButtonViewInfo &r = vd->Buttons[size_t(i)];
        r = TuxEditButtonViewInfo();
        r.Glyph = b->Glyph();
        r.Index = i;
        r.Kind = b->Kind();
        r.LeftAlignment = b->LeftAlignment();
        r.Width = b->Width() != 0 ? b->Width() : GetButtonWidth(*vd, r);
        total += r.Width;
    }
    if (vd->ButtonsOnly && vd->ButtonCount > 0) {
        TuxEditViewInfo vi;
        TuxInplaceEditClass::CalcViewInfo(*vd, false, vi);
        const int area = vi.ClientRect.Width();
        if (total < area)
            vd->Buttons[size_t(vd->ButtonCount - 1)].Width += area - total;
    }
}

void TuxInplaceButtonEditClass::CalcViewInfo(const TuxEditViewData &viewData, bool autoSize,
                                             TuxEditViewInfo &vi) const
{
    TuxInplaceDropDownEditClass::CalcViewInfo(viewData, autoSize, vi);
    const auto *vd = dynamic_cast<const TuxButtonEditViewData *>(&viewData);
    if (vd && vd->ButtonsOnly)
        vi.ClientRect.right = vi.ClientRect.left;
}

bool TuxInplaceButtonEditClass::DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow,
                                            TuxEditViewData &viewData) const
{
    const auto *vd = dynamic_cast<const TuxButtonEditViewData *>(&viewData);
    if (vd && vd->NoTextWindow)
        inWindow = false;
    return TuxInplaceDropDownEditClass::DrawContent(canvas, rect, inWindow, viewData);
}

// ---- the editor ---------------------------------------------------------------------------

const TuxInplaceEditClass &TuxInplaceButtonEdit::ClassType()
{
    static const TuxInplaceButtonEditClass cls;
    return cls;
}

TuxInplaceButtonEdit::TuxInplaceButtonEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceDropDownEdit(ClassType(), host, parent),
      m_buttons(std::make_unique<TuxInplaceEditButtons>(this)),
      m_clickKey(ShortCut(VK_RETURN, TShiftState(ssCtrl)))
{
    m_buttons->Add();
}

TuxInplaceButtonEdit::~TuxInplaceButtonEdit() = default;

void TuxInplaceButtonEdit::SetTextMode(uint8_t mode)
{
    if (m_textMode == mode)
        return;
    m_textMode = mode;
    UpdateTextWindow();
    UpdateBounds();
}

void TuxInplaceButtonEdit::ClickDefaultButton()
{
    for (int i = 0; i < m_buttons->GetVisibleCount(); ++i)
        if (m_buttons->GetVisibleItem(i)->Default()) {
            ButtonClick(i);
            return;
        }
}

void TuxInplaceButtonEdit::BeginLoading()
{
    m_buttonsInFile = false;
    m_buttons->SetLoading(true);
}

void TuxInplaceButtonEdit::Loaded()
{
    m_buttons->SetLoading(false);
    if (!m_buttonsInFile)
        m_buttons->Clear();
}

void TuxInplaceButtonEdit::PrepareButtonViewData(TuxDropDownEditViewData &viewData)
{
    if (auto *b = dynamic_cast<TuxButtonEditViewData *>(&viewData)) {
        b->EditButtons = m_buttons.get();
        b->ButtonsOnly = m_textMode == tmButtonsOnly && m_buttons->Count() > 0;
        b->NoTextWindow = !b->EditWindow;
    }
}

void TuxInplaceButtonEdit::ButtonClick(int index)
{
    if (OnButtonClick && index >= 0 && index < m_buttons->GetVisibleCount())
        OnButtonClick(this, m_buttons->VisibleIndexToIndex(index));
    DoEditButtonClick();
}

void TuxInplaceButtonEdit::KeyDown(Word &key, TShiftState shift)
{
    if (m_textMode != tmEditable && (key == VK_LEFT || key == VK_RIGHT)) {
        FocusAdjacentCell(key == VK_LEFT);
        key = 0;
        return;
    }
    if (m_buttons->Count() > 0 && ShortCut(key, shift) == m_clickKey) {
        DropPendingKeyPress();
        key = 0;
        ClickDefaultButton();
        return;
    }
    TuxInplaceDropDownEdit::KeyDown(key, shift);
}

unsigned TuxInplaceButtonEdit::GetDlgCode()
{
    unsigned code = TuxInplaceDropDownEdit::GetDlgCode();
    if (IsInplace())
        code |= DLGC_WANTARROWS;
    return code;
}
