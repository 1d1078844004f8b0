#pragma once
// The administrator's options dialog "Administrator-Einstellungen": a
// category tree on the left selects a page of the notebook on the right. It
// edits what all users share (admin.ini), the machine's default databases
// and the user list, and writes them on OK and "&Übernehmen". What it needs
// of the main window it asks the window's host (optionshost.h).
//
// The pages are built and loaded/stored per family: the general pages in
// optionsgeneral.cpp, full text and import in optionsfulltext.cpp and
// optionsimport.cpp, folder watching in optionsdirwatch.cpp and its folder
// tree in optionsfoldertree.cpp.
#include "platform/runtime/stringlist.h"
#include "platform/shell/smtpclient.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDModul;
class TuxTreeList;
class TWartenForm;
struct TMailSettings;

class TFormOptions : public QDialog
{
public:
    explicit TFormOptions(TDModul &dm, QWidget *parent = nullptr);
    ~TFormOptions() override;

    bool ShowCategoryTree = true;

    // ---- the dialog as a whole (optionsform.cpp)
    // Makes the named page active (any letter case) and selects its node.
    void SelectPage(const QString &pageName);
    QString ActivePageName() const;
    // OK and "&Übernehmen": stores, checks, writes. False when a check failed
    // or a file could not be written (the dialog stays open then).
    bool OkBitBtnClick();
    // Ctrl+Q in the category tree: the developer's page "ENTWICKLER" once.
    void AddDeveloperNode();
    // The node of a page (nullptr when absent).
    QTreeWidgetItem *NodeOfPage(const QString &pageName) const;

    // ---- folder watching (optionsdirwatch.cpp, optionsfoldertree.cpp)
    bool UsesFolderTree() const;
    void BuildFolderTree();
    void ToggleSelectedFolder();
    void CleanWatchedFolderList();
    // Node states of the folder tree.
    enum TFolderState { fsNone = 0, fsUnticked = 1, fsTicked = 2, fsPartly = 3 };
    static TFolderState FolderState(const QTreeWidgetItem *node);
    static bool IsPlaceholderNode(const QTreeWidgetItem *node);
    QString FolderNodePath(const QTreeWidgetItem *node) const;
    void ExpandFolderNode(QTreeWidgetItem *node);
    TStringList WatchedFolderList;
    bool WatchedFoldersChanged = false;
    bool FolderTreeStale = true;

    // ---- full text (optionsfulltext.cpp)
    void StoreFullTextSettings(bool write);
    int AskRebuildIndex();
    void WriteFtiModeToAccessFile();
    void EditStopWords();
    void EditFileTypes();
    bool FtiSettingsChanged = false;

    // ---- the controls, by page
    QTreeWidget *TreeViewOpt = nullptr;
    QStackedWidget *NotebookOpt = nullptr;
    QPushButton *OkBitBtn = nullptr, *UebernehmenBtn = nullptr, *AbbruchBitBtn = nullptr;

    // Database
    QLineEdit *EditComFiles = nullptr, *EditApplDatabase = nullptr, *EditDocDatabase = nullptr;
    QPushButton *BtnComFiles = nullptr, *BtnApplDatabase = nullptr, *BtnDocDatabase = nullptr;
    QComboBox *CoBoxDefaultDriver = nullptr;
    QPushButton *BtnDefaultDriver = nullptr;
    QCheckBox *CBOpenLastDB = nullptr, *AutoProtokollCB = nullptr;
    // Optimize
    QCheckBox *CBOptimEnableAct = nullptr, *CBOptimShowIcon = nullptr, *AnzahlDokCB = nullptr,
              *CBOptimPrjPreselect = nullptr, *CBOptimAllowAllProjects = nullptr, *SchreibweiseCB = nullptr,
              *CBLoadAllRecords = nullptr;
    // Document
    QLineEdit *EditDefaultFilePath = nullptr, *EditDefaultFileName = nullptr, *EditDocNumber = nullptr;
    QPushButton *BtnSearchDocPath = nullptr, *BtnSearchDocFilename = nullptr;
    QMenu *PopupDocPath = nullptr, *PopupDocFilename = nullptr;
    QCheckBox *CBAllowEditFileName = nullptr, *CBDefaultForExistingFile = nullptr,
              *CheckBoxCreateDocNumber = nullptr, *CheckBoxAllowEditNumber = nullptr;
    QLabel *LabelDocNumber = nullptr;
    QComboBox *CoBoxScanDoctype = nullptr;
    // eMail
    QComboBox *CoBoxMailFrom = nullptr, *CoBoxMailTo = nullptr, *CoBoxMailSubject = nullptr,
              *CoBoxMailXMailer = nullptr, *CoBoxMailClient = nullptr, *CoBoxSaveFormat = nullptr;
    QLabel *LabelOtherSaveFormat = nullptr;
    QLineEdit *EditOtherSaveFormat = nullptr;
    QLineEdit *EditSmtpServer = nullptr, *EditSmtpUser = nullptr, *EditSmtpPassword = nullptr,
              *EditMailSenderName = nullptr, *EditMailSenderAddress = nullptr;
    QSpinBox *SpinSmtpPort = nullptr;
    QComboBox *CoBoxSmtpEncryption = nullptr;   // "keine", "STARTTLS", "TLS"
    QPushButton *BtnTestMail = nullptr;
    // User
    QCheckBox *SicheresSysCB = nullptr;
    QPlainTextEdit *UsersMemo = nullptr;
    bool UsersMemoChanged = false;
    QPushButton *UserHilfeBtn = nullptr;
    // Admin
    QCheckBox *DBToolsCB = nullptr, *FeldStdWerteCB = nullptr, *LayoutCustomizeCB = nullptr,
              *OptionenDokTypCB = nullptr, *OptionenLoeschenCB = nullptr, *OptionenSQLCB = nullptr,
              *OptionenItemsCB = nullptr, *OptAdminEinstellungenCB = nullptr;
    QLineEdit *EditErrorMessage = nullptr;
    QPushButton *PasswortBtn = nullptr, *BtnOpenErrorLog = nullptr, *AdminHilfeBtn = nullptr;
    // AdminSecure
    QListWidget *CheckListBoxAction = nullptr;
    QPushButton *BtnSecureActionInfo = nullptr;
    // FullTextIndex
    QComboBox *CoBoxFtiCreateMode = nullptr;
    QWidget *PanelFTI = nullptr;
    QCheckBox *CBFtiCorvane = nullptr, *CBFtiIgnoreDigits = nullptr;
    QLineEdit *EditIgnoreLength = nullptr, *EditMaxFileSize = nullptr;
    QLabel *LabelFileExt = nullptr, *LabelMaxFileSize1 = nullptr, *LabelMaxFileSize2 = nullptr;
    QPushButton *BtnStopWords = nullptr, *BtnFileExt = nullptr, *BtnRewriteFullTextIndex = nullptr,
                *BtnFTIHelp = nullptr;
    // FileImport
    QCheckBox *CBImpShowPropDlg = nullptr;
    QLabel *LabelSoundText = nullptr, *LabelSoundFile = nullptr;
    QLineEdit *EditImpSoundFile = nullptr;
    QPushButton *BtnSoundFile = nullptr, *BtnImpHelp = nullptr;
    // DefaultFields
    TuxTreeList *GridFieldDefaults = nullptr;
    QPushButton *BtnGridDefaultFields = nullptr, *BtnImpMakroHelp = nullptr, *BtnImpDefFieldsHelp = nullptr;
    QMenu *PopupGridDefaultFields = nullptr;
    // DirWatch
    QCheckBox *CBDirWatch = nullptr;
    QRadioButton *RBtnDWPathPersonal = nullptr, *RBtnDWPath = nullptr;
    QLineEdit *EditDWPath = nullptr;
    QPushButton *BtnDW = nullptr, *BtnDWHelp1 = nullptr;
    QLabel *LabelDWFileOperation = nullptr;
    QComboBox *CoBoxDWFileOperation = nullptr;
    // DirWatchFilter
    QPlainTextEdit *MemoDirWatchFilter = nullptr;
    QCheckBox *CBDirwatchOnlyForMe = nullptr;
    QPushButton *BtnHelpDwFilter = nullptr;
    // DirWatchNT
    QLabel *LabelDirWatchNT = nullptr;
    QString DirWatchNTCaption;
    QCheckBox *CBWatchSubtrees = nullptr;
    QTreeWidget *TreeViewWatchedPath = nullptr;
    QPushButton *BtnDWHelp3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    // A failed check: the message was shown; the dialog stays open on page
    // and focus goes to control.
    void checkFailed(const QString &pageName, QWidget *control = nullptr);
    void pageChanged(int index);
    void loadControls();
    void storeControls();
    bool writeAdminIniReported(const QString &fileName);
    // The settings admin.ini holds that no page edits, as they were at showing.
    struct TUneditedSettings;
    static TUneditedSettings uneditedSettings();
    // Another workstation may have changed those meanwhile: what the file
    // holds now is taken over unless this program changed them itself.
    void takeOverUneditedSettings(const QString &fileName);
    std::unique_ptr<TUneditedSettings> m_uneditedAtShow;
    void formShow();

    // optionsgeneral.cpp
    void createGeneralPages();
    void loadGeneralPages();
    void storeDocumentPage();
    void storeGeneralPages();
    void storeDatabasePage();
    // The database page's folders and default databases, checked before
    // anything is stored: a default database is checked only when it was
    // changed or is the one open. False (with the message, on its page) when
    // one is missing.
    bool checkDatabasePage();
    void fillMailFieldLists();
    void fillActionList();
    void enableDocNumberControls();
    void enableFileNameControls();
    void enableProjectControls();
    void enableSaveFormatControls();
    // optionsmail.cpp
    QGroupBox *createMailServerGroup(QWidget *page);
    void loadMailServerControls();
    void storeMailServerControls();
    TMailSettings mailSettingsOfPage() const;
    // "Testnachricht senden": a mail to the sender with the page's settings,
    // the server's answer or the failure told.
    void sendTestMail();
    // optionsfulltext.cpp, optionsimport.cpp
    void createFullTextPage();
    void loadFullTextPage();
    void ftiCreateModeChanged();
    void createImportPages();
    void loadImportPages();
    void storeImportPages();
    void fillFieldDefaultRows();
    void loadFieldDefaultsFile();
    void saveFieldDefaultsFile();
    // optionsdirwatch.cpp, optionsfoldertree.cpp
    void createDirWatchPages();
    void loadDirWatchPages();
    void storeDirWatchPages();
    void dirWatchEnableControls();
    void watchSubtreesClicked();
    void showDirWatchNTPage();
    void resetDirWatchState();
    void addSubfolderNodes(const QString &folder, QTreeWidgetItem *node);
    TFolderState initialFolderState(const QTreeWidgetItem *node) const;
    void setFolderState(QTreeWidgetItem *node, TFolderState state);
    void propagateFolderState(QTreeWidgetItem *node);
    // Clicks on a tick and the space key in the folder tree.
    bool folderTreeEvent(QObject *watched, QEvent *event);

    TDModul &m_dm;
    bool m_checkFailed = false;
    bool m_wasAdmin = false;
    QString m_adminIniPathAtShow;
    QString m_usersListPathAtShow;
    bool m_loading = false;
    bool m_closing = false;
    // [eMail] SmtpEncryption as loaded, and whether the user chose in the
    // list since: a file without it keeps taking STARTTLS when offered while
    // the list is left at "STARTTLS".
    shell::SmtpEncryption m_smtpEncryptionAtLoad = shell::SmtpEncryption::Offered;
    bool m_smtpEncryptionChosen = false;
};

// Keeps of the watched folders only those inside path and not below another
// kept one (path and entries end with "/"; compared exactly). step runs once
// per examined entry. Sorted and free of duplicates afterwards.
void CleanWatchedFolders(QStringList &entries, const QString &path, const std::function<void()> &step = {});

// The placeholder a label of the field-defaults grid's value list stands
// for ("letzte Verzeichnisebene" -> "{Source:DirPart,-1,-1}"); any other text
// as it stands.
QString ImportValuePlaceholder(const QString &label);

// The minimum-length and file-size edits take digits only; anything else
// beeps. 4 and 2 where the text is no number.
int FtiNumberOr(const QString &text, int fallback);
// The stop-word file from the editable text: see optionsfulltext.cpp.
void RebuildStopWordList();
// Warns when ".pdf" is listed but pdftotext cannot be found on the PATH.
bool CheckPdfToText(const QStringList &fileTypes);
