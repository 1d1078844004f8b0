#pragma once
// TFormDbNew ("Neue Datenbank"): the wizard that creates a document database
// (an archive), an application database, a synchronisation copy of the
// current search, or a link access file pointing to the databases now open. The first page chooses the kind; the pages that
// follow collect driver, database user, access file and engine parameters.
// The pages and their navigation live in dbnew.cpp, the jobs that finishing
// starts (link file, creation, copying the records) in dbnew_create.cpp.
// Nothing is created before "&Fertigstellen"; the new database is reached
// through the wizard's own database component, and its access file is
// written last, once tables and records are complete.
#include "platform/db/database.h"
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TDModul;
class TWartenForm;

// The kinds of the first page, in its order.
enum TDbNewType { dntDocument = 0, dntApplication = 1, dntSync = 2, dntLink = 3 };

// The statement that creates an empty SQL database: "CREATE DATABASE '<name>'"
// and, for user choice 2, a second line "USER '<user>'" with " PASSWORD
// '<password>'" for password choice 1. Quotes inside are doubled.
QStringList NewDatabaseStatement(const QString &databaseName, int userChoice, const QString &user,
                                 int passwordChoice, const QString &password);

class TFormDbNew : public QDialog
{
public:
    explicit TFormDbNew(TDModul &dm, QWidget *parent = nullptr);
    ~TFormDbNew() override;

    QPushButton *BtnPrev, *BtnNext, *BtnCancel, *BtnClose, *BtnHelp;
    QStackedWidget *Notebook;
    // Main
    QListWidget *ListBoxType;
    QLabel *LabelHint;
    // Driver
    QListWidget *ListBoxDriver;
    QLabel *LabelDriverHint;
    QAction *MPopupDriverList_AllDriver;
    // UserName
    QGroupBox *RadioGroupUserName, *RadioGroupPassword;
    QButtonGroup *UserNameChoices, *PasswordChoices;
    QLineEdit *EditConstUserName, *EditConstPassword;
    // FileName
    QLabel *LabelDbCaption, *LabelQvpFile, *LabelServer, *LabelDatabaseName;
    QLineEdit *EditDbCaption, *EditQvpFile, *EditDatabaseName;
    QPushButton *BtnQvpFile;
    QComboBox *CoBoxServer;
    QCheckBox *CBEditParams;
    // Params
    QPlainTextEdit *MemoParams;
    QPushButton *BtnParamsUndo;
    // SyncDBEx
    QCheckBox *CBSyncRunWithoutNet;
    // InfoCreateRDBMS
    QLabel *LabelError, *LabelInfoCreateRDBMS;
    // Finish
    QPushButton *BtnFinish;
    QCheckBox *CBCopyData, *CBLoginDatabaseNew;
    QLabel *LabelCopyData, *LabelLoginDatabaseNew, *LabelInfoCreateDB;

    // The new database ("QVP_TempNewDB"), and the settings carried to the
    // access file (never connected).
    TDatabase DatabaseNew;
    TDatabase FDatabaseSaveQVP;

    // Wizard state.
    bool DocDbOpen = false;
    bool ApplDbOpen = false;
    int DbType = dntDocument;
    bool Stay = false;
    QStringList PagesAhead, PagesBehind;
    QString DriverName, DefaultTableDriver;
    QString DbFolder;           // the access file's name without extension, trailing "/"
    bool LoginOnOpen = false;
    QStringList DbParams;
    bool SyncExtraPage = false;

    // The name of the page shown.
    QString ActivePage() const;
    int UserNameChoice() const;
    int PasswordChoice() const;
    void SetUserNameChoice(int choice);
    void SetPasswordChoice(int choice);

    void ListBoxTypeClick();
    void ListBoxTypeDblClick();
    void ListBoxDriverClick();
    void RadioGroupUserNameClick();
    void BtnNextClick();
    void BtnPrevClick();
    void BtnHelpClick();
    void BtnQvpFileClick();
    void BtnParamsUndoClick();
    void BtnFinishClick();
    // "Alle Treiber anzeigen" checked or unchecked.
    void AllDriversToggled(bool on);

    // The jobs (dbnew_create.cpp). Both report in message boxes; true when
    // done.
    bool WriteLinkFile(const QString &fileName);
    bool CreateNewDatabase();

    // The drive type of a path (GetDriveTypeOfPath: 3 fixed, 4 network);
    // tests put a network share in its place.
    static std::function<int(const QString &)> DriveTypeOfPath;

    // The hint of a driver (its row of the driver table).
    static QString DriverHint(const QString &driver);

private:
    void buildPages();
    void showPage(const QString &name);
    void afterPageChange();
    void fillDriverList(bool all);
    void editDbCaptionChange();
    void editFileChange();
    void buildDbParams();
    bool tryCreateSqlDatabase();
    void resetAfterJob();
    QString chooseQvpFile(const QString &preset);
    // Page steps.
    void leaveMain();
    void leaveDriver();
    void leaveFileName();
    void leaveParams();
    void enterFileName();
    void enterParams();
    void enterInfoCreateRDBMS();
    void enterFinish();
    // Creation steps (dbnew_create.cpp).
    bool copyTables(const QStringList &tables, TDatabase &source, TWartenForm &wait);
    // Type 2: the copy of the current search, with the application database
    // and the shared files when it is to work without the network.
    bool createSyncDatabase(TWartenForm &wait);
    bool copyApplicationForSync(TWartenForm &wait);

    TDModul &m_dm;
    QString m_saveDir;   // where the save dialog starts, trailing "/"
    QString m_madeFolder;   // the database folder this wizard created
};
