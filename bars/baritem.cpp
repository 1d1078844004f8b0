#include "bars/baritem.h"
#include "bars/bar.h"
#include "bars/shortcutindex.h"
#include <QHash>
#include "bars/barcontrol.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/itemcontrols.h"
#include "platform/widgets/action.h"
#include "platform/widgets/uierror.h"
#include <algorithm>
#include <optional>

TuxBarItem::TuxBarItem(TuxBarManager *manager)
{
    if (!manager && TuxBarManager::ManagerCount() > 0)
        manager = TuxBarManager::ManagerAt(0);
    m_manager = manager;
    if (m_manager)
        m_manager->RegisterItem(this);
}

namespace {

// How many items carry each shortcut: most keys typed carry none, and the
// search through every bar is skipped for them.
QHash<TShortCut, int> &shortCutUse()
{
    static QHash<TShortCut, int> map;
    return map;
}

void countShortCut(TShortCut s, int delta)
{
    if (!s)
        return;
    int &n = shortCutUse()[s];
    n += delta;
    if (n <= 0)
        shortCutUse().remove(s);
}

} // namespace

TuxBarItem::~TuxBarItem()
{
    countShortCut(m_shortCut, -1);
    if (OnDestroy)
        OnDestroy(this);
    unbindAction();
    if (m_manager)
        m_manager->UnregisterItem(this);
    // Each link removes itself from its collection and frees its control.
    while (!m_links.empty()) {
        TuxBarItemLink *link = m_links.back();
        link->Collection()->Delete(link->Index());
    }
}

void TuxBarItem::SetName(const QString &name)
{
    if (name == m_name)
        return;
    if (!name.isEmpty() && m_manager) {
        TuxBarItem *other = m_manager->FindItemByName(name);
        if (other && other != this)
            throw EuxBarError(QStringLiteral("Eine Komponente mit der Bezeichnung %1 existiert bereits").arg(name));
    }
    const QString old = m_name;
    m_name = name;
    if (m_manager)
        m_manager->ItemRenamed(this, old, name);
}

bool TuxBarItem::loading() const
{
    return m_manager && m_manager->Loading();
}

void TuxBarItem::forEachControl(const std::function<void(TuxBarItemLink *, TuxBarItemControl *)> &f) const
{
    const std::vector<TuxBarItemLink *> links = m_links;
    for (TuxBarItemLink *l : links)
        if (std::find(m_links.begin(), m_links.end(), l) != m_links.end() && l->Control())
            f(l, l->Control());
}

void TuxBarItem::SetCaption(const QString &v)
{
    if (v == m_caption)
        return;
    bool hintFollows = false;
    if (m_hint.isEmpty())
        hintFollows = true;
    else {
        const QString shortHint = m_hint.section(QLatin1Char('|'), 0, 0);
        hintFollows = shortHint == GetPlainCaption();
    }
    m_caption = v;
    if (loading())
        return;
    if (hintFollows) {
        const QString shortHint = GetPlainCaption();
        const int bar = m_hint.indexOf(QLatin1Char('|'));
        m_hint = bar >= 0 ? shortHint + m_hint.mid(bar) : shortHint;
    }
    CaptionChanged();
}

void TuxBarItem::SetCategory(int v)
{
    if (loading()) {
        m_category = v;
        return;
    }
    if (!m_manager || v < 0 || v >= m_manager->Categories().Count() || v == m_category)
        return;
    m_category = v;
    m_manager->Modified();
}

void TuxBarItem::SetEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    if (!loading())
        EnabledChanged();
}

const QImage &TuxBarItem::Glyph() const
{
    if (!m_glyphPng.isEmpty()) {
        // Data that does not decode leaves no glyph.
        if (!m_glyph.loadFromData(m_glyphPng, "PNG"))
            m_glyph = QImage();
        m_glyphPng.clear();
    }
    return m_glyph;
}

void TuxBarItem::SetGlyph(const QImage &v)
{
    m_glyph = v;
    m_glyphPng.clear();
    GlyphChanged();
}

void TuxBarItem::SetGlyphPng(const QByteArray &png)
{
    m_glyph = QImage();
    m_glyphPng = png;
    GlyphChanged();
}

QByteArray TuxBarItem::GlyphPng() const
{
    return m_glyphPng.isEmpty() ? PngData(m_glyph) : m_glyphPng;
}

void TuxBarItem::SetImageIndex(int v)
{
    if (v == m_imageIndex)
        return;
    m_imageIndex = v;
    GlyphChanged();
}

bool AnyItemHasShortCut(TShortCut shortCut)
{
    return shortCut && shortCutUse().contains(shortCut);
}

void TuxBarItem::SetShortCut(TShortCut v)
{
    if (v == m_shortCut)
        return;
    countShortCut(m_shortCut, -1);
    countShortCut(v, 1);
    m_shortCut = v;
    BarShortCutsChanged();
    if (!loading())
        ShortCutChanged();
}

void TuxBarItem::SetVisible(TuxBarItemVisible v)
{
    if (v > ivAlways)
        return;
    if (loading()) {
        m_loadedVisible = v;
        return;
    }
    if (v == m_visible)
        return;
    m_visible = v;
    VisibleChanged();
}

void TuxBarItem::unbindAction()
{
    if (m_action)
        m_action->UnregisterClient(m_actionClient);
    m_action = nullptr;
    m_actionClient = 0;
}

void TuxBarItem::SetAction(TAction *action)
{
    if (action == m_action)
        return;
    unbindAction();
    if (!action)
        return;
    m_action = action;
    m_actionClient = action->RegisterClient([this] { ActionChange(m_action, false); },
                                            [this] {
                                                m_action = nullptr;
                                                m_actionClient = 0;
                                            });
    ActionChange(action, loading());
}

void TuxBarItem::ActionChange(TAction *a, bool checkDefaults)
{
    if (!a)
        return;
    if (!checkDefaults || m_caption.isEmpty())
        SetCaption(a->Caption());
    if (!checkDefaults || m_enabled)
        SetEnabled(a->Enabled());
    if (!checkDefaults || HelpContext == 0)
        HelpContext = a->HelpContext();
    if (!checkDefaults || m_hint.isEmpty())
        m_hint = a->Hint();
    if (!checkDefaults || m_imageIndex == -1)
        SetImageIndex(a->ImageIndex());
    if (!checkDefaults || m_shortCut == 0)
        SetShortCut(a->ShortCut());
    if (!checkDefaults || m_visible == ivAlways)
        SetVisible(VisibleToItemVisible(a->Visible()));
}

bool TuxBarItem::GetEnabled() const
{
    if (m_category >= 0 && m_manager && m_manager->IsCustomizing())
        return true;
    return m_enabled;
}

bool TuxBarItem::IsShownNow() const
{
    return m_visible == ivAlways ||
           (m_visible == ivInCustomizing && m_manager && m_manager->IsCustomizingOrDesigning());
}

TuxBarItemLink *TuxBarItem::GetLink(int index) const
{
    return index >= 0 && index < GetLinkCount() ? m_links[index] : nullptr;
}

bool TuxBarItem::HasVisibleLink() const
{
    for (TuxBarItemLink *l : m_links)
        if (l->GetVisibleIndex() >= 0)
            return true;
    return false;
}

bool TuxBarItem::HasControls() const
{
    for (TuxBarItemLink *l : m_links)
        if (l->Control())
            return true;
    return false;
}

TuxBarItemLink *TuxBarItem::FindActiveLink() const
{
    for (TuxBarItemLink *l : m_links)
        if (l->Control() && l->Control()->DroppedDown)
            return l;
    return nullptr;
}

int TuxBarItem::GetManagerIndex() const
{
    return m_manager ? m_manager->IndexOfItem(this) : -1;
}

bool TuxBarItem::HasValidImage() const
{
    return m_manager && m_manager->Images() && m_imageIndex >= 0 && m_imageIndex < m_manager->Images()->Count();
}

QString TuxBarItem::GetPlainCaption() const
{
    QString s = m_caption;
    const int amp = s.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        s.remove(amp, 1);
    const int dots = s.indexOf(QStringLiteral("..."));
    if (dots >= 0)
        s.remove(dots, 3);
    return s;
}

bool TuxBarItem::AcceptsAccelerator(const TuxBarItemLink *) const
{
    return GetEnabled();
}

void TuxBarItem::DirectClick()
{
    if (CanDirectClick())
        Click();
}

void TuxBarItem::Click()
{
    if (!GetEnabled())
        return;
    GuardedCall([this] {
        if (m_manager)
            m_manager->DoClickItem(this);
        DoClick();
    });
}

void TuxBarItem::DoClick()
{
    if (!OnClick) {
        if (m_action)
            m_action->Execute();
        return;
    }
    OnClick(this);
}

void TuxBarItem::CaptionChanged()
{
    if (m_manager)
        m_manager->CommandChanged();
    forEachControl([](TuxBarItemLink *l, TuxBarItemControl *c) {
        if (!(l->UserDefine() & udCaption))
            c->CaptionChanged();
    });
}

void TuxBarItem::EnabledChanged()
{
    forEachControl([](TuxBarItemLink *, TuxBarItemControl *c) { c->EnabledChanged(); });
}

void TuxBarItem::GlyphChanged()
{
    if (m_manager)
        m_manager->CommandChanged();
    forEachControl([](TuxBarItemLink *l, TuxBarItemControl *c) {
        if (!(l->UserDefine() & udGlyph))
            c->GlyphChanged();
    });
}

void TuxBarItem::ShortCutChanged()
{
    forEachControl([](TuxBarItemLink *, TuxBarItemControl *c) { c->ShortCutChanged(); });
}

void TuxBarItem::ContentChanged()
{
    forEachControl([](TuxBarItemLink *, TuxBarItemControl *c) { c->ContentChanged(); });
}

void TuxBarItem::SizeChanged()
{
    forEachControl([](TuxBarItemLink *, TuxBarItemControl *c) { c->SizeChanged(); });
}

void TuxBarItem::VisibleChanged()
{
    if (!m_manager)
        return;
    // Links only in menus and bars that have no window now change no window:
    // the dock sites need not be laid out again (many commands are shown or
    // hidden while the main window is made, most of them only in menus).
    const bool onScreen = std::any_of(m_links.begin(), m_links.end(), [](const TuxBarItemLink *l) {
        const TuxBarItemLinks *c = l->Collection();
        return l->Control() || c->BarControl() || (c->OwnerBar() && c->OwnerBar()->Control());
    });
    std::optional<TuxBarManagerUpdateLock> layoutOnce;
    if (onScreen)
        layoutOnce.emplace(*m_manager);
    const std::vector<TuxBarItemLink *> links = m_links;
    for (TuxBarItemLink *l : links) {
        l->Collection()->RebuildVisibleLists();
        if (IsShownNow()) {
            if (!l->Control() && l->Visible())
                l->CreateItemControl();
            if (l->Control())
                l->Control()->VisibleChanged();
        } else if (TuxBarItemControl *c = l->Control()) {
            c->VisibleChanged();
            l->DestroyItemControl();
        }
    }
}

void TuxBarItem::AttachLink(TuxBarItemLink *link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TuxBarItem::DetachLink(TuxBarItemLink *link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
    if (m_clickLink == link)
        m_clickLink = nullptr;
}

// ---- TuxBarWindowItem -------------------------------------------------------------

void TuxBarWindowItem::SetText(const QString &v)
{
    if (v == m_text)
        return;
    m_text = v;
    ContentChanged();
    Change();
    ContentChanged();
}

void TuxBarWindowItem::Change()
{
    if (!loading() && OnChange)
        OnChange(this);
}

QString TuxBarWindowItem::GetCurText() const
{
    if (TuxBarItemLink *l = FindActiveLink())
        if (auto *w = dynamic_cast<TuxBarWinControl *>(l->Control()))
            return w->GetEditorText();
    return m_text;
}

void TuxBarWindowItem::SetCurText(const QString &v)
{
    TuxBarItemLink *l = FindActiveLink();
    if (!l) {
        SetText(v);
        return;
    }
    if (auto *w = dynamic_cast<TuxBarWinControl *>(l->Control()))
        w->SetEditorText(v);
}

TuxBarItemLink *TuxBarWindowItem::GetFocusedLink() const
{
    TuxBarItemLink *l = FindActiveLink();
    if (l)
        if (auto *w = dynamic_cast<TuxBarWinControl *>(l->Control()); w && w->Editing())
            return l;
    return nullptr;
}
