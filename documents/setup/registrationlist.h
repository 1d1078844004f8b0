#pragma once
// TApplicationCheckListBox: the desktop's programs (file types) as a list
// with a check box and the type's icon in every row. Its ApplInfos builds the
// entries; the caller selects one through ApplInfos.SetRegApplIndex and reads
// ApplInfos.RegApplInfo().
#include "foundation/base/regappllist.h"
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
