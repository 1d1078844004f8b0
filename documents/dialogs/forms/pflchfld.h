#pragma once
// TPflichtFeldForm: the administrator's list of mandatory fields
// (reqfield.itm), moved between the available fields and the mandatory ones.
// OK writes the file and the data module's list; anything else writes nothing.
#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;
class TDModul;

class TPflichtFeldForm : public QDialog
{
public:
    explicit TPflichtFeldForm(TDModul &dm, QWidget *parent = nullptr);

    QListWidget *SrcList, *DstList;
    QPushButton *IncludeBtn, *IncAllBtn, *ExcludeBtn, *ExAllBtn;
    QCheckBox *SortierenCheckBox;
    QPushButton *OkBtn, *AbbruchBtn, *HilfeBtn;

    // The OK: false (after the error) when the file cannot be written.
    bool Save();

private:
    void move(QListWidget &from, QListWidget &to);
    void moveAll(QListWidget &from, QListWidget &to);
    void updateButtons();

    TDModul &m_dm;
};
