#pragma once
// The text, button and list column kinds shared by both families (see
// tlcolumnkinds.h): memo, button, pick, MRU, calc and hyperlink.
#include "treelist/editors/buttonedit.h"
#include "treelist/editors/calcedit.h"
#include "treelist/editors/editresources.h"
#include "treelist/editors/hyperlinkedit.h"
#include "treelist/editors/memoedit.h"
#include "treelist/editors/pickedit.h"
#include "treelist/tree/tlcolumnkinds.h"
#include "platform/runtime/scopeguard.h"

// ---- memo kind ---------------------------------------------------------------------------------

template <class Base>
class TuxMemoColumnKind : public Base
{
public:
    bool HideScrollBars = true;
    TScrollStyle ScrollBars = ssNone;
    bool WantReturns = true;
    bool WantTabs = false;
    bool WordWrap = true;

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceMemoEdit::ClassType(); }
    bool IsMultiLine() const override { return true; }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Base::InitEditor(editor);
        if (auto *memo = dynamic_cast<TuxInplaceMemoEdit *>(editor)) {
            memo->SetHideScrollBars(HideScrollBars);
            memo->SetScrollBars(ScrollBars);
            memo->SetWantReturns(WantReturns);
            memo->SetWantTabs(WantTabs);
            memo->SetWordWrap(WordWrap);
        }
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxMemoColumnKind *>(&source);
        if (!src) {
            Base::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Base::Assign(source);
        HideScrollBars = src->HideScrollBars;
        ScrollBars = src->ScrollBars;
        WantReturns = src->WantReturns;
        WantTabs = src->WantTabs;
        WordWrap = src->WordWrap;
    }

    void RestoreDefaults() override
    {
        Base::RestoreDefaults();
        HideScrollBars = true;
        ScrollBars = ssNone;
        WantReturns = true;
        WantTabs = false;
        WordWrap = true;
    }
};

// ---- pick and MRU kinds --------------------------------------------------------------------------

// Parent is the family's drop-down column.
template <class Parent>
class TuxPickColumnKind : public Parent
{
public:
    TuxPickColumnKind() { this->ImmediateDropDown = true; }

    bool DropDownListStyle = false;
    bool ItemsSorted = false;
    bool CanDeleteText = false;
    bool Revertable = false;
    std::function<void(TuxTreeListColumn &Sender, Variant &Value, bool &Accept)> OnCloseUp;

    const QStringList &Items() const { return m_items; }
    void SetItems(const QStringList &items)
    {
        m_items = items;
        this->Changed(false);
    }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplacePickEdit::ClassType(); }

    void DoCloseUp(QString &text, bool &accept) override
    {
        Variant value(text);
        if (OnCloseUp)
            OnCloseUp(*this, value, accept);
        text = value.isEmptyOrNull() ? QString() : value.toString();
    }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Parent::InitEditor(editor);
        if (auto *pick = dynamic_cast<TuxInplacePickEdit *>(editor)) {
            pick->SetDropDownListStyle(DropDownListStyle);
            pick->SetItems(m_items);
            pick->SetCanDeleteText(CanDeleteText);
            pick->SetRevertable(Revertable);
            pick->SetItemsSorted(ItemsSorted);
        }
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxPickColumnKind *>(&source);
        if (!src) {
            Parent::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Parent::Assign(source);
        DropDownListStyle = src->DropDownListStyle;
        SetItems(src->m_items);
        CanDeleteText = src->CanDeleteText;
        Revertable = src->Revertable;
    }

    void RestoreDefaults() override
    {
        Parent::RestoreDefaults();
        DropDownListStyle = false;
        this->ImmediateDropDown = true;
        CanDeleteText = false;
        Revertable = false;
        ItemsSorted = false;
    }

protected:
    // The MRU kind keeps the order its editor left.
    void takeEditorItems(TuxInplaceEdit *editor)
    {
        if (auto *pick = dynamic_cast<TuxInplacePickEdit *>(editor))
            m_items = pick->Items();
    }

private:
    QStringList m_items;
};

// Parent is the family's pick column.
template <class Parent>
class TuxMRUColumnKind : public Parent
{
public:
    TuxMRUColumnKind() { this->ImmediateDropDown = false; }

    int MaxItemCount = 7;
    std::function<void(TuxTreeListColumn &Sender)> OnButtonClick;

    bool ShowEllipsis() const { return m_showEllipsis; }
    void SetShowEllipsis(bool value)
    {
        if (m_showEllipsis == value)
            return;
        m_showEllipsis = value;
        this->Changed(true);
    }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceMRUEdit::ClassType(); }

    virtual void DoButtonClick()
    {
        if (OnButtonClick)
            OnButtonClick(*this);
    }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Parent::InitEditor(editor);
        if (auto *mru = dynamic_cast<TuxInplaceMRUEdit *>(editor)) {
            mru->SetMaxItemCount(MaxItemCount);
            mru->SetShowEllipsis(m_showEllipsis);
            mru->OnButtonClick = [this](TObject *) { DoButtonClick(); };
        }
    }

    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override
    {
        Parent::StoreEditValue(node, editor, value);
        this->takeEditorItems(editor);
    }

    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        Parent::PrepareViewData(viewData, cell);
        if (auto *vd = dynamic_cast<TuxMRUEditViewData *>(&viewData))
            vd->ShowEllipsis = m_showEllipsis;
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        Parent::Assign(source);
        if (const auto *src = dynamic_cast<const TuxMRUColumnKind *>(&source)) {
            MaxItemCount = src->MaxItemCount;
            SetShowEllipsis(src->m_showEllipsis);
        }
    }

    void RestoreDefaults() override
    {
        Parent::RestoreDefaults();
        MaxItemCount = 7;
        m_showEllipsis = true;
    }

private:
    bool m_showEllipsis = true;
};

// ---- calc kind ---------------------------------------------------------------------------------

template <class Parent>
class TuxCalcColumnKind : public Parent
{
public:
    bool BeepOnError = true;
    TuxButtonStyle ButtonStyle = bsStandard;
    int Precision = 13;
    bool QuickClose = false;
    bool ShowButtonFrame = false;

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceCalcEdit::ClassType(); }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Parent::InitEditor(editor);
        if (auto *calc = dynamic_cast<TuxInplaceCalcEdit *>(editor)) {
            calc->SetBeepOnError(BeepOnError);
            calc->SetButtonStyle(ButtonStyle);
            calc->SetPrecision(Precision);
            calc->SetQuickClose(QuickClose);
            calc->SetShowButtonFrame(ShowButtonFrame);
        }
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        Parent::Assign(source);
        if (const auto *src = dynamic_cast<const TuxCalcColumnKind *>(&source)) {
            BeepOnError = src->BeepOnError;
            ButtonStyle = src->ButtonStyle;
            Precision = src->Precision;
            QuickClose = src->QuickClose;
            ShowButtonFrame = src->ShowButtonFrame;
        }
    }

    void RestoreDefaults() override
    {
        Parent::RestoreDefaults();
        BeepOnError = true;
        ButtonStyle = bsStandard;
        Precision = 13;
        QuickClose = false;
        ShowButtonFrame = false;
    }
};

// ---- button kind -------------------------------------------------------------------------------

enum TuxEditButtonStyle { ebsSimple, ebsEllipsis, ebsDown, ebsGlyph };

template <class Parent>
class TuxButtonColumnKind : public Parent
{
public:
    TuxButtonColumnKind() : m_buttons(nullptr) { m_buttons.Add(); }

    TShortCut ClickKey = 16397;   // Ctrl+Enter
    std::function<void(TuxTreeListColumn &Sender, int AbsoluteIndex)> OnButtonClick;

    bool ButtonOnly() const { return m_buttonOnly; }
    void SetButtonOnly(bool value) { setThis(m_buttonOnly, value); }
    bool HideEditCursor() const { return m_hideEditCursor; }
    void SetHideEditCursor(bool value) { setThis(m_hideEditCursor, value); }
    TuxEditButtons &Buttons() { return m_buttons; }
    const TuxEditButtons &Buttons() const { return m_buttons; }
    void SetButtons(const TuxEditButtons &buttons)
    {
        m_buttons.Assign(buttons);
        this->Changed(true);
    }
    TuxEditButtonStyle EditButtonStyle() const { return m_editButtonStyle; }
    void SetEditButtonStyle(TuxEditButtonStyle value)
    {
        if (m_editButtonStyle == value)
            return;
        m_editButtonStyle = value;
        if (value == ebsSimple) {
            m_buttons.Clear();
        } else {
            if (m_buttons.Count() == 0)
                m_buttons.Add();
            m_buttons.GetItem(0)->SetKind(value == ebsDown ? bkDown : value == ebsGlyph ? bkGlyph : bkEllipsis);
        }
        this->Changed(false);
    }
    const QImage &Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph)
    {
        m_glyph = glyph;
        if (m_buttons.Count() > 0)
            m_buttons.GetItem(0)->SetGlyph(&m_glyph);
    }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceButtonEdit::ClassType(); }

    virtual void DoButtonClick(int index)
    {
        if (OnButtonClick)
            OnButtonClick(*this, index);
    }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Parent::InitEditor(editor);
        if (auto *button = dynamic_cast<TuxInplaceButtonEdit *>(editor)) {
            button->SetButtons(m_buttons);
            button->SetClickKey(ClickKey);
            button->SetTextMode(m_buttonOnly ? tmButtonsOnly : m_hideEditCursor ? tmHideEditCursor : tmEditable);
            button->OnButtonClick = [this](TObject *, int index) { DoButtonClick(index); };
        }
    }

    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        Parent::PrepareViewData(viewData, cell);
        auto *vd = dynamic_cast<TuxButtonEditViewData *>(&viewData);
        if (!vd)
            return;
        if (vd->ButtonsHidden) {
            vd->ButtonsOnly = false;
            vd->ButtonCount = 0;
        } else {
            vd->ButtonsOnly = m_buttonOnly && m_buttons.Count() > 0;
            vd->ButtonCount = m_buttons.GetVisibleCount();
        }
        vd->NoTextWindow = m_hideEditCursor;
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxButtonColumnKind *>(&source);
        if (!src) {
            Parent::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Parent::Assign(source);
        SetButtonOnly(src->m_buttonOnly);
        SetButtons(src->m_buttons);
        SetEditButtonStyle(src->m_editButtonStyle);
        SetGlyph(src->m_glyph);
        SetHideEditCursor(src->m_hideEditCursor);
        ClickKey = src->ClickKey;
    }

    void RestoreDefaults() override
    {
        Parent::RestoreDefaults();
        m_buttonOnly = false;
        m_buttons.RestoreDefaults();
        m_buttons.Clear();
        m_buttons.Add();
        m_editButtonStyle = ebsEllipsis;
        ClickKey = 16397;
        m_glyph = QImage();
        m_hideEditCursor = false;
    }

private:
    void setThis(bool &member, bool value)
    {
        if (member == value)
            return;
        member = value;
        this->Changed(false);
    }

    bool m_buttonOnly = false;
    bool m_hideEditCursor = false;
    TuxEditButtons m_buttons;
    TuxEditButtonStyle m_editButtonStyle = ebsEllipsis;
    QImage m_glyph;
};

// ---- hyperlink kind -------------------------------------------------------------------------------

template <class Base>
class TuxHyperLinkColumnKind : public Base
{
public:
    TuxHyperLinkColumnKind() { rebuildLinkFont(); }

    TShortCut StartKey = 16397;   // Ctrl+Enter
    std::function<void(TuxTreeListColumn &Sender)> OnStartClick;

    TColor EditBackgroundColor() const { return m_editBackgroundColor; }
    void SetEditBackgroundColor(TColor value) { setLink(m_editBackgroundColor, value); }
    TColor EditFontColor() const { return m_editFontColor; }
    void SetEditFontColor(TColor value) { setLink(m_editFontColor, value); }
    bool SingleClick() const { return m_singleClick; }
    void SetSingleClick(bool value) { setLink(m_singleClick, value); }
    // Underlined; in the link colour only with SingleClick, else clDefault.
    const TFont &LinkFont() const { return m_linkFont; }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceHyperLinkEdit::ClassType(); }

    virtual void DoStartClick()
    {
        if (OnStartClick)
            OnStartClick(*this);
    }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Base::InitEditor(editor);
        if (auto *link = dynamic_cast<TuxInplaceHyperLinkEdit *>(editor)) {
            link->SetColor(m_editBackgroundColor);
            link->SetEditFontColor(m_editFontColor);
            link->SetSingleClick(m_singleClick);
            link->SetStartKey(StartKey);
            if (OnStartClick)
                link->OnStartClick = [this](TObject *) { DoStartClick(); };
            else
                link->OnStartClick = nullptr;
        }
    }

    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        Base::PrepareViewData(viewData, cell);
        // The column's font may have changed since: the link font follows it.
        rebuildLinkFont();
        if (!cell.Selected && m_linkFont.Color() != clDefault)
            viewData.TextColor = TColor(ColorToRGB(m_linkFont.Color()));
        viewData.Font.Assign(m_linkFont);
    }

    void GetCellCursor(TuxTreeListNode *node, TCursor &cursor) override
    {
        if (m_singleClick && node && this->TreeList()
            && !this->TreeList()->GetNodeString(node, this->GetIndex()).isEmpty())
            cursor = crUxHandPoint;
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxHyperLinkColumnKind *>(&source);
        if (!src) {
            Base::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Base::Assign(source);
        SetEditBackgroundColor(src->m_editBackgroundColor);
        SetEditFontColor(src->m_editFontColor);
        SetSingleClick(src->m_singleClick);
        StartKey = src->StartKey;
    }

    void RestoreDefaults() override
    {
        Base::RestoreDefaults();
        m_editBackgroundColor = TColor(16777215);
        m_editFontColor = TColor(16711680);
        StartKey = 16397;
        m_singleClick = false;
        rebuildLinkFont();
    }

protected:
    // The font the link font starts from: the column's in the data-aware
    // family, the default font in the plain one.
    virtual TFont baseLinkFont() const { return TFont(); }
    void rebuildLinkFont()
    {
        m_linkFont = baseLinkFont();
        m_linkFont.SetStyle(m_linkFont.Style() | fsUnderline);
        m_linkFont.SetColor(m_singleClick ? m_editFontColor : clDefault);
    }

private:
    template <class T>
    void setLink(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        rebuildLinkFont();
        this->Changed(false);
    }

    TColor m_editBackgroundColor = TColor(16777215);
    TColor m_editFontColor = TColor(16711680);
    bool m_singleClick = false;
    TFont m_linkFont;
};

// ---- wrapper kind ---------------------------------------------------------------------------------

// A column without behaviour of its own: each node's cell is edited and
// painted by the column that OnGetReferenceColumn names for the node, which
// then reads and writes this column's cell.
template <class Base>
class TuxWrapperColumnKind : public Base
{
public:
    std::function<void(TuxTreeListColumn &Sender, TuxTreeListNode *Node, TuxTreeListColumn *&Column)>
        OnGetReferenceColumn;

    // The column of a node (the focused node when none); none without a handler.
    virtual TuxTreeListColumn *GetReferenceColumn(TuxTreeListNode *node) const
    {
        if (!node && this->TreeList())
            node = this->TreeList()->FocusedNode();
        TuxTreeListColumn *column = nullptr;
        if (node && OnGetReferenceColumn)
            OnGetReferenceColumn(const_cast<TuxWrapperColumnKind &>(*this), node, column);
        return column == this ? nullptr : column;
    }

    const TuxInplaceEditClass &GetEditorClass() const override
    {
        TuxTreeListColumn *ref = current();
        return ref ? ref->GetEditorClass() : Base::GetEditorClass();
    }
    TuxEditViewData *GetViewData() override
    {
        TuxTreeListColumn *ref = current();
        return ref ? ref->GetViewData() : Base::GetViewData();
    }
    void InitEditor(TuxInplaceEdit *editor) override
    {
        if (TuxTreeListColumn *ref = current())
            ref->InitEditor(editor);
        else
            Base::InitEditor(editor);
    }
    bool NeedShowButton(bool defaultValue) const override
    {
        TuxTreeListColumn *ref = current();
        return ref ? ref->NeedShowButton(defaultValue) : Base::NeedShowButton(defaultValue);
    }
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override
    {
        if (TuxTreeListColumn *ref = GetReferenceColumn(node))
            lend(*ref, [&] { ref->InitEditValue(node, editor, value); });
        else
            Base::InitEditValue(node, editor, value);
    }
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override
    {
        if (TuxTreeListColumn *ref = GetReferenceColumn(node))
            lend(*ref, [&] { ref->StoreEditValue(node, editor, value); });
        else
            Base::StoreEditValue(node, editor, value);
    }
    void GetCellCursor(TuxTreeListNode *node, TCursor &cursor) override
    {
        if (TuxTreeListColumn *ref = GetReferenceColumn(node))
            lend(*ref, [&] { ref->GetCellCursor(node, cursor); });
        else
            Base::GetCellCursor(node, cursor);
    }
    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        if (TuxTreeListColumn *ref = cell.Node ? GetReferenceColumn(cell.Node) : nullptr)
            lend(*ref, [&] { ref->PrepareViewData(viewData, cell); });
        else
            Base::PrepareViewData(viewData, cell);
    }
    QString GetDisplayText(TuxTreeListNode *node) const override
    {
        TuxTreeListColumn *ref = GetReferenceColumn(node);
        if (!ref)
            return Base::GetDisplayText(node);
        QString text;
        lend(*ref, [&] { text = ref->GetDisplayText(node); });
        return text;
    }

protected:
    // The reference column of the node being painted, else of the focused node.
    TuxTreeListColumn *current() const { return GetReferenceColumn(this->CurrentNode); }
    // Runs f with the reference column reading and writing this column's cell.
    template <class F>
    void lend(TuxTreeListColumn &ref, F &&f) const
    {
        const int saved = ref.ForcedIndex;
        ref.ForcedIndex = this->GetIndex();
        const auto restore = onScopeExit([&] { ref.ForcedIndex = saved; });
        f();
    }
};

// ---- the plain family --------------------------------------------------------------------------

class TuxTreeListMemoColumn : public TuxMemoColumnKind<TuxTreeListColumn>
{
};
class TuxTreeListPickColumn : public TuxPickColumnKind<TuxTreeListDropDownColumn>
{
};
class TuxTreeListMRUColumn : public TuxMRUColumnKind<TuxTreeListPickColumn>
{
};
class TuxTreeListCalcColumn : public TuxCalcColumnKind<TuxTreeListDropDownColumn>
{
};
class TuxTreeListButtonColumn : public TuxButtonColumnKind<TuxTreeListDropDownColumn>
{
};
class TuxTreeListHyperLinkColumn : public TuxHyperLinkColumnKind<TuxTreeListColumn>
{
};
class TuxTreeListWrapperColumn : public TuxWrapperColumnKind<TuxTreeListColumn>
{
};
