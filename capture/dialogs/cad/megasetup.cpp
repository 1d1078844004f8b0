// The MegaCAD set-up wizard (megasetup.h).
#include "capture/dialogs/cad/megasetup.h"
#include "capture/dialogs/cad/cadtypes.h"
#include "documents/handling/docexec.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/regtool.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/process.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *megaBrowseButton()
{
    auto *b = new QToolButton;
    b->setText(QStringLiteral("..."));
    return b;
}


QStringList megaTypeNames(TDModul &dm, const QString &ext, QString *firstViewer)
{
    QStringList names;
    if (!dm.DatabaseAppl.Connected())
        return names;
    TSqlResult r = dm.DatabaseAppl.execute(
        QStringLiteral("SELECT APPLNAME, DOCPREVIEWEXE FROM APPL WHERE LOWER(FILEEXT) = :E ORDER BY APPLNAME"),
        {{QStringLiteral("E"), ext}});
    while (r.next()) {
        if (names.isEmpty() && firstViewer)
            *firstViewer = r.value(1).toString().trimmed();
        names << r.value(0).toString().trimmed();
    }
    return names;
}

const QString MegaFeatures = QStringLiteral("- Automatische Schriftkopf-Erzeugung\r- Plotten von Zeichnungen\r- Einfügen von Makros in "
                                            "Zeichnungen\r- Import von DXF- und DWG- Dateien\r- Export von DXF- und DWG- Dateien");

} // namespace

QString FindPrtProgram()
{
    QString program;
    FindAssociatedProgram(ProgramPath + QStringLiteral("del.prt"), program);
    return program;
}

TFormMegaCAD::TFormMegaCAD(TDModul &dm, QWidget *parent)
    : TCadSetupForm(dm, QStringLiteral("MegaCAD-Einrichtung"), 3006, parent)
{
    buildPages();
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
}

void TFormMegaCAD::buildPages()
{
    QVBoxLayout *info = addPage(QStringLiteral("Info"));
    m_icon = new QLabel;
    info->addWidget(m_icon);
    info->addWidget(wrappedLabel(QStringLiteral("Einrichtungsassistent für die erweiterte MegaCAD- Unterstützung: Zeichnungen "
                                                "plotten, Makros einfügen, Import und Export von DXF/DWG-Dateien.")));
    info->addWidget(wrappedLabel(QStringLiteral("Stellen Sie sicher, daß MegaCAD nicht gestartet ist.")));
    LabelApi = wrappedLabel(QString());
    info->addWidget(LabelApi);
    CBCreateMegaCadRegistry = new QCheckBox(QStringLiteral("MegaCAD-Eintrag in der Registerdatenbank aktuallisieren."));
    CBCreateMegaCadRegistry->setVisible(false);
    info->addWidget(CBCreateMegaCadRegistry);
    info->addStretch(1);

    QVBoxLayout *names = addPage(QStringLiteral("ApplName"));
    CBDoctypePrt = new QCheckBox(QStringLiteral("Dokumenttyp für Zeichnungen einrichten"));
    CBDoctypeMac = new QCheckBox(QStringLiteral("Dokumenttyp für Makros einrichten"));
    m_nameLabelPrt = new QLabel(QStringLiteral("Name:"));
    m_nameLabelMac = new QLabel(QStringLiteral("Name:"));
    ComboDoctypePrt = new QComboBox;
    ComboDoctypeMac = new QComboBox;
    for (QComboBox *c : {ComboDoctypePrt, ComboDoctypeMac}) {
        c->setEditable(true);
        connect(c, &QComboBox::currentTextChanged, this, [this] { ValidateNamePage(); });
    }
    names->addWidget(CBDoctypePrt);
    names->addWidget(m_nameLabelPrt);
    names->addWidget(ComboDoctypePrt);
    names->addWidget(CBDoctypeMac);
    names->addWidget(m_nameLabelMac);
    names->addWidget(ComboDoctypeMac);
    names->addStretch(1);
    CBDoctypePrt->setChecked(true);
    CBDoctypeMac->setChecked(true);
    connect(CBDoctypePrt, &QCheckBox::toggled, this, [this](bool on) {
        m_nameLabelPrt->setEnabled(on);
        ComboDoctypePrt->setEnabled(on);
        ValidateNamePage();
    });
    connect(CBDoctypeMac, &QCheckBox::toggled, this, [this](bool on) {
        m_nameLabelMac->setEnabled(on);
        ComboDoctypeMac->setEnabled(on);
        ValidateNamePage();
    });

    QVBoxLayout *programs = addPage(QStringLiteral("ApplExe"));
    auto *grid = new QGridLayout;
    EditApplExe = new QLineEdit;
    EditPlotExe = new QLineEdit;
    EditConvExe = new QLineEdit;
    EditViewerExe = new QLineEdit;
    BtnApplExe = megaBrowseButton();
    BtnPlotExe = megaBrowseButton();
    BtnConvExe = megaBrowseButton();
    BtnViewerExe = megaBrowseButton();
    CBViewerExe = new QCheckBox(QStringLiteral("MegaCAD-Viewer"));
    const struct { QWidget *caption; QLineEdit *edit; QToolButton *button; } rows[] = {
        {new QLabel(QStringLiteral("MegaCAD Programm")), EditApplExe, BtnApplExe},
        {new QLabel(QStringLiteral("Plotprogramm")), EditPlotExe, BtnPlotExe},
        {new QLabel(QStringLiteral("DXF,DWG-Konvertierer")), EditConvExe, BtnConvExe},
        {CBViewerExe, EditViewerExe, BtnViewerExe},
    };
    int r = 0;
    for (const auto &row : rows) {
        grid->addWidget(row.caption, r++, 0);
        grid->addWidget(row.edit, r, 0);
        grid->addWidget(row.button, r++, 1);
        connect(row.edit, &QLineEdit::editingFinished, this,
                [this, edit = row.edit] { programEditExit(edit, edit == EditViewerExe); });
        connect(row.button, &QToolButton::clicked, this, [this, edit = row.edit] {
            QString file = edit->text();
            if (m_dm.SelectApplicationFile(file))
                edit->setText(file);
            if (edit == EditApplExe)
                UpdateProgramDefaults();
            ValidateProgramPage();
        });
    }
    programs->addLayout(grid);
    programs->addStretch(1);
    EditViewerExe->setEnabled(false);
    BtnViewerExe->setEnabled(false);
    connect(CBViewerExe, &QCheckBox::toggled, this, [this](bool on) {
        EditViewerExe->setEnabled(on);
        BtnViewerExe->setEnabled(on);
        if (PageName() == QLatin1String("ApplExe"))
            ValidateProgramPage();
    });

    QVBoxLayout *paths = addPage(QStringLiteral("DocPath"));
    paths->addWidget(wrappedLabel(QStringLiteral("Dokument-Verzeichnisse. Geben Sie die Verzechnisse an, in denen die Zeichnungen "
                                                 "und Makros gespeichert werden sollen. Verwenden Sie keine Verzeichnisse, die "
                                                 "Leerzeichen enthalten!")));
    auto *pathGrid = new QGridLayout;
    EditPathPrt = new QLineEdit;
    EditPathMac = new QLineEdit;
    BtnPathPrt = megaBrowseButton();
    BtnPathMac = megaBrowseButton();
    pathGrid->addWidget(new QLabel(QStringLiteral("Zeichnungs-Pfad")), 0, 0);
    pathGrid->addWidget(EditPathPrt, 1, 0);
    pathGrid->addWidget(BtnPathPrt, 1, 1);
    pathGrid->addWidget(new QLabel(QStringLiteral("Makro-Pfad")), 2, 0);
    pathGrid->addWidget(EditPathMac, 3, 0);
    pathGrid->addWidget(BtnPathMac, 3, 1);
    paths->addLayout(pathGrid);
    paths->addStretch(1);
    for (QLineEdit *e : {EditPathPrt, EditPathMac})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!e->text().isEmpty())
                CheckFolder(e->text(), true);
            ValidatePathPage();
        });
    const struct { QToolButton *button; QLineEdit *edit; const char *title; } browse[] = {
        {BtnPathPrt, EditPathPrt, "Zeichnungs-Pfad wählen"}, {BtnPathMac, EditPathMac, "Makro-Pfad wählen"}};
    for (const auto &b : browse)
        connect(b.button, &QToolButton::clicked, this, [this, edit = b.edit, title = QString::fromUtf8(b.title)] {
            QString path;
            BrowseForFolder(0, edit->text(), title, path);
            edit->setText(path);
            ValidatePathPage();
        });
}

void TFormMegaCAD::showEvent(QShowEvent *event)
{
    TCadSetupForm::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TFormMegaCAD::FormShow()
{
    m_shown = true;
    DdeIdentifier = QStringLiteral("MegaCAD");
    McadExe = FindPrtProgram();
    QString viewer;
    const QStringList drawings = megaTypeNames(m_dm, QStringLiteral("prt"), &viewer);
    const QStringList macros = megaTypeNames(m_dm, QStringLiteral("mac"), nullptr);
    if (!drawings.isEmpty() && EditViewerExe->text().isEmpty())
        EditViewerExe->setText(viewer);
    CBViewerExe->setChecked(!EditViewerExe->text().isEmpty());
    ComboDoctypePrt->clear();
    ComboDoctypePrt->addItems(drawings);
    ComboDoctypePrt->setCurrentText(drawings.isEmpty() ? QStringLiteral("MegaCAD Zeichnung") : drawings.first());
    ComboDoctypeMac->clear();
    ComboDoctypeMac->addItems(macros);
    ComboDoctypeMac->setCurrentText(macros.isEmpty() ? QStringLiteral("MegaCAD Makro") : macros.first());
    if (McadExe.isEmpty()) {
        LabelApi->setText(QStringLiteral("Auf Ihrem System ist kein MegaCAD registriert."));
    } else if (FileExists(McadExe)) {
        m_icon->setPixmap(ExtractFileIcon(McadExe, 0).pixmap(32, 32));
        EditApplExe->setText(McadExe);
        UpdateProgramDefaults();
        LabelApi->setText(QStringLiteral("Auf Ihrem System wurde eine gültige MegaCAD-Installation gefunden: \r") + McadExe);
    } else {
        LabelApi->setText(QStringLiteral("Auf Ihrem System wurde eine ungültige MegaCAD-Installation gefunden: \rDatei: ") + McadExe
                          + QStringLiteral(" nicht vorhanden."));
        CBCreateMegaCadRegistry->setVisible(true);
    }
    Notebook->setCurrentIndex(0);
    NotebookPageChanged();
}

void TFormMegaCAD::UpdateProgramDefaults()
{
    const QString program = EditApplExe->text();
    McadFolder = program.isEmpty() ? QString() : QFileInfo(program).absolutePath() + u'/';
    if (EditPlotExe->text().isEmpty() && FileExists(McadFolder + QStringLiteral("plot/wplot32.exe")))
        EditPlotExe->setText(McadFolder + QStringLiteral("plot/wplot32.exe"));
    if (EditConvExe->text().isEmpty() && FileExists(McadFolder + QStringLiteral("dwg/wdwg32.exe")))
        EditConvExe->setText(McadFolder + QStringLiteral("dwg/wdwg32.exe"));
}


void TFormMegaCAD::pageChanged()
{
    const QString page = PageName();
    QString value;
    if (page == QLatin1String("ApplName")) {
        ValidateNamePage();
    } else if (page == QLatin1String("ApplExe")) {
        if (EditApplExe->text().isEmpty() && typeValue(ComboDoctypePrt->currentText(), QStringLiteral("APPLEXE"), value, true)) {
            EditApplExe->setText(value);
            UpdateProgramDefaults();
        }
        ValidateProgramPage();
    } else if (page == QLatin1String("DocPath")) {
        if (EditPathPrt->text().isEmpty())
            EditPathPrt->setText(typeValue(ComboDoctypePrt->currentText(), QStringLiteral("DOCPATH"), value)
                                     ? value
                                     : McadFolder + QStringLiteral("prt"));
        if (EditPathMac->text().isEmpty())
            EditPathMac->setText(typeValue(ComboDoctypeMac->currentText(), QStringLiteral("DOCPATH"), value)
                                     ? value
                                     : McadFolder + QStringLiteral("mac"));
        ValidatePathPage();
    }
}

bool TFormMegaCAD::leavingPage()
{
    if (PageName() == QLatin1String("ApplExe"))
        TestDdeIdentifier();
    return true;
}

void TFormMegaCAD::ValidateNamePage()
{
    const bool prt = CBDoctypePrt->isChecked(), mac = CBDoctypeMac->isChecked();
    bool ok = prt || mac;
    if ((prt && ComboDoctypePrt->currentText().isEmpty()) || (mac && ComboDoctypeMac->currentText().isEmpty()))
        ok = false;
    BtnNextPage->setEnabled(ok);
}

void TFormMegaCAD::ValidateProgramPage()
{
    const QString viewer = EditViewerExe->text();
    BtnNextPage->setEnabled(FileExists(EditApplExe->text()) && FileExists(EditPlotExe->text()) && FileExists(EditConvExe->text())
                            && (!CBViewerExe->isChecked() || FileExists(viewer) || viewer.contains(u'{')));
}

void TFormMegaCAD::ValidatePathPage()
{
    BtnOK->setEnabled(CheckFolder(EditPathPrt->text(), false) && CheckFolder(EditPathMac->text(), false));
}

void TFormMegaCAD::programEditExit(QLineEdit *edit, bool viewer)
{
    if (!edit->isModified())
        return;
    edit->setModified(false);
    const QString text = edit->text();
    if (!text.isEmpty() && !FileExists(text) && !(viewer && text.contains(u'{')))
        MessageDlg(QStringLiteral("Programmdatei nicht gefunden."), mtWarning, TMsgDlgButtons{mbOK}, 0);
    if (edit == EditApplExe && FileExists(text))
        UpdateProgramDefaults();
    ValidateProgramPage();
}

bool TFormMegaCAD::TestDdeIdentifier()
{
    const QString program = EditApplExe->text();
    for (;;) {
        if (MessageDlg(QStringLiteral("Test der MegaCAD-Version und Ermittlung des Socket-Dienstes:\rStellen Sie sicher, dass keine "
                                      "MegaCAD-Version gestartet ist. Beenden Sie ggf. MegaCAD, bevor Sie auf OK klicken!"),
                       mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
            != mrOk)
            return false;
        if (serviceAnswers(QStringLiteral("MegaCAD")))
            MessageDlg(QStringLiteral("MegaCAD 2D ist noch gestartet, bitte beenden Sie MegaCAD"), mtWarning, TMsgDlgButtons{mbOK}, 0);
        if (serviceAnswers(QStringLiteral("MegaCAD_3D")))
            MessageDlg(QStringLiteral("MegaCAD 3D ist noch gestartet, bitte beenden Sie MegaCAD"), mtWarning, TMsgDlgButtons{mbOK}, 0);
        bool found = false;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto cursor = onScopeExit([] { QApplication::restoreOverrideCursor(); });
            RunProgram(m_dm, shell::quoteCommandArgument(program), 2);
            pause(5000);
            activateWindow();
            raise();
            // The 2D edition answers first; the 3D edition gets more time.
            if (serviceAnswers(QStringLiteral("MegaCAD"))) {
                DdeIdentifier = QStringLiteral("MegaCAD");
                found = true;
            } else {
                pause(4000);
                if (serviceAnswers(QStringLiteral("MegaCAD_3D"))) {
                    DdeIdentifier = QStringLiteral("MegaCAD_3D");
                    found = true;
                }
            }
        }
        if (found)
            break;
        const int answer = MessageDlg(
            QStringLiteral("Der Socket-Dienst konnte nicht ermittelt werden.\rVerwenden Sie eine 2D oder 3D-Version von MegaCAD?\r"
                           "Klicken Sie auf JA, wenn Sie 2D-MegaCAD verwenden (auch V.6)\rklicken Sie auf NEIN, wenn Sie 3D-MegaCAD "
                           "verwenden (ab V.13)\rOder klicken Sie auf WIEDERHOLEN, um den Test zu wiederholen"),
            mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbRetry}, 0);
        if (answer == mrYes || answer == mrNo) {
            DdeIdentifier = answer == mrYes ? QStringLiteral("MegaCAD") : QStringLiteral("MegaCAD_3D");
            break;
        }
        if (answer != mrRetry)
            return false;
    }
    MessageDlg(QStringLiteral("MegaCAD-Test abgeschlossen.\rDie MegaCAD-Version ") + program
                   + QStringLiteral(" wird mit den Parameter:\rSocket-Dienst=\"") + DdeIdentifier
                   + QStringLiteral("\", Socket-Thema=\"System\" eingerichtet."),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    return true;
}

void TFormMegaCAD::CreateDocumentTypes()
{
    QString version;
    GetFileVersionText(EditApplExe->text(), true, version);
    NewVersion = IsNewMegaCadVersion(version);
    TMcadTypeValues v;
    v.Drawing = CBDoctypePrt->isChecked();
    v.Macro = CBDoctypeMac->isChecked();
    v.DrawingName = ComboDoctypePrt->currentText();
    v.MacroName = ComboDoctypeMac->currentText();
    v.Program = EditApplExe->text();
    v.PlotProgram = EditPlotExe->text();
    v.Converter = EditConvExe->text();
    v.UseViewer = CBViewerExe->isChecked();
    v.Viewer = EditViewerExe->text();
    v.DrawingPath = EditPathPrt->text();
    v.MacroPath = EditPathMac->text();
    v.DdeIdentifier = DdeIdentifier;
    v.DrawingImage = typePicture(QStringLiteral("image-x-generic"));
    v.MacroImage = typePicture(QStringLiteral("text-x-script"));
    CreateMegaCadDocumentTypes(m_dm, v, NewVersion);
    CadSetUp(Cfg.MegaCAD, QStringLiteral("MainMenuMegaCAD"));
}

void TFormMegaCAD::BtnOKClick()
{
    CreateDocumentTypes();
    if (CBCreateMegaCadRegistry->isChecked()
        && !RegisterMegaCadFileType(ComboDoctypePrt->currentText(), shell::quoteCommandArgument(EditApplExe->text())))
        MessageDlg(QStringLiteral("Der MegaCAD-Eintrag in der Registerdatenbank konnte nicht aktualisiert werden. Wahrscheinlich "
                                  "fehlen Ihnen die nötigen Benutzer-Rechte, um Einträge in der Registerdatenbank zu ändern.\r")
                       + AdminCfg.ErrorMessage,
                   mtError, TMsgDlgButtons{mbOK}, 0);
    done(mrOk);
}

void TFormMegaCAD::SetupFromAssistant(const QString &programFile)
{
    CBDoctypePrt->setChecked(true);
    CBDoctypeMac->setChecked(true);
    ComboDoctypePrt->setCurrentText(QStringLiteral("MegaCAD Zeichnung"));
    ComboDoctypeMac->setCurrentText(QStringLiteral("MegaCAD Makro"));
    EditApplExe->setText(programFile);
    UpdateProgramDefaults();
    EditPathPrt->setText(McadFolder + QStringLiteral("prt/"));
    EditPathMac->setText(McadFolder + QStringLiteral("mac/"));
    if (FileExists(programFile) && FileExists(EditPlotExe->text()) && FileExists(EditConvExe->text())) {
        if (MessageDlg(QStringLiteral("Der Einrichtungs-Assistent hat MegaCAD lokalisiert.\rFür die Dokumenttypen \"MegaCAD "
                                      "Zeichnung\" und \"MegaCAD Makro\" werden jetzt die erweiterten Funktionen eingerichtet:\r")
                           + MegaFeatures,
                       mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
            != mrOk)
            return;
        DdeIdentifier = m_dm.ApplTable.Active() && m_dm.ApplTable.fieldText(QStringLiteral("APPLINTERN")).contains(QStringLiteral("3D"))
                            ? QStringLiteral("MegaCAD_3D")
                            : QStringLiteral("MegaCAD");
        m_dm.ApplTable.CheckBrowseMode();
        CreateDocumentTypes();
        return;
    }
    if (MessageDlg(QStringLiteral("Der Einrichtungs-Assistent hat MegaCAD lokalisiert.\rEs wird jetzt der Assistenten für die "
                                  "erweiterten MegaCAD-Funktionen gestartet:\r")
                       + MegaFeatures,
                   mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
        != mrOk)
        return;
    m_dm.ApplTable.CheckBrowseMode();
    ShowModal(*this);
    MessageDlg(QStringLiteral("Die MegaCAD-Einrichtung ist abgeschlossen.\rSie können später weitere MegaCAD-Versionen einrichten. "
                              "Wählen Sie dazu im ")
                   + ProductName
                   + QStringLiteral("-Hauptmenü Ansicht-Optionen den Eintrag Dokumenttyp und dann im Fenster Dokumentyp den "
                                    "Menübefehl \"MegaCAD einrichten\"."),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
}
