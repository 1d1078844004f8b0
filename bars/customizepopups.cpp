#include "bars/customizepopups.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/subitems.h"
#include "bars/toolbar.h"
#include "bars/customizingform.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/widgets/uierror.h"

namespace {

TuxBarCustomizingPopup *g_customizingPopup = nullptr;
TuxBarQuickControl *g_quick = nullptr;

} // namespace

// ---- menus over links of their own ------------------------------------------------

TuxBarOwnLinksMenu::TuxBarOwnLinksMenu(TuxBarManager *manager, QWidget *parentWindow)
    : TuxBarSubMenuControl(manager, nullptr, parentWindow),
      m_ownLinks(std::make_unique<TuxBarItemLinks>(manager, nullptr))
{
    m_ownLinks->SetOwnerItem(this);
    m_ownLinks->SetUseRecentItems(false);
    SetItemLinks(m_ownLinks.get());
}

TuxBarOwnLinksMenu::~TuxBarOwnLinksMenu() = default;

TuxBarQuickCustItem::TuxBarQuickCustItem(TuxBarManager *manager, TuxBarItemLink *toolbarLink)
    : TuxBarButton(manager), m_toolbarLink(toolbarLink)
{
    SetCaptionRaw(toolbarLink->Caption());
    SetGlyph(toolbarLink->Glyph());
    if (toolbarLink->Item()) {
        SetImageIndex(toolbarLink->Item()->ImageIndex());
        SetHint(toolbarLink->Item()->Hint());
        SetShortCut(toolbarLink->Item()->ShortCut());
    }
    SetButtonStyle(bsChecked);
    SetAllowAllUp(true);
    SetDownRaw(toolbarLink->Visible());
    // Showing or hiding a link keeps the menu open.
    CloseSubMenuOnClick = false;
    OnClick = [this](TObject *) { m_toolbarLink->SetVisible(Down()); };
}

// ---- the toolbar list -------------------------------------------------------------

TuxBarToolbarsPopup::TuxBarToolbarsPopup(TuxBarManager *manager) : TuxBarOwnLinksMenu(manager) {}

TuxBarToolbarsPopup *ShowToolbarsPopup(TuxBarManager *m, const TPoint &p)
{
    if (!m || m->IsCustomizing())
        return nullptr;
    m->FreeUnusedTemporaryItems();
    auto *popup = new TuxBarToolbarsPopup(m);
    TuxBarItemLinks *links = popup->ItemLinks();
    BuildToolbarsPopupLinks(m, links);
    if (links->Count() == 0) {
        popup->CloseMenu();
        return nullptr;
    }
    if (TCustomuxBarControl *a = TCustomuxBarControl::ActiveBarControl())
        a->DeactivateChain();
    popup->SetRequestedPos(p);
    popup->Animate = true;
    popup->Show();
    return popup;
}

void BuildToolbarsPopupLinks(TuxBarManager *m, TuxBarItemLinks *links)
{
    for (int i = 0; i < m->Bars()->Count(); ++i) {
        TuxBar *bar = m->Bars()->GetItem(i);
        if (bar->IsMainMenu() || bar->Hidden || !bar->AllowClose())
            continue;
        auto *entry = new TuxBarButton(m);
        m->AddTemporaryItem(entry);
        entry->SetCaptionRaw(bar->Caption());
        entry->SetButtonStyle(bsChecked);
        entry->SetAllowAllUp(true);
        entry->SetDownRaw(bar->Visible());
        entry->OnClick = [m, bar](TObject *) {
            for (int k = 0; k < m->Bars()->Count(); ++k)
                if (m->Bars()->GetItem(k) == bar) {
                    bar->SetVisible(!bar->Visible());
                    m->AlignDockSites();
                }
        };
        links->Add()->SetItem(entry);
    }
    if (m->CanCustomize) {
        auto *customize = new TuxBarButton(m);
        m->AddTemporaryItem(customize);
        customize->SetCaptionRaw(uxBarResString(39300));
        customize->OnClick = [m](TObject *) { m->SetCustomizingMode(true); };
        TuxBarItemLink *l = links->Add();
        l->SetItem(customize);
        l->SetBeginGroup(true);
    }
}

// ---- the customizing pop-up -------------------------------------------------------

TuxBarCustomizingPopup *TuxBarCustomizingPopup::Current()
{
    return g_customizingPopup;
}

TuxBarCustomizingPopup::TuxBarCustomizingPopup(TuxBarManager *m) : TuxBarOwnLinksMenu(m)
{
    if (g_customizingPopup)
        g_customizingPopup->CloseMenu();
    g_customizingPopup = this;
    OnCloseUp = [this](TObject *) {
        if (g_customizingPopup == this)
            g_customizingPopup = nullptr;
    };
    m->FreeUnusedTemporaryItems();
    for (int tag = 0; tag <= 7; ++tag) {
        TuxBarItem *entry = nullptr;
        if (tag == 2) {
            auto *edit = new TuxBarEdit(m);
            edit->SetCaptionRaw(uxBarResString(39152));
            entry = edit;
        } else {
            auto *b = new TuxBarButton(m);
            b->SetCaptionRaw(uxBarResString(39150 + tag));
            if (tag >= 3) {
                b->SetButtonStyle(bsChecked);
                if (tag <= 6)
                    b->SetGroupIndexRaw(-1000);
                else
                    b->SetAllowAllUp(true);
            }
            b->OnClick = [this, tag](TObject *) { entryClick(tag); };
            entry = b;
        }
        entry->Tag = tag;
        m->AddTemporaryItem(entry);
        m_entries.push_back(entry);
        TuxBarItemLink *l = m_ownLinks->Add();
        l->SetItem(entry);
        l->SetBeginGroup(tag == 2 || tag == 3 || tag == 7);
    }
}

TuxBarCustomizingPopup::~TuxBarCustomizingPopup()
{
    if (g_customizingPopup == this)
        g_customizingPopup = nullptr;
}

TuxBarItem *TuxBarCustomizingPopup::Entry(int tag) const
{
    return tag >= 0 && tag < int(m_entries.size()) ? m_entries[tag] : nullptr;
}

void TuxBarCustomizingPopup::SetLink(TuxBarItemLink *link)
{
    m_link = link;
    if (!link)
        return;
    auto *edit = static_cast<TuxBarEdit *>(m_entries[2]);
    edit->OnChange = nullptr;
    edit->SetText(link->Caption());
    edit->OnChange = [this, edit](TObject *) { NameChanged(edit->Text()); };
    const bool button = dynamic_cast<TuxBarButton *>(link->Item()) != nullptr;
    const TuxBarPaintStyle style = button ? link->PaintStyle() : psStandard;
    for (int tag = 3; tag <= 6; ++tag) {
        auto *b = static_cast<TuxBarButton *>(m_entries[tag]);
        b->SetEnabled(button);
        b->SetDownRaw(tag - 3 == int(style));
    }
    auto *group = static_cast<TuxBarButton *>(m_entries[7]);
    group->SetEnabled(link->Index() > 0);
    group->SetDownRaw(link->OwnBeginGroup());
}

void TuxBarCustomizingPopup::NameChanged(const QString &text)
{
    if (!m_link)
        return;
    if (!text.isEmpty()) {
        m_link->SetUserCaption(text);
        return;
    }
    CloseMenu();
    ApplicationMessageBox(uxBarResString(39010), ApplicationTitle(), MB_OK | MB_ICONERROR);
}

void TuxBarCustomizingPopup::entryClick(int tag)
{
    TuxBarItemLink *link = m_link;
    if (!link)
        return;
    switch (tag) {
    case 0: link->SetUserDefine(0); break;
    case 1: link->Collection()->Delete(link->Index()); break;
    case 3: case 4: case 5: case 6:
        link->SetUserPaintStyle(TuxBarPaintStyle(tag - 3));
        break;
    case 7: link->SetBeginGroup(!link->OwnBeginGroup()); break;
    default: break;
    }
    Manager()->Modified();
}

// ---- the quick-customize window ---------------------------------------------------

TuxBarQuickControl *TuxBarQuickControl::Current()
{
    return g_quick;
}

TuxBarQuickControl::TuxBarQuickControl(TuxBarManager *m, TuxBarControl *owner)
    : TuxBarOwnLinksMenu(m), m_owner(owner)
{
    if (g_quick)
        g_quick->CloseMenu();
    g_quick = this;
    m->FreeUnusedTemporaryItems();
    TuxBarItemLinks *barLinks = owner->ItemLinks();
    // The links the bar holds back or that did not fit.
    for (TuxBarItemLink *l : barLinks->VisibleList())
        if (l->GetOfferedIndex() < 0 || l->ItemRect.IsEmpty()) {
            TuxBarItemLink *copy = m_ownLinks->Add();
            copy->Assign(*l);
            copy->SetBeginGroup(l->OwnBeginGroup());
            copy->SourceLink = l;
        }
    m_addRemove = new TuxBarSubItem(m);
    m->AddTemporaryItem(m_addRemove);
    m_addRemove->SetCaptionRaw(uxBarResString(39301));
    m_addRemove->SetEnabled(owner->Bar() && owner->Bar()->AllowQuickCustomizing());
    m_addRemove->OnPopup = [this](TObject *) { fillCustomizeMenu(); };
    TuxBarItemLink *l = m_ownLinks->Add();
    l->SetItem(m_addRemove);
    l->SetBeginGroup(true);
    OnCloseUp = [this](TObject *) {
        if (g_quick == this)
            g_quick = nullptr;
        if (TCustomuxBarControl::IsLive(m_owner) && m_owner->MarkState() == 2)
            m_owner->SetMarkState(0);
    };
}

TuxBarQuickControl::~TuxBarQuickControl()
{
    if (g_quick == this)
        g_quick = nullptr;
}

void TuxBarQuickControl::fillCustomizeMenu()
{
    TuxBarManager *m = Manager();
    TuxBarItemLinks *links = m_addRemove->ItemLinks();
    links->Clear();
    m->FreeUnusedTemporaryItems();
    if (!TCustomuxBarControl::IsLive(m_owner) || !m_owner->ItemLinks())
        return;
    for (TuxBarItemLink *tl : m_owner->ItemLinks()->ShownList()) {
        auto *check = new TuxBarQuickCustItem(m, tl);
        m->AddTemporaryItem(check);
        TuxBarItemLink *l = links->Add();
        l->SetItem(check);
        l->Data = tl->Index();
    }
    bool resetEntry = false;
    if (m->AllowReset && m_owner->Bar() && m_owner->Bar()->AllowReset) {
        auto *reset = new TuxBarButton(m);
        m->AddTemporaryItem(reset);
        reset->SetCaptionRaw(uxBarResString(39303));
        TuxBar *bar = m_owner->Bar();
        reset->OnClick = [m, bar](TObject *) {
            for (int k = 0; k < m->Bars()->Count(); ++k)
                if (m->Bars()->GetItem(k) == bar)
                    bar->ConfirmReset();
        };
        TuxBarItemLink *l = links->Add();
        l->SetItem(reset);
        l->SetBeginGroup(true);
        resetEntry = true;
    }
    if (m->CanCustomize) {
        auto *customize = new TuxBarButton(m);
        m->AddTemporaryItem(customize);
        customize->SetCaptionRaw(uxBarResString(39300));
        customize->SetEnabled(!m->CustomizingForm());
        customize->OnClick = [m](TObject *) { m->SetCustomizingMode(true); };
        TuxBarItemLink *l = links->Add();
        l->SetItem(customize);
        l->SetBeginGroup(!resetEntry);
    }
}

void TuxBarQuickControl::Place(const TRect &marker)
{
    if (IsVerticalStyle(m_owner->DockingStyle())) {
        SetRequestedPos(TPoint(marker.right, marker.top));
        OwnerWidth = marker.Width();
    } else {
        SetRequestedPos(TPoint(marker.left, marker.bottom));
        OwnerHeight = marker.Height();
    }
    Show();
    // Below a horizontal bar the window ends at the marker's right edge.
    if (!IsVerticalStyle(m_owner->DockingStyle()) && isVisible()) {
        const TRect wa = GetWorkArea(TPoint(marker.left, marker.bottom));
        move(std::max(wa.left, marker.right - width()), y());
    }
}
