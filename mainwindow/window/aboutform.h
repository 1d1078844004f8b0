#pragma once
// TAboutForm: the about box with the product's name and version, the
// program file's date, the maker's web page and support mail, the contact
// list and the button to the system information.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class TDModul;

// The maker's addresses the about box and the Help menu open.
QString MakerHomePage();
QString MakerSupportMailAddress();
// "mailto:" with the support address and the subject ProductTitle +
// " Support-Anfrage", encoded as a mailto address must be.
QString SupportMailUrl();
// A mailto address with its subject percent-encoded (UTF-8).
QString MailtoUrl(const QString &address, const QString &subject);
// Opens an address with the desktop's program for it; says so when none did.
void OpenMakerAddress(const QString &address);

class TAboutForm : public QDialog
{
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    QLabel *LabelShortName = nullptr;
    QLabel *LabelNameSuffix = nullptr;
    QLabel *LabelVersion = nullptr;
    QLabel *LabelFileVersion = nullptr;
    QLabel *WwwLabel = nullptr;
    QLabel *MailLabel = nullptr;
    QLabel *ImageIcon = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *KontaktBtn = nullptr;
    QPushButton *SysInfoBtn = nullptr;
    // "&Information" runs this (the main window's system information command).
    std::function<void()> OnSysInfo;
    void WwwLabelClick();
    void MailLabelClick();
    // The contact list KONTAKT.ITM of the program folder in a text window.
    void KontaktBtnClick();
};
