// The new-database wizard's pages and navigation (see dbnew.h).
#include "foundation/dialogs/admin/dbnew.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "platform/db/firebird.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char *const DbNewPageNames[] = {"Main", "Driver", "UserName", "FileName", "Params", "SyncDBEx", "InfoCreateRDBMS", "Finish"};

int dbNewPageHelp(const QString &page)
{
    static const struct { const char *page; int topic; } topics[] = {
        {"Main", 12000}, {"Driver", 12051}, {"UserName", 12101}, {"FileName", 12151},
        {"Params", 12201}, {"SyncDBEx", 12270}, {"InfoCreateRDBMS", 12251}, {"Finish", 12301}};
    for (const auto &t : topics)
        if (page == QLatin1String(t.page))
            return t.topic;
    return 0;
}

QString quotedForSql(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

QLabel *dbNewWrappedLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return label;
}

QString personalFolder()
{
    QString path = QDir::homePath();
    GetSpecialFolderPath(CSIDL_PERSONAL, path);
    return IncludeTrailingPathDelimiter(path);
}

} // namespace

QStringList NewDatabaseStatement(const QString &databaseName, int userChoice, const QString &user,
                                 int passwordChoice, const QString &password)
{
    QStringList lines{QStringLiteral("CREATE DATABASE ") + quotedForSql(databaseName)};
    if (userChoice == 2) {
        QString line = QStringLiteral("USER ") + quotedForSql(user);
        if (passwordChoice == 1)
            line += QStringLiteral(" PASSWORD ") + quotedForSql(password);
        lines << line;
    }
    return lines;
}

QString TFormDbNew::DriverHint(const QString &driver)
{
    const QString tables = QStringLiteral(
        "-Tabellen:\rLokale Tabellen werden ohne Datenbankserver direkt angesprochen. Die Datenbank ist "
        "netzwerkfähig, die Auswertung findet aber auf den Arbeitsplatzrechnern statt.\rSie können diesen "
        "Treiber ohne weitere Systemvoraussetzungen verwenden.");
    if (driver == QLatin1String("PARADOX"))
        return QStringLiteral("Paradox") + tables;
    if (driver == QLatin1String("DBASE"))
        return QStringLiteral("DBase") + tables;
    if (driver == QLatin1String("FOXPRO"))
        return QStringLiteral("FoxPro") + tables;
    const auto server = [](const QString &name, const QString &server, const QString &installed) {
        return QStringLiteral("Datenbank auf ") + name + QStringLiteral(
                   " SQL-Server:\rWählen Sie dieses Format, um die Datenbank für den ") + server
            + QStringLiteral("-Server zu erstellen.\r\rSie können diesen Treiber nur verwenden, wenn Sie den ")
            + installed + QStringLiteral(" installiert haben.");
    };
    if (driver == QLatin1String("INTRBASE"))
        return server(QStringLiteral("INTERBASE"), QStringLiteral("Interbase"), QStringLiteral("Interbase-Server"));
    if (driver == QLatin1String("MSSQL"))
        return server(QStringLiteral("Microsoft"), QStringLiteral("Microsoft"), QStringLiteral("Microsoft SQL-Server"));
    for (const char *name : {"ORACLE", "INFORMIX", "DB2", "SYBASE"})
        if (driver == QLatin1String(name))
            return server(driver, driver, driver + QStringLiteral(" SQL-Server"));
    return QStringLiteral(
        "RDBMS oder ODBC-Datenbank:\rWählen Sie dieses Format, um die Datenbank für einen SQL-Server oder eine "
        "ODBC-Datenquelle zu erstellen.\r\rSie können diesen Treiber nur verwenden, wenn Sie die entsprechende "
        "Datenbanksoftware (z.B. den SQL-Server) installiert haben und der Treiber die erforderlichen Funktionen bietet.");
}

std::function<int(const QString &)> TFormDbNew::DriveTypeOfPath = [](const QString &path) {
    return GetDriveTypeOfPath(path);
};

TFormDbNew::TFormDbNew(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormDbNew"));
    setWindowTitle(QStringLiteral("Neue Datenbank"));
    DatabaseNew.DatabaseName = QStringLiteral("QVP_TempNewDB");
    buildPages();

    // Creation.
    DocDbOpen = m_dm.DokSQL.Active();
    ApplDbOpen = m_dm.ApplTable.Active();
    ListBoxType->setCurrentRow(dntDocument);
    ListBoxTypeClick();
    m_saveDir = personalFolder();
    showPage(QStringLiteral("Main"));
    afterPageChange();

    fillDriverList(false);
    const QString openDriver = m_dm.DatabaseDoc.DriverName == QLatin1String("STANDARD")
                                   ? QStringLiteral("PARADOX") : m_dm.DatabaseDoc.DriverName;
    const auto found = ListBoxDriver->findItems(openDriver, Qt::MatchFixedString);
    ListBoxDriver->setCurrentItem(DocDbOpen && !found.isEmpty() ? found.constFirst() : ListBoxDriver->item(0));
    ListBoxDriverClick();

    QString machine;
    GetFileMachineName(CommonFilesPath(), machine);
    CoBoxServer->setCurrentText(machine);
}

TFormDbNew::~TFormDbNew() = default;

void TFormDbNew::buildPages()
{
    auto *outer = new QVBoxLayout(this);
    Notebook = new QStackedWidget;
    Notebook->setObjectName(QStringLiteral("Notebook"));
    outer->addWidget(Notebook, 1);
    QWidget *pages[8];
    for (int i = 0; i < 8; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QLatin1String(DbNewPageNames[i]));
        Notebook->addWidget(pages[i]);
    }

    // Main
    auto *main = new QVBoxLayout(pages[0]);
    main->addWidget(new QLabel(QStringLiteral("Was möchten Sie erstellen?")));
    ListBoxType = new QListWidget;
    ListBoxType->setObjectName(QStringLiteral("ListBoxType"));
    ListBoxType->addItems({QStringLiteral("Dokumentdatenbank"), QStringLiteral("Anwendungsdatenbank"),
                           QStringLiteral("Synchrondatenbank"), QStringLiteral("Verknüpfung")});
    ListBoxType->setFixedHeight(ListBoxType->sizeHintForRow(0) * 4 + 2 * ListBoxType->frameWidth() + 4);
    main->addWidget(ListBoxType);
    LabelHint = dbNewWrappedLabel(QStringLiteral("LabelHint"));
    main->addWidget(LabelHint);
    main->addStretch();
    connect(ListBoxType, &QListWidget::currentRowChanged, this, [this] { ListBoxTypeClick(); });
    connect(ListBoxType, &QListWidget::itemDoubleClicked, this, [this] { ListBoxTypeDblClick(); });

    // Driver
    auto *driver = new QVBoxLayout(pages[1]);
    driver->addWidget(new QLabel(QStringLiteral("Datenbanktreiber:")));
    ListBoxDriver = new QListWidget;
    ListBoxDriver->setObjectName(QStringLiteral("ListBoxDriver"));
    ListBoxDriver->setContextMenuPolicy(Qt::ActionsContextMenu);
    MPopupDriverList_AllDriver = new QAction(QStringLiteral("Alle Treiber anzeigen"), ListBoxDriver);
    MPopupDriverList_AllDriver->setObjectName(QStringLiteral("MPopupDriverList_AllDriver"));
    MPopupDriverList_AllDriver->setCheckable(true);
    ListBoxDriver->addAction(MPopupDriverList_AllDriver);
    driver->addWidget(ListBoxDriver);
    driver->addSpacing(12);
    LabelDriverHint = dbNewWrappedLabel(QStringLiteral("LabelDriverHint"));
    driver->addWidget(LabelDriverHint);
    driver->addStretch();
    connect(ListBoxDriver, &QListWidget::currentRowChanged, this, [this] { ListBoxDriverClick(); });
    connect(ListBoxDriver, &QListWidget::itemDoubleClicked, this, [this] { BtnNextClick(); });
    connect(MPopupDriverList_AllDriver, &QAction::toggled, this, [this](bool on) { AllDriversToggled(on); });

    // UserName
    auto *user = new QVBoxLayout(pages[2]);
    const auto radioGroup = [this](const QString &name, const QString &title, const QStringList &items,
                                   QButtonGroup *&group) {
        auto *box = new QGroupBox(title);
        box->setObjectName(name);
        auto *layout = new QVBoxLayout(box);
        group = new QButtonGroup(box);
        for (int i = 0; i < items.size(); ++i) {
            auto *button = new QRadioButton(items.at(i));
            group->addButton(button, i);
            layout->addWidget(button);
        }
        return box;
    };
    RadioGroupUserName = radioGroup(QStringLiteral("RadioGroupUserName"), QStringLiteral("Datenbank-&Benutzername"),
                                    {QStringLiteral("Keiner"), QStringLiteral("Quarvo-Benutzernamen verwenden"),
                                     QStringLiteral("Konstanter Benutzername:"),
                                     QStringLiteral("Abfrage (Login) beim Öffnen der Datenbank")},
                                    UserNameChoices);
    EditConstUserName = new QLineEdit;
    EditConstUserName->setObjectName(QStringLiteral("EditConstUserName"));
    RadioGroupUserName->layout()->addWidget(EditConstUserName);
    RadioGroupPassword = radioGroup(QStringLiteral("RadioGroupPassword"), QStringLiteral("&Passwort"),
                                    {QStringLiteral("Keines"), QStringLiteral("Konstantes Passwort:")}, PasswordChoices);
    EditConstPassword = new QLineEdit;
    EditConstPassword->setObjectName(QStringLiteral("EditConstPassword"));
    EditConstPassword->setEchoMode(QLineEdit::Password);
    RadioGroupPassword->layout()->addWidget(EditConstPassword);
    user->addWidget(RadioGroupUserName);
    user->addWidget(RadioGroupPassword);
    user->addStretch();
    connect(UserNameChoices, &QButtonGroup::idClicked, this, [this] { RadioGroupUserNameClick(); });
    connect(PasswordChoices, &QButtonGroup::idClicked, this, [this] { RadioGroupUserNameClick(); });

    // FileName
    auto *file = new QFormLayout(pages[3]);
    LabelDbCaption = new QLabel(QStringLiteral("Archiv-&Name:"));
    EditDbCaption = new QLineEdit;
    EditDbCaption->setObjectName(QStringLiteral("EditDbCaption"));
    LabelDbCaption->setBuddy(EditDbCaption);
    file->addRow(LabelDbCaption, EditDbCaption);
    LabelQvpFile = new QLabel(QStringLiteral("&Quarvo-Zugriffsdatei (*.qvp)"));
    EditQvpFile = new QLineEdit;
    EditQvpFile->setObjectName(QStringLiteral("EditQvpFile"));
    LabelQvpFile->setBuddy(EditQvpFile);
    BtnQvpFile = new QPushButton(QStringLiteral("..."));
    BtnQvpFile->setObjectName(QStringLiteral("BtnQvpFile"));
    auto *qvpRow = new QHBoxLayout;
    qvpRow->addWidget(EditQvpFile, 1);
    qvpRow->addWidget(BtnQvpFile);
    file->addRow(LabelQvpFile, qvpRow);
    LabelServer = new QLabel(QStringLiteral("&Server"));
    CoBoxServer = new QComboBox;
    CoBoxServer->setObjectName(QStringLiteral("CoBoxServer"));
    CoBoxServer->setEditable(true);
    LabelServer->setBuddy(CoBoxServer);
    file->addRow(LabelServer, CoBoxServer);
    LabelDatabaseName = new QLabel(QStringLiteral("&Datenbank"));
    EditDatabaseName = new QLineEdit;
    EditDatabaseName->setObjectName(QStringLiteral("EditDatabaseName"));
    LabelDatabaseName->setBuddy(EditDatabaseName);
    file->addRow(LabelDatabaseName, EditDatabaseName);
    CBEditParams = new QCheckBox(QStringLiteral("Datenbank-&Parameter bearbeiten"));
    CBEditParams->setObjectName(QStringLiteral("CBEditParams"));
    file->addRow(QString(), CBEditParams);
    connect(EditDbCaption, &QLineEdit::textChanged, this, [this] { editDbCaptionChange(); });
    connect(EditQvpFile, &QLineEdit::textChanged, this, [this] { editFileChange(); });
    connect(EditDatabaseName, &QLineEdit::textChanged, this, [this] { editFileChange(); });
    connect(CoBoxServer, &QComboBox::currentTextChanged, this, [this] { editFileChange(); });
    connect(BtnQvpFile, &QPushButton::clicked, this, [this] { BtnQvpFileClick(); });

    // Params
    auto *params = new QVBoxLayout(pages[4]);
    params->addWidget(new QLabel(QStringLiteral("Datenbank-Parameter:")));
    MemoParams = new QPlainTextEdit;
    MemoParams->setObjectName(QStringLiteral("MemoParams"));
    MemoParams->setLineWrapMode(QPlainTextEdit::NoWrap);
    params->addWidget(MemoParams, 1);
    BtnParamsUndo = new QPushButton(QStringLiteral("&Rückgängig"));
    BtnParamsUndo->setObjectName(QStringLiteral("BtnParamsUndo"));
    params->addWidget(BtnParamsUndo, 0, Qt::AlignLeft);
    connect(MemoParams, &QPlainTextEdit::modificationChanged, BtnParamsUndo, &QWidget::setEnabled);
    connect(BtnParamsUndo, &QPushButton::clicked, this, [this] { BtnParamsUndoClick(); });

    // SyncDBEx
    auto *sync = new QVBoxLayout(pages[5]);
    CBSyncRunWithoutNet = new QCheckBox(QStringLiteral("Synchrondatenbank ist vom Netzwerk unabhängig"));
    CBSyncRunWithoutNet->setObjectName(QStringLiteral("CBSyncRunWithoutNet"));
    sync->addWidget(CBSyncRunWithoutNet);
    QLabel *syncText = dbNewWrappedLabel(QStringLiteral("LabelSyncRunWithoutNet"));
    syncText->setText(QStringLiteral("Die gemeinsamen Dateien und die Anwendungsdatenbank werden mitkopiert, so dass "
                                     "die Synchrondatenbank ohne Netzwerk arbeiten kann."));
    sync->addWidget(syncText);
    sync->addStretch();

    // InfoCreateRDBMS
    auto *info = new QVBoxLayout(pages[6]);
    LabelError = dbNewWrappedLabel(QStringLiteral("LabelError"));
    LabelError->setForegroundRole(QPalette::Highlight);
    info->addWidget(LabelError);
    LabelInfoCreateRDBMS = dbNewWrappedLabel(QStringLiteral("LabelInfoCreateRDBMS"));
    info->addWidget(LabelInfoCreateRDBMS, 1);

    // Finish
    auto *finish = new QVBoxLayout(pages[7]);
    LabelInfoCreateDB = dbNewWrappedLabel(QStringLiteral("LabelInfoCreateDB"));
    finish->addWidget(LabelInfoCreateDB);
    CBCopyData = new QCheckBox(QStringLiteral("Datensätze &kopieren"));
    CBCopyData->setObjectName(QStringLiteral("CBCopyData"));
    finish->addWidget(CBCopyData);
    LabelCopyData = dbNewWrappedLabel(QStringLiteral("LabelCopyData"));
    LabelCopyData->setText(QStringLiteral("Die Datensätze der geöffneten Datenbank werden in die neue Datenbank kopiert."));
    finish->addWidget(LabelCopyData);
    CBLoginDatabaseNew = new QCheckBox(QStringLiteral("Datenbank-L&ogin"));
    CBLoginDatabaseNew->setObjectName(QStringLiteral("CBLoginDatabaseNew"));
    finish->addWidget(CBLoginDatabaseNew);
    LabelLoginDatabaseNew = dbNewWrappedLabel(QStringLiteral("LabelLoginDatabaseNew"));
    LabelLoginDatabaseNew->setText(QStringLiteral("Beim Erstellen der Datenbank nach Benutzername und Passwort fragen."));
    finish->addWidget(LabelLoginDatabaseNew);
    finish->addStretch();
    BtnFinish = new QPushButton(QStringLiteral("&Fertigstellen"));
    BtnFinish->setObjectName(QStringLiteral("BtnFinish"));
    finish->addWidget(BtnFinish, 0, Qt::AlignRight);
    connect(BtnFinish, &QPushButton::clicked, this, [this] { BtnFinishClick(); });

    // Buttons
    auto *buttons = new QHBoxLayout;
    const auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnHelp = button("BtnHelp", QStringLiteral("&Überblick"));
    BtnPrev = button("BtnPrev", QStringLiteral("<<  &Zurück"));
    BtnNext = button("BtnNext", QStringLiteral("&Weiter  >>"));
    BtnCancel = button("BtnCancel", QStringLiteral("&Abbrechen"));
    BtnClose = button("BtnClose", QStringLiteral("&Schließen"));
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    for (QPushButton *b : {BtnPrev, BtnNext, BtnCancel, BtnClose})
        buttons->addWidget(b);
    BtnClose->hide();
    outer->addLayout(buttons);
    connect(BtnPrev, &QPushButton::clicked, this, [this] { BtnPrevClick(); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 400);
}

QString TFormDbNew::ActivePage() const
{
    return Notebook->currentWidget()->objectName();
}

int TFormDbNew::UserNameChoice() const { return UserNameChoices->checkedId(); }
int TFormDbNew::PasswordChoice() const { return PasswordChoices->checkedId(); }

void TFormDbNew::SetUserNameChoice(int choice)
{
    if (QAbstractButton *b = UserNameChoices->button(choice))
        b->setChecked(true);
    RadioGroupUserNameClick();
}

void TFormDbNew::SetPasswordChoice(int choice)
{
    if (QAbstractButton *b = PasswordChoices->button(choice))
        b->setChecked(true);
    RadioGroupUserNameClick();
}

void TFormDbNew::showPage(const QString &name)
{
    if (QWidget *page = Notebook->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        Notebook->setCurrentWidget(page);
}

void TFormDbNew::afterPageChange()
{
    const int index = Notebook->currentIndex();
    BtnPrev->setEnabled(index > 0);
    BtnNext->setEnabled(index < Notebook->count() - 1 && BtnNext->isEnabled());
    BtnCancel->show();
    BtnClose->hide();
}

// ---------------------------------------------------------------------------
// Type and driver

void TFormDbNew::ListBoxTypeClick()
{
    DbType = ListBoxType->currentRow();
    bool next = true;
    QString hint;
    switch (DbType) {
    case dntDocument:
        hint = DocDbOpen ? QStringLiteral("Erstellt eine neue Dokumentdatenbank (Archiv) mit den Einstellungen der geöffneten Datenbank.")
                         : QStringLiteral("Erstellt neue Dokumentdatenbank (Archiv) mit Standard-Datenfeldern.");
        break;
    case dntApplication:
        hint = QStringLiteral("Erstellt eine neue Anwendungsdatenbank.");
        break;
    case dntSync:
        if (!DocDbOpen) {
            hint = QStringLiteral("Eine Synchrondatenbank kann nicht erstellt werden, solange kein Archiv geöffnen ist.");
            next = false;
        } else if (!m_dm.DokSQL.Active() || m_dm.DokSQL.RecordCount() == 0) {
            hint = QStringLiteral("Eine Synchrondatenbank kann jetzt nicht erstellt werden, weil die aktuelle Suche des "
                                  "geöffneten Archivs leer ist.");
            next = false;
        } else {
            hint = QStringLiteral("Erstellt eine synchrone Datenbank mit den Dokumenten der aktuellen Suche. Mit "
                                  "diesem Typ können Sie z.B. ausgewählte Dokumente auf ein Notebook auslagern und "
                                  "später wieder mit dem Netzwerk synchronisieren.");
        }
        break;
    case dntLink:
        next = DocDbOpen;
        hint = DocDbOpen ? QStringLiteral("Erstellt eine Verknüpfung (*.qvp) für den schnellen Zugriff auf die derzeit geöffneten Datenbanken.")
                         : QStringLiteral("Eine Verknüpfung kann nicht erstellt werden, solange kein Archiv geöffnen ist.");
        break;
    default:
        next = false;
    }
    BtnNext->setEnabled(next);
    LabelHint->setText(hint);
    LabelHint->setVisible(!hint.isEmpty());
}

void TFormDbNew::ListBoxTypeDblClick()
{
    if (DbType == dntLink) {
        if (!DocDbOpen)
            return;
        const QString name = chooseQvpFile(QString());
        if (!name.isEmpty())
            WriteLinkFile(name);
        return;
    }
    if (BtnNext->isEnabled())
        BtnNextClick();
}

void TFormDbNew::fillDriverList(bool all)
{
    QStringList engine;
    ListBdeDrivers(engine);
    QStringList shown;
    if (all) {
        shown = engine;
    } else {
        shown << QStringLiteral("PARADOX");
        for (const char *name : {"INTRBASE", "MSSQL", "ORACLE", "INFORMIX", "DB2", "SYBASE"})
            if (engine.indexOf(QLatin1String(name)) > 0)
                shown << QLatin1String(name);
    }
    const QString current = ListBoxDriver->currentItem() ? ListBoxDriver->currentItem()->text() : QString();
    const QSignalBlocker block(ListBoxDriver);
    ListBoxDriver->clear();
    ListBoxDriver->addItems(shown);
    const auto found = ListBoxDriver->findItems(current, Qt::MatchFixedString);
    if (!found.isEmpty())
        ListBoxDriver->setCurrentItem(found.constFirst());
    const int rows = std::min<int>(int(shown.size()), 8);
    ListBoxDriver->setFixedHeight(ListBoxDriver->sizeHintForRow(0) * rows + 2 * ListBoxDriver->frameWidth() + 4);
}

void TFormDbNew::AllDriversToggled(bool on)
{
    if (on) {
        const int answer = MessageDlg(
            QStringLiteral("Wählen Sie nur einen anderen Datenbanktreiber, wenn Sie sicher sind, dass der Treiber alle "
                           "benötigten Funktionen unterstützt. Testen Sie die neue Datenbank!\rMöchten Sie jetzt die "
                           "Liste aller installierten Treiber anzeigen?"),
            mtWarning, {mbYes, mbNo}, 0);
        if (answer != mrYes) {
            const QSignalBlocker block(MPopupDriverList_AllDriver);
            MPopupDriverList_AllDriver->setChecked(false);
            return;
        }
    }
    fillDriverList(on);
    ListBoxDriverClick();
}

void TFormDbNew::ListBoxDriverClick()
{
    const QListWidgetItem *item = ListBoxDriver->currentItem();
    if (!item) {
        DriverName.clear();
        DefaultTableDriver.clear();
        LabelDriverHint->clear();
        if (ActivePage() == QLatin1String("Driver"))
            BtnNext->setEnabled(false);
        return;
    }
    const QString driver = item->text();
    const bool tables = driver == QLatin1String("PARADOX") || driver == QLatin1String("DBASE")
                        || driver == QLatin1String("FOXPRO");
    DriverName = tables ? QStringLiteral("STANDARD") : driver;
    DefaultTableDriver = tables ? driver : QString();
    SetUserNameChoice(tables ? 0 : 2);
    SetPasswordChoice(tables ? 0 : 1);
    LabelDriverHint->setText(DriverHint(driver).replace(u'\r', u'\n'));
    if (ActivePage() == QLatin1String("Driver"))
        BtnNext->setEnabled(true);
}

void TFormDbNew::RadioGroupUserNameClick()
{
    const int choice = UserNameChoice();
    EditConstUserName->setEnabled(choice == 2);
    LoginOnOpen = choice == 3;
    RadioGroupPassword->setEnabled(choice == 1 || choice == 2);
    EditConstPassword->setEnabled(RadioGroupPassword->isEnabled() && PasswordChoice() == 1);
}

// ---------------------------------------------------------------------------
// Navigation

void TFormDbNew::BtnNextClick()
{
    Stay = false;
    const QString page = ActivePage();
    if (page == QLatin1String("Main"))
        leaveMain();
    else if (page == QLatin1String("Driver"))
        leaveDriver();
    else if (page == QLatin1String("FileName"))
        leaveFileName();
    else if (page == QLatin1String("Params"))
        leaveParams();
    if (Stay || PagesAhead.isEmpty())
        return;
    const QString next = PagesAhead.takeFirst();
    PagesBehind.prepend(page);
    showPage(next);
    BtnNext->setEnabled(true);
    afterPageChange();
    if (next == QLatin1String("Driver"))
        ListBoxDriverClick();
    else if (next == QLatin1String("UserName"))
        RadioGroupUserNameClick();
    else if (next == QLatin1String("FileName"))
        enterFileName();
    else if (next == QLatin1String("Params"))
        enterParams();
    else if (next == QLatin1String("SyncDBEx"))
        CBSyncRunWithoutNet->setChecked(true);
    else if (next == QLatin1String("InfoCreateRDBMS"))
        enterInfoCreateRDBMS();
    else if (next == QLatin1String("Finish"))
        enterFinish();
}

void TFormDbNew::BtnPrevClick()
{
    if (PagesBehind.isEmpty())
        return;
    PagesAhead.prepend(ActivePage());
    showPage(PagesBehind.takeFirst());
    BtnNext->setEnabled(true);
    afterPageChange();
    if (ActivePage() == QLatin1String("Main"))
        ListBoxTypeClick();
    else if (ActivePage() == QLatin1String("FileName"))
        editFileChange();
}

void TFormDbNew::BtnHelpClick()
{
    ShowHelpContext(dbNewPageHelp(ActivePage()));
}

// ---------------------------------------------------------------------------
// Page steps

void TFormDbNew::leaveMain()
{
    if (DbType == dntSync && !m_dm.DokSQL.Active()) {
        MessageDlg(QStringLiteral("Eine Synchrondatenbank kann nicht erstellt werden, weil die Dokumentdatenbank "
                                  "geschlossen ist.\nÖffnen Sie bitte zuerst eine Dokumentdatenbank.\n")
                       + AdminCfg.ErrorMessage,
                   mtInformation, {mbOK, mbHelp}, 514);
        Stay = true;
        return;
    }
    BtnFinish->setEnabled(true);
    PagesAhead = DbType == dntLink ? QStringList{QStringLiteral("FileName"), QStringLiteral("Finish")}
                                   : QStringList{QStringLiteral("Driver")};
    switch (DbType) {
    case dntDocument:
        m_saveDir = CommonArchivePath();
        break;
    case dntApplication:
        m_saveDir = CommonFilesPath() + QStringLiteral("appl/");
        break;
    default:
        m_saveDir = personalFolder();
    }
    const bool copy = (DbType == dntDocument && DocDbOpen) || (DbType == dntApplication && ApplDbOpen);
    CBCopyData->setVisible(copy);
    LabelCopyData->setVisible(copy);
    LabelDbCaption->setText(DbType == dntApplication ? QString()
                            : DbType == dntLink      ? QStringLiteral("Name der Verknüpfung")
                                                     : QStringLiteral("Archiv-Name"));
    EditDbCaption->clear();
    EditQvpFile->clear();
    EditDatabaseName->clear();
}

void TFormDbNew::leaveDriver()
{
    if (DriverName == QLatin1String("STANDARD") && DefaultTableDriver == QLatin1String("PARADOX"))
        PagesAhead = {QStringLiteral("FileName"), QStringLiteral("Finish")};
    else
        PagesAhead = {QStringLiteral("UserName"), QStringLiteral("FileName"), QStringLiteral("InfoCreateRDBMS"),
                      QStringLiteral("Finish")};
}

void TFormDbNew::enterFileName()
{
    const bool caption = DbType != dntApplication;
    LabelDbCaption->setVisible(caption);
    EditDbCaption->setVisible(caption);
    if (DbType == dntApplication && EditQvpFile->text().isEmpty())
        EditQvpFile->setText(CommonFilesPath() + QStringLiteral("appl/"));
    const bool server = DbType != dntLink && DriverName != QLatin1String("STANDARD");
    for (QWidget *w : {static_cast<QWidget *>(LabelServer), static_cast<QWidget *>(CoBoxServer),
                       static_cast<QWidget *>(LabelDatabaseName), static_cast<QWidget *>(EditDatabaseName)})
        w->setVisible(server);
    const bool params = DbType != dntLink;
    CBEditParams->setVisible(params);
    if (!params)
        CBEditParams->setChecked(false);
    EditQvpFile->setModified(false);
    editFileChange();
    (caption ? EditDbCaption : EditQvpFile)->setFocus();
}

void TFormDbNew::editDbCaptionChange()
{
    if (EditQvpFile->isModified())
        return;
    QString name;
    MakeValidFileName(EditDbCaption->text(), true, name);
    EditQvpFile->setText(IncludeTrailingPathDelimiter(m_saveDir) + name + QStringLiteral(".qvp"));
}

void TFormDbNew::editFileChange()
{
    if (ActivePage() != QLatin1String("FileName"))
        return;
    const QString qvp = EditQvpFile->text();
    const bool ok = qvp.endsWith(QLatin1String(".qvp"), Qt::CaseInsensitive) && IsValidFileName(qvp)
                    && !ExtractFileName(qvp).startsWith(u'.')
                    && (CoBoxServer->isHidden() || !CoBoxServer->currentText().trimmed().isEmpty())
                    && (EditDatabaseName->isHidden() || IsValidFileName(EditDatabaseName->text()));
    BtnNext->setEnabled(ok);
}

void TFormDbNew::BtnQvpFileClick()
{
    const QString name = chooseQvpFile(EditQvpFile->text());
    if (!name.isEmpty()) {
        EditQvpFile->setText(name);
        EditQvpFile->setModified(true);
    }
}

QString TFormDbNew::chooseQvpFile(const QString &preset)
{
    QFileDialog dialog(this, QStringLiteral("Datenbank-Zugriffsdatei"), m_saveDir);
    dialog.setObjectName(QStringLiteral("SaveDlgQvp"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("qvp"));
    dialog.setNameFilter(QStringLiteral("Zugriffsdatei (*.qvp)"));
    if (!ExtractFileName(preset).isEmpty() && !preset.endsWith(u'/'))
        dialog.selectFile(preset);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TFormDbNew::leaveFileName()
{
    const QString qvp = EditQvpFile->text();
    if (DbType != dntLink && QFileInfo::exists(qvp)) {
        MessageDlg(QStringLiteral("Die Datei ") + qvp
                       + QStringLiteral(" ist bereits vorhanden. Geben Sie bitte einen anderen Dateinamen an."),
                   mtError, {mbOK}, 0);
        EditQvpFile->setFocus();
        Stay = true;
        return;
    }
    DbFolder = IncludeTrailingPathDelimiter(ChangeFileExt(qvp, QString()));
    if (DbType == dntLink)
        return;
    if (DirectoryExists(DbFolder) && DbFolder != m_madeFolder
        && MessageDlg(QStringLiteral("Das Archiv-Verzeichnis ") + DbFolder
                          + QStringLiteral(" ist bereits vorhanden. Möchten Sie das Verzeichnis verwenden?"),
                      mtConfirmation, {mbYes, mbNo}, 0)
               != mrYes) {
        EditQvpFile->setFocus();
        Stay = true;
        return;
    }
    buildDbParams();
    const qsizetype finish = PagesAhead.indexOf(QStringLiteral("Finish"));
    if (CBEditParams->isChecked() && finish >= 0) {
        if (!PagesAhead.contains(QStringLiteral("Params")))
            PagesAhead.insert(finish, QStringLiteral("Params"));
    } else if (!CBEditParams->isChecked()) {
        PagesAhead.removeAll(QStringLiteral("Params"));
    }
    // A copy made on this computer from a database on the network can take
    // the application database and the shared files along: from a shared
    // folder onto a fixed disk, from a database server onto any disk of this
    // computer (fixed, removable or in memory).
    const int copyDrive = DriveTypeOfPath(qvp);
    const bool fromShare = copyDrive == 3 && DriveTypeOfPath(CurrCfg.DocDbFile) == 4;
    const bool fromServer = m_dm.DatabaseDoc.onServer() && (copyDrive == 2 || copyDrive == 3 || copyDrive == 6);
    if (DbType == dntSync && (fromShare || fromServer)) {
        SyncExtraPage = true;
        if (!PagesAhead.contains(QStringLiteral("SyncDBEx"))) {
            qsizetype at = PagesAhead.indexOf(QStringLiteral("InfoCreateRDBMS"));
            if (at < 0)
                at = PagesAhead.indexOf(QStringLiteral("Finish"));
            PagesAhead.insert(at < 0 ? PagesAhead.size() : at, QStringLiteral("SyncDBEx"));
        }
    }
    if (DirectoryExists(DbFolder))
        return;
    if (ForceDirectories(DbFolder))
        m_madeFolder = DbFolder;   // back here again, it is not someone else's folder
    else
        MessageDlg(QStringLiteral("Archiv-Verzeichnis \"") + DbFolder + QStringLiteral("\" konnte nicht erstellt werden.")
                       + QStringLiteral("Legen Sie das Verzeichnis bitte an, bevor Sie fortfahren."),
                   mtError, {mbOK}, 0);
}

void TFormDbNew::buildDbParams()
{
    GetDriverParams(DriverName, false, DbParams);
    const auto set = [this](const QString &name, const QString &value) {
        for (QString &line : DbParams)
            if (line.section(u'=', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                line = name + u'=' + value;
                return true;
            }
        return false;
    };
    const auto has = [this](const QString &name) {
        for (const QString &line : std::as_const(DbParams))
            if (line.section(u'=', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (DriverName == QLatin1String("STANDARD"))
        set(QStringLiteral("DEFAULT DRIVER"), DefaultTableDriver);
    const QString password = PasswordChoice() == 1 && RadioGroupPassword->isEnabled() ? EditConstPassword->text() : QString();
    const QString user = UserNameChoice() == 1   ? QStringLiteral("{Self:UserName}")
                         : UserNameChoice() == 2 ? EditConstUserName->text()
                                                 : QString();
    const QString userKey = has(QStringLiteral("USERNAME")) ? QStringLiteral("USERNAME")
                            : has(QStringLiteral("USER NAME")) ? QStringLiteral("USER NAME")
                                                               : QString();
    if (!userKey.isEmpty()) {
        set(userKey, user);
        if (!set(QStringLiteral("PASSWORD"), password))
            DbParams << QStringLiteral("PASSWORD=") + password;
    }
    QString location = DbFolder;
    if (!EditDatabaseName->isHidden())
        location = (CoBoxServer->isHidden() ? QString() : CoBoxServer->currentText().trimmed() + u':')
                   + EditDatabaseName->text();
    if (!location.isEmpty())
        for (const char *key : {"PATH", "SERVER NAME", "DATABASE NAME"})
            if (has(QLatin1String(key))) {
                set(QLatin1String(key), location);
                break;
            }
}

void TFormDbNew::enterParams()
{
    MemoParams->setPlainText(DbParams.join(u'\n'));
    MemoParams->document()->setModified(false);
    BtnParamsUndo->setEnabled(false);
}

void TFormDbNew::leaveParams()
{
    if (MemoParams->document()->isModified()) {
        DbParams.clear();
        for (const QString &line : MemoParams->toPlainText().split(u'\n'))
            if (!line.trimmed().isEmpty())
                DbParams << line;
    }
}

void TFormDbNew::BtnParamsUndoClick()
{
    if (MessageDlg(QStringLiteral("Änderungen verwerfen?"), mtConfirmation, {mbYes, mbNo}, 0) == mrYes)
        enterParams();
}

void TFormDbNew::enterInfoCreateRDBMS()
{
    LabelError->clear();
    LabelError->setToolTip(QString());
    if (m_dm.DokSQL.Active() && m_dm.DatabaseDoc.DriverName == DriverName && tryCreateSqlDatabase()) {
        BtnNextClick();
        return;
    }
    const QString server = CoBoxServer->currentText().trimmed();
    QString text = QStringLiteral("RDBMS- oder ODBC- Datenbank erstellen.\r\rErstellen Sie jetzt bitte mit Hilfe des ")
                   + DriverName + QStringLiteral("-Datenbankprogrammes eine neue (leere) Datenbank:\r")
                   + QStringLiteral("Server: ") + server + u'\r' + QStringLiteral("Datei: ")
                   + LabelInfoCreateRDBMS->fontMetrics().elidedText(EditDatabaseName->text(), Qt::ElideMiddle,
                                                                    std::max(LabelInfoCreateRDBMS->width(), 300))
                   + QStringLiteral("\r\r");
    if (UserNameChoice() == 1)
        text += QStringLiteral("Stellen Sie sicher, dass für jeden Benutzer ") + QStringLiteral("ein Konto eingerichtet wird.");
    else if (UserNameChoice() == 2)
        text += QStringLiteral("Legen Sie ein Konto für den Benutzernamen \"") + EditConstUserName->text()
                + QStringLiteral("\" an.");
    LabelInfoCreateRDBMS->setText(QString(text).replace(u'\r', u'\n'));
}

bool TFormDbNew::tryCreateSqlDatabase()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
    const QString server = CoBoxServer->currentText().trimmed();
    const QString name = EditDatabaseName->text();
    const QString user = EditConstUserName->text();
    const QString password = EditConstPassword->text();
    const QStringList statement = NewDatabaseStatement(name, UserNameChoice(), user, PasswordChoice(), password);
    if (TestMode)
        MessageDlg(statement.join(u'\n'), mtInformation, {mbOK}, 0);
    try {
        if (TDatabase::driverKindOf(DriverName) == TDriverKind::InterBase) {
            // Firebird creates a database through its client, not by a
            // statement: the server's account is the one of the open
            // database unless a user of its own is given.
            const bool own = UserNameChoice() == 2;
            createFirebirdDatabase(server + u':' + name,
                                   own ? user : m_dm.DatabaseDoc.paramValue(QStringLiteral("USER NAME")),
                                   own ? (PasswordChoice() == 1 ? password : QString())
                                       : m_dm.DatabaseDoc.paramValue(QStringLiteral("PASSWORD")));
        } else {
            m_dm.DatabaseDoc.execute(statement.join(u'\n'));
        }
    } catch (const Exception &e) {
        LabelError->setText(QStringLiteral("Die Datenbank konnte nicht automatisch erzeugt werden."));
        LabelError->setToolTip(e.message());
        return false;
    }
    return true;
}

void TFormDbNew::enterFinish()
{
    LabelInfoCreateDB->setText(
        DbType == dntLink ? QStringLiteral("Klicken Sie auf \"Fertigstellen\", um die neue Verknüpfung zu erstellen.")
                          : QStringLiteral("Klicken Sie auf \"Fertigstellen\", um die neue Datenbank zu erzeugen. Der ")
                                + ProductName + QStringLiteral(" erstellt die erforderlichen Tabellen und Daten."));
    const bool login = UserNameChoice() != 3 && DbType != dntLink && DriverName != QLatin1String("STANDARD");
    CBLoginDatabaseNew->setVisible(login);
    LabelLoginDatabaseNew->setVisible(login);
}

void TFormDbNew::BtnFinishClick()
{
    const bool done = DbType == dntLink ? WriteLinkFile(EditQvpFile->text()) : CreateNewDatabase();
    if (done)
        resetAfterJob();
    BtnCancel->hide();
    BtnClose->show();
}

void TFormDbNew::resetAfterJob()
{
    BtnFinish->setEnabled(false);
    PagesBehind = {QStringLiteral("Main")};
    EditDbCaption->clear();
    EditQvpFile->clear();
    EditDatabaseName->clear();
}
