#pragma once
// The dialog "Internet-Adresse öffnen": asks for an internet address or a
// local HTML file (the record editor and the version dialog use it).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TwwwAdrDlgForm : public QDialog
{
public:
    explicit TwwwAdrDlgForm(QWidget *parent = nullptr);
    QLineEdit *AdrEdit = nullptr;     // preset "http://www."
    QPushButton *OkBtn = nullptr;
    QPushButton *DurchsuchenBtn = nullptr;
    QPushButton *AbbruchBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QLabel *IconImage = nullptr;
    // The open dialog of "Datei öffnen": starts without a file name for an
    // address beginning with "http://", else with the address as file name.
    void DurchsuchenBtnClick();
};
