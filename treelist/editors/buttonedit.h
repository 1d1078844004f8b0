#pragma once
// The button editor: a text editor with up to eight buttons inside the cell
// (ellipsis, arrow or picture buttons, left or right of the text). A button
// opens no popup; it fires OnButtonClick with its number in the collection,
// which the owning column turns into its own event. The text can be editable,
// shown without an edit cursor, or left out (buttons only).
//
// The button collection (TuxEditButtons) is also what the grid's button columns
// keep and copy into the live editor.
#include "platform/widgets/keyshortcut.h"
#include "treelist/editors/dropdownedit.h"

#include <memory>
#include <vector>


class TuxEditButtons;

class TuxEditButton
{
public:
    // Raises "Too many buttons ( >= 8)" when the collection is full.
    explicit TuxEditButton(TuxEditButtons *collection);
    virtual ~TuxEditButton() = default;

    virtual void RestoreDefaults();
    void Assign(const TuxEditButton &source);

    bool Default() const { return m_default; }
    void SetDefault(bool value);
    // Created empty on first read.
    QImage &Glyph();
    bool HasGlyph() const { return !m_glyph.isNull(); }
    void SetGlyph(const QImage *value);
    TuxEditButtonKind Kind() const { return m_kind; }
    void SetKind(TuxEditButtonKind value);
    bool LeftAlignment() const { return m_leftAlignment; }
    void SetLeftAlignment(bool value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    int Width() const { return m_width; }
    void SetWidth(int value);

    TuxEditButtons *Collection() const { return m_collection; }
    int Index() const;

private:
    friend class TuxEditButtons;
    void changed();

    TuxEditButtons *m_collection = nullptr;
    bool m_default = false;
    QImage m_glyph;
    bool m_glyphCreated = false;
    TuxEditButtonKind m_kind = bkEllipsis;
    bool m_leftAlignment = false;
    bool m_visible = true;
    int m_width = 0;
};

class TuxEditButtons
{
public:
    // owner: the editor or column the collection belongs to (not owned).
    explicit TuxEditButtons(TObject *owner);
    virtual ~TuxEditButtons();
    TuxEditButtons(const TuxEditButtons &) = delete;
    TuxEditButtons &operator=(const TuxEditButtons &) = delete;

    TObject *GetOwner() const { return m_owner; }
    TuxEditButton *Add();
    TuxEditButton *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    int Count() const { return int(m_items.size()); }
    void Delete(int index);
    void Clear();
    void Assign(const TuxEditButtons &source);
    void RestoreDefaults();
    int GetVisibleCount() const;
    int VisibleIndexToIndex(int n) const;
    TuxEditButton *GetVisibleItem(int n) const;

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    // The owner is being loaded from a stored form: no default button is made.
    void SetLoading(bool value) { m_loading = value; }
    bool Loading() const { return m_loading; }

    // After every change: a collection with exactly one button makes it Default.
    virtual void Update();
    void Changed();

private:
    friend class TuxEditButton;
    TObject *m_owner;
    std::vector<std::unique_ptr<TuxEditButton>> m_items;
    int m_updateCount = 0;
    bool m_loading = false;
    bool m_adding = false;
};

class TuxInplaceButtonEdit;

// The collection of a live button editor: a change recalculates the editor.
class TuxInplaceEditButtons : public TuxEditButtons
{
public:
    explicit TuxInplaceEditButtons(TuxInplaceButtonEdit *owner);
    void Update() override;

private:
    TuxInplaceButtonEdit *m_edit;
};

class TuxButtonEditViewData : public TuxDropDownEditViewData
{
public:
    const TuxEditButtons *EditButtons = nullptr;
    bool ButtonsOnly = false;
    bool NoTextWindow = false;
};

class TuxInplaceButtonEditClass : public TuxInplaceDropDownEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceButtonEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    void CalcButtons(TuxDropDownEditViewData &viewData) const override;
    void CalcViewInfo(const TuxEditViewData &viewData, bool autoSize, TuxEditViewInfo &viewInfo) const override;
    bool DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow, TuxEditViewData &viewData) const override;
};

using TuxEditButtonClickEvent = std::function<void(TObject *Sender, int AbsoluteIndex)>;

// Text modes of the button editor.
enum : uint8_t { tmEditable = 0, tmHideEditCursor = 1, tmButtonsOnly = 2 };

class TuxInplaceButtonEdit : public TuxInplaceDropDownEdit
{
public:
    TuxInplaceButtonEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceButtonEdit() override;
    static const TuxInplaceEditClass &ClassType();

    TuxEditButtons &Buttons() { return *m_buttons; }
    void SetButtons(const TuxEditButtons &buttons) { m_buttons->Assign(buttons); }
    TShortCut ClickKey() const { return m_clickKey; }
    void SetClickKey(TShortCut value) { m_clickKey = value; }
    uint8_t TextMode() const { return m_textMode; }
    void SetTextMode(uint8_t mode);
    virtual void ClickDefaultButton();

    // Stored form: "ExistButtons" is written (True) only with at least one button;
    // after loading, an editor whose form did not say so has no buttons.
    bool ExistButtonsStored() const { return m_buttons->Count() > 0; }
    void BeginLoading();
    void ReadExistButtons(bool value) { m_buttonsInFile = value; }
    void Loaded();

    bool IsTextEditable() override { return m_textMode == tmEditable; }
    bool CanRestoreText() override { return true; }
    void ButtonClick(int index) override;
    void DropDownKeyDown(Word &key, TShiftState shift) override {}

    TuxEditButtonClickEvent OnButtonClick;

protected:
    void PrepareButtonViewData(TuxDropDownEditViewData &viewData) override;
    void KeyDown(Word &key, TShiftState shift) override;
    unsigned GetDlgCode() override;

private:
    std::unique_ptr<TuxInplaceEditButtons> m_buttons;
    TShortCut m_clickKey;
    bool m_buttonsInFile = false;
    uint8_t m_textMode = tmEditable;
};
