#pragma once
// Edit styles and style controllers: the look of an editor's frame and buttons.
// A value set on the style wins; an unset value comes from the editor's own
// style controller, else from the process-wide default controller, else from the
// built-in default. Controllers tell their listening editors when a value
// changes, so that all editors bound to one controller change together.
#include "platform/widgets/wintypes.h"

#include <cstdint>
#include <functional>
#include <vector>

enum TuxEditBorderStyle : uint8_t { xbsNone, xbsSingle, xbsThick, xbsFlat, xbs3D };
enum TuxEditButtonViewStyle : uint8_t { btsDefault, bts3D, btsFlat, btsSimple, btsHotFlat };
enum TuxEditButtonTransparence : uint8_t { ebtNone, ebtInactive, ebtAlways, ebtHideInactive };
enum TuxPopupBorder : uint8_t { pbDefault, pbSingle, pbFrame3D, pbFlat };
// Scroll bars of a memo editor and of the tree list.
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// Set of edges, one bit per edge.
enum TuxEditEdge : uint8_t { edgLeft = 0x01, edgTop = 0x02, edgRight = 0x04, edgBottom = 0x08 };
using TuxEditEdges = uint8_t;
constexpr TuxEditEdges edgAll = edgLeft | edgTop | edgRight | edgBottom;

enum TuxEditStyleValue : uint8_t {
    svBorderColor = 0x01,
    svBorderStyle = 0x02,
    svButtonStyle = 0x04,
    svButtonTransparence = 0x08,
    svEdges = 0x10,
    svHotTrack = 0x20,
    svShadow = 0x40
};
using TuxEditStyleValues = uint8_t;
constexpr TuxEditStyleValues svAll = 0x7F;

class TuxStyleController;
class TuxEditStyleController;

// What a controller and a style need of the editor that listens to them. The
// in-place editor base implements it.
class TuxStyleListener
{
public:
    virtual ~TuxStyleListener() = default;
    // The controller the editor is bound to, or none.
    virtual TuxStyleController *StyleController() const = 0;
    // Recalculate size and region and repaint.
    virtual void UpdateBounds() = 0;
    // The bound controller is being destroyed: forget it without notifying it.
    virtual void StyleControllerDestroyed(TuxStyleController *controller) = 0;
};

using TuxStyleChangedEvent = std::function<void(TuxStyleController &sender, TuxStyleListener *link)>;

class TuxStyleController
{
public:
    TuxStyleController() = default;
    virtual ~TuxStyleController();
    TuxStyleController(const TuxStyleController &) = delete;
    TuxStyleController &operator=(const TuxStyleController &) = delete;

    virtual void AddListener(TuxStyleListener *edit);
    virtual void RemoveListener(TuxStyleListener *edit);
    virtual void ListenerChanged(TuxStyleListener *edit);

    // Loading from a stored form: notifications wait until Loaded.
    void BeginLoading() { m_loading = true; }
    virtual void Loaded();
    bool IsLoading() const { return m_loading; }
    bool IsDestroying() const { return m_destroying; }

    void BeginUpdate() { ++m_updateLock; }
    void EndUpdate();
    void Changed();

    const std::vector<TuxStyleListener *> &Listeners() const { return m_listeners; }

    TuxStyleChangedEvent OnStyleChanged;

private:
    std::vector<TuxStyleListener *> m_listeners;  // not owned
    int m_updateLock = 0;
    bool m_loading = false;
    bool m_destroying = false;
};

class TuxEditStyleController : public TuxStyleController
{
public:
    TuxEditStyleController() = default;

    TColor BorderColor() const { return m_borderColor; }
    TuxEditBorderStyle BorderStyle() const { return m_borderStyle; }
    TuxEditButtonViewStyle ButtonStyle() const { return m_buttonStyle; }
    TuxEditButtonTransparence ButtonTransparence() const { return m_buttonTransparence; }
    TuxEditEdges Edges() const { return m_edges; }
    bool HotTrack() const { return m_hotTrack; }
    bool Shadow() const { return m_shadow; }

    void SetBorderColor(TColor value);
    void SetBorderStyle(TuxEditBorderStyle value);
    void SetButtonStyle(TuxEditButtonViewStyle value);
    void SetButtonTransparence(TuxEditButtonTransparence value);
    void SetEdges(TuxEditEdges value);
    void SetHotTrack(bool value);
    void SetShadow(bool value);

    // Copies the seven values with one notification.
    void Assign(const TuxEditStyleController &source);
    virtual void RestoreDefaults();
    void ListenerChanged(TuxStyleListener *edit) override;

private:
    template <typename T>
    void setValue(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }

    TColor m_borderColor = clWindowFrame;
    TuxEditBorderStyle m_borderStyle = xbs3D;
    TuxEditButtonViewStyle m_buttonStyle = btsDefault;
    TuxEditButtonTransparence m_buttonTransparence = ebtNone;
    TuxEditEdges m_edges = edgAll;
    bool m_hotTrack = false;
    bool m_shadow = false;
};

class TuxEditStyle
{
public:
    // The style joins the default controller's listeners with its editor.
    explicit TuxEditStyle(TuxStyleListener *edit);
    virtual ~TuxEditStyle();
    TuxEditStyle(const TuxEditStyle &) = delete;
    TuxEditStyle &operator=(const TuxEditStyle &) = delete;

    TuxEditStyleValues AssignedValues() const { return m_assignedValues; }
    void SetAssignedValues(TuxEditStyleValues value);
    bool IsAssigned(TuxEditStyleValue value) const { return (m_assignedValues & value) != 0; }
    // A value is written to a stored form exactly when it is assigned.
    bool IsStored(TuxEditStyleValue value) const { return IsAssigned(value); }

    TColor BorderColor() const;
    TuxEditBorderStyle BorderStyle() const;
    TuxEditButtonViewStyle ButtonStyle() const;
    TuxEditButtonTransparence ButtonTransparence() const;
    TuxEditEdges Edges() const;
    bool HotTrack() const;
    bool Shadow() const;

    void SetBorderColor(TColor value);
    void SetBorderStyle(TuxEditBorderStyle value);
    void SetButtonStyle(TuxEditButtonViewStyle value);
    void SetButtonTransparence(TuxEditButtonTransparence value);
    void SetEdges(TuxEditEdges value);
    void SetHotTrack(bool value);
    void SetShadow(bool value);

    virtual void Changed();
    virtual TColor GetDefaultBorderColor() const;
    virtual TuxEditBorderStyle GetDefaultBorderStyle() const;
    virtual TuxEditButtonViewStyle GetDefaultButtonStyle() const;
    virtual TuxEditButtonTransparence GetDefaultButtonTransparence() const;
    virtual TuxEditEdges GetDefaultEdges() const;
    virtual bool GetDefaultHotTrack() const;
    virtual bool GetDefaultShadow() const;
    static TuxEditStyleController *GetDefaultStyleController();
    virtual void RestoreDefaults();
    // Copies the seven effective values through the setters (all become assigned).
    virtual void Assign(const TuxEditStyle &source);

    TuxStyleListener *Edit() const { return m_edit; }

protected:
    // The controller whose values the defaults follow: the editor's own edit
    // style controller, else the default controller; none when neither exists.
    const TuxEditStyleController *EffectiveController() const;
    // The default controller of this kind of style (the process-wide one here).
    virtual const TuxEditStyleController *KindDefaultController() const { return GetDefaultStyleController(); }

private:
    template <typename T>
    void setValue(T &field, T value, TuxEditStyleValue bit)
    {
        if ((m_assignedValues & bit) && field == value)
            return;
        field = value;
        m_assignedValues |= bit;
        Changed();
    }

    TuxEditStyleValues m_assignedValues = 0;
    TColor m_borderColor = clWindowFrame;
    TuxEditBorderStyle m_borderStyle = xbs3D;
    TuxEditButtonViewStyle m_buttonStyle = btsDefault;
    TuxEditButtonTransparence m_buttonTransparence = ebtNone;
    TuxEditEdges m_edges = edgAll;
    bool m_hotTrack = false;
    bool m_shadow = false;
    TuxStyleListener *m_edit = nullptr;  // not owned
};
