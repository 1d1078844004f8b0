#pragma once
// The desktop's programs (file types) as controls, each over its own
// TRegApplicationList (ApplInfos), which builds the entries; the caller
// selects one through ApplInfos.SetRegApplIndex and reads
// ApplInfos.RegApplInfo(). TApplicationCheckListBox: a list with a check box
// and the type's icon in every row. TApplicationComboBox: a combo box of the
// entries with their icons; TTovelApplicationComboBox puts the entries of
// its icons ("Notiz", "Internet", "EMail" and an empty one) at the head.
#include "foundation/base/regappllist.h"
#include <QComboBox>
#include <QListWidget>
#include <functional>

class TApplicationCheckListBox : public QListWidget
{
public:
    explicit TApplicationCheckListBox(QWidget *parent = nullptr);

    TRegApplicationList ApplInfos;
    // A click on the box goes unchecked, grayed, checked, unchecked.
    bool AllowGrayed = false;
    bool Flat = true;
    std::function<void(int row)> OnClickCheck;
    std::function<void()> AfterUpdateItems;

    // The entries built again; the check states start unchecked.
    void UpdateItems();
    // Draws the rows again as ApplInfos.ShowIcons and SmallIcons say.
    void ApplyIconSettings();

    Qt::CheckState State(int row) const;
    void SetState(int row, Qt::CheckState state);
    bool Checked(int row) const { return State(row) == Qt::Checked; }
    void SetChecked(int row, bool checked) { SetState(row, checked ? Qt::Checked : Qt::Unchecked); }
    bool ItemEnabled(int row) const;
    void SetItemEnabled(int row, bool enabled);
    void SetAllChecked(bool checked);

private:
    bool m_filling = false;
};

class TApplicationComboBox : public QComboBox
{
public:
    explicit TApplicationComboBox(QWidget *parent = nullptr);

    TRegApplicationList ApplInfos;
    // Empties the items, builds the entries when AutoUpdateItems is set and
    // takes them as the items (done when the box is first shown).
    virtual void CreateItems();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_created = false;
};

class TTovelApplicationComboBox : public TApplicationComboBox
{
public:
    using TApplicationComboBox::TApplicationComboBox;

    QString EmptyCaption;
    // An entry appears only with its icon.
    QImage IconSmallEmpty, IconSmallNote, IconSmallUrl, IconSmallEMail;

    void CreateItems() override;
};
