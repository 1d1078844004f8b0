#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

// The password dialog "Administrator": the caller sets the prompt, shows it
// modally and reads the entry after OK. Each showing empties the entry. It
// takes a password with the test-mode suffix after its tab.
class TPasswortDlg : public QDialog
{
public:
    explicit TPasswortDlg(QWidget *parent = nullptr);
    static constexpr int MaxEntryLength = 29;
    QLabel *HinweisLabel = nullptr;
    QLineEdit *PasswortEdit = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
