// The AutoCAD set-up wizard (acadsetup.h).
#include "capture/dialogs/cad/acadsetup.h"
#include "capture/dialogs/cad/cadtypes.h"
#include "documents/handling/docexec.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/warten.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/desktop.h"
#include "platform/shell/process.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString DwgMimeType = QStringLiteral("image/vnd.dwg");

QToolButton *acadBrowseButton()
{
    auto *b = new QToolButton;
    b->setText(QStringLiteral("..."));
    return b;
}


// The names of the types with that internal name, in the order of their names.
QStringList acadTypeNames(TDModul &dm, const QString &column, const QString &value)
{
    QStringList names;
    if (!dm.DatabaseAppl.Connected())
        return names;
    TSqlResult r = dm.DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME FROM APPL WHERE LOWER(") + column
                                               + QStringLiteral(") = :V ORDER BY APPLNAME"),
                                           {{QStringLiteral("V"), value.toLower()}});
    while (r.next())
        names << r.value(0).toString().trimmed();
    return names;
}

} // namespace

QString FindDwgProgram()
{
    QString program;
    FindAssociatedProgram(ProgramPath + QStringLiteral("del.dwg"), program);
    return program;
}

QString GetVoloViewExe()
{
    return QString();
}

void ReadDwgRegistryData(TRegistryApplProperties &data)
{
    data = TRegistryApplProperties();
    const QString desktopId = shell::defaultApplicationFor(DwgMimeType);
    if (desktopId.isEmpty())
        return;
    data.FileClass = DwgMimeType;
    data.Description = shell::fileTypeDescription(QStringLiteral("del.dwg"));
    data.OpenCommand = shell::programOfDesktopFile(desktopId);
    data.DdeApplication = QStringLiteral("acad");
    data.DdeTopic = QStringLiteral("System");
    data.Found = true;
}

TFormAutoCAD::TFormAutoCAD(TDModul &dm, QWidget *parent)
    : TCadSetupForm(dm, QStringLiteral("AutoCAD-Einrichtung"), 3100, parent)
{
    buildPages();
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
}

TFormAutoCAD::~TFormAutoCAD() = default;

void TFormAutoCAD::buildPages()
{
    // Info
    QVBoxLayout *info = addPage(QStringLiteral("Info"));
    m_icon = new QLabel;
    info->addWidget(m_icon);
    info->addWidget(wrappedLabel(QStringLiteral("Einrichtungsassistent für die erweiterte AutoCAD-Unterstützung: Schriftköpfe "
                                                "erzeugen, Bauteile (Blöcke) in Zeichnungen einfügen, u.a.")));
    info->addWidget(wrappedLabel(QStringLiteral("Stellen Sie sicher, daß AutoCAD nicht gestartet ist.")));
    LabelApi = wrappedLabel(QString());
    info->addWidget(LabelApi);
    info->addStretch(1);

    // ApplName
    QVBoxLayout *names = addPage(QStringLiteral("ApplName"));
    CBDoctypeDwg = new QCheckBox(QStringLiteral("Dokumenttyp für Zeichnungen einrichten"));
    m_nameLabelDwg = new QLabel(QStringLiteral("Name:"));
    ComboDoctypeDwg = new QComboBox;
    CBDoctypeBlock = new QCheckBox(QStringLiteral("Dokumenttyp für Bauteile (Blöcke) einrichten"));
    m_nameLabelBlock = new QLabel(QStringLiteral("Name:"));
    ComboDoctypeBlock = new QComboBox;
    for (QComboBox *c : {ComboDoctypeDwg, ComboDoctypeBlock})
        c->setEditable(true);
    names->addWidget(CBDoctypeDwg);
    names->addWidget(m_nameLabelDwg);
    names->addWidget(ComboDoctypeDwg);
    names->addWidget(CBDoctypeBlock);
    names->addWidget(m_nameLabelBlock);
    names->addWidget(ComboDoctypeBlock);
    names->addStretch(1);
    CBDoctypeDwg->setChecked(true);
    CBDoctypeBlock->setChecked(true);
    connect(CBDoctypeDwg, &QCheckBox::toggled, this, [this] {
        enableDrawingControls();
        ValidateNamePage();
    });
    connect(CBDoctypeBlock, &QCheckBox::toggled, this, [this] {
        enableBlockControls();
        ValidateNamePage();
    });
    for (QComboBox *c : {ComboDoctypeDwg, ComboDoctypeBlock})
        connect(c, &QComboBox::currentTextChanged, this, [this] { ValidateNamePage(); });

    // ApplExe
    QVBoxLayout *programs = addPage(QStringLiteral("ApplExe"));
    auto *grid = new QGridLayout;
    EditApplExe = new QLineEdit;
    BtnApplExe = acadBrowseButton();
    CBViewerExe = new QCheckBox(QStringLiteral("AutoCAD-Viewer"));
    EditViewerExe = new QLineEdit;
    BtnViewerExe = acadBrowseButton();
    grid->addWidget(new QLabel(QStringLiteral("AutoCAD Programm")), 0, 0);
    grid->addWidget(EditApplExe, 1, 0);
    grid->addWidget(BtnApplExe, 1, 1);
    grid->addWidget(CBViewerExe, 2, 0);
    grid->addWidget(EditViewerExe, 3, 0);
    grid->addWidget(BtnViewerExe, 3, 1);
    programs->addLayout(grid);
    auto *home = new QLabel(QStringLiteral("<a href=\"https://www.autodesk.de\">www.autodesk.de</a>"));
    auto *viewerPage = new QLabel(QStringLiteral("<a href=\"https://www.autodesk.de/viewers\">www.autodesk.de/viewers</a>"));
    for (QLabel *l : {home, viewerPage}) {
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(l, &QLabel::linkActivated, this, [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });
        programs->addWidget(l);
    }
    programs->addStretch(1);
    EditViewerExe->setEnabled(false);
    BtnViewerExe->setEnabled(false);
    connect(EditApplExe, &QLineEdit::editingFinished, this, [this] { programEditExit(EditApplExe); });
    connect(EditViewerExe, &QLineEdit::editingFinished, this, [this] { programEditExit(EditViewerExe); });
    connect(BtnApplExe, &QToolButton::clicked, this, [this] {
        QString file = EditApplExe->text();
        if (m_dm.SelectApplicationFile(file))
            EditApplExe->setText(file);
        ValidateProgramPage();
    });
    connect(BtnViewerExe, &QToolButton::clicked, this, [this] {
        QString file = EditViewerExe->text();
        if (m_dm.SelectApplicationFile(file))
            EditViewerExe->setText(file);
        ValidateProgramPage();
    });
    connect(CBViewerExe, &QCheckBox::toggled, this, [this](bool on) {
        EditViewerExe->setEnabled(on);
        BtnViewerExe->setEnabled(on);
        ValidateProgramPage();
    });

    // DocPath
    QVBoxLayout *paths = addPage(QStringLiteral("DocPath"));
    auto *pathGrid = new QGridLayout;
    EditPathDwg = new QLineEdit;
    EditPathBlock = new QLineEdit;
    EditTemplate = new QLineEdit;
    BtnPathDwg = acadBrowseButton();
    BtnPathBlock = acadBrowseButton();
    BtnTemplate = acadBrowseButton();
    m_pathLabelDwg = new QLabel(QStringLiteral("Zeichnungs-Pfad"));
    m_pathLabelBlock = new QLabel(QStringLiteral("Bauteil-Pfad"));
    pathGrid->addWidget(m_pathLabelDwg, 0, 0);
    pathGrid->addWidget(EditPathDwg, 1, 0);
    pathGrid->addWidget(BtnPathDwg, 1, 1);
    pathGrid->addWidget(m_pathLabelBlock, 2, 0);
    pathGrid->addWidget(EditPathBlock, 3, 0);
    pathGrid->addWidget(BtnPathBlock, 3, 1);
    pathGrid->addWidget(new QLabel(QStringLiteral("Standardvorlage")), 4, 0);
    pathGrid->addWidget(EditTemplate, 5, 0);
    pathGrid->addWidget(BtnTemplate, 5, 1);
    paths->addLayout(pathGrid);
    paths->addStretch(1);
    const auto folderExit = [this](QLineEdit *edit) {
        if (!edit->text().isEmpty())
            CheckFolder(edit->text(), true);
        ValidatePathPage();
    };
    connect(EditPathDwg, &QLineEdit::editingFinished, this, [this, folderExit] { folderExit(EditPathDwg); });
    connect(EditTemplate, &QLineEdit::editingFinished, this, [this, folderExit] { folderExit(EditPathDwg); });
    connect(EditPathBlock, &QLineEdit::editingFinished, this, [this, folderExit] { folderExit(EditPathBlock); });
    const auto browseFolder = [this](QLineEdit *edit, const QString &title) {
        QString path;
        BrowseForFolder(0, edit->text(), title, path);
        edit->setText(path);
        ValidatePathPage();
    };
    connect(BtnPathDwg, &QToolButton::clicked, this,
            [this, browseFolder] { browseFolder(EditPathDwg, QStringLiteral("Zeichnungs-Pfad wählen")); });
    connect(BtnPathBlock, &QToolButton::clicked, this,
            [this, browseFolder] { browseFolder(EditPathBlock, QStringLiteral("Pfad für Blöcke wählen")); });
    connect(BtnTemplate, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Vordruckdatei öffnen"), EditTemplate->text(),
                                                          QStringLiteral("AutoCAD-Zeichnung (*.dwg);;Alle Dateien (*)"));
        if (!file.isEmpty() && QFileInfo::exists(file))
            EditTemplate->setText(file);
        ValidatePathPage();
    });

    // Finish
    QVBoxLayout *finish = addPage(QStringLiteral("Finish"));
    finish->addWidget(wrappedLabel(QStringLiteral("Der Assistent hat alle Informationen erhalten. Klicken Sie auf Fertigstellen, "
                                                  "um AutoCAD mit folgenden Parametern einzurichten:")));
    auto *values = new QGridLayout;
    LabelFinishExe = new QLabel;
    LabelFinishRelease = new QLabel;
    LabelFinishDde = new QLabel;
    values->addWidget(new QLabel(QStringLiteral("Programmdatei:")), 0, 0);
    values->addWidget(LabelFinishExe, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("Release:")), 1, 0);
    values->addWidget(LabelFinishRelease, 1, 1);
    values->addWidget(new QLabel(QStringLiteral("Socket-Dienst:")), 2, 0);
    values->addWidget(LabelFinishDde, 2, 1);
    finish->addLayout(values);
    finish->addStretch(1);
    auto *editRelease = new QAction(QStringLiteral("Release ändern..."), this);
    auto *editDde = new QAction(QStringLiteral("Socket-Dienst ändern..."), this);
    connect(editRelease, &QAction::triggered, this, [this] { PopupFinishEditReleaseClick(); });
    connect(editDde, &QAction::triggered, this, [this] { PopupFinishEditDDEClick(); });
    for (QLabel *l : {LabelFinishRelease, LabelFinishDde}) {
        l->setContextMenuPolicy(Qt::ActionsContextMenu);
        l->addAction(editRelease);
        l->addAction(editDde);
    }
}

void TFormAutoCAD::showEvent(QShowEvent *event)
{
    TCadSetupForm::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormAutoCAD::FormShow()
{
    m_shown = true;
    DdeIdentifier = QStringLiteral("ACAD");
    AcadExe = FindDwgProgram();
    ReadDwgRegistryData(AcadRegistryData);
    const struct { QComboBox *combo; const char *intern, *fallback; } lists[] = {
        {ComboDoctypeDwg, "AutoCAD.Drawing", "AutoCAD-Zeichnung"},
        {ComboDoctypeBlock, "AutoCAD.Block", "AutoCAD-Zeichnungsbauteil"},
    };
    for (const auto &l : lists) {
        const QStringList found = acadTypeNames(m_dm, QStringLiteral("APPLINTERN"), QLatin1String(l.intern));
        l.combo->clear();
        l.combo->addItems(found);
        l.combo->setCurrentText(found.isEmpty() ? QString::fromUtf8(l.fallback) : found.first());
    }
    if (AcadExe.isEmpty()) {
        LabelApi->setText(QStringLiteral("Auf Ihrem System ist kein AutoCAD registriert."));
    } else if (FileExists(AcadExe)) {
        m_icon->setPixmap(ExtractFileIcon(AcadExe, 0).pixmap(32, 32));
        EditApplExe->setText(AcadExe);
        LabelApi->setText(QStringLiteral("Auf Ihrem System wurde eine gültige AutoCAD-Installation gefunden: \r") + AcadExe);
    } else {
        m_icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
        LabelApi->setText(QStringLiteral("Auf Ihrem System wurde eine ungültige AutoCAD-Installation gefunden: \rDatei: ") + AcadExe
                          + QStringLiteral(" nicht vorhanden."));
    }
    Notebook->setCurrentIndex(0);
    NotebookPageChanged();
}


void TFormAutoCAD::viewerFromApplExePage()
{
    if (!FileExists(EditViewerExe->text()))
        EditViewerExe->setText(GetVoloViewExe());
    CBViewerExe->setChecked(FileExists(EditViewerExe->text()));
}

void TFormAutoCAD::pageChanged()
{
    const QString page = PageName();
    if (page == QLatin1String("ApplName")) {
        ValidateNamePage();
    } else if (page == QLatin1String("ApplExe")) {
        viewerFromApplExePage();
        QString value;
        const QString type = ComboDoctypeDwg->currentText();
        if (typeValue(type, QStringLiteral("APPLEXE"), value, true)) {
            if (EditApplExe->text().isEmpty())
                EditApplExe->setText(value);
            if (!FileExists(EditViewerExe->text()) && typeValue(type, QStringLiteral("DOCPREVIEWEXE"), value)) {
                EditViewerExe->setText(value);
                CBViewerExe->setChecked(FileExists(value));
            }
            if (typeValue(type, QStringLiteral("OPEN_DDEAPPLICATION"), value))
                DdeIdentifier = value;
            ValidateProgramPage();
        }
    } else if (page == QLatin1String("DocPath")) {
        QString value;
        if (EditPathDwg->text().isEmpty())
            EditPathDwg->setText(typeValue(ComboDoctypeDwg->currentText(), QStringLiteral("DOCPATH"), value) ? value
                                                                                                           : QStringLiteral("[automatisch]"));
        if (EditPathBlock->text().isEmpty())
            EditPathBlock->setText(typeValue(ComboDoctypeBlock->currentText(), QStringLiteral("DOCPATH"), value)
                                       ? value
                                       : QStringLiteral("[automatisch]"));
        if (EditTemplate->text().isEmpty() && typeValue(ComboDoctypeDwg->currentText(), QStringLiteral("SHELLNEWDATA"), value))
            EditTemplate->setText(value);
        if (EditTemplate->text().isEmpty()) {
            const QString byRelease = CommonFilesPath() + QStringLiteral("TEMPLATE/templr%1.dwg").arg(AcadRelease);
            const QString common = CommonFilesPath() + QStringLiteral("TEMPLATE/template.dwg");
            if (FileExists(byRelease))
                EditTemplate->setText(byRelease);
            else if (FileExists(common))
                EditTemplate->setText(common);
        }
        ValidatePathPage();
    } else if (page == QLatin1String("Finish")) {
        UpdateFinishPage();
    }
}

bool TFormAutoCAD::leavingPage()
{
    if (PageName() == QLatin1String("ApplExe")) {
        TestDdeIdentifier();
        ParseRelease();
    }
    return true;
}

void TFormAutoCAD::enableDrawingControls()
{
    const bool on = CBDoctypeDwg->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_nameLabelDwg, ComboDoctypeDwg, m_pathLabelDwg, EditPathDwg, BtnPathDwg})
        w->setEnabled(on);
}

void TFormAutoCAD::enableBlockControls()
{
    const bool on = CBDoctypeBlock->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_nameLabelBlock, ComboDoctypeBlock, m_pathLabelBlock, EditPathBlock, BtnPathBlock})
        w->setEnabled(on);
}

void TFormAutoCAD::ValidateNamePage()
{
    const bool dwg = CBDoctypeDwg->isChecked(), block = CBDoctypeBlock->isChecked();
    bool ok = dwg || block;
    if ((dwg && ComboDoctypeDwg->currentText().isEmpty()) || (block && ComboDoctypeBlock->currentText().isEmpty()))
        ok = false;
    if (dwg && block && ComboDoctypeDwg->currentText() == ComboDoctypeBlock->currentText())
        ok = false;
    BtnNextPage->setEnabled(ok);
}

void TFormAutoCAD::ValidateProgramPage()
{
    BtnNextPage->setEnabled(FileExists(EditApplExe->text()) && (!CBViewerExe->isChecked() || FileExists(EditViewerExe->text())));
}

void TFormAutoCAD::ValidatePathPage()
{
    bool ok = FileExists(EditTemplate->text());
    for (QLineEdit *e : {EditPathDwg, EditPathBlock})
        if (e->isEnabled() && !CheckFolder(e->text(), false))
            ok = false;
    BtnNextPage->setEnabled(ok);
}

void TFormAutoCAD::programEditExit(QLineEdit *edit)
{
    if (!edit->isModified())
        return;
    edit->setModified(false);
    if (!edit->text().isEmpty() && !FileExists(edit->text()))
        MessageDlg(QStringLiteral("Programmdatei nicht gefunden."), mtWarning, TMsgDlgButtons{mbOK}, 0);
    ValidateProgramPage();
}

int TFormAutoCAD::ParseRelease()
{
    int release = 0;
    if (DdeIdentifier != QLatin1String("ACAD")) {
        QString rest = DdeIdentifier;
        const int prefix = rest.indexOf(QStringLiteral("AutoCAD.r"), 0, Qt::CaseInsensitive);
        if (prefix >= 0)
            rest.remove(prefix, 9);
        const int suffix = rest.indexOf(QStringLiteral(".DDE"), 0, Qt::CaseInsensitive);
        if (suffix >= 0)
            rest.remove(suffix, 4);
        bool ok = false;
        release = rest.toInt(&ok);
        if (!ok || release < 0 || release > 255)
            release = 0;
    }
    AcadRelease = release;
    return release;
}

THinweisForm &TFormAutoCAD::notice()
{
    if (HinweisForm)
        return *HinweisForm;
    if (!m_ownNotice)
        m_ownNotice = std::make_unique<THinweisForm>(this);
    return *m_ownNotice;
}

bool TFormAutoCAD::TestDdeIdentifier()
{
    const QString program = EditApplExe->text();
    if (MessageDlg(QStringLiteral("Test der AutoCAD-Version und Ermittlung des Socket-Dienstes:\r"
                                  "Wenn auf Ihrem System mehrere AutoCAD-Versionen installiert sind, darf jetzt nur die Version ")
                       + program
                       + QStringLiteral(" gestartet sein. Beenden Sie ggf. alle AutoCAD-Sitzungen, bevor Sie auf OK klicken!\r"),
                   mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
        != mrOk)
        return false;
    bool result = false;
    const QString registryService = AcadRegistryData.DdeApplication;
    const bool ownService = AcadRegistryData.Found && registryService.compare(QLatin1String("acad"), Qt::CaseInsensitive) != 0;
    if (ownService && serviceAnswers(registryService)) {
        DdeIdentifier = registryService;
        result = true;
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        THinweisForm &busy = notice();
        const auto restore = onScopeExit([&busy] {
            if (busy.isVisible())
                busy.close();
            QApplication::restoreOverrideCursor();
        });
        RunProgram(m_dm, shell::quoteCommandArgument(program), 1);
        pause(3000);
        m_dde.SetLink(QStringLiteral("acad"), QStringLiteral("System"));
        bool connected = false;
        for (int attempt = 0; attempt < 61 && !connected; ++attempt) {
            connected = m_dde.OpenLink();
            if (connected)
                break;
            busy.ShowDdeConnectNotice();
            pause(1000);
            QCoreApplication::processEvents();
            if (busy.CancelPressed())
                break;
        }
        if (connected) {
            m_dde.CloseLink();
            busy.HinweisLabel->setText(QStringLiteral("Ok, AutoCAD ist bereit (Socket-Dienst=\"acad\")"));
            pause(1500);
            busy.HinweisLabel->setText(QStringLiteral("Teste den AutoCAD-Socket-Dienst \"") + registryService + u'"');
            pause(1500);
            if (!registryService.isEmpty() && registryService.compare(QLatin1String("acad"), Qt::CaseInsensitive) != 0
                && serviceAnswers(registryService)) {
                DdeIdentifier = registryService;
                result = true;
            } else {
                for (int n = 25; n >= 1 && !result; --n) {
                    const QString service = QStringLiteral("AutoCAD.r%1.DDE").arg(n);
                    busy.HinweisLabel->setText(QStringLiteral("Keine Rückmeldung, teste den AutoCAD-Socket-Dienst: \"") + service + u'"');
                    pause(1000);
                    DdeIdentifier = service;
                    result = serviceAnswers(service);
                }
                if (!result) {
                    MessageDlg(QStringLiteral("Der Socket-Dienst der AutoCAD-Version konnte nicht ermittelt werden. Der ") + ProductName
                                   + QStringLiteral(" benutzt jetzt den allgemeinen Dienst \"acad\"."),
                               mtWarning, TMsgDlgButtons{mbOK}, 0);
                    DdeIdentifier = QStringLiteral("acad");
                }
            }
        }
    }
    MessageDlg(QStringLiteral("AutoCAD-Test abgeschlossen.\rDie AutoCAD-Version ") + program
                   + QStringLiteral(" wird mit den Parameter:\rSocket-Dienst=\"") + DdeIdentifier
                   + QStringLiteral("\", Socket-Thema=\"System\" eingerichtet."),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    return result;
}

void TFormAutoCAD::UpdateFinishPage()
{
    LabelFinishExe->setText(EditApplExe->text());
    if (AcadRelease == 0) {
        LabelFinishRelease->setText(QStringLiteral("(keine Angabe)"));
        LabelFinishRelease->setToolTip(QStringLiteral("Drücken Sie die rechte Maustaste"));
    } else {
        LabelFinishRelease->setText(QString::number(AcadRelease));
        LabelFinishRelease->setToolTip(AcadRelease == 15 ? QStringLiteral("r15=AutoCAD 2000") : QString());
    }
    LabelFinishDde->setText(DdeIdentifier);
}

void TFormAutoCAD::PopupFinishEditReleaseClick()
{
    const auto refresh = onScopeExit([this] { UpdateFinishPage(); });
    QString value = LabelFinishRelease->text();
    if (!askInput(QStringLiteral("Auto-Release ändern"), QStringLiteral("Geben Sie die Release-Nummer ein:"), value))
        return;
    if (value.trimmed() == QLatin1String("2000"))
        value = QStringLiteral("15");
    bool ok = false;
    const int release = value.trimmed().toInt(&ok);
    if (!ok || release < 0 || release > 255)
        throw EConvertError(u'\'' + value + QStringLiteral("' ist kein gültiger Integerwert"));
    AcadRelease = release;
}

void TFormAutoCAD::PopupFinishEditDDEClick()
{
    QString value = DdeIdentifier;
    if (askInput(QStringLiteral("Socket-Dienst ändern"), QStringLiteral("Geben Sie den Socket-Dienst ein:"), value)) {
        DdeIdentifier = value;
        UpdateFinishPage();
    }
}

void TFormAutoCAD::CreateDocumentTypes()
{
    TAcadTypeValues v;
    v.Drawing = CBDoctypeDwg->isChecked();
    v.Block = CBDoctypeBlock->isChecked();
    v.DrawingName = ComboDoctypeDwg->currentText();
    v.BlockName = ComboDoctypeBlock->currentText();
    v.Program = EditApplExe->text();
    v.UseViewer = CBViewerExe->isChecked();
    v.Viewer = EditViewerExe->text();
    v.DrawingPath = EditPathDwg->text();
    v.BlockPath = EditPathBlock->text();
    v.Template = EditTemplate->text();
    v.DdeIdentifier = DdeIdentifier;
    v.Release = AcadRelease;
    v.DrawingImage = typePicture(QStringLiteral("image-x-generic"));
    v.BlockImage = typePicture(QStringLiteral("insert-object"));
    CreateAutoCadDocumentTypes(m_dm, v);
    CadSetUp(Cfg.AutoCAD, QStringLiteral("MainMenuAutoCAD"));
}

void TFormAutoCAD::BtnOKClick()
{
    CreateDocumentTypes();
    done(mrOk);
}

void TFormAutoCAD::SetupFromAssistant(const QString &programFile)
{
    EditApplExe->setText(programFile);
    EditTemplate->setText(CommonFilesPath() + QStringLiteral("TEMPLATE/template.dwg"));
    EditPathDwg->setText(ProgramDocPath + QStringLiteral("dwg/"));
    EditPathBlock->setText(ProgramDocPath + QStringLiteral("dwg/"));
    if (!QFileInfo::exists(EditPathDwg->text()))
        QDir().mkpath(EditPathDwg->text());
    ReadDwgRegistryData(AcadRegistryData);
    const QString features = QStringLiteral("- Automatische Schriftkopf-Erzeugung\r- Einfügen von Blöcken in Zeichnungen");
    if (AcadRegistryData.Found && FileExists(programFile)) {
        CBDoctypeDwg->setChecked(true);
        CBDoctypeBlock->setChecked(true);
        ComboDoctypeDwg->setCurrentText(AcadRegistryData.Description);
        ComboDoctypeBlock->setCurrentText(QStringLiteral("AutoCAD-Zeichnungsbauteil"));
        DdeIdentifier = AcadRegistryData.DdeApplication;
        viewerFromApplExePage();
        ParseRelease();
        if (MessageDlg(QStringLiteral("Der Einrichtungs-Assistent hat AutoCAD lokalisiert.\rFür die Dokumenttypen \"")
                           + ComboDoctypeDwg->currentText() + QStringLiteral("\" und \"") + ComboDoctypeBlock->currentText()
                           + QStringLiteral("\" werden jetzt die erweiterten Funktionen eingerichtet:\r") + features
                           + QStringLiteral("\r- und andere..."),
                       mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
            != mrOk)
            return;
        m_dm.ApplTable.CheckBrowseMode();
        CreateDocumentTypes();
        return;
    }
    if (MessageDlg(QStringLiteral("Der Einrichtungs-Assistent hat AutoCAD lokalisiert.\rEs wird jetzt der Assistenten für die "
                                  "erweiterten AutoCAD-Funktionen gestartet:\r")
                       + features + QStringLiteral("- und andere..."),
                   mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
        != mrOk)
        return;
    m_dm.ApplTable.CheckBrowseMode();
    ShowModal(*this);
    MessageDlg(QStringLiteral("Die AutoCAD-Einrichtung ist abgeschlossen.\rSie können später weitere AutoCAD-Funktionen einrichten. "
                              "Wählen Sie dazu im ")
                   + ProductName + QStringLiteral("-Hauptmenü Ansicht-Optionen den Eintrag Dokumenttyp."),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
}
