// The assistant's pages between start and end: their controls, loading them
// from the settings when a page is shown and storing them on "Weiter".
#include "documents/dialogs/setup/setupassistent.h"
#include "documents/dialogs/setup/registrationpage.h"

#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/regtool.h"
#include "mainwindow/common/adminpass.h"
#include "mainwindow/common/optionen.h"
#include "platform/dialogs/dialoghook.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QWidget *newAssistantPage(QStackedWidget *notebook, const char *name, const QString &heading, QVBoxLayout *&layout)
{
    auto *page = new QWidget(notebook);
    page->setObjectName(QLatin1String(name));
    layout = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("<b>") + heading.toHtmlEscaped() + QStringLiteral("</b>"), page);
    layout->addWidget(title);
    layout->addSpacing(8);
    notebook->addWidget(page);
    return page;
}

QCheckBox *newAssistantBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton *newAssistantButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

void TFormSetupAssistent::buildDocumentPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newAssistantPage(Notebook, "PageDocument", QStringLiteral("Dokument-Einstellungen"), layout);
    EditDefaultFilePath = new QLineEdit(page);
    EditDefaultFilePath->setObjectName(QStringLiteral("EditDefaultFilePath"));
    EditDefaultFileName = new QLineEdit(page);
    EditDefaultFileName->setObjectName(QStringLiteral("EditDefaultFileName"));
    BtnSearchDocPath = newAssistantButton(page, "BtnSearchDocPath", QStringLiteral("..."));
    BtnSearchDocFilename = newAssistantButton(page, "BtnSearchDocFilename", QStringLiteral("..."));
    for (QPushButton *button : {BtnSearchDocPath, BtnSearchDocFilename})
        button->setFixedWidth(32);
    CheckBoxAllowEditFileName =
        newAssistantBox(page, "CheckBoxAllowEditFileName", QStringLiteral("Änderungen der Dateinamen durch den Benutzer zulassen"));
    CheckBoxCreateDocNumber = newAssistantBox(page, "CheckBoxCreateDocNumber", QStringLiteral("Dokumentnummer automatisch festlegen"));
    CheckBoxAllowEditNumber = newAssistantBox(page, "CheckBoxAllowEditNumber", QStringLiteral("Änderungen zulassen"));
    LabelDocNumber = new QLabel(QStringLiteral("Nummer erzeugen"), page);
    LabelDocNumber->setObjectName(QStringLiteral("LabelDocNumber"));
    EditDocNumber = new QLineEdit(page);
    EditDocNumber->setObjectName(QStringLiteral("EditDocNumber"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Dokumentenverzeichnis"), page), 0, 0);
    grid->addWidget(EditDefaultFilePath, 1, 0);
    grid->addWidget(BtnSearchDocPath, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dateinamen erzeugen"), page), 2, 0);
    grid->addWidget(EditDefaultFileName, 3, 0);
    grid->addWidget(BtnSearchDocFilename, 3, 1);
    grid->addWidget(CheckBoxAllowEditFileName, 4, 0, 1, 2);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addWidget(CheckBoxCreateDocNumber);
    auto *number = new QGridLayout;
    number->setContentsMargins(20, 0, 0, 0);
    number->addWidget(CheckBoxAllowEditNumber, 0, 0, 1, 2);
    number->addWidget(LabelDocNumber, 1, 0);
    number->addWidget(EditDocNumber, 1, 1);
    layout->addLayout(number);
    layout->addStretch();

    PopupDocPath = new QMenu(this);
    ActDocPathBrowse = PopupDocPath->addAction(QStringLiteral("Durchsuchen..."));
    ActDocPathMyFiles = PopupDocPath->addAction(QStringLiteral("Ordner \"Dokumente\" des Benutzers"));
    connect(ActDocPathBrowse, &QAction::triggered, this, [this] {
        QString path;
        BrowseForFolder(0, EditDefaultFilePath->text(),
                        QStringLiteral("Wählen Sie bitte das Standard- Dokumentenverzeichnis aus."), path);
        if (!path.isEmpty())
            EditDefaultFilePath->setText(path);
    });
    connect(ActDocPathMyFiles, &QAction::triggered, this,
            [this] { EditDefaultFilePath->setText(QStringLiteral("{OS:MyFiles}/Dokumente/{Doc:Project}/")); });
    PopupDocFilename = new QMenu(this);
    const std::pair<const char *, const char *> patterns[] = {{"Schlüsselnummer", "{Doc:DocID}"},
                                                              {"Nummer", "{Doc:Number}"},
                                                              {"Nummer und Schlüssel", "{Doc:Number}_{Doc:DocID}"},
                                                              {"Name", "{Doc:Name,Validate}"}};
    for (const auto &[caption, pattern] : patterns) {
        const QString text = QString::fromUtf8(pattern);
        connect(PopupDocFilename->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
                [this, text] { EditDefaultFileName->setText(text); });
    }
    PopupDocFilename->addSeparator();
    connect(PopupDocFilename->addAction(QStringLiteral("Hilfe")), &QAction::triggered, this, [this] { showHelp(1991); });
    // The menus open 9 pixels right of and below the button's corner.
    connect(BtnSearchDocPath, &QPushButton::clicked, this,
            [this] { PopupDocPath->popup(BtnSearchDocPath->mapToGlobal(QPoint(9, 9))); });
    connect(BtnSearchDocFilename, &QPushButton::clicked, this,
            [this] { PopupDocFilename->popup(BtnSearchDocFilename->mapToGlobal(QPoint(9, 9))); });
    connect(CheckBoxCreateDocNumber, &QCheckBox::toggled, this, [this] { enableDocNumberControls(); });
}

void TFormSetupAssistent::enableDocNumberControls()
{
    const bool on = CheckBoxCreateDocNumber->isChecked();
    CheckBoxAllowEditNumber->setEnabled(on);
    LabelDocNumber->setEnabled(on);
    EditDocNumber->setEnabled(on);
}

void TFormSetupAssistent::buildDatabasePage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newAssistantPage(Notebook, "PageDatabase", QStringLiteral("Datenbank-Einstellungen"), layout);
    AutoProtokollCB = newAssistantBox(page, "AutoProtokollCB", QStringLiteral("Dokument-Bearbeitung protokollieren"));
    SchreibweiseCB = newAssistantBox(page, "SchreibweiseCB", QStringLiteral("Großschreibung im Feld 'Nummer'"));
    CBLoadAllRecords = newAssistantBox(page, "CBLoadAllRecords", QStringLiteral("Alle Datensätze in den Speicher laden"));
    AnzahlDokCB = newAssistantBox(page, "AnzahlDokCB", QStringLiteral("Anzeige der Dokumentanzahl"));
    CBOptimEnableAct = newAssistantBox(page, "CBOptimEnableAct", QStringLiteral("Menüs aktualisieren"));
    CBOptimShowIcon = newAssistantBox(page, "CBOptimShowIcon", QStringLiteral("Programmsymbole darstellen"));
    for (QCheckBox *box : {AutoProtokollCB, SchreibweiseCB, CBLoadAllRecords, AnzahlDokCB, CBOptimEnableAct, CBOptimShowIcon})
        layout->addWidget(box);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("Voreinstellungen:"), page));
    BtnDBForSingle = newAssistantButton(page, "BtnDBForSingle", QStringLiteral("Einzelarbeitsplatz"));
    BtnDBForNet = newAssistantButton(page, "BtnDBForNet", QStringLiteral("Kleines Netzwerk"));
    BtnDBForBigNet = newAssistantButton(page, "BtnDBForBigNet", QStringLiteral("Großes Netzwerk"));
    auto *presets = new QHBoxLayout;
    for (QPushButton *button : {BtnDBForSingle, BtnDBForNet, BtnDBForBigNet})
        presets->addWidget(button);
    presets->addStretch();
    layout->addLayout(presets);
    layout->addSpacing(12);
    LabelCommonFiles = new QLabel(
        QStringLiteral("Die Einstellungen (admin.ini), die Stoppwortlisten und Error.log liegen im Ordner für "
                       "gemeinsame Dateien \"%1\". Arbeitsplätze, die eine Datenbank auf einem Server teilen, "
                       "teilen auch diesen Ordner: Ihre Zugriffsdatei nennt ihn unter [CommonFiles] als Path, einen "
                       "Ordner, den alle Arbeitsplätze erreichen.")
            .arg(CommonFilesPath()),
        page);
    LabelCommonFiles->setObjectName(QStringLiteral("LabelCommonFiles"));
    LabelCommonFiles->setTextFormat(Qt::PlainText);
    LabelCommonFiles->setWordWrap(true);
    layout->addWidget(LabelCommonFiles);
    layout->addStretch();
    // protocol, upper case in 'Nummer', load all records, document count
    connect(BtnDBForSingle, &QPushButton::clicked, this, [this] { presetDatabase(true, false, true, true); });
    connect(BtnDBForNet, &QPushButton::clicked, this, [this] { presetDatabase(true, true, false, true); });
    connect(BtnDBForBigNet, &QPushButton::clicked, this, [this] { presetDatabase(true, true, false, false); });
}

void TFormSetupAssistent::presetDatabase(bool protocol, bool upper, bool loadAll, bool count)
{
    AutoProtokollCB->setChecked(protocol);
    SchreibweiseCB->setChecked(upper);
    CBLoadAllRecords->setChecked(loadAll);
    AnzahlDokCB->setChecked(count);
    CBOptimEnableAct->setChecked(true);
    CBOptimShowIcon->setChecked(true);
}

void TFormSetupAssistent::buildSecurityPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newAssistantPage(Notebook, "PageSecurity", QStringLiteral("Sicherheit und Administration"), layout);
    auto *group = new QGroupBox(QStringLiteral("Geschützte Funktionen (für den normalen Anwender gesperrt)"), page);
    group->setObjectName(QStringLiteral("GroupSecure"));
    DBToolsCB = newAssistantBox(group, "DBToolsCB", QStringLiteral("Datenbank-Operationen"));
    OptionenLoeschenCB = newAssistantBox(group, "OptionenLoeschenCB", QStringLiteral("Datensätze löschen"));
    FeldStdWerteCB = newAssistantBox(group, "FeldStdWerteCB", QStringLiteral("Dokument-Feldstandardwerte"));
    OptionenSQLCB = newAssistantBox(group, "OptionenSQLCB", QStringLiteral("SQL-Abfragen"));
    LayoutCustomizeCB = newAssistantBox(group, "LayoutCustomizeCB", QStringLiteral("Layout-Einstellungen"));
    OptionenItemsCB = newAssistantBox(group, "OptionenItemsCB", QStringLiteral("Optionen-Auswahllisten"));
    OptionenDokTypCB = newAssistantBox(group, "OptionenDokTypCB", QStringLiteral("Optionen-Dokumenttyp"));
    OptAdminOptCB = newAssistantBox(group, "OptAdminOptCB", QStringLiteral("Optionen-Admin Einstellungen"));
    auto *boxes = new QGridLayout(group);
    const QCheckBox *const locks[] = {DBToolsCB,         OptionenLoeschenCB, FeldStdWerteCB,   OptionenSQLCB,
                                      LayoutCustomizeCB, OptionenItemsCB,    OptionenDokTypCB, OptAdminOptCB};
    for (int i = 0; i < 8; ++i)
        boxes->addWidget(const_cast<QCheckBox *>(locks[i]), i % 4, i / 4);
    layout->addWidget(group);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("Voreinstellungen:"), page));
    BtnAdminForSingle = newAssistantButton(page, "BtnAdminForSingle", QStringLiteral("Einzelarbeitsplatz"));
    BtnAdminForNet = newAssistantButton(page, "BtnAdminForNet", QStringLiteral("Netzwerk"));
    PasswortBtn = newAssistantButton(page, "PasswortBtn", QStringLiteral("&Passwort ändern"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnAdminForSingle);
    buttons->addWidget(BtnAdminForNet);
    buttons->addStretch();
    buttons->addWidget(PasswortBtn);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(BtnAdminForSingle, &QPushButton::clicked, this, [this] { presetSecurity(false); });
    connect(BtnAdminForNet, &QPushButton::clicked, this, [this] { presetSecurity(true); });
    connect(PasswortBtn, &QPushButton::clicked, this, [this] { changeAdminPassword(); });
}

void TFormSetupAssistent::changeAdminPassword()
{
    const auto stored = [] { return AdminCfg.AdminPass + u'|' + AdminPassHash; };
    const QString before = stored();
    ChangeAdminPassword();
    if (stored() != before)
        m_storedKeys.insert(QStringLiteral("Secure/AdminPass"));
}

void TFormSetupAssistent::presetSecurity(bool network)
{
    // A network locks what changes everybody's work; a single workstation
    // locks nothing.
    for (QCheckBox *box : {FeldStdWerteCB, OptionenSQLCB, OptionenDokTypCB, OptAdminOptCB})
        box->setChecked(network);
    for (QCheckBox *box : {DBToolsCB, OptionenLoeschenCB, LayoutCustomizeCB, OptionenItemsCB})
        box->setChecked(false);
    AdminCfg.DefaultForExistingFile = network;
    m_storedKeys.insert(QStringLiteral("Document/DefaultForExistingFile"));
}

void TFormSetupAssistent::buildUserPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newAssistantPage(Notebook, "PageUser", QStringLiteral("Benutzer"), layout);
    RadioGroupAllowUser = new QGroupBox(QStringLiteral("Benutzerverwaltung"), page);
    RadioGroupAllowUser->setObjectName(QStringLiteral("RadioGroupAllowUser"));
    RadioOnlyWinUser =
        new QRadioButton(QStringLiteral("Sicheres System: Nur Benutzer mit ihrem Anmeldenamen am System zulassen"), RadioGroupAllowUser);
    RadioOnlyWinUser->setObjectName(QStringLiteral("RadioOnlyWinUser"));
    RadioAllUsers = new QRadioButton(QStringLiteral("Alle Benutzer zulassen"), RadioGroupAllowUser);
    RadioAllUsers->setObjectName(QStringLiteral("RadioAllUsers"));
    auto *radios = new QVBoxLayout(RadioGroupAllowUser);
    radios->addWidget(RadioOnlyWinUser);
    radios->addWidget(RadioAllUsers);
    layout->addWidget(RadioGroupAllowUser);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("Fehlermeldung"), page));
    EditErrorMessage = new QLineEdit(page);
    EditErrorMessage->setObjectName(QStringLiteral("EditErrorMessage"));
    EditErrorMessage->setMaxLength(TAdminCfgRec::ErrorMessageMaxLength);
    layout->addWidget(EditErrorMessage);
    layout->addStretch();
}

void TFormSetupAssistent::buildLinkPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = newAssistantPage(Notebook, "PageLinks", QStringLiteral("Verknüpfungen"), layout);
    CBRegisterQVP = newAssistantBox(page, "CBRegisterQVP", QStringLiteral("Dateityp \".qvp\" mit Quarvo verknüpfen"));
    CBRegisterQVP->setChecked(true);
    CBAutoStart = newAssistantBox(page, "CBAutoStart", QStringLiteral("Quarvo automatisch ausführen"));
    layout->addWidget(CBRegisterQVP);
    layout->addWidget(CBAutoStart);
    layout->addStretch();
}

void TFormSetupAssistent::loadPage(int page)
{
    const TAdminCfgRec &a = AdminCfg;
    switch (page) {
    case PageDocument: {
        QString folder = a.DefaultFilePath;
        if (folder.isEmpty())
            GetSpecialFolderPath(CSIDL_PERSONAL, folder);
        EditDefaultFilePath->setText(folder);
        EditDefaultFileName->setText(a.DefaultFileName.isEmpty() ? QStringLiteral("{Doc:DocID}") : a.DefaultFileName);
        CheckBoxAllowEditFileName->setChecked(a.AllowEditFilename);
        CheckBoxCreateDocNumber->setChecked(a.CreateDocNumber);
        CheckBoxAllowEditNumber->setChecked(a.AllowEditDocNumber);
        EditDocNumber->setText(a.DefaultDocNumber);
        enableDocNumberControls();
        break;
    }
    case PageProgram:
        ProgramPage->PreparePage();
        break;
    case PageDatabase:
        AutoProtokollCB->setChecked(a.Protocol);
        SchreibweiseCB->setChecked(a.NoUppercase);
        CBLoadAllRecords->setChecked(a.LoadAllRecords);
        AnzahlDokCB->setChecked(a.ShowDocCount);
        CBOptimEnableAct->setChecked(a.EnableAct);
        CBOptimShowIcon->setChecked(a.ShowIcon);
        break;
    case PageSecurity:
        DBToolsCB->setChecked(a.HideDBTools);
        OptionenLoeschenCB->setChecked(a.HideDocDelete);
        FeldStdWerteCB->setChecked(a.HideDocDefaults);
        OptionenSQLCB->setChecked(a.HideSQL);
        LayoutCustomizeCB->setChecked(a.HideLayoutCustomize);
        OptionenItemsCB->setChecked(a.HideItemList);
        OptionenDokTypCB->setChecked(a.HideDoctype);
        OptAdminOptCB->setChecked(a.HideOptions);
        break;
    case PageUser:
        (a.OnlyWinUser ? RadioOnlyWinUser : RadioAllUsers)->setChecked(true);
        EditErrorMessage->setText(a.ErrorMessage);
        break;
    case PageLinks:
        CBAutoStart->setChecked(IsAutoStartSet());
        break;
    default:
        break;
    }
}

bool TFormSetupAssistent::storePage(int page)
{
    // The admin.ini keys of the settings each page stores.
    static const QHash<int, QStringList> pageKeys{
        {PageDocument,
         {QStringLiteral("Document/DefaultFilePath"), QStringLiteral("Document/DefaultFileName"),
          QStringLiteral("Document/AllowEditFilename"), QStringLiteral("Document/CreateDocNumber"),
          QStringLiteral("Document/AllowEditDocNumber"), QStringLiteral("Document/DefaultDocNumber")}},
        {PageDatabase,
         {QStringLiteral("DataBase/Protocol"), QStringLiteral("DataBase/NoUppercase"), QStringLiteral("DataBase/LoadAllRecords"),
          QStringLiteral("DataBase/ShowDocCount"), QStringLiteral("Optimize/EnableAct"), QStringLiteral("Optimize/ShowIcon")}},
        {PageSecurity,
         {QStringLiteral("Secure/HideDBTools"), QStringLiteral("Secure/HideDocDelete"), QStringLiteral("Secure/HideDocDefaults"),
          QStringLiteral("Secure/HideSQL"), QStringLiteral("Secure/HideLayoutCustomize"), QStringLiteral("Secure/HideItemList"),
          QStringLiteral("Secure/HideDoctype"), QStringLiteral("Secure/HideOptions")}},
        {PageUser, {QStringLiteral("Secure/OnlyWinUser"), QStringLiteral("Admin/ErrorMessage")}},
    };
    for (const QString &key : pageKeys.value(page))
        m_storedKeys.insert(key);
    TAdminCfgRec &a = AdminCfg;
    switch (page) {
    case PageDocument:
        a.DefaultFilePath = EditDefaultFilePath->text();
        a.DefaultFileName = EditDefaultFileName->text();
        a.AllowEditFilename = CheckBoxAllowEditFileName->isChecked();
        a.CreateDocNumber = CheckBoxCreateDocNumber->isChecked();
        a.AllowEditDocNumber = CheckBoxAllowEditNumber->isChecked();
        a.DefaultDocNumber = EditDocNumber->text();
        break;
    case PageProgram:
        return ProgramPage->RegisterApplications();
    case PageDatabase:
        a.Protocol = AutoProtokollCB->isChecked();
        a.NoUppercase = SchreibweiseCB->isChecked();
        a.LoadAllRecords = CBLoadAllRecords->isChecked();
        a.ShowDocCount = AnzahlDokCB->isChecked();
        a.EnableAct = CBOptimEnableAct->isChecked();
        a.ShowIcon = CBOptimShowIcon->isChecked();
        break;
    case PageSecurity:
        a.HideDBTools = DBToolsCB->isChecked();
        a.HideDocDelete = OptionenLoeschenCB->isChecked();
        a.HideDocDefaults = FeldStdWerteCB->isChecked();
        a.HideSQL = OptionenSQLCB->isChecked();
        a.HideLayoutCustomize = LayoutCustomizeCB->isChecked();
        a.HideItemList = OptionenItemsCB->isChecked();
        a.HideDoctype = OptionenDokTypCB->isChecked();
        a.HideOptions = OptAdminOptCB->isChecked();
        break;
    case PageUser:
        a.OnlyWinUser = RadioOnlyWinUser->isChecked();
        a.ErrorMessage = EditErrorMessage->text().left(TAdminCfgRec::ErrorMessageMaxLength);
        break;
    case PageLinks:
        writeLinks();
        break;
    default:
        break;
    }
    return true;
}

void TFormSetupAssistent::writeLinks()
{
    const QString program = QCoreApplication::applicationFilePath();
    QStringList failed;
    if (CBRegisterQVP->isChecked() && !RegisterAccessFileType(program, ProductTitle))
        failed << QStringLiteral("Der Dateityp \".qvp\" konnte nicht mit Quarvo verknüpft werden.");
    // Only a registered start is removed: an unticked box leaves none.
    const bool autoStart = CBAutoStart->isChecked();
    if ((autoStart || IsAutoStartSet()) && !SetAutoStart(autoStart, program))
        failed << (autoStart ? QStringLiteral("Der automatische Start von Quarvo konnte nicht eingetragen werden.")
                             : QStringLiteral("Der automatische Start von Quarvo konnte nicht entfernt werden."));
    if (!failed.isEmpty())
        ShowErrorMessage(failed.join(u'\n')
                         + QStringLiteral("\nDie Ordner der Desktop-Einstellungen sind nicht beschreibbar."));
}
