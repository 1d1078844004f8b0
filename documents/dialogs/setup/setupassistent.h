#pragma once
// The setup assistant ("Einrichtungsassistent"): a wizard over the parts of a
// new installation. The start page offers the parts (document settings, the
// desktop's programs as document types, database options, security and
// administration, links); "Weiter" stores the current page's settings into
// AdminCfg (the program page registers its ticked programs, the link page
// writes the desktop's association of access files and the automatic start)
// and moves to the next page of a ticked part. Closing in any way saves the
// user's settings (through the window's host), writes into admin.ini what the
// pages stored (and, with "Fertigstellen", the mark that the settings were
// made; no other key) and restores the administrator mode the assistant met
// when it was shown.
#include <QDialog>
#include <QPointer>
#include <QSet>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TApplRegistrationPage;
class TDModul;

class TFormSetupAssistent : public QDialog
{
public:
    // The pages of the notebook, in their order.
    enum TPage { PageStart, PageDocument, PageProgram, PageDatabase, PageSecurity, PageUser, PageLinks, PageEnd, PageCount };

    explicit TFormSetupAssistent(TDModul &dm, QWidget *parent = nullptr);
    ~TFormSetupAssistent() override;

    // The admin.ini written at closing (default: AdminIniPath()).
    QString AdminIniFile;

    int CurrentPage() const;
    void BtnNextClick();
    void BtnPrevClick();
    // Whether a page belongs to a ticked part (start and end page always).
    bool PageSelected(int page) const;
    // The part box whose caption titles a page (nullptr for start and end).
    QCheckBox *PartBoxOfPage(int page) const;
    static int HelpContextOfPage(int page);

    QStackedWidget *Notebook = nullptr;
    QLabel *ImageLogo = nullptr;
    QLabel *LabelIntro = nullptr;
    QCheckBox *CheckDocument = nullptr, *CheckAppl = nullptr, *CheckDatabase = nullptr, *CheckAdmin = nullptr,
              *CheckLinks = nullptr, *CheckShowHelp = nullptr;
    QMenu *PopupChecks = nullptr;
    QAction *ActCheckAll = nullptr, *ActCheckNone = nullptr;
    QPushButton *BtnPrev = nullptr, *BtnNext = nullptr, *BtnFinish = nullptr, *BtnHelp = nullptr, *BtnClose = nullptr;

    // document page
    QLineEdit *EditDefaultFilePath = nullptr, *EditDefaultFileName = nullptr, *EditDocNumber = nullptr;
    QPushButton *BtnSearchDocPath = nullptr, *BtnSearchDocFilename = nullptr;
    QMenu *PopupDocPath = nullptr, *PopupDocFilename = nullptr;
    QAction *ActDocPathBrowse = nullptr, *ActDocPathMyFiles = nullptr;
    QCheckBox *CheckBoxAllowEditFileName = nullptr, *CheckBoxCreateDocNumber = nullptr, *CheckBoxAllowEditNumber = nullptr;
    QLabel *LabelDocNumber = nullptr;
    // program page
    TApplRegistrationPage *ProgramPage = nullptr;
    // database page
    QCheckBox *AutoProtokollCB = nullptr, *SchreibweiseCB = nullptr, *CBLoadAllRecords = nullptr, *AnzahlDokCB = nullptr,
              *CBOptimEnableAct = nullptr, *CBOptimShowIcon = nullptr;
    QPushButton *BtnDBForSingle = nullptr, *BtnDBForNet = nullptr, *BtnDBForBigNet = nullptr;
    // Where the settings and the other shared files go, and how workstations share them.
    QLabel *LabelCommonFiles = nullptr;
    // security page
    QCheckBox *DBToolsCB = nullptr, *OptionenLoeschenCB = nullptr, *FeldStdWerteCB = nullptr, *OptionenSQLCB = nullptr,
              *LayoutCustomizeCB = nullptr, *OptionenItemsCB = nullptr, *OptionenDokTypCB = nullptr, *OptAdminOptCB = nullptr;
    QPushButton *PasswortBtn = nullptr, *BtnAdminForSingle = nullptr, *BtnAdminForNet = nullptr;
    // user page
    QGroupBox *RadioGroupAllowUser = nullptr;
    QRadioButton *RadioOnlyWinUser = nullptr, *RadioAllUsers = nullptr;
    QLineEdit *EditErrorMessage = nullptr;
    // link page
    QCheckBox *CBRegisterQVP = nullptr, *CBAutoStart = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildStartPage();
    void buildDocumentPage();
    void buildDatabasePage();
    void buildSecurityPage();
    void buildUserPage();
    void buildLinkPage();
    void buildEndPage();
    void buildButtons();
    void placeLogo();
    void setPartBoxes(bool checked);
    void updateNextEnabled();
    void showPage(int page);
    void loadPage(int page);
    bool storePage(int page);
    void showPageHelp();
    void showHelp(int helpContext);
    void closeHelp();
    void returnHelpWindow();
    void enableDocNumberControls();
    void presetDatabase(bool protocol, bool upper, bool loadAll, bool count);
    void presetSecurity(bool network);
    void writeLinks();
    void changeAdminPassword();
    void formClose(int result);

    TDModul &m_dm;
    // The admin.ini keys ("Section/Key") the user stored with "Weiter" or
    // changed with a button: the only ones written at closing.
    QSet<QString> m_storedKeys;
    // The help window's owner while the assistant keeps it usable beside itself.
    QPointer<QWidget> m_helpOwner;
    bool m_helpBorrowed = false;
    bool m_adminAtShow = false;
    bool m_shownOnce = false;
    bool m_closed = false;
    bool m_logoTransparent = true;
};
