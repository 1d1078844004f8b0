// The general pages of the options dialog: database, optimisation, document,
// e-mail, users, administrator and the developer's action list; how they are
// built, loaded and stored with their checks.
#include "mainwindow/dialogs/options/optionsform.h"
#include "mainwindow/dialogs/options/optionshost.h"
#include "mainwindow/dialogs/options/optionspages.h"
#include "mainwindow/common/optionen.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace options_detail;

namespace {

// "Beschriftung|*.a;*.b|..." as Qt's name filters.
QStringList optionsNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        result << parts.at(i) + QStringLiteral(" (") + QString(parts.at(i + 1)).replace(u';', u' ') + u')';
    return result;
}

QString chooseDatabaseFile(QWidget *parent, const QString &title, const QString &filter, const QString &folder)
{
    QFileDialog dialog(parent, title, folder);
    dialog.setObjectName(QStringLiteral("OpenDialogDatabase"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("qvp"));
    dialog.setNameFilters(optionsNameFilters(filter));
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// The mail lists offer the document's text and date fields.
bool isMailFieldCandidate(const TField &field)
{
    switch (field.DataType()) {
    case ftMemo:
    case ftFmtMemo:
    case ftDateTime:
        return true;
    case ftString:
    case ftWideString:
        return field.Size() > 1;
    default:
        return false;
    }
}

// Field names compare without regard to case. A stored value the list does
// not offer (no document database open, a field gone) stays as an entry of
// its own, so that OK does not clear it.
void selectEntry(QComboBox *box, const QString &text)
{
    int index = box->findText(text, Qt::MatchFixedString);
    if (index < 0 && !text.isEmpty()) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

} // namespace

void TFormOptions::createGeneralPages()
{
    // ---- Database
    QWidget *db = newOptionsPage(this, "Database");
    EditComFiles = newEdit(db, "EditComFiles");
    BtnComFiles = newButton(db, "BtnComFiles", QStringLiteral("..."));
    EditApplDatabase = newEdit(db, "EditApplDatabase");
    BtnApplDatabase = newButton(db, "BtnApplDatabase", QStringLiteral("..."));
    EditDocDatabase = newEdit(db, "EditDocDatabase");
    BtnDocDatabase = newButton(db, "BtnDocDatabase", QStringLiteral("..."));
    CoBoxDefaultDriver = named(new QComboBox(db), "CoBoxDefaultDriver");
    BtnDefaultDriver = newButton(db, "BtnDefaultDriver", QStringLiteral("..."));
    CoBoxDefaultDriver->hide();
    BtnDefaultDriver->hide();
    CBOpenLastDB = newCheckBox(db, "CBOpenLastDB", QStringLiteral("Beim Start die zuletzt geöffneten Datenbanken laden"));
    AutoProtokollCB = newCheckBox(db, "AutoProtokollCB", QStringLiteral("Dokument-Bearbeitung protokollieren"));
    {
        auto *grid = new QGridLayout;
        int row = 0;
        auto line = [&](const QString &caption, QLineEdit *edit, QPushButton *button) {
            grid->addWidget(new QLabel(caption, db), row++, 0, 1, 2);
            grid->addWidget(edit, row, 0);
            grid->addWidget(button, row++, 1);
            button->setFixedWidth(32);
        };
        line(QStringLiteral("Gemeinsame Dateien"), EditComFiles, BtnComFiles);
        line(QStringLiteral("Anwendungsdatenbank"), EditApplDatabase, BtnApplDatabase);
        line(QStringLiteral("Dokumentdatenbank"), EditDocDatabase, BtnDocDatabase);
        auto *layout = new QVBoxLayout(db);
        layout->addWidget(newText(db, QStringLiteral("Standard-Datenbanken dieses Rechners")));
        layout->addLayout(grid);
        layout->addWidget(CBOpenLastDB);
        layout->addWidget(AutoProtokollCB);
        layout->addStretch();
    }
    QStringList drivers;
    ListDatabaseDrivers(drivers);
    CoBoxDefaultDriver->addItems(drivers);
    connect(BtnComFiles, &QPushButton::clicked, this, [this] {
        QString path;
        BrowseForFolder(0, EditComFiles->text(), QStringLiteral("Pfad gemeinsame Dateien wählen"), path);
        EditComFiles->setText(path);
        EditComFiles->setModified(true);
    });
    connect(BtnApplDatabase, &QPushButton::clicked, this, [this] {
        const QString file = chooseDatabaseFile(
            this, QStringLiteral("Anwendungsdatenbank wählen"),
            QStringLiteral("Anwendungsdatenbank|*.qvp;appl.db|Zugriffsdatei (*.qvp)|*.qvp|Anwendungsdatenbank (appl.db)|appl.db"),
            CommonFilesPath() + QStringLiteral("appl/"));
        if (!file.isEmpty()) {
            EditApplDatabase->setText(file);
            EditApplDatabase->setModified(true);
        }
    });
    connect(BtnDocDatabase, &QPushButton::clicked, this, [this] {
        const QString file = chooseDatabaseFile(
            this, QStringLiteral("Dokumentdatenbank wählen"),
            QStringLiteral("Dokumentdatenbank|*.qvp;document.db|Zugriffsdatei (*.qvp)|*.qvp|Dokumentdatenbank (document.db)|document.db"),
            CommonArchivePath());
        if (!file.isEmpty()) {
            EditDocDatabase->setText(file);
            EditDocDatabase->setModified(true);
        }
    });

    // ---- Optimize
    QWidget *opt = newOptionsPage(this, "Optimize");
    CBOptimEnableAct = newCheckBox(opt, "CBOptimEnableAct", QStringLiteral("Menüs aktualisieren"));
    CBOptimShowIcon = newCheckBox(opt, "CBOptimShowIcon", QStringLiteral("Programmsymbole darstellen"));
    AnzahlDokCB = newCheckBox(opt, "AnzahlDokCB", QStringLiteral("Anzeige der Dokumentanzahl"));
    CBOptimPrjPreselect = newCheckBox(opt, "CBOptimPrjPreselect", QStringLiteral("Projekte vorselektieren"));
    CBOptimAllowAllProjects =
        newCheckBox(opt, "CBOptimAllowAllProjects", QStringLiteral("Abfrage 'Alle Projekte' zulassen"));
    SchreibweiseCB = newCheckBox(opt, "SchreibweiseCB", QStringLiteral("Großschreibung im Feld 'Nummer'"));
    CBLoadAllRecords = newCheckBox(opt, "CBLoadAllRecords", QStringLiteral("Alle Datensätze in den Speicher laden"));
    {
        auto *layout = new QVBoxLayout(opt);
        for (QWidget *w : {static_cast<QWidget *>(CBOptimEnableAct), static_cast<QWidget *>(CBOptimShowIcon),
                           static_cast<QWidget *>(AnzahlDokCB), static_cast<QWidget *>(CBOptimPrjPreselect)})
            layout->addWidget(w);
        auto *indented = new QHBoxLayout;
        indented->addSpacing(20);
        indented->addWidget(CBOptimAllowAllProjects);
        layout->addLayout(indented);
        layout->addWidget(SchreibweiseCB);
        layout->addWidget(CBLoadAllRecords);
        layout->addStretch();
    }
    connect(CBOptimPrjPreselect, &QCheckBox::clicked, this, [this] { enableProjectControls(); });

    // ---- Document
    QWidget *doc = newOptionsPage(this, "Document");
    EditDefaultFilePath = newEdit(doc, "EditDefaultFilePath");
    BtnSearchDocPath = newButton(doc, "BtnSearchDocPath", QStringLiteral("..."));
    EditDefaultFileName = newEdit(doc, "EditDefaultFileName");
    BtnSearchDocFilename = newButton(doc, "BtnSearchDocFilename", QStringLiteral("..."));
    CBAllowEditFileName = newCheckBox(doc, "CBAllowEditFileName", QStringLiteral("Änderungen der Dateinamen zulassen"));
    CBDefaultForExistingFile =
        newCheckBox(doc, "CBDefaultForExistingFile", QStringLiteral("Vorgabe gilt auch für bestehende Dateien"));
    CheckBoxCreateDocNumber =
        newCheckBox(doc, "CheckBoxCreateDocNumber", QStringLiteral("Dokumentnummer automatisch festlegen"));
    CheckBoxAllowEditNumber = newCheckBox(doc, "CheckBoxAllowEditNumber", QStringLiteral("Änderungen zulassen"));
    LabelDocNumber = named(new QLabel(QStringLiteral("Nummer erzeugen"), doc), "LabelDocNumber");
    EditDocNumber = newEdit(doc, "EditDocNumber");
    CoBoxScanDoctype = named(new QComboBox(doc), "CoBoxScanDoctype");
    {
        auto *grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("Dokumentenverzeichnis"), doc), 0, 0, 1, 2);
        grid->addWidget(EditDefaultFilePath, 1, 0);
        grid->addWidget(BtnSearchDocPath, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Dateinamen erzeugen"), doc), 2, 0, 1, 2);
        grid->addWidget(EditDefaultFileName, 3, 0);
        grid->addWidget(BtnSearchDocFilename, 3, 1);
        BtnSearchDocPath->setFixedWidth(32);
        BtnSearchDocFilename->setFixedWidth(32);
        auto *number = new QGroupBox(QStringLiteral("Dokumentnummer"), doc);
        auto *numberLayout = new QGridLayout(number);
        numberLayout->addWidget(CheckBoxCreateDocNumber, 0, 0, 1, 2);
        numberLayout->addWidget(CheckBoxAllowEditNumber, 1, 0, 1, 2);
        numberLayout->addWidget(LabelDocNumber, 2, 0);
        numberLayout->addWidget(EditDocNumber, 2, 1);
        auto *scan = new QHBoxLayout;
        scan->addWidget(new QLabel(QStringLiteral("Scanner- Dokumenttyp"), doc));
        scan->addWidget(CoBoxScanDoctype, 1);
        auto *layout = new QVBoxLayout(doc);
        layout->addLayout(grid);
        layout->addWidget(CBAllowEditFileName);
        layout->addWidget(CBDefaultForExistingFile);
        layout->addWidget(number);
        layout->addLayout(scan);
        layout->addStretch();
    }
    PopupDocPath = new QMenu(this);
    PopupDocPath->addAction(QStringLiteral("Durchsuchen..."), this, [this] {
        QString path;
        BrowseForFolder(0, EditDefaultFilePath->text(),
                        QStringLiteral("Wählen Sie bitte das Standard- Dokumentenverzeichnis aus."), path);
        EditDefaultFilePath->setText(path);
    });
    PopupDocPath->addAction(QStringLiteral("Ordner \"Dokumente\" des Benutzers"), this, [this] {
        EditDefaultFilePath->setText(QStringLiteral("{OS:MyFiles}\\Dokumente\\{Doc:Project}\\"));
    });
    PopupDocFilename = new QMenu(this);
    const std::pair<const char *, const char *> patterns[] = {
        {"Schlüsselnummer", "{Doc:DocID}"},
        {"Nummer", "{Doc:Number}"},
        {"Nummer und Schlüssel", "{Doc:Number}_{Doc:DocID}"},
        {"Name", "{Doc:Name,Validate}"},
    };
    for (const auto &[caption, pattern] : patterns)
        PopupDocFilename->addAction(QString::fromUtf8(caption), this,
                                    [this, p = QLatin1String(pattern)] { EditDefaultFileName->setText(p); });
    PopupDocFilename->addAction(QStringLiteral("Hilfe"), this, [] { ShowHelpContext(1991); });
    connect(BtnSearchDocPath, &QPushButton::clicked, this,
            [this] { PopupDocPath->popup(BtnSearchDocPath->mapToGlobal(QPoint(9, 9))); });
    connect(BtnSearchDocFilename, &QPushButton::clicked, this,
            [this] { PopupDocFilename->popup(BtnSearchDocFilename->mapToGlobal(QPoint(9, 9))); });
    connect(CheckBoxCreateDocNumber, &QCheckBox::clicked, this, [this] { enableDocNumberControls(); });
    connect(CBAllowEditFileName, &QCheckBox::clicked, this, [this] { enableFileNameControls(); });

    // ---- eMail
    QWidget *mail = newOptionsPage(this, "eMail");
    CoBoxMailFrom = named(new QComboBox(mail), "CoBoxMailFrom");
    CoBoxMailTo = named(new QComboBox(mail), "CoBoxMailTo");
    CoBoxMailSubject = named(new QComboBox(mail), "CoBoxMailSubject");
    CoBoxMailXMailer = named(new QComboBox(mail), "CoBoxMailXMailer");
    CoBoxMailClient = named(new QComboBox(mail), "CoBoxMailClient");
    CoBoxSaveFormat = named(new QComboBox(mail), "CoBoxSaveFormat");
    CoBoxSaveFormat->addItems({QStringLiteral("(Anderes)"), QStringLiteral(".eml"), QStringLiteral(".txt / .htm")});
    LabelOtherSaveFormat = new QLabel(QStringLiteral("And&eres"), mail);
    EditOtherSaveFormat = newEdit(mail, "EditOtherSaveFormat");
    LabelOtherSaveFormat->setBuddy(EditOtherSaveFormat);
    {
        auto *fields = new QGroupBox(QStringLiteral("Dokumentfelder für importierte E-Mails"), mail);
        auto *form = new QFormLayout(fields);
        const std::pair<const char *, QComboBox *> rows[] = {
            {"&Von", CoBoxMailFrom}, {"&An", CoBoxMailTo}, {"&Betreff", CoBoxMailSubject},
            {"&X-Mailer", CoBoxMailXMailer}, {"&Mail-Client", CoBoxMailClient}};
        for (const auto &[caption, box] : rows)
            form->addRow(QString::fromUtf8(caption), box);
        auto *format = new QGroupBox(QStringLiteral("Speichern"), mail);
        auto *formatForm = new QFormLayout(format);
        formatForm->addRow(QStringLiteral("&Dateiformat"), CoBoxSaveFormat);
        formatForm->addRow(LabelOtherSaveFormat, EditOtherSaveFormat);
        auto *layout = new QVBoxLayout(mail);
        layout->addWidget(createMailServerGroup(mail));
        layout->addWidget(fields);
        layout->addWidget(format);
        layout->addStretch();
    }
    connect(CoBoxSaveFormat, &QComboBox::currentIndexChanged, this, [this] { enableSaveFormatControls(); });

    // ---- User
    QWidget *user = newOptionsPage(this, "User");
    SicheresSysCB = newCheckBox(user, "SicheresSysCB", QStringLiteral("Sicheres System"));
    UsersMemo = named(new QPlainTextEdit(user), "UsersMemo");
    UserHilfeBtn = newButton(user, "UserHilfeBtn", QStringLiteral("&Hilfe"));
    {
        auto *layout = new QVBoxLayout(user);
        layout->addWidget(SicheresSysCB);
        layout->addWidget(new QLabel(QStringLiteral("Registrierte Benutzer:"), user));
        layout->addWidget(UsersMemo, 1);
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(UserHilfeBtn);
        layout->addLayout(row);
    }
    connect(UsersMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            UsersMemoChanged = true;
    });
    connect(UserHilfeBtn, &QPushButton::clicked, this, [] { ShowHelpContext(1940); });

    // ---- Admin
    QWidget *admin = newOptionsPage(this, "Admin");
    auto *locks = new QGroupBox(QStringLiteral("Geschützte Funktionen (für den Anwender gesperrt)"), admin);
    DBToolsCB = newCheckBox(locks, "DBToolsCB", QStringLiteral("Datenbank-Operationen"));
    FeldStdWerteCB = newCheckBox(locks, "FeldStdWerteCB", QStringLiteral("Dokument-Feldstandardwerte"));
    LayoutCustomizeCB = newCheckBox(locks, "LayoutCustomizeCB", QStringLiteral("Layout-Einstellungen"));
    OptionenDokTypCB = newCheckBox(locks, "OptionenDokTypCB", QStringLiteral("Optionen-Dokumenttyp"));
    OptionenLoeschenCB = newCheckBox(locks, "OptionenLoeschenCB", QStringLiteral("Datensätze löschen"));
    OptionenSQLCB = newCheckBox(locks, "OptionenSQLCB", QStringLiteral("SQL-Abfragen"));
    OptionenItemsCB = newCheckBox(locks, "OptionenItemsCB", QStringLiteral("Optionen-Auswahllisten"));
    OptAdminEinstellungenCB =
        newCheckBox(locks, "OptAdminEinstellungenCB", QStringLiteral("Optionen-Admin Einstellungen"));
    {
        auto *grid = new QGridLayout(locks);
        const QCheckBox *order[] = {DBToolsCB, FeldStdWerteCB, LayoutCustomizeCB, OptionenDokTypCB,
                                    OptionenLoeschenCB, OptionenSQLCB, OptionenItemsCB, OptAdminEinstellungenCB};
        for (int i = 0; i < 8; ++i)
            grid->addWidget(const_cast<QCheckBox *>(order[i]), i % 4, i / 4);
    }
    EditErrorMessage = newEdit(admin, "EditErrorMessage");
    EditErrorMessage->setMaxLength(TAdminCfgRec::ErrorMessageMaxLength);
    PasswortBtn = newButton(admin, "PasswortBtn", QStringLiteral("&Passwort ändern"));
    BtnOpenErrorLog = newButton(admin, "BtnOpenErrorLog", QStringLiteral("&Logdatei"));
    AdminHilfeBtn = newButton(admin, "AdminHilfeBtn", QStringLiteral("&Hilfe"));
    {
        auto *layout = new QVBoxLayout(admin);
        layout->addWidget(locks);
        layout->addWidget(new QLabel(QStringLiteral("Fehlermeldung"), admin));
        layout->addWidget(EditErrorMessage);
        auto *row = new QHBoxLayout;
        row->addWidget(PasswortBtn);
        row->addWidget(BtnOpenErrorLog);
        row->addStretch();
        row->addWidget(AdminHilfeBtn);
        layout->addLayout(row);
        layout->addStretch();
    }
    connect(PasswortBtn, &QPushButton::clicked, this, [] { ChangeAdminPassword(); });
    connect(BtnOpenErrorLog, &QPushButton::clicked, this, [this] {
        if (ShowErrorLog() == mrYes)
            BtnOpenErrorLog->setEnabled(false);
    });
    connect(AdminHilfeBtn, &QPushButton::clicked, this, [] { ShowHelpContext(21); });

    // ---- AdminSecure (the developer's page)
    QWidget *secure = newOptionsPage(this, "AdminSecure");
    CheckListBoxAction = named(new QListWidget(secure), "CheckListBoxAction");
    CheckListBoxAction->setSortingEnabled(true);
    BtnSecureActionInfo = newButton(secure, "BtnSecureActionInfo", QStringLiteral("BtnSecureActionInfo"));
    {
        auto *layout = new QVBoxLayout(secure);
        layout->addWidget(CheckListBoxAction, 1);
        layout->addWidget(BtnSecureActionInfo, 0, Qt::AlignLeft);
    }
    connect(BtnSecureActionInfo, &QPushButton::clicked, this, [this] {
        const QListWidgetItem *line = CheckListBoxAction->currentItem();
        if (line && line->isSelected())
            MessageDlg(line->data(Qt::UserRole).toString(), mtInformation, TMsgDlgButtons{mbOK}, 0);
    });
}

void TFormOptions::fillActionList()
{
    TOptionsHost *host = TOptionsHostScope::Current();
    if (!host)
        return;
    QSet<QString> present;
    for (int i = 0; i < CheckListBoxAction->count(); ++i)
        present.insert(CheckListBoxAction->item(i)->text());
    const auto actions = host->ListActions();
    for (const auto &[line, action] : actions) {
        if (present.contains(line))
            continue;
        present.insert(line);
        auto *item = new QListWidgetItem(line);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, action);
        CheckListBoxAction->addItem(item);
    }
}

void TFormOptions::fillMailFieldLists()
{
    QStringList fields{QString()};
    TQuery &q = m_dm.DokSQL;
    if (q.Active())
        for (int i = 0; i < q.FieldCount(); ++i) {
            const TField &f = *q.Fields(i);
            const QString name = f.FieldName();
            if (!isMailFieldCandidate(f) || IsSystemDocumentField(name)
                || name.compare(QLatin1String("TEMPLATE"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("APPLNAME"), Qt::CaseInsensitive) == 0)
                continue;
            fields << name;
        }
    for (QComboBox *box : {CoBoxMailFrom, CoBoxMailTo, CoBoxMailSubject, CoBoxMailXMailer, CoBoxMailClient}) {
        box->clear();
        box->addItems(fields);
    }
    CoBoxScanDoctype->clear();
    CoBoxScanDoctype->addItem(QString());
    if (m_dm.DatabaseAppl.Connected()) {
        try {
            TQuery types(&m_dm.DatabaseAppl);
            types.SQL = QStringList{QStringLiteral("SELECT APPLNAME FROM APPL ORDER BY APPLNAME")};
            types.Open();
            for (types.First(); !types.Eof(); types.Next())
                CoBoxScanDoctype->addItem(types.Fields(0)->AsString().trimmed());
        } catch (const Exception &) {
            // Without the type table the list offers the empty entry only.
        }
    }
}

void TFormOptions::enableDocNumberControls()
{
    const bool on = CheckBoxCreateDocNumber->isChecked();
    CheckBoxAllowEditNumber->setEnabled(on);
    LabelDocNumber->setEnabled(on);
    EditDocNumber->setEnabled(on);
    if (!on)
        CheckBoxAllowEditNumber->setChecked(true);
}

void TFormOptions::enableFileNameControls()
{
    const bool editable = CBAllowEditFileName->isChecked();
    if (editable)
        CBDefaultForExistingFile->setChecked(false);
    CBDefaultForExistingFile->setEnabled(!editable);
}

void TFormOptions::enableProjectControls()
{
    const bool preselect = CBOptimPrjPreselect->isChecked();
    if (!preselect)
        CBOptimAllowAllProjects->setChecked(true);
    CBOptimAllowAllProjects->setEnabled(preselect);
}

void TFormOptions::enableSaveFormatControls()
{
    const bool other = CoBoxSaveFormat->currentIndex() == 0;
    LabelOtherSaveFormat->setEnabled(other);
    EditOtherSaveFormat->setEnabled(other);
}

void TFormOptions::loadGeneralPages()
{
    const TAdminCfgRec &a = AdminCfg;
    EditDefaultFilePath->setText(a.DefaultFilePath);
    EditDefaultFileName->setText(a.DefaultFileName);
    {
        const QSignalBlocker quiet(CheckBoxCreateDocNumber);
        CheckBoxCreateDocNumber->setChecked(a.CreateDocNumber);
    }
    CheckBoxAllowEditNumber->setChecked(a.AllowEditDocNumber);
    EditDocNumber->setText(a.DefaultDocNumber);
    enableDocNumberControls();
    CBAllowEditFileName->setChecked(a.AllowEditFilename);
    CBDefaultForExistingFile->setChecked(a.DefaultForExistingFile);
    enableFileNameControls();
    selectEntry(CoBoxScanDoctype, a.ScanDoctype);
    CoBoxDefaultDriver->setCurrentIndex(CoBoxDefaultDriver->findText(a.DefaultDbDriver, Qt::MatchFixedString));
    CBOpenLastDB->setChecked(Cfg.OpenLastDB);
    for (const auto &[edit, value] : {std::pair{EditComFiles, DefaultCfg.CommonFilesPath},
                                      std::pair{EditApplDatabase, DefaultCfg.ApplDbFile},
                                      std::pair{EditDocDatabase, DefaultCfg.DocDbFile}}) {
        edit->setText(value);
        edit->setModified(false);
    }
    AutoProtokollCB->setChecked(a.Protocol);
    AnzahlDokCB->setChecked(a.ShowDocCount);
    SchreibweiseCB->setChecked(a.NoUppercase);
    CBLoadAllRecords->setChecked(a.LoadAllRecords);
    CBOptimEnableAct->setChecked(a.EnableAct);
    CBOptimShowIcon->setChecked(a.ShowIcon);
    CBOptimPrjPreselect->setChecked(a.PrjPreselect);
    CBOptimAllowAllProjects->setChecked(a.AllowAllProjects);
    enableProjectControls();
    UsersMemo->setPlainText(DecodeText(m_dm.UserList));
    UsersMemoChanged = false;
    BtnOpenErrorLog->setEnabled(FileExists(CommonFilesPath() + QStringLiteral("Error.log")));
    SicheresSysCB->setChecked(a.OnlyWinUser);
    DBToolsCB->setChecked(a.HideDBTools);
    FeldStdWerteCB->setChecked(a.HideDocDefaults);
    LayoutCustomizeCB->setChecked(a.HideLayoutCustomize);
    OptionenDokTypCB->setChecked(a.HideDoctype);
    OptionenLoeschenCB->setChecked(a.HideDocDelete);
    OptionenSQLCB->setChecked(a.HideSQL);
    OptionenItemsCB->setChecked(a.HideItemList);
    OptAdminEinstellungenCB->setChecked(a.HideOptions);
    EditErrorMessage->setText(a.ErrorMessage);
    selectEntry(CoBoxMailFrom, a.FieldFrom);
    selectEntry(CoBoxMailTo, a.FieldTo);
    selectEntry(CoBoxMailSubject, a.FieldSubject);
    selectEntry(CoBoxMailXMailer, a.FieldMailer);
    selectEntry(CoBoxMailClient, a.FieldClient);
    CoBoxSaveFormat->setCurrentIndex(a.SaveFormat <= 2 ? a.SaveFormat : 1);
    EditOtherSaveFormat->setText(a.SaveFormatEx);
    enableSaveFormatControls();
    loadMailServerControls();
}

void TFormOptions::storeDocumentPage()
{
    TAdminCfgRec &a = AdminCfg;
    if (!EditDefaultFilePath->text().isEmpty()) {
        a.DefaultFilePath = EditDefaultFilePath->text();
    } else {
        MessageDlg(QStringLiteral("Die Angabe des Dokumentenverzeichnisses ist unvollständig"), mtWarning,
                   TMsgDlgButtons{mbOK}, 0);
        checkFailed(QStringLiteral("Document"), EditDefaultFilePath);
    }
    if (CheckBoxCreateDocNumber->isChecked() && EditDocNumber->text().isEmpty()) {
        CheckBoxCreateDocNumber->setChecked(false);
        enableDocNumberControls();
    }
    a.DefaultFileName = EditDefaultFileName->text();
    a.CreateDocNumber = CheckBoxCreateDocNumber->isChecked();
    a.AllowEditDocNumber = CheckBoxAllowEditNumber->isChecked();
    a.DefaultDocNumber = EditDocNumber->text();
    a.AllowEditFilename = CBAllowEditFileName->isChecked();
    a.DefaultForExistingFile = CBDefaultForExistingFile->isChecked();
    const bool counterInName = ContainsCounterMacro(a.DefaultFileName) || ContainsCounterMacro(a.DefaultFilePath)
                               || (a.DefaultFileName.contains(QLatin1String("{doc:number"), Qt::CaseInsensitive)
                                   && ContainsCounterMacro(a.DefaultDocNumber));
    if (a.DefaultForExistingFile && counterInName) {
        const int answer = MessageDlg(
            QStringLiteral("Die Option \"Vorgabe gilt auch für bestehende Dateien\" kann nicht aktiviert werden, weil "
                           "der Dateiname mit einer Aufzählungsvariablen (z.B. ReadIdentNo) generiert wird."),
            mtWarning, mbOKCancel, 0);
        if (answer == mrOk) {
            CBDefaultForExistingFile->setChecked(false);
            a.DefaultForExistingFile = false;
        } else {
            checkFailed(QStringLiteral("Document"), CBDefaultForExistingFile);
        }
    }
    a.ScanDoctype = CoBoxScanDoctype->currentText();
    a.DefaultDbDriver = CoBoxDefaultDriver->currentText();
    a.Protocol = AutoProtokollCB->isChecked();
    a.ShowDocCount = AnzahlDokCB->isChecked();
    a.NoUppercase = SchreibweiseCB->isChecked();
    a.LoadAllRecords = CBLoadAllRecords->isChecked();
}

void TFormOptions::storeGeneralPages()
{
    TAdminCfgRec &a = AdminCfg;
    a.EnableAct = CBOptimEnableAct->isChecked();
    a.ShowIcon = CBOptimShowIcon->isChecked();
    a.PrjPreselect = CBOptimPrjPreselect->isChecked();
    a.AllowAllProjects = CBOptimAllowAllProjects->isChecked();
    a.OnlyWinUser = SicheresSysCB->isChecked();
    a.HideDBTools = DBToolsCB->isChecked();
    a.HideDocDefaults = FeldStdWerteCB->isChecked();
    a.HideLayoutCustomize = LayoutCustomizeCB->isChecked();
    a.HideDoctype = OptionenDokTypCB->isChecked();
    a.HideDocDelete = OptionenLoeschenCB->isChecked();
    a.HideSQL = OptionenSQLCB->isChecked();
    a.HideItemList = OptionenItemsCB->isChecked();
    a.HideOptions = OptAdminEinstellungenCB->isChecked();
    a.ErrorMessage = EditErrorMessage->text().left(TAdminCfgRec::ErrorMessageMaxLength);
    a.FieldFrom = CoBoxMailFrom->currentText();
    a.FieldTo = CoBoxMailTo->currentText();
    a.FieldSubject = CoBoxMailSubject->currentText();
    a.FieldMailer = CoBoxMailXMailer->currentText();
    a.FieldClient = CoBoxMailClient->currentText();
    a.SaveFormat = quint8(qMax(0, CoBoxSaveFormat->currentIndex()));
    a.SaveFormatEx = EditOtherSaveFormat->text();
    if (a.SaveFormat == 0 && (a.SaveFormatEx.size() < 2 || !a.SaveFormatEx.startsWith(u'.'))) {
        MessageDlg(QStringLiteral("Das EMail-Dateiformat ist ungültig."), mtWarning, TMsgDlgButtons{mbOK, mbHelp},
                   1962);
        checkFailed(QStringLiteral("eMail"), EditOtherSaveFormat);
    }
    storeMailServerControls();
    Cfg.OpenLastDB = CBOpenLastDB->isChecked();
}

bool TFormOptions::checkDatabasePage()
{
    if (EditComFiles->isModified()) {
        const QString folder = EditComFiles->text();
        if (folder.isEmpty() || !DirectoryExists(folder)) {
            MessageDlg(QStringLiteral("Das Verzeichnis \"Gemeinsame Dateien\" ist nicht vorhanden"), mtWarning,
                       TMsgDlgButtons{mbOK}, 0);
            checkFailed(QStringLiteral("Database"), EditComFiles);
            return false;
        }
    }
    // A workstation that opened its databases through an access file does
    // not use the embedded defaults: left as they were, they are not checked.
    const auto used = [](const QLineEdit *edit, const QString &stored, const QString &open) {
        return edit->isModified() || edit->text() != stored || !IsQvpFile(open);
    };
    const QString appl = EditApplDatabase->text();
    if (used(EditApplDatabase, DefaultCfg.ApplDbFile, CurrCfg.ApplDbFile) && !IsDatabaseLocation(appl, QStringLiteral("appl"))) {
        MessageDlg(QStringLiteral("Die Anwendungsdatenbank ist nicht vorhanden"), mtWarning,
                   TMsgDlgButtons{mbOK, mbHelp}, 1912);
        checkFailed(QStringLiteral("Database"), EditApplDatabase);
        return false;
    }
    const QString docDb = EditDocDatabase->text();
    if (used(EditDocDatabase, DefaultCfg.DocDbFile, CurrCfg.DocDbFile) && !IsDatabaseLocation(docDb, QStringLiteral("document"))) {
        MessageDlg(QStringLiteral("Die Dokumentdatenbank ist nicht vorhanden"), mtWarning,
                   TMsgDlgButtons{mbOK, mbHelp}, 1911);
        checkFailed(QStringLiteral("Database"), EditDocDatabase);
        return false;
    }
    return true;
}

void TFormOptions::storeDatabasePage()
{
    // checkDatabasePage has passed.
    if (EditComFiles->isModified()) {
        const QString before = CurrCfg.CommonFilesPath;
        DefaultCfg.CommonFilesPath = IncludeTrailingPathDelimiter(EditComFiles->text());
        CurrCfg.CommonFilesPath = DefaultCfg.CommonFilesPath;
        EditComFiles->setModified(false);
        // The full-text index reads its lists from the common folder: the
        // new one gets those of the old folder (or the shipped ones). A list
        // that is nowhere was missing before too; one that cannot be written
        // there is told.
        QStringList failed;
        for (const QString &line : ProvideFullTextLists(CurrCfg.CommonFilesPath, before))
            if (line.startsWith(QLatin1String("Datei konnte nicht angelegt werden")))
                failed << line;
        if (!failed.isEmpty()) {
            const QString message = QStringLiteral("Die Listen des Volltextindex (stopword.lst, ftiext.lst) fehlen im "
                                                   "Verzeichnis \"Gemeinsame Dateien\" \"%1\"; ohne sie werden "
                                                   "Dateiinhalte nicht richtig indiziert. Kopieren Sie die Listen "
                                                   "dorthin.\n\n%2")
                                        .arg(CurrCfg.CommonFilesPath, failed.join(u'\n'));
            writeErrorLogQuietly(message);
            MessageDlg(message, mtWarning, TMsgDlgButtons{mbOK}, 0);
        }
    }
    const QString appl = EditApplDatabase->text();
    if (IsQvpFile(appl) && EditApplDatabase->isModified() && appl.compare(EditDocDatabase->text(), Qt::CaseInsensitive) != 0
        && AccessFileNamesDatabase(appl, QStringLiteral("DocDB")))
        MessageDlg(QStringLiteral("Die Standard-Anwendungsdatenbank \"%1\" beinhaltet auch den Zugriff auf die "
                                  "Dokumentdatenbank. Die Einstellung der Standard-Dokumentdatenbank wird ignoriert.")
                       .arg(appl),
                   mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 219);
    DefaultCfg.ApplDbFile = appl;
    EditApplDatabase->setModified(false);
    DefaultCfg.DocDbFile = EditDocDatabase->text();
    if (UsersMemoChanged) {
        QString text = UsersMemo->toPlainText();
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        m_dm.UserList = text.toUtf8();
        try {
            WriteTextFile(m_dm.UsersListPath(), text);
            UsersMemoChanged = false;
        } catch (const Exception &e) {
            MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
            checkFailed(QStringLiteral("User"), UsersMemo);
        }
    }
}
