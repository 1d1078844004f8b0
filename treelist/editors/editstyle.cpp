#include "treelist/editors/editstyle.h"

#include <algorithm>
#include <memory>

namespace {

// The process-wide default controller: exists from the first use until the
// program ends; editors that outlive it (static objects) simply stop following.
struct DefaultControllerHolder
{
    std::unique_ptr<TuxEditStyleController> controller = std::make_unique<TuxEditStyleController>();
    ~DefaultControllerHolder()
    {
        alive = false;
        controller.reset();
    }
    static inline bool alive = true;
};

TuxEditStyleController *defaultController()
{
    if (!DefaultControllerHolder::alive)
        return nullptr;
    static DefaultControllerHolder holder;
    return holder.controller.get();
}

} // namespace

// ---- TuxStyleController ----------------------------------------------------------

TuxStyleController::~TuxStyleController()
{
    m_destroying = true;
    const std::vector<TuxStyleListener *> listeners = m_listeners;
    for (TuxStyleListener *edit : listeners)
        if (edit->StyleController() == this)
            edit->StyleControllerDestroyed(this);
}

void TuxStyleController::AddListener(TuxStyleListener *edit)
{
    if (edit && std::find(m_listeners.begin(), m_listeners.end(), edit) == m_listeners.end())
        m_listeners.push_back(edit);
}

void TuxStyleController::RemoveListener(TuxStyleListener *edit)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), edit), m_listeners.end());
}

void TuxStyleController::ListenerChanged(TuxStyleListener *edit)
{
    if (OnStyleChanged)
        OnStyleChanged(*this, edit);
}

void TuxStyleController::Loaded()
{
    m_loading = false;
    Changed();
}

void TuxStyleController::EndUpdate()
{
    if (m_updateLock > 0)
        --m_updateLock;
    Changed();
}

void TuxStyleController::Changed()
{
    if (m_updateLock > 0 || m_loading)
        return;
    // A listener may leave the list while it is told; work on a copy.
    const std::vector<TuxStyleListener *> listeners = m_listeners;
    for (TuxStyleListener *edit : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), edit) != m_listeners.end())
            ListenerChanged(edit);
}

// ---- TuxEditStyleController ------------------------------------------------------

void TuxEditStyleController::SetBorderColor(TColor value) { setValue(m_borderColor, value); }
void TuxEditStyleController::SetBorderStyle(TuxEditBorderStyle value) { setValue(m_borderStyle, value); }
void TuxEditStyleController::SetButtonStyle(TuxEditButtonViewStyle value) { setValue(m_buttonStyle, value); }
void TuxEditStyleController::SetButtonTransparence(TuxEditButtonTransparence value)
{
    setValue(m_buttonTransparence, value);
}
void TuxEditStyleController::SetEdges(TuxEditEdges value) { setValue(m_edges, TuxEditEdges(value & edgAll)); }
void TuxEditStyleController::SetHotTrack(bool value) { setValue(m_hotTrack, value); }
void TuxEditStyleController::SetShadow(bool value) { setValue(m_shadow, value); }

void TuxEditStyleController::Assign(const TuxEditStyleController &source)
{
    BeginUpdate();
    SetBorderColor(source.BorderColor());
    SetBorderStyle(source.BorderStyle());
    SetButtonStyle(source.ButtonStyle());
    SetButtonTransparence(source.ButtonTransparence());
    SetEdges(source.Edges());
    SetHotTrack(source.HotTrack());
    SetShadow(source.Shadow());
    EndUpdate();
}

void TuxEditStyleController::RestoreDefaults()
{
    BeginUpdate();
    SetBorderColor(clWindowFrame);
    SetBorderStyle(xbs3D);
    SetButtonStyle(btsDefault);
    SetButtonTransparence(ebtNone);
    SetEdges(edgAll);
    SetHotTrack(false);
    SetShadow(false);
    EndUpdate();
}

void TuxEditStyleController::ListenerChanged(TuxStyleListener *edit)
{
    TuxStyleController *own = edit->StyleController();
    if (own && own != this)
        return;
    edit->UpdateBounds();
    TuxStyleController::ListenerChanged(edit);
}

// ---- TuxEditStyle ----------------------------------------------------------------

TuxEditStyle::TuxEditStyle(TuxStyleListener *edit) : m_edit(edit)
{
    if (TuxEditStyleController *c = GetDefaultStyleController(); c && m_edit)
        c->AddListener(m_edit);
}

TuxEditStyle::~TuxEditStyle()
{
    if (TuxEditStyleController *c = GetDefaultStyleController(); c && m_edit)
        c->RemoveListener(m_edit);
}

TuxEditStyleController *TuxEditStyle::GetDefaultStyleController()
{
    return defaultController();
}

void TuxEditStyle::SetAssignedValues(TuxEditStyleValues value)
{
    value &= svAll;
    if (value == m_assignedValues)
        return;
    m_assignedValues = value;
    Changed();
}

const TuxEditStyleController *TuxEditStyle::EffectiveController() const
{
    if (m_edit)
        if (auto *own = dynamic_cast<TuxEditStyleController *>(m_edit->StyleController()))
            return own;
    return KindDefaultController();
}

TColor TuxEditStyle::BorderColor() const
{
    return IsAssigned(svBorderColor) ? m_borderColor : GetDefaultBorderColor();
}
TuxEditBorderStyle TuxEditStyle::BorderStyle() const
{
    return IsAssigned(svBorderStyle) ? m_borderStyle : GetDefaultBorderStyle();
}
TuxEditButtonViewStyle TuxEditStyle::ButtonStyle() const
{
    return IsAssigned(svButtonStyle) ? m_buttonStyle : GetDefaultButtonStyle();
}
TuxEditButtonTransparence TuxEditStyle::ButtonTransparence() const
{
    return IsAssigned(svButtonTransparence) ? m_buttonTransparence : GetDefaultButtonTransparence();
}
TuxEditEdges TuxEditStyle::Edges() const
{
    return IsAssigned(svEdges) ? m_edges : GetDefaultEdges();
}
bool TuxEditStyle::HotTrack() const
{
    return IsAssigned(svHotTrack) ? m_hotTrack : GetDefaultHotTrack();
}
bool TuxEditStyle::Shadow() const
{
    return IsAssigned(svShadow) ? m_shadow : GetDefaultShadow();
}

void TuxEditStyle::SetBorderColor(TColor value) { setValue(m_borderColor, value, svBorderColor); }
void TuxEditStyle::SetBorderStyle(TuxEditBorderStyle value) { setValue(m_borderStyle, value, svBorderStyle); }
void TuxEditStyle::SetButtonStyle(TuxEditButtonViewStyle value) { setValue(m_buttonStyle, value, svButtonStyle); }
void TuxEditStyle::SetButtonTransparence(TuxEditButtonTransparence value)
{
    setValue(m_buttonTransparence, value, svButtonTransparence);
}
void TuxEditStyle::SetEdges(TuxEditEdges value) { setValue(m_edges, TuxEditEdges(value & edgAll), svEdges); }
void TuxEditStyle::SetHotTrack(bool value) { setValue(m_hotTrack, value, svHotTrack); }
void TuxEditStyle::SetShadow(bool value) { setValue(m_shadow, value, svShadow); }

void TuxEditStyle::Changed()
{
    if (m_edit)
        m_edit->UpdateBounds();
}

TColor TuxEditStyle::GetDefaultBorderColor() const
{
    const TuxEditStyleController *c = EffectiveController();
    return c ? c->BorderColor() : clWindowFrame;
}
TuxEditBorderStyle TuxEditStyle::GetDefaultBorderStyle() const
{
    const TuxEditStyleController *c = EffectiveController();
    return c ? c->BorderStyle() : xbs3D;
}
TuxEditButtonViewStyle TuxEditStyle::GetDefaultButtonStyle() const
{
    const TuxEditStyleController *c = EffectiveController();
    return c ? c->ButtonStyle() : btsDefault;
}
TuxEditButtonTransparence TuxEditStyle::GetDefaultButtonTransparence() const
{
    const TuxEditStyleController *c = EffectiveController();
    return c ? c->ButtonTransparence() : ebtNone;
}
TuxEditEdges TuxEditStyle::GetDefaultEdges() const
{
    const TuxEditStyleController *c = EffectiveController();
    return c ? c->Edges() : edgAll;
}
bool TuxEditStyle::GetDefaultHotTrack() const
{
    const TuxEditStyleController *c = EffectiveController();
    return c ? c->HotTrack() : false;
}
bool TuxEditStyle::GetDefaultShadow() const
{
    const TuxEditStyleController *c = EffectiveController();
    return c ? c->Shadow() : false;
}

void TuxEditStyle::RestoreDefaults()
{
    m_assignedValues = 0;
    Changed();
}

void TuxEditStyle::Assign(const TuxEditStyle &source)
{
    SetBorderColor(source.BorderColor());
    SetBorderStyle(source.BorderStyle());
    SetButtonStyle(source.ButtonStyle());
    SetButtonTransparence(source.ButtonTransparence());
    SetEdges(source.Edges());
    SetHotTrack(source.HotTrack());
    SetShadow(source.Shadow());
}
