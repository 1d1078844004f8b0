#pragma once
// TFormAppl ("Registrierte Dokument-Typen"): the administrator's dialog over
// the document types of the application database. A grid of the APPL rows,
// six pages bound to the current row (general, file with the further
// extensions and the templates, program, preview, the three verbs' commands,
// the further commands of APPLCMD), menus and tool bars of the bar manager and
// a status bar. Created for one showing: closing asks about unsaved rows,
// destroying writes the choice lists "ApplName.itm" and "Template.itm" and the
// grid and bar layouts. formappl.cpp builds the window, formappl_pages.cpp
// the pages, formappl_actions.cpp holds the commands.
#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TDataChangeLink;
class TDModul;
class TFieldLink;
class TFormFileExtEdit;
class TFormTemplateEdit;
class TuxBarButton;
class TuxBarManager;
class TuxDBGrid;

class TFormAppl : public QDialog
{
public:
    explicit TFormAppl(TDModul &dm, QWidget *parent = nullptr);
    ~TFormAppl() override;

    // ---- the window's parts
    TuxDBGrid *ApplDBGrid = nullptr;
    QTabWidget *PageControlDoctype = nullptr;
    QWidget *TabGeneral = nullptr, *TabFile = nullptr, *TabAppl = nullptr, *TabPreview = nullptr, *TabCmd = nullptr,
            *TabExt = nullptr;
    // "&Allgemein"
    QLineEdit *DBEditApplBez = nullptr;
    QButtonGroup *RGDocType = nullptr;
    QLabel *DBImage = nullptr;
    QComboBox *CoBoxApplImage = nullptr;
    QButtonGroup *RGDokVorl = nullptr;
    QComboBox *CoBoxEMail = nullptr;
    // "&Datei"
    QLineEdit *DBEditStdExt = nullptr;
    QPushButton *BtnOtherFileExt = nullptr;
    QWidget *PanelFileExt = nullptr;
    TuxDBGrid *DBGridFileExt = nullptr;
    QLineEdit *DBEditShellNewValue = nullptr, *DBEditShellNewData = nullptr;
    QPushButton *BtnShellnewPopup = nullptr;
    QLineEdit *DBEditDocPath = nullptr;
    QPushButton *BtnDocPath = nullptr;
    TuxDBGrid *DBGridTemplate = nullptr;
    // "An&wendung"
    QButtonGroup *RGExecuteMode = nullptr;
    QLabel *LabelApplExe = nullptr;
    QLineEdit *DBEditApplExe = nullptr;
    QPushButton *BtnSearchApplExe = nullptr;
    QButtonGroup *RGSwShow = nullptr;
    QCheckBox *CBChangeDir = nullptr;
    // "&Vorschau"
    QButtonGroup *RGPreview = nullptr;
    QLineEdit *DBEditPreviewExe = nullptr;
    QPushButton *BtnPreviewExe = nullptr;
    // "&Befehle"
    QButtonGroup *AnzeigenRadioGroup = nullptr;
    QCheckBox *DBCBVisible = nullptr;   // "Befehl aktivieren", hidden
    QCheckBox *DBCBExecDDE = nullptr, *DBCBDdeSynchron = nullptr, *DateiParamCB = nullptr, *DBCBCreateNewProc = nullptr,
              *DBCBExecMacro = nullptr;
    QLabel *LabelDde = nullptr;
    QLineEdit *DBEditDdeAppl = nullptr, *DBEditDdeTopic = nullptr, *DBEditCmdApplExe = nullptr, *DBEditParam = nullptr;
    QPushButton *BtnCmdApplExe = nullptr, *BtnZoom = nullptr, *BtnCheck = nullptr;
    QPlainTextEdit *DBMemoMakro = nullptr;
    QMenu *PopupMacro = nullptr;
    // "&Erweitert"
    TuxDBGrid *ApplCmdDBGrid = nullptr;
    // The pop-up menus of the buttons.
    QMenu *PopupShellNew = nullptr, *PopupDocPath = nullptr, *PopupApplExe = nullptr;

    TFormFileExtEdit &FileExtEditor() const { return *m_fileExtEdit; }
    TFormTemplateEdit &TemplateEditor() const { return *m_templateEdit; }
    TuxBarManager *BarManager() const { return m_barManager; }
    // The command (bar item) by its name ("ActDoctypeNewCopy", ...); null when unknown.
    TuxBarButton *Action(const QString &name) const;
    // "Tabelle &editieren": the grid edits cells instead of selecting rows.
    bool gridCellEditing() const;
    // Runs a command as a click would, errors shown as the program shows them.
    void RunAction(const QString &name);
    QString StatusText() const;

    // ---- the window's behaviour
    void UpdatePages();
    void AnzeigenRadioGroupChange();
    // The enabling of the DDE and macro controls of the command page.
    void UpdateCommandControls();
    void ToggleOtherFileExt();
    // Runs the macro memo's lines through the expander into "Test der Makro-Variablen".
    void CheckMacro();
    // The macro memo in the text editor's plain-text mode.
    void ZoomMacro();
    // A choice of the image list: 0 the program's icon, 1 a picture file, n the picture n - 2.
    void ChooseImage(int index);
    // Asks about unsaved rows; false keeps the window open.
    bool CloseQuery();

    // ---- the commands (also reached through Action/RunAction)
    void NewCopy();
    void DeleteType();
    void ExtNew();
    void ExtEdit();
    void ExtDelete();
    void TemplateNew();
    void TemplateEdit();
    void TemplateDelete();
    void ShellNewNone();
    void ShellNewNullFile();
    void ShellNewWindows();
    void ShellNewUserDefined();
    void DocPathAutomatic();
    void DocPathBrowse();
    // "Durchsuchen..." for the program, the preview program, the verb's program
    // and the command line of the current APPLCMD row.
    void SelectApplExe();
    void SelectDefaultExe();
    void SelectPreviewExe();
    void SelectCmdApplExe();
    void SelectApplCmdLine();
    // BtnSearchApplExe: the menu when the template file has a program, else browsing at once.
    void SearchApplExe();
    void CmdNew();
    void CmdNewAssist();
    void CmdDelete();
    void GridEgoEditing();
    void OutlookSetup();
    void DoctypeAssist();
    void DBLogin();

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildGrid();
    QWidget *gridWidget() const;
    void loadLayouts() { loadGridLayout(); loadBarLayout(); }
    void saveLayouts() { saveGridLayout(); saveBarLayout(); }
    void loadGridLayout();
    void saveGridLayout();
    void releaseGrids();
    void setGridCellEditing(bool on);
    void expandGrid(bool on);
    void loadBarLayout();
    void saveBarLayout();
    void destroyBars();
    bool actionEnabled(const QString &name) const;
    QString actionCaption(const QString &name) const;
    bool toggleActionDown(const QString &name);
    void buildPages();
    QWidget *buildGeneralPage();
    QWidget *buildFilePage();
    QWidget *buildApplPage();
    QWidget *buildPreviewPage();
    QWidget *buildCommandPage();
    QWidget *buildExtendedPage();
    void buildBars();
    void buildPopups();
    void layoutClient();
    void currentTypeChanged();
    // Puts the APPL row into edit state unless it is editing already.
    void editAppl();
    // Posts a pending APPL row before a detail row is added (false when refused).
    bool postApplForDetail();
    // Appends or edits a detail row in its editor, posts it on OK.
    void editDetail(class TDataSet &table, QDialog &editor, bool append);
    void runCad(const QString &cad);
    void updateActions();
    void writeChoiceLists();
    // The program dialog for a field of a table, started at its first existing file.
    void selectProgramInto(class TDataSet &table, const QString &field);
    void guarded(const std::function<void()> &work);
    TFieldLink *link(QObject &control, class TDataSource *source, const QString &field, const QStringList &values = {});

    TDModul &m_dm;
    TuxBarManager *m_barManager = nullptr;
    QWidget *m_client = nullptr;
    QLabel *m_status = nullptr;
    QHash<QString, TuxBarButton *> m_actions;
    std::unique_ptr<TFormFileExtEdit> m_fileExtEdit;
    std::unique_ptr<TFormTemplateEdit> m_templateEdit;
    std::unique_ptr<TDataChangeLink> m_applLink, m_cmdLink;
    QList<TFieldLink *> m_commandLinks;   // rebound by the verb
    QString m_verbPrefix = QStringLiteral("New");
    QWidget *m_chosenPage = nullptr;      // the page the user chose last
    bool m_updatingPages = false;
    bool m_closing = false;
};
