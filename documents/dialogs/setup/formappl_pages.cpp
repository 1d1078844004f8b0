// The six pages of the document-type dialog, their bindings to the current
// APPL row and the rules that show, hide and enable them (formappl.h).
#include "documents/dialogs/setup/fieldlink.h"
#include "documents/dialogs/setup/formappl.h"
#include "dbgrid/dbgrid.h"
#include "dbgrid/dbgridcolumns.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string_view>

namespace {

// A framed group of radio buttons with the ids 0, 1, ... in the order of items.
QButtonGroup *radioGroup(QWidget *parent, QLayout *into, const QString &name, const QString &caption,
                         const QStringList &items, int columns = 1)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name + QStringLiteral("Box"));
    auto *grid = new QGridLayout(box);
    auto *group = new QButtonGroup(box);
    group->setObjectName(name);
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    into->addWidget(box);
    return group;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QString applText(TDModul &dm, const char *field)
{
    if (!dm.ApplTable.Active())
        return QString();
    TField *f = dm.ApplTable.FindField(QLatin1String(field));
    return f ? f->AsString() : QString();
}

QChar firstLetter(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    return t.isEmpty() ? QChar() : t.at(0);
}

} // namespace

void TFormAppl::buildGrid()
{
    ApplDBGrid = new TuxDBGrid();
    ApplDBGrid->setParent(m_client);
    ApplDBGrid->setObjectName(QStringLiteral("ApplDBGrid"));
    ApplDBGrid->ControlName = QStringLiteral("ApplDBGrid");
    ApplDBGrid->SetKeyField(QStringLiteral("APPLNAME"));
    ApplDBGrid->SetDataSource(&m_dm.ApplDataSource);
    ApplDBGrid->SetOptions(ApplDBGrid->Options().with(egoRowSelect).without(egoEditing));
    const auto column = [this](const QString &field, const QString &caption) {
        auto *c = ApplDBGrid->CreateColumn<TuxDBGridColumn>();
        c->SetFieldName(field);
        c->SetCaption(caption);
        // Codes narrow, names and paths wide enough to read.
        const bool code = field == QLatin1String("DOCTYPE") || field == QLatin1String("DOCPREVIEW")
                          || field == QLatin1String("FILEEXT") || field.endsWith(QLatin1String("DDE"))
                          || field.endsWith(QLatin1String("FILEASPARAM"));
        c->SetWidth(code ? 60 : 160);
    };
    // The type's picture first.
    auto *image = ApplDBGrid->CreateColumn<TuxDBGridGraphicColumn>();
    image->SetFieldName(QStringLiteral("APPLIMAGE"));
    image->SetCaption(QString());
    image->SetWidth(24);
    column(QStringLiteral("APPLNAME"), QStringLiteral("Bezeichnung"));
    column(QStringLiteral("FILEEXT"), QStringLiteral("Dateityp"));
    column(QStringLiteral("DOCTYPE"), QStringLiteral("Typ"));
    column(QStringLiteral("APPLEXE"), QStringLiteral("Programmdatei"));
    column(QStringLiteral("DOCPREVIEW"), QStringLiteral("Vorschau"));
    column(QStringLiteral("APPLINTERN"), QStringLiteral("Bezeichnung (intern)"));
    column(QStringLiteral("CLSID"), QStringLiteral("Programmkennung"));
    column(QStringLiteral("SHELLNEWVALUE"), QStringLiteral("Vorlage für Neu"));
    column(QStringLiteral("SHELLNEWDATA"), QStringLiteral("Vorlagendaten"));
    column(QStringLiteral("ICONFILE"), QStringLiteral("Programmsymbol"));
    column(QStringLiteral("NOTE"), QStringLiteral("Notiz"));
    const std::pair<const char *, const char *> verbs[] = {{"NEW_", "Neu"}, {"OPEN_", "Öffnen"}, {"PRINT_", "Drucken"}};
    // The program is steered over a local socket, by its service name and topic.
    const std::pair<const char *, const char *> parts[] = {{"DDE", "Socket-Steuerung"},
                                                          {"APPLEXE", "Anwendung"},
                                                          {"PARAM", "Parameter"},
                                                          {"DDEAPPLICATION", "Socket-Dienst"},
                                                          {"DDETOPIC", "Socket-Thema"},
                                                          {"DDECOMMAND", "Makro"},
                                                          {"COMOBJECT", "Programmobjekt"},
                                                          {"FILEASPARAM", "Dateiparam"}};
    for (const auto &[verb, verbCaption] : verbs)
        for (const auto &[part, partCaption] : parts)
            column(QLatin1String(verb) + QLatin1String(part),
                   QString::fromUtf8(verbCaption) + u':' + QString::fromUtf8(partCaption));
}

QWidget *TFormAppl::gridWidget() const { return ApplDBGrid; }

void TFormAppl::loadGridLayout() { ApplDBGrid->LoadFromRegistry(ComponentSettingsKey + QStringLiteral("FormAppl.DBGridAppl")); }

void TFormAppl::saveGridLayout() { ApplDBGrid->SaveToRegistry(ComponentSettingsKey + QStringLiteral("FormAppl.DBGridAppl")); }

void TFormAppl::releaseGrids()
{
    // The grids let go of the data sources before the window goes.
    for (TuxDBGrid *grid : {ApplDBGrid, DBGridFileExt, DBGridTemplate, ApplCmdDBGrid})
        grid->SetDataSource(nullptr);
}

void TFormAppl::setGridCellEditing(bool on)
{
    ApplDBGrid->SetOptions(on ? ApplDBGrid->Options().with(egoEditing).without(egoRowSelect)
                              : ApplDBGrid->Options().with(egoRowSelect).without(egoEditing));
}

bool TFormAppl::gridCellEditing() const { return ApplDBGrid->Options().contains(egoEditing); }

void TFormAppl::expandGrid(bool on)
{
    if (on)
        ApplDBGrid->FullExpand();
    else
        ApplDBGrid->FullCollapse();
}

TFieldLink *TFormAppl::link(QObject &control, TDataSource *source, const QString &field, const QStringList &values)
{
    auto *l = new TFieldLink(control, source, field, values);
    return l;
}

void TFormAppl::buildPages()
{
    PageControlDoctype = new QTabWidget(m_client);
    PageControlDoctype->setObjectName(QStringLiteral("PageControlDoctype"));
    TabGeneral = buildGeneralPage();
    TabFile = buildFilePage();
    TabAppl = buildApplPage();
    TabPreview = buildPreviewPage();
    TabCmd = buildCommandPage();
    TabExt = buildExtendedPage();
    PageControlDoctype->addTab(TabGeneral, QStringLiteral("&Allgemein"));
    PageControlDoctype->addTab(TabFile, QStringLiteral("&Datei"));
    PageControlDoctype->addTab(TabAppl, QStringLiteral("An&wendung"));
    PageControlDoctype->addTab(TabPreview, QStringLiteral("&Vorschau"));
    PageControlDoctype->addTab(TabCmd, QStringLiteral("&Befehle"));
    PageControlDoctype->addTab(TabExt, QStringLiteral("&Erweitert"));
    // A page hidden for a moment (the table passes other types while a row
    // is stored) must not leave another page chosen.
    connect(PageControlDoctype, &QTabWidget::currentChanged, this, [this] {
        if (!m_updatingPages)
            m_chosenPage = PageControlDoctype->currentWidget();
    });
}

QWidget *TFormAppl::buildGeneralPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("TabGeneral"));
    auto *layout = new QHBoxLayout(page);
    auto *left = new QVBoxLayout();
    auto *nameRow = new QHBoxLayout();
    nameRow->addWidget(new QLabel(QStringLiteral("Bezeichnung"), page));
    DBEditApplBez = lineEdit(page, "DBEditApplBez");
    nameRow->addWidget(DBEditApplBez, 1);
    left->addLayout(nameRow);
    RGDocType = radioGroup(page, left, QStringLiteral("RGDocType"), QStringLiteral("Typ"),
                           {QStringLiteral("Standard-Dokument in externer Datei"), QStringLiteral("Internetadresse"),
                            QStringLiteral("EMail"), QStringLiteral("Dokument der Quarvo Textverarbeitung")});
    CoBoxEMail = new QComboBox(page);
    CoBoxEMail->setObjectName(QStringLiteral("CoBoxEMail"));
    CoBoxEMail->addItems({QStringLiteral("Standard"), QStringLiteral("Outlook"), QStringLiteral("MAPI")});
    CoBoxEMail->hide();
    left->addStretch();
    layout->addLayout(left, 1);
    auto *right = new QVBoxLayout();
    auto *imageBox = new QGroupBox(QStringLiteral("Grafik"), page);
    auto *imageLayout = new QHBoxLayout(imageBox);
    DBImage = new QLabel(imageBox);
    DBImage->setObjectName(QStringLiteral("DBImage"));
    DBImage->setFixedSize(36, 36);
    DBImage->setAlignment(Qt::AlignCenter);
    DBImage->setFrameShape(QFrame::StyledPanel);
    CoBoxApplImage = new QComboBox(imageBox);
    CoBoxApplImage->setObjectName(QStringLiteral("CoBoxApplImage"));
    CoBoxApplImage->addItem(QStringLiteral("Programmsymbol verwenden"));
    CoBoxApplImage->addItem(QStringLiteral("Andere Grafik laden"));
    for (int i = 0; i < m_dm.DocImages.Count(); ++i)
        CoBoxApplImage->addItem(QIcon(QPixmap::fromImage(m_dm.DocImages.Image(i))), QStringLiteral("Grafik %1").arg(i + 1));
    imageLayout->addWidget(DBImage);
    imageLayout->addWidget(CoBoxApplImage, 1);
    right->addWidget(imageBox);
    RGDokVorl = radioGroup(page, right, QStringLiteral("RGDokVorl"),
                           QStringLiteral("D/V, Vorgabe für neue Dokumente diesen Typs"),
                           {QStringLiteral("Dokument"), QStringLiteral("Vorlage")});
    right->addStretch();
    layout->addLayout(right, 1);

    TDataSource *appl = &m_dm.ApplDataSource;
    link(*DBEditApplBez, appl, QStringLiteral("APPLNAME"));
    link(*RGDocType, appl, QStringLiteral("DOCTYPE"), {QStringLiteral("D"), QStringLiteral("W"), QStringLiteral("M"),
                                                       QStringLiteral("O")})
        ->OnUserChange = [this] { UpdatePages(); };
    link(*DBImage, appl, QStringLiteral("APPLIMAGE"));
    link(*RGDokVorl, appl, QStringLiteral("DV"), {QStringLiteral("D"), QStringLiteral("V")});
    connect(CoBoxApplImage, &QComboBox::activated, this, [this](int index) { guarded([=, this] { ChooseImage(index); }); });
    return page;
}

QWidget *TFormAppl::buildFilePage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("TabFile"));
    auto *layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Dateityp"), page), 0, 0);
    DBEditStdExt = lineEdit(page, "DBEditStdExt");
    layout->addWidget(DBEditStdExt, 0, 1);
    BtnOtherFileExt = button(page, "BtnOtherFileExt", QStringLiteral(">>"));
    BtnOtherFileExt->setFixedWidth(32);
    layout->addWidget(BtnOtherFileExt, 0, 2);

    PanelFileExt = new QGroupBox(QStringLiteral("Weitere"), page);
    PanelFileExt->setObjectName(QStringLiteral("PanelFileExt"));
    auto *extLayout = new QVBoxLayout(PanelFileExt);
    DBGridFileExt = new TuxDBGrid();
    DBGridFileExt->setParent(PanelFileExt);
    DBGridFileExt->setObjectName(QStringLiteral("DBGridFileExt"));
    DBGridFileExt->ControlName = QStringLiteral("DBGridFileExt");
    DBGridFileExt->SetKeyField(QStringLiteral("FILEEXT"));
    DBGridFileExt->SetDataSource(&m_dm.FileExtDataSource);
    DBGridFileExt->SetOptions(DBGridFileExt->Options().with(egoRowSelect).with(egoDblClick).without(egoEditing));
    for (const auto &[field, caption] : {std::pair{"FILEEXT", "Dateityp"}, std::pair{"DLGFILTERNAME", "Filter für Dateidialog"}}) {
        auto *c = DBGridFileExt->CreateColumn<TuxDBGridColumn>();
        c->SetFieldName(QLatin1String(field));
        c->SetCaption(QString::fromUtf8(caption));
        c->SetWidth(field == std::string_view("FILEEXT") ? 70 : 160);
    }
    DBGridFileExt->OnDblClick = [this](TObject *) { RunAction(QStringLiteral("ActDoctypeExtEdit")); };
    extLayout->addWidget(DBGridFileExt, 1);
    auto *extButtons = new QHBoxLayout();
    const auto actionButton = [this](QWidget *parent, QHBoxLayout *row, const char *name, const QString &caption,
                                     const char *action) {
        QPushButton *b = button(parent, name, caption);
        connect(b, &QPushButton::clicked, this, [this, action] { RunAction(QLatin1String(action)); });
        row->addWidget(b);
    };
    actionButton(PanelFileExt, extButtons, "BtnExtNew", QStringLiteral("Neu..."), "ActDoctypeExtNew");
    actionButton(PanelFileExt, extButtons, "BtnExtEdit", QStringLiteral("Bearbeiten..."), "ActDoctypeExtEdit");
    actionButton(PanelFileExt, extButtons, "BtnExtDelete", QStringLiteral("Löschen..."), "ActDoctypeExtDelete");
    extLayout->addLayout(extButtons);
    PanelFileExt->hide();
    layout->addWidget(PanelFileExt, 0, 3, 5, 1);

    layout->addWidget(new QLabel(QStringLiteral("Standardvorlage"), page), 1, 0);
    auto *shellNew = new QHBoxLayout();
    DBEditShellNewValue = lineEdit(page, "DBEditShellNewValue");
    DBEditShellNewValue->setMaximumWidth(90);
    DBEditShellNewData = lineEdit(page, "DBEditShellNewData");
    shellNew->addWidget(DBEditShellNewValue);
    shellNew->addWidget(DBEditShellNewData, 1);
    layout->addLayout(shellNew, 1, 1);
    BtnShellnewPopup = button(page, "BtnShellnewPopup", QStringLiteral("..."));
    BtnShellnewPopup->setFixedWidth(32);
    layout->addWidget(BtnShellnewPopup, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Dokumente in"), page), 2, 0);
    DBEditDocPath = lineEdit(page, "DBEditDocPath");
    layout->addWidget(DBEditDocPath, 2, 1);
    BtnDocPath = button(page, "BtnDocPath", QStringLiteral("..."));
    BtnDocPath->setFixedWidth(32);
    layout->addWidget(BtnDocPath, 2, 2);

    auto *templates = new QGroupBox(QStringLiteral("Vorlagen"), page);
    auto *tplLayout = new QVBoxLayout(templates);
    DBGridTemplate = new TuxDBGrid();
    DBGridTemplate->setParent(templates);
    DBGridTemplate->setObjectName(QStringLiteral("DBGridTemplate"));
    DBGridTemplate->ControlName = QStringLiteral("DBGridTemplate");
    DBGridTemplate->SetKeyField(QStringLiteral("TEMPLATENAME"));
    DBGridTemplate->SetDataSource(&m_dm.TemplateDataSource);
    DBGridTemplate->SetOptions(DBGridTemplate->Options().with(egoRowSelect).with(egoDblClick).without(egoEditing));
    auto *tc = DBGridTemplate->CreateColumn<TuxDBGridColumn>();
    tc->SetFieldName(QStringLiteral("TEMPLATENAME"));
    tc->SetCaption(QStringLiteral("Vorlagen"));
    tc->SetWidth(300);
    DBGridTemplate->OnDblClick = [this](TObject *) { RunAction(QStringLiteral("ActTemplateEdit")); };
    tplLayout->addWidget(DBGridTemplate, 1);
    auto *tplButtons = new QHBoxLayout();
    actionButton(templates, tplButtons, "BtnTemplateNew", QStringLiteral("Neu..."), "ActTemplateNew");
    actionButton(templates, tplButtons, "BtnTemplateEdit", QStringLiteral("Bearbeiten..."), "ActTemplateEdit");
    actionButton(templates, tplButtons, "BtnTemplateDelete", QStringLiteral("Löschen..."), "ActTemplateDelete");
    tplLayout->addLayout(tplButtons);
    layout->addWidget(templates, 3, 0, 2, 3);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);

    TDataSource *appl = &m_dm.ApplDataSource;
    link(*DBEditStdExt, appl, QStringLiteral("FILEEXT"));
    link(*DBEditShellNewValue, appl, QStringLiteral("SHELLNEWVALUE"));
    link(*DBEditShellNewData, appl, QStringLiteral("SHELLNEWDATA"));
    link(*DBEditDocPath, appl, QStringLiteral("DOCPATH"));
    connect(BtnOtherFileExt, &QPushButton::clicked, this, [this] { ToggleOtherFileExt(); });
    return page;
}

QWidget *TFormAppl::buildApplPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("TabAppl"));
    auto *layout = new QVBoxLayout(page);
    RGExecuteMode = radioGroup(page, layout, QStringLiteral("RGExecuteMode"), QStringLiteral("Anwendungsprogramm steuern"),
                               {QStringLiteral("Standardanwendung des Desktops verwenden"),
                                QStringLiteral("Ausgewähltes Anwendungsprogramm verwenden"),
                                QStringLiteral("Benutzerdefinierte Steuerung der Anwendung")});
    auto *exeRow = new QHBoxLayout();
    LabelApplExe = new QLabel(QStringLiteral("Programmdatei"), page);
    LabelApplExe->setObjectName(QStringLiteral("LabelApplExe"));
    DBEditApplExe = lineEdit(page, "DBEditApplExe");
    BtnSearchApplExe = button(page, "BtnSearchApplExe", QStringLiteral("..."));
    BtnSearchApplExe->setFixedWidth(32);
    exeRow->addWidget(LabelApplExe);
    exeRow->addWidget(DBEditApplExe, 1);
    exeRow->addWidget(BtnSearchApplExe);
    layout->addLayout(exeRow);
    RGSwShow = radioGroup(page, layout, QStringLiteral("RGSwShow"), QStringLiteral("Fenstergröße der Anwendung"),
                          {QStringLiteral("Normal"), QStringLiteral("Vollbild"), QStringLiteral("Symbol")}, 3);
    CBChangeDir = checkBox(page, "CBChangeDir", QStringLiteral("In das Verzeichnis der Anwendung wechseln"));
    layout->addWidget(CBChangeDir);
    layout->addStretch();

    TDataSource *appl = &m_dm.ApplDataSource;
    link(*RGExecuteMode, appl, QStringLiteral("EXECUTEMODE"),
         {QStringLiteral("OsDefault"), QStringLiteral("ShellExecute"), QStringLiteral("CreateProcess")})
        ->OnUserChange = [this] { UpdatePages(); };
    link(*DBEditApplExe, appl, QStringLiteral("APPLEXE"));
    link(*RGSwShow, appl, QStringLiteral("SW_SHOW"), {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")});
    link(*CBChangeDir, appl, QStringLiteral("CHANGEDIR"));
    connect(BtnSearchApplExe, &QPushButton::clicked, this, [this] { guarded([this] { SearchApplExe(); }); });
    return page;
}

QWidget *TFormAppl::buildPreviewPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("TabPreview"));
    auto *layout = new QVBoxLayout(page);
    RGPreview = radioGroup(page, layout, QStringLiteral("RGPreview"), QStringLiteral("Dokumenten- Vorschau"),
                           {QStringLiteral("Keine Vorschau"), QStringLiteral("In Schnellansicht öffnen"),
                            QStringLiteral("Vorschauprogramm"), QStringLiteral("Eingebettetes Programmobjekt"),
                            QStringLiteral("Interner Grafikviewer"), QStringLiteral("Interner HTML- und Text-Viewer"),
                            QStringLiteral("Interner PDF-Viewer")});
    auto *exeRow = new QHBoxLayout();
    DBEditPreviewExe = lineEdit(page, "DBEditPreviewExe");
    BtnPreviewExe = button(page, "BtnPreviewExe", QStringLiteral("..."));
    BtnPreviewExe->setFixedWidth(32);
    exeRow->addWidget(DBEditPreviewExe, 1);
    exeRow->addWidget(BtnPreviewExe);
    layout->addLayout(exeRow);
    layout->addStretch();
    // Two kinds of preview exist only under Windows: shown, as a stored type
    // may name them, but not to be chosen.
    const struct { int id; const char *why; } windowsOnly[] = {
        {1, "Eine Schnellansicht gibt es auf diesem System nicht."},
        {3, "Eingebettete Programmobjekte gibt es auf diesem System nicht."},
    };
    for (const auto &w : windowsOnly) {
        QAbstractButton *b = RGPreview->button(w.id);
        b->setEnabled(false);
        b->setToolTip(QString::fromUtf8(w.why));
    }
    TDataSource *appl = &m_dm.ApplDataSource;
    link(*RGPreview, appl, QStringLiteral("DOCPREVIEW"),
         {QStringLiteral("K"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("G"),
          QStringLiteral("H"), QStringLiteral("P")})
        ->OnUserChange = [this] { UpdatePages(); };
    link(*DBEditPreviewExe, appl, QStringLiteral("DOCPREVIEWEXE"));
    connect(BtnPreviewExe, &QPushButton::clicked, this, [this] { guarded([this] { SelectPreviewExe(); }); });
    return page;
}

QWidget *TFormAppl::buildCommandPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("TabCmd"));
    auto *layout = new QGridLayout(page);
    auto *left = new QVBoxLayout();
    AnzeigenRadioGroup = radioGroup(page, left, QStringLiteral("AnzeigenRadioGroup"), QStringLiteral("Befehl auswählen"),
                                    {QStringLiteral("Neu"), QStringLiteral("Öffnen"), QStringLiteral("Drucken")});
    AnzeigenRadioGroup->button(0)->setChecked(true);
    DBCBVisible = checkBox(page, "DBCBVisible", QStringLiteral("Befehl aktivieren"));
    DBCBVisible->hide();
    left->addStretch();
    layout->addLayout(left, 0, 0, 6, 1);

    DBCBExecDDE = checkBox(page, "DBCBExecDDE", QStringLiteral("Socket-Steuerung"));
    DBCBDdeSynchron = checkBox(page, "DBCBDdeSynchron", QStringLiteral("Socket synchronisieren"));
    LabelDde = new QLabel(QStringLiteral("Socket-Dienst"), page);
    LabelDde->setObjectName(QStringLiteral("LabelDde"));
    DBEditDdeAppl = lineEdit(page, "DBEditDdeAppl");
    DBEditDdeTopic = lineEdit(page, "DBEditDdeTopic");
    auto *dde = new QHBoxLayout();
    dde->addWidget(DBCBExecDDE);
    dde->addWidget(DBCBDdeSynchron);
    dde->addWidget(LabelDde);
    dde->addWidget(DBEditDdeAppl, 1);
    dde->addWidget(DBEditDdeTopic, 1);
    layout->addLayout(dde, 0, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Programmdatei"), page), 1, 1);
    DBEditCmdApplExe = lineEdit(page, "DBEditCmdApplExe");
    layout->addWidget(DBEditCmdApplExe, 1, 2);
    BtnCmdApplExe = button(page, "BtnCmdApplExe", QStringLiteral("..."));
    BtnCmdApplExe->setFixedWidth(32);
    layout->addWidget(BtnCmdApplExe, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Startparameter"), page), 2, 1);
    DBEditParam = lineEdit(page, "DBEditParam");
    layout->addWidget(DBEditParam, 2, 2, 1, 2);
    auto *flags = new QHBoxLayout();
    DateiParamCB = checkBox(page, "DateiParamCB", QStringLiteral("Datei als Startparameter"));
    DBCBCreateNewProc = checkBox(page, "DBCBCreateNewProc", QStringLiteral("Immer neue Instanz starten"));
    DBCBExecMacro = checkBox(page, "DBCBExecMacro", QStringLiteral("Makro"));
    DBCBExecMacro->setContextMenuPolicy(Qt::CustomContextMenu);
    flags->addWidget(DateiParamCB);
    flags->addWidget(DBCBCreateNewProc);
    flags->addWidget(DBCBExecMacro);
    flags->addStretch();
    BtnZoom = button(page, "BtnZoom", QStringLiteral("Zoom"));
    BtnZoom->setToolTip(QStringLiteral("Makro in Textverarbeitung editieren"));
    BtnZoom->hide();
    BtnCheck = button(page, "BtnCheck", QStringLiteral("Check"));
    BtnCheck->hide();
    layout->addLayout(flags, 3, 1, 1, 3);
    DBMemoMakro = new QPlainTextEdit(page);
    DBMemoMakro->setObjectName(QStringLiteral("DBMemoMakro"));
    DBMemoMakro->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(DBMemoMakro, 4, 1, 2, 3);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(5, 1);

    TDataSource *appl = &m_dm.ApplDataSource;
    const auto verbLink = [&](QObject &control, const char *suffix, const QStringList &values = {}) {
        TFieldLink *l = link(control, appl, m_verbPrefix + QLatin1String(suffix), values);
        l->setProperty("suffix", QLatin1String(suffix));
        m_commandLinks << l;
        return l;
    };
    verbLink(*DBCBVisible, "_Visible", {QStringLiteral("Always"), QStringLiteral("Never")});
    verbLink(*DBCBExecDDE, "_DDE", {QStringLiteral("D"), QStringLiteral("K")})->OnUserChange = [this] {
        UpdateCommandControls();
    };
    verbLink(*DBCBDdeSynchron, "_DdeSynchron");
    verbLink(*DBEditDdeAppl, "_DdeApplication");
    verbLink(*DBEditDdeTopic, "_DdeTopic");
    verbLink(*DBEditCmdApplExe, "_ApplExe");
    verbLink(*DBCBCreateNewProc, "_CreateNewProc")->OnUserChange = [this] { UpdateCommandControls(); };
    verbLink(*DBEditParam, "_Param");
    verbLink(*DBCBExecMacro, "_ExecMacro")->OnUserChange = [this] { UpdateCommandControls(); };
    verbLink(*DBMemoMakro, "_DdeCommand");
    verbLink(*DateiParamCB, "_FileAsParam");
    connect(AnzeigenRadioGroup, &QButtonGroup::idClicked, this, [this] { AnzeigenRadioGroupChange(); });
    connect(BtnCmdApplExe, &QPushButton::clicked, this, [this] { guarded([this] { SelectCmdApplExe(); }); });
    connect(BtnZoom, &QPushButton::clicked, this, [this] { guarded([this] { ZoomMacro(); }); });
    connect(BtnCheck, &QPushButton::clicked, this, [this] { guarded([this] { CheckMacro(); }); });
    return page;
}

QWidget *TFormAppl::buildExtendedPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("TabExt"));
    auto *layout = new QVBoxLayout(page);
    ApplCmdDBGrid = new TuxDBGrid();
    ApplCmdDBGrid->setParent(page);
    ApplCmdDBGrid->setObjectName(QStringLiteral("ApplCmdDBGrid"));
    ApplCmdDBGrid->ControlName = QStringLiteral("ApplCmdDBGrid");
    ApplCmdDBGrid->SetKeyField(QStringLiteral("COMMANDNAME"));
    ApplCmdDBGrid->SetDataSource(&m_dm.ApplCmdDataSource);
    ApplCmdDBGrid->SetOptions(ApplCmdDBGrid->Options().with(egoEditing).without(egoRowSelect));
    const auto column = [this](const char *field, const char *caption, QStringList picks = {}) {
        TuxDBTreeListColumn *c = nullptr;
        if (picks.isEmpty()) {
            c = ApplCmdDBGrid->CreateColumn<TuxDBGridColumn>();
        } else {
            auto *pick = ApplCmdDBGrid->CreateColumn<TuxDBGridPickColumn>();
            pick->SetItems(picks);
            c = pick;
        }
        c->SetFieldName(QLatin1String(field));
        c->SetCaption(QString::fromUtf8(caption));
        c->SetWidth(QByteArray(field).contains("APPLEXE") || QByteArray(field).contains("PARAM") ? 160 : 100);
    };
    column("APPLNAME", "Dokumenttyp");
    column("COMMANDNAME", "Befehl");
    column("CMD_APPLEXE", "Befehlszeile");
    column("CMD_CREATENEWPROC", "Neu starten");
    column("CMD_FILEASPARAM", "Datei als Parameter");
    column("CMD_PARAM", "Parameter");
    column("VISIBLE", "Sichtbar");
    column("CMD_WAIT", "Warten");
    column("CMD_DDE", "Socket-Steuerung");
    column("CMD_DDEAPPLICATION", "Socket-Dienst",
           {QStringLiteral("Excel"), QStringLiteral("MegaCAD"), QStringLiteral("MegaCAD_3D"), QStringLiteral("WinWord")});
    column("CMD_DDETOPIC", "Socket-Thema", {QStringLiteral("System")});
    column("CMD_DDESYNCHRON", "Synchron");
    column("CMD_EXECMACRO", "Makro");
    column("CMD_DDECOMMAND", "Socket-Makro");
    column("CMD_COMOBJECT", "Programmobjekt");
    layout->addWidget(ApplCmdDBGrid, 1);
    auto *buttons = new QHBoxLayout();
    for (const auto &[name, action] : {std::pair{"&Neu", "ActDoctypeCmdNew"}, std::pair{"&Kopie von 'Öffnen'", "ActDoctypeCmdNewAssist"},
                                       std::pair{"&Löschen", "ActDoctypeCmdDelete"}, std::pair{"Befehlszeile...", ""},
                                       std::pair{"&Hilfe", "ActDoctypeCmdHelp"}}) {
        auto *b = new QPushButton(QString::fromUtf8(name), page);
        b->setAutoDefault(false);
        const QString act = QLatin1String(action);
        if (act.isEmpty()) {
            b->setObjectName(QStringLiteral("BtnApplCmdLine"));
            connect(b, &QPushButton::clicked, this, [this] { guarded([this] { SelectApplCmdLine(); }); });
        } else {
            connect(b, &QPushButton::clicked, this, [this, act] { RunAction(act); });
        }
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

void TFormAppl::UpdatePages()
{
    const QChar type = firstLetter(applText(m_dm, "DOCTYPE"));
    const QString mode = applText(m_dm, "EXECUTEMODE").trimmed();
    const QChar preview = firstLetter(applText(m_dm, "DOCPREVIEW"));
    const bool file = type == u'D' || type == u'M';
    const bool appl = type == u'D' || type == u'W';
    const bool commands = appl && mode.compare(QLatin1String("CreateProcess"), Qt::CaseInsensitive) == 0;
    const bool extended = commands || applText(m_dm, "APPLNAME") == QLatin1String("[alle]");
    const auto show = [this](QWidget *tab, bool on) { PageControlDoctype->setTabVisible(PageControlDoctype->indexOf(tab), on); };
    {
        QScopedValueRollback<bool> updating(m_updatingPages, true);
        show(TabFile, file);
        show(TabPreview, type == u'D');
        show(TabAppl, appl);
        show(TabCmd, commands);
        show(TabExt, extended);
        if (m_chosenPage && PageControlDoctype->isTabVisible(PageControlDoctype->indexOf(m_chosenPage)))
            PageControlDoctype->setCurrentWidget(m_chosenPage);
    }
    const bool shellExecute = mode.compare(QLatin1String("ShellExecute"), Qt::CaseInsensitive) == 0
                              || mode.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    for (QWidget *w : {static_cast<QWidget *>(LabelApplExe), static_cast<QWidget *>(DBEditApplExe),
                       static_cast<QWidget *>(BtnSearchApplExe)})
        w->setEnabled(shellExecute);
    DBEditPreviewExe->setEnabled(preview == u'A');
    BtnPreviewExe->setEnabled(preview == u'A');
    CoBoxEMail->setEnabled(type == u'M');
    PanelFileExt->setVisible(BtnOtherFileExt->text() == QLatin1String("<<"));
}

void TFormAppl::ToggleOtherFileExt()
{
    BtnOtherFileExt->setText(BtnOtherFileExt->text() == QLatin1String("<<") ? QStringLiteral(">>") : QStringLiteral("<<"));
    UpdatePages();
}

void TFormAppl::AnzeigenRadioGroupChange()
{
    static const char *const prefixes[] = {"New", "Open", "Print"};
    const int id = qBound(0, AnzeigenRadioGroup->checkedId(), 2);
    m_verbPrefix = QLatin1String(prefixes[id]);
    for (TFieldLink *l : m_commandLinks)
        l->SetFieldName(m_verbPrefix + l->property("suffix").toString());
    UpdateCommandControls();
}

void TFormAppl::UpdateCommandControls()
{
    const bool dde = DBCBExecDDE->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(LabelDde), static_cast<QWidget *>(DBCBDdeSynchron),
                       static_cast<QWidget *>(DBEditDdeAppl), static_cast<QWidget *>(DBEditDdeTopic)})
        w->setEnabled(dde);
    DBMemoMakro->setEnabled(DBCBExecMacro->isChecked());
}
