// The options dialog as a whole: category tree and notebook, showing,
// confirming with OK and "&Übernehmen", moving admin.ini, closing.
#include "mainwindow/dialogs/options/optionsform.h"
#include "mainwindow/dialogs/options/optionshost.h"
#include "mainwindow/dialogs/options/optionspages.h"
#include "mainwindow/common/optionen.h"
#include "mainwindow/common/adminpass.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QShowEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

struct TOptionsCategory
{
    const char *caption;
    const char *page;
    const char *parent;   // page name of the parent node, nullptr at the top
};

// The nodes in tree order; the notebook holds the pages in the same order.
const TOptionsCategory optionsCategories[] = {
    {"Datenbank", "Database", nullptr},
    {"Optimieren", "Optimize", nullptr},
    {"Volltextindex", "FullTextIndex", nullptr},
    {"Dokument", "Document", nullptr},
    {"Überwachen", "DirWatch", nullptr},
    {"Filter", "DirWatchFilter", "DirWatch"},
    {"Erweitert", "DirWatchNT", "DirWatch"},
    {"Importieren", "FileImport", nullptr},
    {"Feldwerte", "DefaultFields", "FileImport"},
    {"EMail", "eMail", "FileImport"},
    {"Benutzer", "User", nullptr},
    {"Administrator", "Admin", nullptr},
    {"ENTWICKLER", "AdminSecure", nullptr},
};
constexpr int developerCategory = 12;
constexpr int pageRole = Qt::UserRole;

} // namespace

struct TFormOptions::TUneditedSettings
{
    // In memory, and as admin.ini held them ("" for a missing key), keyed "Section/Key".
    QHash<QString, QString> memory, file;
};

namespace {

const char *const uneditedKeys[] = {"Document/ConfirmExistingFile", "eMail/MailClient", "Corvane/InstalledOn",
                                    "Corvane/ExeNameServer", "Corvane/ExeNameClient", "Corvane/UserName",
                                    "Corvane/Password", "Secure/AdminPass"};

QString uneditedInMemory(const QString &key)
{
    if (key == QLatin1String("Document/ConfirmExistingFile"))
        return AdminCfg.ConfirmExistingFile ? QStringLiteral("1") : QStringLiteral("0");
    if (key == QLatin1String("eMail/MailClient"))
        return AdminCfg.MailClient;
    if (key == QLatin1String("Corvane/InstalledOn"))
        return FtiCfg.InstalledOn;
    if (key == QLatin1String("Corvane/ExeNameServer"))
        return FtiCfg.ExeNameServer;
    if (key == QLatin1String("Corvane/ExeNameClient"))
        return FtiCfg.ExeNameClient;
    if (key == QLatin1String("Corvane/UserName"))
        return FtiCfg.UserName;
    if (key == QLatin1String("Corvane/Password"))
        return FtiCfg.Password;
    return AdminCfg.AdminPass + u'|' + AdminPassHash;
}

void setUneditedInMemory(const QString &key, const TMemIniFile &ini)
{
    const QString section = key.section(u'/', 0, 0), name = key.section(u'/', 1);
    const QString value = ini.ReadString(section, name, QString());
    if (key == QLatin1String("Document/ConfirmExistingFile"))
        AdminCfg.ConfirmExistingFile = ini.ReadBool(section, name, AdminCfg.ConfirmExistingFile);
    else if (key == QLatin1String("eMail/MailClient"))
        AdminCfg.MailClient = value;
    else if (key == QLatin1String("Corvane/InstalledOn"))
        FtiCfg.InstalledOn = value;
    else if (key == QLatin1String("Corvane/ExeNameServer"))
        FtiCfg.ExeNameServer = value;
    else if (key == QLatin1String("Corvane/ExeNameClient"))
        FtiCfg.ExeNameClient = value;
    else if (key == QLatin1String("Corvane/UserName"))
        FtiCfg.UserName = value;
    else if (key == QLatin1String("Corvane/Password"))
        FtiCfg.Password = value;
    else
        SetStoredAdminPassword(value);
}

} // namespace

TFormOptions::TUneditedSettings TFormOptions::uneditedSettings()
{
    TUneditedSettings settings;
    const QString fileName = AdminIniPath();
    const TMemIniFile ini(FileExists(fileName) ? fileName : QString());
    for (const char *k : uneditedKeys) {
        const QString key = QLatin1String(k);
        settings.memory.insert(key, uneditedInMemory(key));
        settings.file.insert(key, ini.ReadString(key.section(u'/', 0, 0), key.section(u'/', 1), QString()));
    }
    return settings;
}

void TFormOptions::takeOverUneditedSettings(const QString &fileName)
{
    if (!m_uneditedAtShow || !FileExists(fileName))
        return;
    const TMemIniFile ini(fileName);
    for (const char *k : uneditedKeys) {
        const QString key = QLatin1String(k);
        const QString inFile = ini.ReadString(key.section(u'/', 0, 0), key.section(u'/', 1), QString());
        // Changed in the file by someone else, and not here.
        if (inFile != m_uneditedAtShow->file.value(key) && uneditedInMemory(key) == m_uneditedAtShow->memory.value(key))
            setUneditedInMemory(key, ini);
    }
}

TFormOptions::TFormOptions(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Administrator-Einstellungen"));
    WatchedFolderList.SetSorted(true);
    WatchedFolderList.SetDuplicates(dupIgnore);
    WatchedFolderList.SetCaseSensitive(true);

    TreeViewOpt = new QTreeWidget(this);
    TreeViewOpt->setObjectName(QStringLiteral("TreeViewOpt"));
    TreeViewOpt->setHeaderHidden(true);
    TreeViewOpt->setRootIsDecorated(false);
    TreeViewOpt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewOpt->setFixedWidth(150);
    TreeViewOpt->installEventFilter(this);
    TreeViewOpt->setContextMenuPolicy(Qt::CustomContextMenu);
    NotebookOpt = new QStackedWidget(this);
    NotebookOpt->setObjectName(QStringLiteral("NotebookOpt"));

    createGeneralPages();
    createFullTextPage();
    createImportPages();
    createDirWatchPages();
    QHash<QString, QTreeWidgetItem *> nodes;
    for (int i = 0; i < developerCategory; ++i) {
        const TOptionsCategory &c = optionsCategories[i];
        auto *page = findChild<QWidget *>(QLatin1String(c.page), Qt::FindDirectChildrenOnly);
        Q_ASSERT(page);
        NotebookOpt->addWidget(page);
        auto *node = c.parent ? new QTreeWidgetItem(nodes.value(QLatin1String(c.parent)))
                              : new QTreeWidgetItem(TreeViewOpt);
        node->setText(0, QString::fromUtf8(c.caption));
        node->setData(0, pageRole, QLatin1String(c.page));
        nodes.insert(QLatin1String(c.page), node);
    }
    NotebookOpt->addWidget(findChild<QWidget *>(QStringLiteral("AdminSecure"), Qt::FindDirectChildrenOnly));
    TreeViewOpt->expandAll();
    connect(TreeViewOpt, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node)
            SelectPage(node->data(0, pageRole).toString());
    });
    connect(TreeViewOpt, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("&Knoten öffnen"), TreeViewOpt, &QTreeWidget::expandAll);
        menu.addAction(QStringLiteral("Knoten &schließen"), TreeViewOpt, &QTreeWidget::collapseAll);
        menu.exec(TreeViewOpt->viewport()->mapToGlobal(pos));
    });
    connect(NotebookOpt, &QStackedWidget::currentChanged, this, [this](int index) { pageChanged(index); });

    OkBitBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    UebernehmenBtn = new QPushButton(QStringLiteral("&Übernehmen"), this);
    UebernehmenBtn->setObjectName(QStringLiteral("UebernehmenBtn"));
    AbbruchBitBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    AbbruchBitBtn->setObjectName(QStringLiteral("AbbruchBitBtn"));
    connect(OkBitBtn, &QPushButton::clicked, this, [this] {
        if (OkBitBtnClick())
            accept();
    });
    connect(UebernehmenBtn, &QPushButton::clicked, this, [this] { OkBitBtnClick(); });
    connect(AbbruchBitBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(UebernehmenBtn);
    buttons->addWidget(AbbruchBitBtn);
    auto *body = new QHBoxLayout;
    body->addWidget(TreeViewOpt);
    body->addWidget(NotebookOpt, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(640, 470);

    SelectPage(QStringLiteral("Database"));
}

TFormOptions::~TFormOptions() = default;

QTreeWidgetItem *TFormOptions::NodeOfPage(const QString &pageName) const
{
    for (QTreeWidgetItemIterator it(TreeViewOpt); *it; ++it)
        if ((*it)->data(0, pageRole).toString().compare(pageName, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

void TFormOptions::SelectPage(const QString &pageName)
{
    for (int i = 0; i < NotebookOpt->count(); ++i) {
        QWidget *page = NotebookOpt->widget(i);
        if (page->objectName().compare(pageName, Qt::CaseInsensitive) != 0)
            continue;
        if (QTreeWidgetItem *node = NodeOfPage(page->objectName()); node && TreeViewOpt->currentItem() != node) {
            const QSignalBlocker quiet(TreeViewOpt);
            TreeViewOpt->setCurrentItem(node);
        }
        NotebookOpt->setCurrentIndex(i);
        return;
    }
}

QString TFormOptions::ActivePageName() const
{
    return NotebookOpt->currentWidget() ? NotebookOpt->currentWidget()->objectName() : QString();
}

void TFormOptions::AddDeveloperNode()
{
    const int count = TreeViewOpt->topLevelItemCount();
    if (count > 0 && TreeViewOpt->topLevelItem(count - 1)->text(0) == QLatin1String("ENTWICKLER"))
        return;
    auto *node = new QTreeWidgetItem(TreeViewOpt);
    node->setText(0, QStringLiteral("ENTWICKLER"));
    node->setData(0, pageRole, QStringLiteral("AdminSecure"));
}

bool TFormOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeViewOpt && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
            AddDeveloperNode();
            return true;
        }
    }
    if (TreeViewWatchedPath && folderTreeEvent(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFormOptions::checkFailed(const QString &pageName, QWidget *control)
{
    m_checkFailed = true;
    SelectPage(pageName);
    if (control && control->isEnabled() && control->isVisibleTo(this))
        control->setFocus();
}

void TFormOptions::pageChanged(int index)
{
    const QString name = NotebookOpt->widget(index)->objectName();
    if (name == QLatin1String("Admin")) {
        TOptionsHost *host = TOptionsHostScope::Current();
        if (!IsAdmin && host)
            host->AdminLogin();
        if (!IsAdmin)
            SelectPage(QStringLiteral("Database"));
        if (host)
            host->ApplyAdminSecure();
    } else if (name == QLatin1String("AdminSecure")) {
        fillActionList();
    } else if (name == QLatin1String("DirWatchNT")) {
        showDirWatchNTPage();
    }
}

void TFormOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formShow();
}

void TFormOptions::formShow()
{
    TreeViewOpt->setVisible(ShowCategoryTree);
    fillMailFieldLists();
    fillFieldDefaultRows();
    m_wasAdmin = IsAdmin;
    FtiSettingsChanged = false;
    m_adminIniPathAtShow = AdminIniPath();
    m_usersListPathAtShow = m_dm.UsersListPath();
    m_uneditedAtShow = std::make_unique<TUneditedSettings>(uneditedSettings());
    loadControls();
    enableSaveFormatControls();
    if (ActivePageName() == QLatin1String("Admin") && !IsAdmin)
        SelectPage(QStringLiteral("Database"));
    resetDirWatchState();
}

void TFormOptions::loadControls()
{
    const QScopedValueRollback loading(m_loading, true);
    loadGeneralPages();
    loadDirWatchPages();
    loadImportPages();
    loadFullTextPage();
}

void TFormOptions::storeControls()
{
    storeDocumentPage();
    storeDirWatchPages();
    storeImportPages();
    StoreFullTextSettings(false);
    storeGeneralPages();
    storeDatabasePage();
}

bool TFormOptions::writeAdminIniReported(const QString &fileName)
{
    try {
        // Only the file the dialog was loaded from; a new common files
        // folder's admin.ini is meant to get this program's settings.
        if (IsSameFile(fileName, m_adminIniPathAtShow))
            takeOverUneditedSettings(fileName);
        WriteAdminIni(fileName);
        m_uneditedAtShow = std::make_unique<TUneditedSettings>(uneditedSettings());
        return true;
    } catch (const Exception &e) {
        // The file is replaced as a whole or not at all: it keeps what it held.
        MessageDlg(QStringLiteral("Die Einstellungen konnten nicht in \"%1\" gespeichert werden.\n%2")
                       .arg(fileName, e.message()),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        m_checkFailed = true;
        return false;
    }
}

bool TFormOptions::OkBitBtnClick()
{
    m_checkFailed = false;
    if (!checkDatabasePage()) {
        m_checkFailed = true;
        return false;
    }
    storeControls();
    if (!AdminCfg.PrjPreselect)
        AdminCfg.AllowAllProjects = true;
    if (TOptionsHost *host = TOptionsHostScope::Current()) {
        host->ApplyOptionsToWindow();
        host->SaveWindowSettings();
    }
    WriteFtiModeToAccessFile();
    const QString usersList = m_dm.UsersListPath();
    if (!IsSameFile(usersList, m_usersListPathAtShow)) {
        m_dm.LoadUserList();
        m_usersListPathAtShow = usersList;
    }
    const QString adminIni = AdminIniPath();
    if (!IsSameFile(adminIni, m_adminIniPathAtShow) && FileExists(adminIni)) {
        const int answer = MessageDlg(QStringLiteral("Neue \"admin.ini\" gewählt. Sollen die Einstellungen in \"%1\" "
                                                     "überschrieben werden?")
                                          .arg(adminIni),
                                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbHelp}, 1919);
        if (answer == mrYes) {
            CreateBackupCopy(adminIni);
            if (writeAdminIniReported(adminIni))
                m_adminIniPathAtShow = adminIni;
        } else if (answer == mrNo) {
            bool written = true;
            if (FileExists(m_adminIniPathAtShow))
                written = writeAdminIniReported(m_adminIniPathAtShow);
            if (written) {
                ApplyAdminIni(adminIni);
                m_uneditedAtShow = std::make_unique<TUneditedSettings>(uneditedSettings());
                loadControls();
                m_adminIniPathAtShow = adminIni;
            }
        } else {
            m_checkFailed = true;
        }
    } else if (writeAdminIniReported(adminIni)) {
        m_adminIniPathAtShow = adminIni;
    }
    return !m_checkFailed;
}

void TFormOptions::done(int result)
{
    if (m_closing)
        return;
    const QScopedValueRollback closing(m_closing, true);
    if (CurrCfg.FtiCreateMode != 0 && FtiSettingsChanged && AskRebuildIndex() == mrYes) {
        m_dm.RebuildFullTextIndex();
        FtiSettingsChanged = false;
    }
    QDialog::done(result);
    if (TOptionsHost *host = TOptionsHostScope::Current(); IsAdmin && !m_wasAdmin && host)
        host->AdminLogin();
}
