#pragma once
// TuxBarItem: a command of the bar system, shown through any number of links.
// The item never paints: its change notifications ask the controls of its
// links to repaint, rebuild their bar, or be created and destroyed.
// TuxBarWindowItem is the base of the items that edit text in a window.
#include "bars/bartypes.h"
#include "platform/runtime/shortcut.h"
#include "platform/widgets/tobject.h"
#include "platform/widgets/wintypes.h"
#include <QImage>
#include <functional>
#include <vector>

class TAction;
class TuxBarItemLink;
class TuxBarItemLinks;
class TuxBarItemControl;
class TuxBarManager;

class TuxBarItem : public TObject
{
public:
    // Registers with the manager (the first manager when none is given).
    explicit TuxBarItem(TuxBarManager *manager);
    ~TuxBarItem() override;

    // The class name as stored in form texts.
    virtual QString ClassName() const { return QStringLiteral("TuxBarItem"); }

    TuxBarManager *BarManager() const { return m_manager; }
    const QString &Name() const { return m_name; }
    // Names are unique among the manager's items (case-insensitive); a taken
    // name raises EuxBarError.
    void SetName(const QString &name);

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &v);
    // Sets the caption without telling the controls (items built for a menu).
    void SetCaptionRaw(const QString &v) { m_caption = v; }
    int Tag = 0;
    int Category() const { return m_category; }
    void SetCategory(int v);
    void SetCategoryRaw(int v) { m_category = v; }
    const QString &Description() const { return m_description; }
    void SetDescription(const QString &v) { m_description = v; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    // The glyph; one given as PNG data is decoded here, at its first use.
    const QImage &Glyph() const;
    void SetGlyph(const QImage &v);
    // Takes a glyph as PNG data without decoding it yet.
    void SetGlyphPng(const QByteArray &png);
    // The glyph as PNG data (as given, when not decoded since); empty without glyph.
    QByteArray GlyphPng() const;
    bool HasGlyph() const { return !m_glyphPng.isEmpty() || !m_glyph.isNull(); }
    int HelpContext = 0;
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &v) { m_hint = v; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int v);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut v);
    bool UnclickAfterDoing = true;
    TuxBarItemVisible Visible() const { return m_visible; }
    void SetVisible(TuxBarItemVisible v);
    TuxBarItemVisible LoadedVisible() const { return m_loadedVisible; }
    TAction *Action() const { return m_action; }
    void SetAction(TAction *action);

    TNotifyEvent OnClick;
    TNotifyEvent OnDestroy;

    // ---- queries ----
    bool GetEnabled() const;
    bool IsShownNow() const;
    int GetLinkCount() const { return int(m_links.size()); }
    TuxBarItemLink *GetLink(int index) const;
    bool HasVisibleLink() const;
    bool HasControls() const;
    TuxBarItemLink *FindActiveLink() const;
    int GetManagerIndex() const;
    bool HasValidImage() const;
    QString GetPlainCaption() const;
    TuxBarItemLink *ClickLink() const { return m_clickLink; }
    void SetClickLink(TuxBarItemLink *link) { m_clickLink = link; }

    // ---- behaviour ----
    virtual bool CanDirectClick() const { return true; }
    // The links of a sub-menu item (nullptr for other items).
    virtual TuxBarItemLinks *SubItemLinks() const { return nullptr; }
    virtual bool CanSelect() const { return true; }
    virtual bool AcceptsAccelerator(const TuxBarItemLink *link) const;
    virtual bool HasHotImage() const { return false; }
    virtual bool HasLargeImage() const { return false; }
    virtual void DirectClick();
    virtual void Click();
    virtual void DoClick();
    virtual void ActionChange(TAction *action, bool checkDefaults);

    // ---- change notifications ----
    virtual void CaptionChanged();
    virtual void EnabledChanged();
    virtual void GlyphChanged();
    virtual void HotGlyphChanged() {}
    virtual void LargeGlyphChanged() {}
    virtual void ShortCutChanged();
    virtual void ContentChanged();
    virtual void SizeChanged();
    virtual void VisibleChanged();

    // Links attach and leave through these (TuxBarItemLink::SetItem).
    void AttachLink(TuxBarItemLink *link);
    void DetachLink(TuxBarItemLink *link);
    // The manager goes away first: forget it.
    void ManagerGone() { m_manager = nullptr; }
    // Applies the visibility read while loading.
    void ApplyLoadedVisible() { SetVisible(m_loadedVisible); }

protected:
    bool loading() const;
    // Runs f on the control of every link that has one (a copy of the list,
    // since a control's refresh may rebuild a bar).
    void forEachControl(const std::function<void(TuxBarItemLink *, TuxBarItemControl *)> &f) const;

private:
    void unbindAction();

    TuxBarManager *m_manager = nullptr;
    QString m_name;
    QString m_caption;
    int m_category = -1;
    TuxBarItemLink *m_clickLink = nullptr;
    QString m_description;
    bool m_enabled = true;
    mutable QImage m_glyph;
    mutable QByteArray m_glyphPng;   // not decoded yet
    QString m_hint;
    int m_imageIndex = -1;
    std::vector<TuxBarItemLink *> m_links;
    TuxBarItemVisible m_loadedVisible = ivAlways;
    TShortCut m_shortCut = 0;
    TuxBarItemVisible m_visible = ivAlways;
    TAction *m_action = nullptr;
    int m_actionClient = 0;
};

// Whether any item (of any manager) has the shortcut.
bool AnyItemHasShortCut(TShortCut shortCut);

class TuxBarWindowItem : public TuxBarItem
{
public:
    using TuxBarItem::TuxBarItem;
    QString ClassName() const override { return QStringLiteral("TuxBarWindowItem"); }
    bool CanDirectClick() const override { return false; }

    const QString &Text() const { return m_text; }
    virtual void SetText(const QString &v);
    bool EditorDisabled = false;
    // The text in the open editor, else Text.
    QString GetCurText() const;
    void SetCurText(const QString &v);
    TuxBarItemLink *GetFocusedLink() const;

    virtual void Change();
    virtual void CurChange() { if (OnCurChange) OnCurChange(this); }
    virtual void DoEnter() { if (OnEnter) OnEnter(this); }
    virtual void DoExit() { if (OnExit) OnExit(this); }

    TNotifyEvent OnChange, OnCurChange, OnEnter, OnExit;
    std::function<void(TObject *, quint16 &, TShiftState)> OnKeyDown, OnKeyUp;
    std::function<void(TObject *, QChar &)> OnKeyPress;

private:
    QString m_text;
};
