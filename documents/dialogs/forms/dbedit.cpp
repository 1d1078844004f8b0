// The record editor: its controls, the layout sections, the set-up per mode,
// the file controls and the pages that load when they are shown.
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "documents/dialogs/forms/docverscmds.h"
#include "documents/dialogs/forms/formshost.h"
#include "documents/dialogs/forms/optitems.h"
#include "documents/dialogs/forms/pflchfld.h"
#include "documents/dialogs/forms/todo.h"
#include "bars/barbutton.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/layoutdatalink.h"
#include "mainwindow/common/layoutfile.h"
#include "mainwindow/common/treecomb.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "foundation/base/apitools.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/textcodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>

TFormDBEdit *FormDBEdit = nullptr;

namespace {

const QString Automatic = QStringLiteral("[automatisch]");
const QString WebStart = QStringLiteral("http://www.");
// Where the versions and task grids keep their layouts (below ComponentSettingsKey).
const char *const DocVersLayoutKey = "FormDBEdit.DBGridDocVers";
const char *const ToDoLayoutKey = "FormTodo.DBGridTodo";

// Typed letters become capitals (the number field when admin.ini asks so).
class TUpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

void addGridColumn(TuxDBGrid &grid, const QString &field, const QString &caption)
{
    auto *column = grid.CreateColumn<TuxDBGridColumn>();
    column->SetFieldName(field);
    column->SetCaption(caption);
}

// Every column as wide as its caption and the first rows' values need.
void fitColumns(TuxDBGrid &grid)
{
    const QFontMetrics metrics(grid.font());
    const int rows = qMin(grid.GetAbsoluteCount(), 2000);
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        TuxDBTreeListColumn *column = grid.DBColumn(c);
        int width = metrics.horizontalAdvance(column->Caption()) + 24;
        for (int i = 0; i < rows; ++i)
            width = qMax(width, column->GetBestFitWidth(grid.GetAbsoluteNode(i)) + 12);
        column->SetWidth(qMin(width, 400));
    }
}

// Reads or stores a grid's layout under ComponentSettingsKey + key; a
// damaged layout leaves the grid as it is, a failure goes to the error log.
void transferGridLayout(TuxDBGrid &grid, const char *key, bool save)
{
    if (ComponentSettingsKey.isEmpty())
        return;
    try {
        if (save)
            grid.SaveToRegistry(ComponentSettingsKey + QLatin1String(key));
        else
            grid.LoadFromRegistry(ComponentSettingsKey + QLatin1String(key));
    } catch (const std::exception &e) {
        writeErrorLogQuietly(QString::fromUtf8(e.what()));
    }
}

TuxDBGrid *makeGrid(QWidget *parent, const QString &name, TDataSource *source)
{
    auto *grid = new TuxDBGrid();
    grid->setParent(parent);
    grid->setObjectName(name);
    grid->ControlName = name;
    grid->SetDataSource(source);
    // A double click reaches OnDblClick (the versions and task pages act on it).
    grid->SetOptions(grid->Options().with(egoDblClick));
    return grid;
}

} // namespace

TFormDBEdit::TFormDBEdit(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormDBEdit"));
    setWindowTitle(QStringLiteral("Datensatz ändern/einfügen"));
    buildControls();
    resize(660, 560);
    m_designedWidth = width();
    m_designedHeight = height();
    EditQVText->setText(QStringLiteral("(internes Dokument)"));
    PageControl->setCurrentIndex(0);
    loadGridLayouts();
}

TFormDBEdit::~TFormDBEdit()
{
    saveGridLayouts();
    if (FormDBEdit == this)
        FormDBEdit = nullptr;
    DBEditDataSource.setDataSet(nullptr);
}

void TFormDBEdit::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PanelMainFields = new QWidget(this);
    PanelMainFields->setObjectName(QStringLiteral("PanelMainFields"));
    PanelMainFields->setMinimumHeight(40);
    LabelApplName = new QLabel(QStringLiteral("Dokumenttyp"), PanelMainFields);
    LabelApplName->setGeometry(8, 11, 80, 17);
    // The label keeps its whole text where the font is wider than planned;
    // the list then starts after it and ends where it would have ended.
    const int labelRight = 8 + std::max(80, LabelApplName->sizeHint().width());
    LabelApplName->resize(labelRight - 8, 17);
    const int comboLeft = std::max(90, labelRight + 4);
    ComboboxApplName = new QComboBox(PanelMainFields);
    ComboboxApplName->setObjectName(QStringLiteral("ComboboxApplName"));
    ComboboxApplName->setGeometry(comboLeft, 8, 340 - comboLeft, 24);
    ComboboxApplName->setContextMenuPolicy(Qt::CustomContextMenu);
    BindLayoutControl(*ComboboxApplName, 131, &DBEditDataSource, QStringLiteral("APPLNAME"));
    NeueProjGliedBtn = new QPushButton(QStringLiteral("Dokumentzuordnung"), PanelMainFields);
    NeueProjGliedBtn->setObjectName(QStringLiteral("NeueProjGliedBtn"));
    NeueProjGliedBtn->setGeometry(490, 7, 150, 26);
    DocTypePopup = new QMenu(this);
    QAction *clearType = DocTypePopup->addAction(QStringLiteral("&Löschen"));
    clearType->setObjectName(QStringLiteral("DoctypePopupLoeschen"));
    connect(clearType, &QAction::triggered, this, [this] { SetFieldValue(QStringLiteral("APPLNAME"), QString()); });
    connect(ComboboxApplName, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { DocTypePopup->popup(ComboboxApplName->mapToGlobal(p)); });
    connect(ComboboxApplName, &QComboBox::activated, this, [this] {
        if (isVisible() || DBEditMode != dmLayout)
            ApplyDocumentType();
    });
    connect(NeueProjGliedBtn, &QPushButton::clicked, this, [this] {
        TDocFormsHost *host = TDocFormsHostScope::Current();
        if (DBEditMode == dmLayout || !host)
            return;
        if (host->EditChoiceLists())
            RefreshChoiceListControls(*this, [this](const QString &field) { return FieldChoiceList(m_dm, field); });
    });
    layout->addWidget(PanelMainFields);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    buildFilePage();
    buildPages();
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    buildButtons();
    layout->addWidget(PanelBtn);
    layout->addWidget(PanelBtnAutoSuche);
}

void TFormDBEdit::buildFilePage()
{
    TabShFile = new QWidget();
    TabShFile->setObjectName(QStringLiteral("TabShFile"));
    auto *grid = new QGridLayout(TabShFile);
    LabelTemplate = new QLabel(QStringLiteral("Vorlage"), TabShFile);
    CoBoxTemplate = new QComboBox(TabShFile);
    CoBoxTemplate->setObjectName(QStringLiteral("CoBoxTemplate"));
    CoBoxTemplate->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenuTemplate = new QMenu(this);
    QAction *noTemplate = PopupMenuTemplate->addAction(QStringLiteral("&Keine Vorlage"));
    connect(noTemplate, &QAction::triggered, this, [this] { SetFieldValue(QStringLiteral("TEMPLATE"), QString()); });
    connect(PopupMenuTemplate, &QMenu::aboutToShow, this, [this, noTemplate] {
        noTemplate->setEnabled(!GetFieldValue(QStringLiteral("TEMPLATE")).isEmpty()
                               && !GetFieldValue(QStringLiteral("APPLNAME")).isEmpty());
    });
    BindLayoutControl(*CoBoxTemplate, 131, &DBEditDataSource, QStringLiteral("TEMPLATE"));
    connect(CoBoxTemplate, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuTemplate->popup(CoBoxTemplate->mapToGlobal(p)); });
    LabelImageFormat = new QLabel(QStringLiteral("Bildformat"), TabShFile);
    CoBoxImageFormat = new QComboBox(TabShFile);
    CoBoxImageFormat->setObjectName(QStringLiteral("CoBoxImageFormat"));
    CoBoxImageFormat->addItems({QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("JPeg (*.jpg)")});
    LabelFileName = new QLabel(QStringLiteral("Dateiname"), TabShFile);
    EditFileName = new QLineEdit(TabShFile);
    EditFileName->setObjectName(QStringLiteral("EditFileName"));
    EditFileName->setReadOnly(true);
    BindLayoutControl(*EditFileName, 110, &DBEditDataSource, QStringLiteral("FILENAME"));
    connect(EditFileName, &QLineEdit::textChanged, this, [this] { refreshFileInfoButton(); });
    EditQVText = new QLineEdit(TabShFile);
    EditQVText->setObjectName(QStringLiteral("EditQVText"));
    EditQVText->setEnabled(false);
    BtnFileDlg = new QToolButton(TabShFile);
    BtnFileDlg->setObjectName(QStringLiteral("BtnFileDlg"));
    BtnFileDlg->setText(QStringLiteral("..."));
    connect(BtnFileDlg, &QToolButton::clicked, this, [this] { BtnFileDlgClick(); });
    BtnFileInfo = new QToolButton(TabShFile);
    BtnFileInfo->setObjectName(QStringLiteral("BtnFileInfo"));
    BtnFileInfo->setText(QStringLiteral("i"));
    BtnFileInfo->setToolTip(QStringLiteral("Dateieigenschaften"));
    PopupDocFilename = new QMenu(this);
    connect(PopupDocFilename->addAction(QStringLiteral("Automatisch")), &QAction::triggered, this,
            [this] { setFileNameField(Automatic); });
    connect(PopupDocFilename->addAction(QStringLiteral("Durchsuchen...")), &QAction::triggered, this,
            [this] { SelectDocumentFile(); });
    DokVorlRadioGroup = new QGroupBox(QStringLiteral("D/V"), TabShFile);
    DokVorlRadioGroup->setObjectName(QStringLiteral("DokVorlRadioGroup"));
    auto *radios = new QHBoxLayout(DokVorlRadioGroup);
    RadioDokument = new QRadioButton(QStringLiteral("Dokument"), DokVorlRadioGroup);
    RadioVorlage = new QRadioButton(QStringLiteral("Vorlage"), DokVorlRadioGroup);
    radios->addWidget(RadioDokument);
    radios->addWidget(RadioVorlage);
    radios->addStretch();
    connect(RadioDokument, &QRadioButton::clicked, this, [this] { writeDvFromRadios(); });
    connect(RadioVorlage, &QRadioButton::clicked, this, [this] { writeDvFromRadios(); });
    DokVorlageGroup = new QGroupBox(QStringLiteral("Suche nach"), TabShFile);
    DokVorlageGroup->setObjectName(QStringLiteral("DokVorlageGroup"));
    auto *boxes = new QHBoxLayout(DokVorlageGroup);
    DVdokCB = new QCheckBox(QStringLiteral("Dokument"), DokVorlageGroup);
    DVvorlageCB = new QCheckBox(QStringLiteral("Vorlage"), DokVorlageGroup);
    DVdokCB->setChecked(true);
    DVvorlageCB->setChecked(true);
    boxes->addWidget(DVdokCB);
    boxes->addWidget(DVvorlageCB);
    boxes->addStretch();
    LabelFileImport = new QLabel(TabShFile);
    LabelFileImport->setObjectName(QStringLiteral("LabelFileImport"));
    LabelFileImport->setWordWrap(true);
    grid->addWidget(LabelTemplate, 0, 0);
    grid->addWidget(CoBoxTemplate, 0, 1, 1, 3);
    grid->addWidget(LabelFileName, 1, 0);
    grid->addWidget(EditFileName, 1, 1);
    grid->addWidget(EditQVText, 1, 1);
    grid->addWidget(BtnFileDlg, 1, 2);
    grid->addWidget(BtnFileInfo, 1, 3);
    grid->addWidget(DokVorlRadioGroup, 2, 0, 1, 4);
    grid->addWidget(DokVorlageGroup, 3, 0, 1, 4);
    grid->addWidget(LabelImageFormat, 4, 0);
    grid->addWidget(CoBoxImageFormat, 4, 1, 1, 3);
    grid->addWidget(LabelFileImport, 5, 0, 1, 4);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);
    PageControl->addTab(TabShFile, QStringLiteral("Datei"));
}

void TFormDBEdit::buildPages()
{
    auto page = [this](const char *name, const QString &caption) {
        auto *w = new QWidget();
        w->setObjectName(QLatin1String(name));
        PageControl->addTab(w, caption);
        return w;
    };
    TabShDrawing = page("TabShDrawing", QStringLiteral("Zeichnung"));
    TabShDocVers = page("TabShDocVers", QStringLiteral("Versionen"));
    DBGridDocVers = makeGrid(TabShDocVers, QStringLiteral("DBGridDocVers"), &m_dm.DataSourceDocVers);
    DBGridDocVers->SetKeyField(QStringLiteral("DOCVERS"));
    addGridColumn(*DBGridDocVers, QStringLiteral("DOCVERS"), QStringLiteral("Version"));
    addGridColumn(*DBGridDocVers, QStringLiteral("NAME"), QStringLiteral("Name"));
    addGridColumn(*DBGridDocVers, QStringLiteral("CREATEDATE"), QStringLiteral("Erstellt"));
    addGridColumn(*DBGridDocVers, QStringLiteral("USERNAME"), QStringLiteral("Benutzer"));
    addGridColumn(*DBGridDocVers, QStringLiteral("FILENAME"), QStringLiteral("Dateiname"));
    (new QVBoxLayout(TabShDocVers))->addWidget(DBGridDocVers);
    buildVersionMenu();

    TabShToDo = page("TabShToDo", QStringLiteral("Aufgaben"));
    DBGridToDo = makeGrid(TabShToDo, QStringLiteral("DBGridToDo"), &m_dm.ToDoDataSource);
    DBGridToDo->SetKeyField(QStringLiteral("TODOID"));
    addGridColumn(*DBGridToDo, QStringLiteral("TODOTYPE"), QStringLiteral("Typ"));
    addGridColumn(*DBGridToDo, QStringLiteral("TODONAME"), QStringLiteral("Bezeichnung"));
    addGridColumn(*DBGridToDo, QStringLiteral("PRIORITY"), QStringLiteral("Priorität"));
    addGridColumn(*DBGridToDo, QStringLiteral("HINTDATE"), QStringLiteral("Datum"));
    addGridColumn(*DBGridToDo, QStringLiteral("PERIOD"), QStringLiteral("Dauer"));
    addGridColumn(*DBGridToDo, QStringLiteral("USERNAME"), QStringLiteral("Bearbeiter"));
    (new QVBoxLayout(TabShToDo))->addWidget(DBGridToDo);
    PopupMenuToDo = new QMenu(this);
    QAction *newTask = PopupMenuToDo->addAction(QStringLiteral("Neue Aufgabe..."));
    QAction *editTask = PopupMenuToDo->addAction(QStringLiteral("Eigenschaften..."));
    QAction *deactivate = PopupMenuToDo->addAction(QStringLiteral("Deaktivieren"));
    deactivate->setShortcut(QKeySequence(QStringLiteral("Ctrl+Del")));
    connect(newTask, &QAction::triggered, this, [this] { EditToDo(m_dm, true); });
    connect(editTask, &QAction::triggered, this, [this] { EditToDo(m_dm, false); });
    connect(deactivate, &QAction::triggered, this, [this] { m_dm.DeactivateToDo(); });
    connect(PopupMenuToDo, &QMenu::aboutToShow, this, [=, this] {
        const bool row = m_dm.QueryToDo.Active() && !m_dm.QueryToDo.IsEmpty();
        newTask->setEnabled(DBEditMode == dmEdit);
        editTask->setEnabled(row);
        deactivate->setEnabled(row);
    });
    DBGridToDo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridToDo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuToDo->popup(DBGridToDo->mapToGlobal(p)); });
    DBGridToDo->OnDblClick = [this](TObject *) { EditToDo(m_dm, false); };

    TabShNote = page("TabShNote", QStringLiteral("Notizen"));
    MemoNote = new QPlainTextEdit(TabShNote);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    BindLayoutControl(*MemoNote, 120, &DBEditDataSource, QStringLiteral("NOTE"));
    (new QVBoxLayout(TabShNote))->addWidget(MemoNote);

    TabShProtocol = page("TabShProtocol", QStringLiteral("Protokoll"));
    auto *protocol = new QGridLayout(TabShProtocol);
    FieldCaptionLastRemark = new QLabel(QStringLiteral("Letzte Ereignisse"), TabShProtocol);
    FieldCaptionLastRemark->setObjectName(QStringLiteral("FieldCaptionLastRemark"));
    DBEditLastRemark = new QLineEdit(TabShProtocol);
    DBEditLastRemark->setObjectName(QStringLiteral("DBEditLastRemark"));
    BindLayoutControl(*DBEditLastRemark, 110, &DBEditDataSource, QStringLiteral("LASTREMARK"));
    connect(DBEditLastRemark, &QLineEdit::textEdited, this, [this] { m_lastRemarkModified = true; });
    DBGridDocPrtcl = makeGrid(TabShProtocol, QStringLiteral("DBGridDocPrtcl"), &m_dm.DataSourcePrtcl);
    addGridColumn(*DBGridDocPrtcl, QStringLiteral("USERNAME"), QStringLiteral("Bearbeiter"));
    addGridColumn(*DBGridDocPrtcl, QStringLiteral("CREATEDATE"), QStringLiteral("Datum"));
    addGridColumn(*DBGridDocPrtcl, QStringLiteral("PROTOCOL"), QStringLiteral("Protokoll"));
    protocol->addWidget(FieldCaptionLastRemark, 0, 0);
    protocol->addWidget(DBEditLastRemark, 0, 1);
    protocol->addWidget(DBGridDocPrtcl, 1, 0, 1, 2);
    protocol->setRowStretch(1, 1);

    TabShEditing = page("TabShEditing", QStringLiteral("Bearbeitung"));
    auto *editing = new QGridLayout(TabShEditing);
    const std::pair<QLineEdit **, std::pair<const char *, const char *>> edits[] = {
        {&BenutzerEdit, {"USERNAME", "Besitzer"}},
        {&ErstelltDatumEdit, {"CREATEDATE", "Erstellt"}},
        {&EditDatumEdit, {"EDITDATE", "Geändert"}},
    };
    int row = 0;
    for (const auto &[edit, what] : edits) {
        *edit = new QLineEdit(TabShEditing);
        BindLayoutControl(**edit, 110, &DBEditDataSource, QLatin1String(what.first));
        editing->addWidget(new QLabel(QString::fromUtf8(what.second), TabShEditing), row, 0);
        editing->addWidget(*edit, row++, 1);
    }
    editing->setRowStretch(row, 1);

    TabShOther = page("TabShOther", QStringLiteral("Weitere"));
    TabShImagePreview = page("TabShImagePreview", QStringLiteral("Bildvorschau"));
    PanelImagePreview = new QWidget(TabShImagePreview);
    ImageScanPreview = new QLabel(PanelImagePreview);
    ImageScanPreview->setObjectName(QStringLiteral("ImageScanPreview"));
    (new QVBoxLayout(TabShImagePreview))->addWidget(PanelImagePreview);
}

void TFormDBEdit::buildButtons()
{
    PanelBtn = new QWidget(this);
    PanelBtn->setObjectName(QStringLiteral("PanelBtn"));
    auto *row = new QHBoxLayout(PanelBtn);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [this](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnOk = button(PanelBtn, "BtnOk", QStringLiteral("&OK"));
    BtnOk->setDefault(true);
    PflichtFeldBtn = button(PanelBtn, "PflichtFeldBtn", QStringLiteral("&Pflichtfelder"));
    MakeSQLBtn = button(PanelBtn, "MakeSQLBtn", QStringLiteral("&SQL-Abfrage"));
    BtnReset = button(PanelBtn, "BtnReset", QStringLiteral("&Rücksetzen"));
    BtnCancel = button(PanelBtn, "BtnCancel", QStringLiteral("&Abbrechen"));
    BtnHelp = button(PanelBtn, "BtnHelp", QStringLiteral("&Überblick"));
    row->addWidget(BtnOk);
    row->addWidget(PflichtFeldBtn);
    row->addWidget(MakeSQLBtn);
    row->addWidget(BtnReset);
    row->addStretch();
    row->addWidget(BtnCancel);
    row->addWidget(BtnHelp);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(m_helpContext); });
    connect(BtnReset, &QPushButton::clicked, this, [this] { BtnResetClick(); });
    connect(MakeSQLBtn, &QPushButton::clicked, this, [this] { MakeSQLBtnClick(); });
    connect(PflichtFeldBtn, &QPushButton::clicked, this, [this] {
        TPflichtFeldForm dialog(m_dm, this);
        ShowModal(dialog);
    });

    PanelBtnAutoSuche = new QWidget(this);
    PanelBtnAutoSuche->setObjectName(QStringLiteral("PanelBtnAutoSuche"));
    auto *series = new QHBoxLayout(PanelBtnAutoSuche);
    series->setContentsMargins(0, 0, 0, 0);
    AutoSucheOkBtn = button(PanelBtnAutoSuche, "AutoSucheOkBtn", QStringLiteral("&OK"));
    AutoSucheNeinBtn = button(PanelBtnAutoSuche, "AutoSucheNeinBtn", QStringLiteral("&Verwerfen"));
    AutoSucheAlleOkBtn = button(PanelBtnAutoSuche, "AutoSucheAlleOkBtn", QStringLiteral("A&lle übernehmen"));
    AutoSucheAbbrechenBtn = button(PanelBtnAutoSuche, "AutoSucheAbbrechenBtn", QStringLiteral("&Abbrechen"));
    BtnHelpFileSearch = button(PanelBtnAutoSuche, "BtnHelpFileSearch", QStringLiteral("&Überblick"));
    for (QPushButton *b : {AutoSucheOkBtn, AutoSucheNeinBtn, AutoSucheAlleOkBtn})
        series->addWidget(b);
    series->addStretch();
    series->addWidget(AutoSucheAbbrechenBtn);
    series->addWidget(BtnHelpFileSearch);
    connect(AutoSucheOkBtn, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(AutoSucheNeinBtn, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(AutoSucheAlleOkBtn, &QPushButton::clicked, this, [this] {
        if (MessageDlg(QStringLiteral("Sollen alle Dokumente ohne weitere Bearbeitung übernommen werden?"), mtConfirmation,
                       TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
            done(mrAll);
    });
    connect(AutoSucheAbbrechenBtn, &QPushButton::clicked, this, [this] {
        if (MessageDlg(QStringLiteral("Möchten Sie die Suche nach Dokumenten beenden?"), mtConfirmation,
                       TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
            done(mrCancel);
    });
    connect(BtnHelpFileSearch, &QPushButton::clicked, this, [this] { ShowHelpContext(m_helpContext); });
    PanelBtnAutoSuche->hide();
}

void TFormDBEdit::ShowTakeOverButtons(bool on)
{
    PanelBtn->setVisible(!on);
    PanelBtnAutoSuche->setVisible(on);
}

// ---------------------------------------------------------------------------
// Layout

QString TFormDBEdit::ResolveLayoutFile(const QString &fileName)
{
    if (!fileName.isEmpty() && FileExists(fileName))
        return fileName;
    for (const QString &folder : {CommonFilesPath(), GetApplDbPath()}) {
        if (!folder.isEmpty() && FileExists(IncludeTrailingPathDelimiter(folder) + QStringLiteral("Default.lay")))
            return IncludeTrailingPathDelimiter(folder) + QStringLiteral("Default.lay");
    }
    // The shipped layout, so that a database without any layout still shows its fields.
    const QString shipped = ShareFolder() + QStringLiteral("default.lay");
    return FileExists(shipped) ? shipped : QString();
}

void TFormDBEdit::LoadLayout(const QString &fileName)
{
    ResetFormSize();
    DestroyLayout();
    const QString file = ResolveLayoutFile(fileName);
    if (file.isEmpty())
        return;
    LoadLayoutFormSize(file, *this);
    TLayoutHooks hooks;
    hooks.SearchPanel = false;
    hooks.DropDownCount = AdminCfg.DropDownCount;
    hooks.ChoiceList = [this](const QString &field) { return FieldChoiceList(m_dm, field); };
    hooks.UserList = [this] {
        TStringList users;
        users.SetText(DecodeText(m_dm.UserList));
        return users.toQStringList();
    };
    hooks.DataSourceFor = [this](const QString &table) {
        const QString t = table.toUpper();
        if (t == QLatin1String("DOC") || t == QLatin1String("DOCUMENT"))
            return &DBEditDataSource;
        return m_dm.DataSourceByTableName(table, this);
    };
    hooks.LookupList = [this](const QString &table, const QString &field) {
        QStringList values;
        TDataSet *ds = m_dm.DataSetByTableName(table);
        if (!ds || !ds->Active() || !ds->FindField(field))
            return values;
        const TBookmark here = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            values << ds->FieldByName(field)->AsString();
        if (!here.isEmpty())
            ds->GotoBookmark(here);
        return values;
    };
    // Controls of fields the document table no longer has are left out: the
    // form is unbound now, so it is bound to the document query while it loads.
    const bool bindForLoad = !DBEditDataSource.DataSet() && m_dm.DokSQL.Active();
    if (bindForLoad)
        DBEditDataSource.setDataSet(&m_dm.DokSQL);
    const auto unbind = qScopeGuard([this, bindForLoad] {
        if (bindForLoad)
            DBEditDataSource.setDataSet(nullptr);
    });
    int bottom = 40;
    for (QWidget *container : {PanelMainFields, TabShDrawing, TabShOther}) {
        const QList<QWidget *> before = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        LoadLayoutControls(file, nullptr, *container, hooks);
        for (QWidget *w : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (before.contains(w) || !IsQvLayCompo(w))
                continue;
            m_layoutControls << w;
            if (container == PanelMainFields)
                bottom = qMax(bottom, w->geometry().bottom() + 6);
        }
    }
    PanelMainFields->setMinimumHeight(bottom);
    const auto hasControls = [this](QWidget *page) {
        for (const QPointer<QWidget> &w : m_layoutControls)
            if (w && w->parentWidget() == page)
                return true;
        return false;
    };
    PageControl->setTabVisible(PageControl->indexOf(TabShDrawing), hasControls(TabShDrawing));
    PageControl->setTabVisible(PageControl->indexOf(TabShOther), hasControls(TabShOther));
    try {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly(QLatin1Char('\\') + RegistryRoot + QStringLiteral("Edit.Text\\DBEdit"))
            && registry.GetDataType(QStringLiteral("CoBoxImageFormat")) == rdInteger)
            CoBoxImageFormat->setCurrentIndex(registry.ReadInteger(QStringLiteral("CoBoxImageFormat")));
    } catch (const Exception &) {
        // a missing or damaged value leaves the format as it is
    }
}

void TFormDBEdit::DestroyLayout()
{
    m_numberControl = nullptr;
    for (int i = m_layoutControls.size() - 1; i >= 0; --i) {
        try {
            delete m_layoutControls[i].data();
        } catch (const std::exception &) {
            writeErrorLogQuietly(QStringLiteral("Exception in TFormDBEdit.DestroyLayout (Pos. 1), i=") + QString::number(i)
                                 + QStringLiteral(", ComponentCount=") + QString::number(m_layoutControls.size()));
        }
    }
    m_layoutControls.clear();
}

void TFormDBEdit::ResetFormSize()
{
    if (width() != m_designedWidth || height() != m_designedHeight)
        resize(m_designedWidth, m_designedHeight);
}

void TFormDBEdit::arrangeControls() {}

void TFormDBEdit::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrangeControls();
}

// ---------------------------------------------------------------------------
// Values

QString TFormDBEdit::GetFieldValue(const QString &fieldName) const
{
    if (TDataSet *ds = DBEditDataSource.DataSet()) {
        TField *f = ds->Active() ? ds->FindField(fieldName) : nullptr;
        return f ? f->AsString() : QString();
    }
    for (const QPointer<QWidget> &w : m_layoutControls) {
        if (!w || LayoutFieldName(w).compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(w.data()))
            return edit->text();
        if (auto *combo = qobject_cast<QComboBox *>(w.data()))
            return combo->currentText();
    }
    return QString();
}

void TFormDBEdit::SetFieldValue(const QString &fieldName, const QString &value)
{
    if (TDataSet *ds = DBEditDataSource.DataSet()) {
        TField *f = ds->Active() ? ds->FindField(fieldName) : nullptr;
        if (!f)
            return;
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        f->setAsString(value);
        return;
    }
    for (const QPointer<QWidget> &w : m_layoutControls) {
        if (!w || LayoutFieldName(w).compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(w.data()))
            edit->setText(value);
        else if (auto *combo = qobject_cast<QComboBox *>(w.data()))
            combo->setCurrentText(value);
    }
}

void TFormDBEdit::setFileNameField(const QString &fileName)
{
    SetFieldValue(QStringLiteral("FILENAME"), fileName);
    EditFileName->setText(fileName);
}

// ---------------------------------------------------------------------------
// Showing

int TFormDBEdit::Execute()
{
    m_postedDocId = 0;
    m_oldFileToTrash.clear();
    m_pendingProtocol.clear();
    m_lastRemarkModified = false;
    FormShow();
    const int result = ShowModal(*this);
    hide();
    if (result != mrOk && m_postedDocId != 0) {
        // The record this showing posted for its key goes again with the cancel.
        TDataSet *ds = DBEditDataSource.DataSet();
        if (ds && ds == &m_dm.DokSQL) {
            if (ds->State() == dsEdit || ds->State() == dsInsert)
                ds->Cancel();
            if (m_dm.DokSQL.Locate(QStringLiteral("DOCID"), Variant(m_postedDocId)))
                m_dm.DokSQL.Delete();
        }
        m_postedDocId = 0;
        m_oldFileToTrash.clear();
        m_pendingProtocol.clear();
    }
    return result;
}

void TFormDBEdit::FinishAfterPost()
{
    const int docId = m_dm.GetCurrentDocId();
    for (const QString &line : std::exchange(m_pendingProtocol, {}))
        m_dm.WriteProtocol(docId, line);
    const QString old = std::exchange(m_oldFileToTrash, QString());
    if (!old.isEmpty() && FileExists(m_dm.GetDocFileName()) && FileExists(old))
        DeleteFilesShell({old}, false);
    m_postedDocId = 0;
}

void TFormDBEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoadCurrentPage();
}

void TFormDBEdit::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (PageControl->currentWidget() == TabShEditing)
        PageControl->setCurrentWidget(TabShFile);
}

void TFormDBEdit::loadDocTypeList()
{
    QSignalBlocker block(ComboboxApplName);
    ComboboxApplName->clear();
    TTable &types = m_dm.ApplTable;
    if (types.Active() && types.State() == dsBrowse) {
        const TBookmark here = types.GetBookmark();
        for (types.First(); !types.Eof(); types.Next())
            ComboboxApplName->addItem(types.FieldByName(QStringLiteral("APPLNAME"))->AsString());
        if (!here.isEmpty())
            types.GotoBookmark(here);
    }
    ComboboxApplName->setMaxVisibleItems(qMax(1, int(AdminCfg.DropDownCount)));
    ComboboxApplName->setCurrentIndex(ComboboxApplName->findText(GetFieldValue(QStringLiteral("APPLNAME"))));
}

void TFormDBEdit::loadTemplateList()
{
    QSignalBlocker block(CoBoxTemplate);
    const QString current = GetFieldValue(QStringLiteral("TEMPLATE"));
    CoBoxTemplate->clear();
    CoBoxTemplate->addItem(QString());
    TTable &templates = m_dm.TemplateTable;
    if (templates.Active() && templates.State() == dsBrowse && templates.FindField(QStringLiteral("TEMPLATENAME"))) {
        const TBookmark here = templates.GetBookmark();
        for (templates.First(); !templates.Eof(); templates.Next())
            CoBoxTemplate->addItem(templates.FieldByName(QStringLiteral("TEMPLATENAME"))->AsString());
        if (!here.isEmpty())
            templates.GotoBookmark(here);
    }
    CoBoxTemplate->setMaxVisibleItems(CoBoxTemplate->count() <= 1 ? 1 : qMax(1, int(AdminCfg.DropDownCount)));
    if (CoBoxTemplate->findText(current) < 0)
        CoBoxTemplate->addItem(current);
    CoBoxTemplate->setCurrentIndex(CoBoxTemplate->findText(current));
}

void TFormDBEdit::readDvIntoRadios()
{
    const QString dv = GetFieldValue(QStringLiteral("DV"));
    QScopedValueRollback<bool> setting(m_settingUp, true);
    RadioDokument->setAutoExclusive(false);
    RadioVorlage->setAutoExclusive(false);
    RadioDokument->setChecked(dv == QLatin1String("D"));
    RadioVorlage->setChecked(dv == QLatin1String("V"));
    RadioDokument->setAutoExclusive(true);
    RadioVorlage->setAutoExclusive(true);
}

void TFormDBEdit::writeDvFromRadios()
{
    if (m_settingUp)
        return;
    SetFieldValue(QStringLiteral("DV"), RadioVorlage->isChecked() ? QStringLiteral("V") : QStringLiteral("D"));
}

void TFormDBEdit::FormShow()
{
    QScopedValueRollback<bool> setting(m_settingUp, true);
    const int mode = DBEditMode;
    if (m_firstShow) {
        BuildDocNumberMenu();
        m_firstShow = false;
    }
    BtnOk->setEnabled(true);
    PflichtFeldBtn->setVisible(mode == dmFieldDefaults);
    MakeSQLBtn->setVisible(mode == dmExtendedSearch && TDocFormsHostScope::Current() && (IsAdmin || !AdminCfg.HideSQL));
    BtnReset->setVisible(mode == dmReplaceValues || mode == dmExtendedSearch);
    DocTypePopup->actions().first()->setVisible(mode == dmFieldDefaults || mode == dmReplaceValues || mode == dmExtendedSearch);
    NeueProjGliedBtn->setVisible(mode != dmExtendedSearch && (IsAdmin || !AdminCfg.HideItemList));
    LabelFileImport->setVisible(mode == dmFileImport);
    const bool cancelAllowed = mode != dmFileImport || AdminCfg.AllowCancel || IsAdmin;
    BtnCancel->setEnabled(cancelAllowed);
    const bool templateShown = mode != dmScan && mode != dmFileImport;
    CoBoxTemplate->setVisible(templateShown);
    LabelTemplate->setVisible(templateShown);
    CoBoxImageFormat->setVisible(mode == dmScan);
    LabelImageFormat->setVisible(mode == dmScan);
    ComboboxApplName->setEnabled(mode != dmFileImport);
    m_lastRemarkModified = false;
    m_acceptDrops = false;
    setAcceptDrops(false);
    if (mode == dmLayout) {
        setWindowTitle(QStringLiteral("Layout bearbeiten"));
        m_helpContext = 5060;
        setProperty("HelpContext", m_helpContext);
        if (TDocFormsHost *host = TDocFormsHostScope::Current(); host && DesignTarget)
            host->DesignLayout(*DesignTarget, m_dm.DocumentLayoutPath(true));
        return;
    }
    m_numberCreated = false;
    loadDocTypeList();
    loadTemplateList();
    switch (mode) {
    case dmEdit: {
        const bool canEdit = m_dm.CanEditDocument();
        BtnOk->setEnabled(canEdit);
        QString number = GetFieldValue(QStringLiteral("NUMBER"));
        if (number.isEmpty())
            number = GetFieldValue(QStringLiteral("DOCID"));
        TField *created = m_dm.DokSQL.FindField(QStringLiteral("CREATEDATE"));
        const QString date = created && !created->IsNull() ? FormatDateTime(QStringLiteral("dd.mm.yyyy"), created->AsDateTime())
                                                            : QString();
        setWindowTitle((canEdit ? QStringLiteral("Bearbeite Datensatz ") : QStringLiteral("Ansicht Datensatz ")) + number
                       + QStringLiteral(", erstellt am ") + date + QStringLiteral(" von ")
                       + GetFieldValue(QStringLiteral("USERNAME")));
        m_helpContext = 1000;
        m_acceptDrops = true;
        break;
    }
    case dmNew:
        setWindowTitle(QStringLiteral("Neues Dokument"));
        m_helpContext = 1000;
        m_acceptDrops = true;
        PageControl->setCurrentWidget(TabShFile);
        break;
    case dmScan:
        setWindowTitle(QStringLiteral("Dokument einscannen"));
        m_helpContext = 1000;
        if (CoBoxImageFormat->currentIndex() < 0)
            CoBoxImageFormat->setCurrentIndex(0);
        PageControl->setCurrentWidget(TabShFile);
        break;
    case dmFileImport:
        setWindowTitle(QStringLiteral("Dokumentdatei importieren"));
        m_helpContext = 4001;
        break;
    case dmDropImport:
        setWindowTitle(QStringLiteral("Dokument per Drag&Drop importieren"));
        m_helpContext = 1000;
        PageControl->setCurrentWidget(TabShFile);
        break;
    case dmFieldDefaults:
    case dmExtendedSearch:
    case dmTakeoverValues: {
        const QString title = mode == dmFieldDefaults    ? QStringLiteral("Feldstandardwerte für neue Dokumente")
                              : mode == dmExtendedSearch ? QStringLiteral("Erweiterte Suche")
                                                         : QStringLiteral("Feldwerte für übernommene Dokumente");
        setWindowTitle(title);
        m_helpContext = mode == dmFieldDefaults ? 1002 : mode == dmExtendedSearch ? 1030 : 2140;
        const QString file = mode == dmFieldDefaults    ? DefaultValuesFilePath()
                             : mode == dmExtendedSearch ? SearchExFilePath()
                                                        : SearchHdFilePath();
        if (TDataSet *ds = DBEditDataSource.DataSet())
            m_dm.LoadFieldValuesFromIni(*ds, file, false, QStringLiteral("Default"));
        if (mode == dmFieldDefaults)
            PageControl->setCurrentWidget(TabShNote);
        break;
    }
    case dmReplaceValues:
        setWindowTitle(QStringLiteral("Felder der aktuellen Suche ersetzen"));
        m_helpContext = 320;
        break;
    default:
        break;
    }
    // What F1 opens anywhere in the form.
    setProperty("HelpContext", m_helpContext);
    setAcceptDrops(m_acceptDrops);
    ApplyFieldControlStates();
    DokVorlRadioGroup->setVisible(mode != dmExtendedSearch);
    DokVorlageGroup->setVisible(DokVorlRadioGroup->isHidden());
    readDvIntoRadios();
    ApplyDocumentType();
    const auto showTab = [this](QWidget *page, bool on) { PageControl->setTabVisible(PageControl->indexOf(page), on); };
    showTab(TabShFile, mode != dmFieldDefaults);
    const QString letter = currentTypeLetter();
    showTab(TabShDocVers, mode == dmEdit && letter != QLatin1String("M") && letter != QLatin1String("O"));
    showTab(TabShToDo, mode == dmEdit);
    showTab(TabShProtocol, mode != dmNew && mode != dmFileImport && mode != dmDropImport);
    DBGridDocPrtcl->setVisible(mode == dmEdit || mode == dmNew || mode == dmFileImport || mode == dmDropImport);
    showTab(TabShEditing, mode == dmExtendedSearch || mode == dmLayout);
    showTab(TabShImagePreview, mode == dmScan);
    if (!PageControl->isTabVisible(PageControl->currentIndex())) {
        for (int i = 0; i < PageControl->count(); ++i)
            if (PageControl->isTabVisible(i)) {
                PageControl->setCurrentIndex(i);
                break;
            }
    }
    m_versionsToLoad = m_protocolToLoad = m_tasksToLoad = true;
    LoadCurrentPage();
}

void TFormDBEdit::ApplyFieldControlStates()
{
    if (DBEditMode == dmLayout)
        return;
    const int mode = DBEditMode;
    m_numberControl = nullptr;
    for (const QPointer<QWidget> &w : m_layoutControls) {
        if (!w)
            continue;
        const int type = LayoutType(w);
        if (type < 100 || type > 200)
            continue;
        if (auto *tree = dynamic_cast<TTreeCombobox *>(w.data())) {
            if (type == 151 || type == 161)
                tree->SetStyle(mode >= dmExtendedSearch ? TTreeCombobox::csDropDown : TTreeCombobox::csDropDownList);
        } else if (auto *combo = qobject_cast<QComboBox *>(w.data())) {
            if (type == 131 || type == 141) {
                const QString text = combo->currentText();
                combo->setEditable(mode >= dmExtendedSearch);
                if (combo->isEditable())
                    combo->setEditText(text);
            }
        }
        const QString field = LayoutFieldName(w);
        if (field == QLatin1String("NUMBER")) {
            m_numberControl = w;
            if (auto *edit = qobject_cast<QLineEdit *>(w.data())) {
                if (AdminCfg.NoUppercase) {
                    if (!edit->validator())
                        edit->setValidator(new TUpperCaseValidator(edit));
                } else if (edit->validator()) {
                    delete edit->validator();
                    edit->setValidator(nullptr);
                }
                const bool readOnly = mode < dmExtendedSearch && AdminCfg.CreateDocNumber && !AdminCfg.AllowEditDocNumber;
                edit->setReadOnly(readOnly);
                edit->setBackgroundRole(readOnly ? QPalette::Button : QPalette::Base);
                edit->setAutoFillBackground(readOnly);
            }
            w->setContextMenuPolicy(m_numberMenu && mode <= 8 ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
            if (!w->property("qvNumberMenu").toBool()) {
                w->setProperty("qvNumberMenu", true);
                connect(w, &QWidget::customContextMenuRequested, this, [this, w = w.data()](const QPoint &p) {
                    if (m_numberMenu)
                        m_numberMenu->popup(w->mapToGlobal(p));
                });
            }
        } else if (field == QLatin1String("PROJECT")) {
            const bool locked = AdminCfg.PrjPreselect && mode >= dmNew && mode <= dmDropImport
                                && (!GetFieldValue(QStringLiteral("PROJECT")).isEmpty() || !AdminCfg.AllowAllProjects);
            w->setEnabled(!locked);
        }
    }
}

QString TFormDBEdit::currentTypeLetter() const
{
    const QString type = GetFieldValue(QStringLiteral("APPLNAME"));
    TTable &types = m_dm.ApplTable;
    if (type.isEmpty() || !types.Active() || types.State() != dsBrowse)
        return QStringLiteral(" ");
    if (types.fieldText(QStringLiteral("APPLNAME")) != type
        && !types.Locate(QStringLiteral("APPLNAME"), Variant(type), loCaseInsensitive))
        return QStringLiteral(" ");
    const QString code = types.fieldText(QStringLiteral("DOCTYPE")).toUpper();
    return code.isEmpty() ? QStringLiteral(" ") : code.left(1);
}

void TFormDBEdit::ApplyDocumentType()
{
    if (DBEditMode == dmLayout)
        return;
    const int mode = DBEditMode;
    TDataSet *ds = DBEditDataSource.DataSet();
    const QString letter = currentTypeLetter();
    const bool typeFound = letter != QLatin1String(" ") || !GetFieldValue(QStringLiteral("APPLNAME")).isEmpty();
    if (ds == &m_dm.DokSQL && ds->State() == dsInsert && typeFound && m_dm.ApplTable.Active()
        && m_dm.ApplTable.fieldText(QStringLiteral("APPLNAME")) == GetFieldValue(QStringLiteral("APPLNAME"))) {
        SetFieldValue(QStringLiteral("DV"), m_dm.ApplTable.fieldText(QStringLiteral("DV")));
        readDvIntoRadios();
    }
    const QString templ = GetFieldValue(QStringLiteral("TEMPLATE"));
    if (!templ.isEmpty() && typeFound && m_dm.CheckTypeExtension(ExtractFileExt(templ)) == 0
        && CoBoxTemplate->findText(templ, Qt::MatchExactly | Qt::MatchCaseSensitive) <= 0)
        SetFieldValue(QStringLiteral("TEMPLATE"), QString());
    const QString file = GetFieldValue(QStringLiteral("FILENAME"));
    if (file == WebStart || file.startsWith(Automatic) || (file.isEmpty() && (mode == dmNew))) {
        if (mode == dmEdit || mode == dmNew) {
            if (letter == QLatin1String("D") || letter == QLatin1String("M"))
                setFileNameField(Automatic);
            else if (letter == QLatin1String("W"))
                setFileNameField(WebStart);
        }
    }
    UpdateFileControls();
}

void TFormDBEdit::UpdateFileControls()
{
    const int mode = DBEditMode;
    const QString letter = currentTypeLetter();
    const bool rowShown = (mode >= dmEdit && mode <= dmDropImport) || mode == dmReplaceValues
                          || mode == dmExtendedSearch || mode == dmLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{EditFileName, EditQVText, BtnFileDlg, LabelFileName})
        w->setVisible(rowShown);
    BtnFileInfo->setVisible(rowShown && (letter == QLatin1String("D") || letter == QLatin1String("M") || letter == QLatin1String("W")));
    const bool typeChosen = !GetFieldValue(QStringLiteral("APPLNAME")).isEmpty();
    if (letter == QLatin1String("O")) {
        EditFileName->setVisible(false);
        EditFileName->setToolTip(QStringLiteral("Dokument ist in der Datenbank gespeichert"));
        BtnFileDlg->setEnabled(false);
        CoBoxTemplate->setEnabled(false);
        LabelTemplate->setEnabled(false);
        DokVorlRadioGroup->setVisible(false);
    } else if (letter == QLatin1String("W")) {
        EditFileName->setReadOnly(false);
        EditFileName->setToolTip(QStringLiteral("Adresse der Internetseite oder lokalen HTML-Datei"));
        LabelFileName->setText(QStringLiteral("Adresse"));
        BtnFileDlg->setEnabled(true);
        CoBoxTemplate->setEnabled(false);
        LabelTemplate->setEnabled(false);
        DokVorlRadioGroup->setVisible(false);
    } else {
        EditFileName->setReadOnly(mode >= dmEdit && mode <= dmDropImport);
        EditFileName->setToolTip(QStringLiteral("Dateiname des Dokumentes"));
        LabelFileName->setText(QStringLiteral("Dateiname"));
        BtnFileDlg->setEnabled(mode != dmFileImport && mode != dmDropImport);
        CoBoxTemplate->setEnabled(typeChosen);
        LabelTemplate->setEnabled(typeChosen);
        DokVorlRadioGroup->setVisible(mode != dmExtendedSearch);
    }
    DokVorlageGroup->setVisible(DokVorlRadioGroup->isHidden() && mode == dmExtendedSearch);
    if (!rowShown) {
        EditFileName->setVisible(false);
        EditQVText->setVisible(false);
    } else {
        EditQVText->setVisible(EditFileName->isHidden());
    }
    LabelFileName->setToolTip(EditFileName->toolTip());
    // Read-only, the field is drawn on the window's colour, as a field the user cannot type into.
    QPalette palette = QApplication::palette(EditFileName);
    if (EditFileName->isReadOnly())
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    EditFileName->setPalette(palette);
    refreshFileInfoButton();
}

void TFormDBEdit::refreshFileInfoButton()
{
    const QString file = GetFieldValue(QStringLiteral("FILENAME"));
    BtnFileInfo->setEnabled(!file.isEmpty() && FileExists(file));
}

void TFormDBEdit::pageChanged(int)
{
    if (DBEditMode == dmLayout && isVisible() && !m_settingUp) {
        MessageDlg(QStringLiteral("Layoutdesigner ist aktiv, kein Seitenwechsel möglich."), mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
        return;
    }
    LoadCurrentPage();
}

void TFormDBEdit::LoadCurrentPage()
{
    QWidget *page = PageControl->currentWidget();
    if (page == TabShDocVers && m_versionsToLoad) {
        m_versionsToLoad = false;
        m_dm.OpenDocVersions(m_dm.GetCurrentDocId());
    } else if (page == TabShProtocol && m_protocolToLoad && DBGridDocPrtcl->isVisibleTo(TabShProtocol)) {
        m_protocolToLoad = false;
        m_dm.OpenDocProtocol(m_dm.GetCurrentDocId());
        fitColumns(*DBGridDocPrtcl);
    } else if (page == TabShToDo && m_tasksToLoad) {
        m_tasksToLoad = false;
        // The task list follows: it shows this document's tasks from now on.
        CreateToDoForms(m_dm, nullptr);
        FormToDo->BtnDocument->SetDown(true);
        FormToDo->ApplyFilter();
    }
}

// ---------------------------------------------------------------------------
// Versions page and stored grid layouts

void TFormDBEdit::buildVersionMenu()
{
    PopupMenuDocVer = new QMenu(this);
    PopupMenuDocVer->setObjectName(QStringLiteral("PopupMenuDocVer"));
    DocVerOpenItem = PopupMenuDocVer->addAction(QStringLiteral("Ö&ffnen"));
    DocVerPreviewItem = PopupMenuDocVer->addAction(QStringLiteral("&Vorschau"));
    PopupMenuDocVer->addSeparator();
    DocVerEditItem = PopupMenuDocVer->addAction(QStringLiteral("E&igenschaften..."));
    DocVerDeleteItem = PopupMenuDocVer->addAction(QStringLiteral("&Löschen"));
    connect(DocVerOpenItem, &QAction::triggered, this, [this] { OpenDocVersion(m_dm, QStringLiteral("open")); });
    connect(DocVerPreviewItem, &QAction::triggered, this, [this] { OpenDocVersion(m_dm, QStringLiteral("preview")); });
    connect(DocVerEditItem, &QAction::triggered, this, [this] { EditDocVersion(m_dm, false, this); });
    connect(DocVerDeleteItem, &QAction::triggered, this, [this] { deleteVersion(); });
    connect(PopupMenuDocVer, &QMenu::aboutToShow, this, [this] { updateVersionMenu(); });
    // Versions are changed and deleted by the commands (the versions dialog,
    // the file and the protocol line with them), not in the grid itself.
    DBGridDocVers->SetOptions(DBGridDocVers->Options().without(egoEditing).without(egoCanDelete).without(egoCanInsert));
    DBGridDocVers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridDocVers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuDocVer->popup(DBGridDocVers->mapToGlobal(p)); });
    DBGridDocVers->OnDblClick = [this](TObject *) {
        if (DocVersionStates(m_dm).open)
            OpenDocVersion(m_dm, QStringLiteral("open"));
    };
}

void TFormDBEdit::updateVersionMenu()
{
    const TDocVersionStates states = DocVersionStates(m_dm);
    DocVerOpenItem->setEnabled(states.open);
    DocVerPreviewItem->setEnabled(states.preview);
    DocVerEditItem->setEnabled(states.edit);
    DocVerDeleteItem->setEnabled(states.remove);
    DocVerDeleteItem->setVisible(DocVersionDeleteOffered());
}

void TFormDBEdit::deleteVersion()
{
    if (!DocVersionDeleteOffered())
        return;
    // A confirmation of the editor's own, so that it shows above the editor.
    if (!m_deleteVersionDlg)
        m_deleteVersionDlg = new TFormDeleteFileDlg(this);
    DeleteDocVersion(m_dm, *m_deleteVersionDlg);
}

void TFormDBEdit::loadGridLayouts()
{
    transferGridLayout(*DBGridDocVers, DocVersLayoutKey, false);
    transferGridLayout(*DBGridToDo, ToDoLayoutKey, false);
}

void TFormDBEdit::saveGridLayouts()
{
    transferGridLayout(*DBGridDocVers, DocVersLayoutKey, true);
    transferGridLayout(*DBGridToDo, ToDoLayoutKey, true);
}

// ---------------------------------------------------------------------------
// Drops and closing

void TFormDBEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_acceptDrops && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormDBEdit::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!m_acceptDrops || urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    DropFile(urls.first().toLocalFile());
}

void TFormDBEdit::reject()
{
    if (CloseRefused())
        return;
    done(mrCancel);
}

void TFormDBEdit::closeEvent(QCloseEvent *event)
{
    if (CloseRefused()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TFormDBEdit::CloseRefused()
{
    TDocFormsHost *host = TDocFormsHostScope::Current();
    if (DBEditMode == dmLayout && host && host->IsLayoutDesignerVisible()) {
        Beep();
        MessageDlg(QStringLiteral("Beenden Sie zuerst den Layout-Designer."), mtInformation, TMsgDlgButtons{mbOK}, 0);
        return true;
    }
    if (DBEditMode == dmFileImport && !BtnCancel->isEnabled()) {
        MessageDlg(QStringLiteral("Der Administrator hat den Abbruch der automatischen Dokumentübernahme verboten.") + u'\n'
                       + AdminCfg.ErrorMessage,
                   mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 4407);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

void RefreshChoiceListControls(QWidget &form, const std::function<QStringList(const QString &field)> &choiceList)
{
    if (!choiceList)
        return;
    for (QWidget *w : form.findChildren<QWidget *>()) {
        const QString field = LayoutFieldName(w);
        if (field.isEmpty())
            continue;
        const QStringList items = choiceList(field);
        if (auto *tree = dynamic_cast<TTreeCombobox *>(w)) {
            tree->Tree()->Items.Assign(items);
            tree->Tree()->Items.Sort();
            try {
                tree->Tree()->RebuildTree();
            } catch (const ETreeViewError &) {
                // a damaged list leaves the tree as far as it could be built
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            const QString text = combo->currentText();
            QSignalBlocker block(combo);
            combo->clear();
            combo->addItems(items);
            if (combo->isEditable())
                combo->setEditText(text);
            else
                combo->setCurrentIndex(combo->findText(text));
        }
    }
}
