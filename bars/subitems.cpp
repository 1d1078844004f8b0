#include "bars/subitems.h"
#include "bars/barcontrol.h"
#include "bars/barmanager.h"
#include "platform/widgets/uierror.h"
#include "platform/runtime/scopeguard.h"
#include <QWidget>
#include <algorithm>
#include <functional>

// ---- TCustomuxBarSubItem -----------------------------------------------------------

TCustomuxBarSubItem::TCustomuxBarSubItem(TuxBarManager *manager)
    : TuxBarItem(manager), m_itemLinks(std::make_unique<TuxBarItemLinks>(BarManager(), nullptr))
{
    m_itemLinks->SetOwnerItem(this);
}

TCustomuxBarSubItem::~TCustomuxBarSubItem()
{
    // An open menu of the item goes first: it shows the links freed below.
    if (TCustomuxBarControl *menu = m_itemLinks->BarControl())
        menu->CloseMenu();
    m_itemLinks.reset();
}

void TCustomuxBarSubItem::SetItemLinks(const TuxBarItemLinks &links)
{
    m_itemLinks->Assign(links);
}

void TCustomuxBarSubItem::SetShowCaption(bool v)
{
    if (v == m_showCaption)
        return;
    m_showCaption = v;
    SizeChanged();
}

void TCustomuxBarSubItem::Popup()
{
    if (OnPopup)
        OnPopup(this);
}

void TCustomuxBarSubItem::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

bool TCustomuxBarSubItem::CanContain(const TuxBarItem *owner, const TuxBarItem *item)
{
    auto *sub = dynamic_cast<const TCustomuxBarSubItem *>(owner);
    if (!sub || !item)
        return true;
    if (item == owner)
        return false;
    // Is owner among the links of item, at any depth?
    std::function<bool(const TuxBarItem *, int)> contains = [&](const TuxBarItem *i, int depth) {
        auto *s = dynamic_cast<const TCustomuxBarSubItem *>(i);
        if (!s || depth > 64)
            return false;
        for (int k = 0; k < s->ItemLinks()->Count(); ++k) {
            const TuxBarItem *child = s->ItemLinks()->GetItem(k)->Item();
            if (child == owner || contains(child, depth + 1))
                return true;
        }
        return false;
    };
    return !contains(item, 0);
}

// ---- TCustomuxBarContainerItem -----------------------------------------------------

void TCustomuxBarContainerItem::PrepareLinks(TuxBarItemLinks *, int, TuxBarItemLink *, bool fireGetData)
{
    if (m_changed)
        ClearChangedFlag();
    if (fireGetData && OnGetData)
        OnGetData(this);
}

TuxBarItemLink *TCustomuxBarContainerItem::addGeneratedLink(TuxBarItemLinks *links, int position,
                                                            TuxBarItemLink *source)
{
    TuxBarItemLink *l = links->Add();
    l->SourceLink = source;
    links->Move(links->IndexOf(l), std::min(position, links->Count() - 1));
    return l;
}

// ---- TuxBarListItem ----------------------------------------------------------------

TuxBarListItem::TuxBarListItem(TuxBarManager *manager) : TCustomuxBarContainerItem(manager) {}

TuxBarListItem::~TuxBarListItem()
{
    if (Changed())
        ClearChangedFlag();
    // Buttons still linked into an open menu leave with it; the rest go now.
    freeButtons();
}

int TuxBarListItem::textLineCount() const
{
    int n = 0;
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items[i] != QStringLiteral("-"))
            ++n;
    return n;
}

QString TuxBarListItem::LineCaption(int n, const QString &line) const
{
    // "&" in the line is literal text, not an accelerator mark.
    QString text = line;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (!ShowNumbers)
        return text;
    const QString number = n < 9 ? QString::number(n + 1) : QString(QChar(n + 56));
    // From the 36th line on the characters would be punctuation and lower-case
    // letters that repeat earlier accelerators: no mark there.
    return (n < 35 ? QStringLiteral("&") : QString()) + number + QLatin1Char(' ') + text;
}

void TuxBarListItem::PrepareLinks(TuxBarItemLinks *links, int index, TuxBarItemLink *link, bool fireGetData)
{
    TCustomuxBarContainerItem::PrepareLinks(links, index, link, fireGetData);
    const bool reuse = !m_buttons.empty();
    int n = 0;
    bool separator = false;
    for (int i = 0; i < m_items.Count(); ++i) {
        const QString line = m_items[i];
        if (line == QStringLiteral("-")) {
            separator = true;
            continue;
        }
        TuxBarButton *b = nullptr;
        if (!reuse || n >= int(m_buttons.size())) {
            b = new TuxBarButton(BarManager());
            m_buttons.push_back(b);
            if (ShowCheck && n == ItemIndex) {
                b->SetButtonStyle(bsChecked);
                b->SetDownRaw(true);
            }
            b->SetCaptionRaw(LineCaption(n, line));
            b->Tag = n;
            b->OnClick = [this](TObject *sender) {
                ItemIndex = static_cast<TuxBarButton *>(sender)->Tag;
                Click();
            };
            b->SetEnabled(GetEnabled());
            // The manager may free the buttons first (it frees its items last first).
            b->OnDestroy = [this](TObject *sender) {
                m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), sender), m_buttons.end());
            };
        } else {
            b = m_buttons[n];
        }
        TuxBarItemLink *l = addGeneratedLink(links, index + n, link);
        l->SetItem(b);
        l->SetBeginGroup(n == 0 || separator);
        if (link)
            l->SetMostRecentlyUsed(link->MostRecentlyUsed());
        separator = false;
        ++n;
    }
}

void TuxBarListItem::UnprepareLinks(TuxBarItemLinks *links, int index)
{
    for (int k = textLineCount(); k > 0; --k)
        links->Delete(index);
}

void TuxBarListItem::freeButtons()
{
    while (!m_buttons.empty()) {
        TuxBarButton *b = m_buttons.back();
        m_buttons.pop_back();
        b->OnDestroy = nullptr;
        delete b;
    }
}

void TuxBarListItem::ClearChangedFlag()
{
    if (!m_buttons.empty() && m_buttons.front()->GetLinkCount() == 0)
        freeButtons();
    TCustomuxBarContainerItem::ClearChangedFlag();
}

void TuxBarListItem::Click()
{
    if (FindActiveLink())
        return;
    TCustomuxBarContainerItem::Click();
}

// ---- TuxBarContainerItem -----------------------------------------------------------

void TuxBarContainerItem::PrepareLinks(TuxBarItemLinks *links, int index, TuxBarItemLink *link, bool fireGetData)
{
    TCustomuxBarContainerItem::PrepareLinks(links, index, link, fireGetData);
    if (links == ItemLinks())
        return;
    const int own = ItemLinks()->Count();
    for (int i = 0; i < own; ++i) {
        TuxBarItemLink *l = addGeneratedLink(links, index + i, link);
        l->Assign(*ItemLinks()->GetItem(i));
        if (i == 0)
            l->SetBeginGroup(true);
        if (link)
            l->SetMostRecentlyUsed(link->MostRecentlyUsed());
    }
}

void TuxBarContainerItem::UnprepareLinks(TuxBarItemLinks *links, int index)
{
    if (links == ItemLinks())
        return;
    for (int k = ItemLinks()->Count(); k > 0; --k)
        links->Delete(index);
}
