#pragma once
// TFormDBEdit: the record editor. One form, made once at start, in which a
// document record is viewed, edited and created, and in which the field values
// of the defaults, the replacement and the extended search are entered.
// DBEditMode (foundation/base/globals.h) chooses what it shows and what OK does.
//
// Caller protocol: DBEditDataSource.setDataSet(...), DBEditMode = ..., prepare
// the record, Execute(), read the result, post (and then FinishAfterPost) or
// cancel, setDataSet(nullptr).
//   dbedit.cpp         creation, layout, showing per mode, the file controls, pages
//   dbedit_checks.cpp  OK and its checks, the document file, templates, numbers
#include "platform/db/datasource.h"
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TDModul;
class TFormDeleteFileDlg;
class TuxDBGrid;

class TFormDBEdit : public QDialog
{
public:
    // Creation reads the stored layouts of the versions and task grids
    // (ComponentSettingsKey + "FormDBEdit.DBGridDocVers" and + "FormTodo.DBGridTodo",
    // which the task list shares); destruction stores them there.
    explicit TFormDBEdit(TDModul &dm, QWidget *parent = nullptr);
    ~TFormDBEdit() override;

    // ---- fixed controls
    QWidget *PanelMainFields;
    QComboBox *ComboboxApplName;
    QLabel *LabelApplName;
    QPushButton *NeueProjGliedBtn;
    QTabWidget *PageControl;
    QWidget *TabShFile, *TabShDrawing, *TabShDocVers, *TabShToDo, *TabShNote, *TabShProtocol, *TabShEditing,
        *TabShOther, *TabShImagePreview;
    QComboBox *CoBoxTemplate;
    QLabel *LabelTemplate;
    QComboBox *CoBoxImageFormat;
    QLabel *LabelImageFormat;
    QLabel *LabelFileName;
    QLineEdit *EditFileName;
    QLineEdit *EditQVText;
    QToolButton *BtnFileDlg;
    QToolButton *BtnFileInfo;
    QGroupBox *DokVorlRadioGroup;
    QRadioButton *RadioDokument, *RadioVorlage;
    QGroupBox *DokVorlageGroup;
    QCheckBox *DVdokCB, *DVvorlageCB;
    QLabel *LabelFileImport;
    TuxDBGrid *DBGridDocVers;
    TuxDBGrid *DBGridToDo;
    QPlainTextEdit *MemoNote;
    QLabel *FieldCaptionLastRemark;
    QLineEdit *DBEditLastRemark;
    TuxDBGrid *DBGridDocPrtcl;
    QLineEdit *BenutzerEdit, *ErstelltDatumEdit, *EditDatumEdit;
    QWidget *PanelImagePreview;
    QLabel *ImageScanPreview;
    QWidget *PanelBtn;
    QPushButton *BtnOk, *PflichtFeldBtn, *MakeSQLBtn, *BtnReset, *BtnCancel, *BtnHelp;
    QWidget *PanelBtnAutoSuche;
    QPushButton *AutoSucheOkBtn, *AutoSucheNeinBtn, *AutoSucheAlleOkBtn, *AutoSucheAbbrechenBtn, *BtnHelpFileSearch;
    QMenu *PopupDocFilename;
    QMenu *PopupMenuTemplate;
    QMenu *DocTypePopup;
    QMenu *PopupMenuToDo;
    // The versions page's commands: open, preview, properties, delete.
    QMenu *PopupMenuDocVer;
    QAction *DocVerOpenItem, *DocVerPreviewItem, *DocVerEditItem, *DocVerDeleteItem;
    // The data source of every data-aware control; its dataset is set by the caller.
    TDataSource DBEditDataSource;

    // ---- use
    // Shows the form modally in DBEditMode and gives the modal result. A
    // record that was posted during this showing (a number that needs the
    // key) is deleted again when the form does not close with OK.
    int Execute();
    // The take-over buttons (OK, Verwerfen, Alle übernehmen, Abbrechen: mrOk,
    // mrNo, mrAll, mrCancel) in place of the normal ones, or back.
    void ShowTakeOverButtons(bool on);
    // After the caller posted the record of an OK: the work that waits for the
    // post (the old file of a relinked document into the trash, protocol lines
    // under the record's key).
    void FinishAfterPost();
    // The key of a record posted during the last showing (0: none).
    int PostedDocId() const { return m_postedDocId; }
    bool LastRemarkModified() const { return m_lastRemarkModified; }

    // ---- layout
    void LoadLayout(const QString &fileName);
    void DestroyLayout();
    void ResetFormSize();
    // The size the form was made with (ResetFormSize gives it back).
    QSize DesignedSize() const { return QSize(m_designedWidth, m_designedHeight); }
    // The layout file LoadLayout takes for fileName (the fallbacks when it is missing; "" when none).
    static QString ResolveLayoutFile(const QString &fileName);

    // ---- values
    QString GetFieldValue(const QString &fieldName) const;
    void SetFieldValue(const QString &fieldName, const QString &value);

    // ---- showing (dbedit.cpp)
    void FormShow();
    void ApplyFieldControlStates();
    void ApplyDocumentType();
    void UpdateFileControls();
    // The control whose short hint is NUMBER (nullptr: the layout has none).
    QWidget *NumberControl() const { return m_numberControl; }
    // Loads the page shown (versions, protocol), each once per showing.
    void LoadCurrentPage();

    // ---- OK, checks and files (dbedit_checks.cpp)
    void BtnOkClick();
    bool CheckRequiredFields();
    bool ImportDocumentFile();
    void BtnFileDlgClick();
    void SelectDocumentFile();
    void ShowFileNameLockedMessage();
    // Relinks the document (mode 1) to a dropped file, under the file button's rule.
    void DropFile(const QString &fileName);
    void BuildDocNumberMenu();
    QMenu *NumberMenu() const { return m_numberMenu; }
    void DoCreateDocNumber(int entry);
    bool CloseRefused();

    // ---- value, replace and search modes (dbedit_values.cpp)
    void ValuesOkClick();
    // Writes the form's values into section of the field-value file (the old
    // file kept as a backup); false after the error when it cannot be written.
    bool SaveFieldValues(const QString &fileName, const QString &section, bool copyableOnly);
    // The OK of mode 9: asks, then replaces in every document of the current search.
    void ReplaceFieldsInSearch();
    // The replacement run; gives the number of documents changed. The
    // documents are stored ReplaceGroupSize at a time, each group by one
    // commit (TDocPostGroup). A commit syncs the document file, the index
    // jobs' file and the journal that ties them: a thousand documents (a few
    // tenths of a second of holding the write lock) a commit spend less on
    // syncing than on storing them.
    int ReplaceInFoundDocuments();
    int ReplaceGroupSize = 1000;
    // A group refused for a lock is done again this often before the run stops.
    int ReplaceLockRetries = 2;
    // The replacement values into the current document ("<<LEER>>" empties).
    void CopyReplaceValues();
    // The WHERE clause of the extended search ("" when no condition).
    void BuildWhereClause(QString &where);
    void BtnResetClick();
    // "&SQL-Abfrage" of the extended search: the query window on "SELECT *",
    // "FROM DOCUMENT" and the WHERE clause; when it ran its query, the values
    // are saved as by OK and the form closes without OK.
    void MakeSQLBtnClick();

    // The help topic of the current mode.
    int ModeHelpContext() const { return m_helpContext; }

    // The panel or page the layout designer of mode 90 works on (the
    // window's forms host opens it; formshost.h).
    QWidget *DesignTarget = nullptr;
    // The internet-address dialog: edits address (unset: nothing opens).
    std::function<void(QString &address)> OnEditAddress;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void reject() override;

private:
    void buildControls();
    void buildFilePage();
    void buildPages();
    void buildButtons();
    void arrangeControls();
    void loadDocTypeList();
    void loadTemplateList();
    void readDvIntoRadios();
    void writeDvFromRadios();
    QString currentTypeLetter() const;
    void refreshFileInfoButton();
    void setFileNameField(const QString &fileName);
    bool canChangeFileName() const;
    void pageChanged(int index);
    void buildVersionMenu();
    void updateVersionMenu();
    void deleteVersion();
    void loadGridLayouts();
    void saveGridLayouts();

    TDModul &m_dm;
    QList<QPointer<QWidget>> m_layoutControls;
    QPointer<QWidget> m_numberControl;
    QMenu *m_numberMenu = nullptr;
    QStringList m_numberPatterns;
    bool m_numberCreated = false;
    bool m_firstShow = true;
    bool m_acceptDrops = false;
    bool m_versionsToLoad = false, m_protocolToLoad = false, m_tasksToLoad = false;
    bool m_lastRemarkModified = false;
    bool m_settingUp = false;
    int m_helpContext = 1000;
    int m_designedWidth = 0, m_designedHeight = 0;
    int m_postedDocId = 0;           // posted during this showing
    QString m_oldFileToTrash;        // relinked document's old file, trashed after the post
    QStringList m_pendingProtocol;   // protocol lines written after the post
    TFormDeleteFileDlg *m_deleteVersionDlg = nullptr;   // made on the first delete of a version
};

// The one record editor (nullptr before the main window made it).
extern TFormDBEdit *FormDBEdit;

// Reloads the choice lists into the list controls of a form (combo boxes and
// tree combo boxes whose short hint is a field with a list).
void RefreshChoiceListControls(QWidget &form, const std::function<QStringList(const QString &field)> &choiceList);
