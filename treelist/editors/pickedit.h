#pragma once
// The pick editor: a text editor with a drop-down list of suggested texts.
// Typing completes the text from the list (the completed part stays selected,
// so typing on replaces it), the open list follows the text, and with
// DropDownListStyle the value can only come from the list.
//
// The MRU editor is a pick editor whose list holds the most recently accepted
// values, newest first, cut to MaxItemCount; it adds an ellipsis button.
#include "treelist/editors/dropdownedit.h"

#include <QStringList>

class TuxPopupPickListBox;

class TuxInplacePickEditClass : public TuxInplaceDropDownEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplacePickEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
};

class TuxInplacePickEdit : public TuxInplaceDropDownEdit
{
public:
    TuxInplacePickEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplacePickEdit() override;
    static const TuxInplaceEditClass &ClassType();

    bool DropDownListStyle() const { return m_dropDownListStyle; }
    void SetDropDownListStyle(bool value);
    QStringList Items() const { return m_items; }
    virtual void SetItems(const QStringList &items);
    bool CanDeleteText() const { return m_canDeleteText; }
    void SetCanDeleteText(bool value) { m_canDeleteText = value; }
    bool Revertable() const { return m_revertable; }
    void SetRevertable(bool value) { m_revertable = value; }
    bool ItemsSorted() const { return m_itemsSorted; }
    virtual void SetItemsSorted(bool value);
    bool SearchActive() const { return m_searchActive; }
    QString SearchText() const { return m_searchText; }
    TuxPopupPickListBox *PopupList() const { return m_list; }

    int FindItem(const QString &text) const;
    void ResetSearch();
    virtual void ClearText();
    virtual void SetItemText(const QString &text);

    void SetEditValue(const Variant &value) override;
    void SetActive(bool value) override;
    void SetReadOnlyValue(bool value) override;
    bool CanEdit() override;
    bool CanRestoreText() override { return true; }
    void StepItem(int delta, bool wrap = false) override;
    void DropDown() override;
    void CloseUp(bool accept) override;
    void SyncPopupItem(const QString &text) override;

protected:
    TuxInplacePickEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);

    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void DblClick() override;

    QStringList m_items;

private:
    void complete(bool &consume);
    // Selects from pos to the end of the text with the caret at pos.
    void selectTail(int pos);
    void revert();

    bool m_dropDownListStyle = false;
    bool m_searchActive = false;
    QString m_searchText;
    int m_steppedIndex = -1;
    bool m_canDeleteText = false;
    TuxPopupPickListBox *m_list = nullptr;
    bool m_revertable = false;
    bool m_itemsSorted = false;
};

class TuxMRUEditViewData : public TuxDropDownEditViewData
{
public:
    bool ShowEllipsis = true;
};

class TuxInplaceMRUEditClass : public TuxInplacePickEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceMRUEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    void CalcButtons(TuxDropDownEditViewData &viewData) const override;
};

class TuxInplaceMRUEdit : public TuxInplacePickEdit
{
public:
    TuxInplaceMRUEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();

    int MaxItemCount() const { return m_maxItemCount; }
    void SetMaxItemCount(int value);
    bool ShowEllipsis() const { return m_showEllipsis; }
    void SetShowEllipsis(bool value);
    // The list keeps its most-recent-first order: sorting is ignored.
    void SetItemsSorted(bool value) override {}

    virtual void DoButtonClick();
    virtual void AddItem(const QString &text);

    void ValidateEdit() override;
    void ButtonDown(bool noCapture, int index) override;
    void ButtonClick(int index) override;

    TNotifyEvent OnButtonClick;

protected:
    void PrepareButtonViewData(TuxDropDownEditViewData &viewData) override;
    void KeyDown(Word &key, TShiftState shift) override;

private:
    void trim();

    int m_maxItemCount = 7;
    bool m_showEllipsis = true;
};
