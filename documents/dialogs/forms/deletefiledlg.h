#pragma once
// TFormDeleteFileDlg: the confirmation before document records or versions
// are removed, which also asks whether their files go too and whether each
// file is to be confirmed on its own. Made once at start; the two boxes keep
// their state from one use to the next.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TFormDeleteFileDlg : public QDialog
{
public:
    explicit TFormDeleteFileDlg(QWidget *parent = nullptr);

    QLabel *LabelMessage;
    QCheckBox *CBDelFiles;
    QCheckBox *CBDelConfirm;
    QPushButton *BtnYes, *BtnNo, *BtnHelp;

    // Asks question with the file box captioned fileCaption; the caller has
    // enabled or disabled CBDelFiles before. Yes (6), No (7), or Cancel (2)
    // when the window was closed. CBDelFiles is enabled again afterwards.
    int Execute(const QString &question, const QString &fileCaption);
    // The file box's caption is red while files go without a question each.
    bool WarningShown() const;

protected:
    void reject() override;

private:
    void updateStates();
};

// The one confirmation (nullptr before the main window made it).
extern TFormDeleteFileDlg *FormDeleteFileDlg;
