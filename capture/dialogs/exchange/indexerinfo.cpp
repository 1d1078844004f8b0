#include "capture/dialogs/exchange/indexerinfo.h"

#include "capture/dialogs/exchange/indexergrid.h"
#include "capture/dialogs/exchange/indexerini.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/ntservice.h"
#include "foundation/dmodul/dmhost.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"
#include "platform/shell/process.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

const char *const IndexerServiceName = "qvServiceIndexer";
const char *const DirWatchServiceName = "qvServiceDirwatch";

namespace {

const char *const indexerSql = "SELECT * FROM INDEXER";

QTime timeOfDayFraction(double value)
{
    if (value < 0 || value >= 1)
        return QTime(0, 0);
    return QTime::fromMSecsSinceStartOfDay(int(value * 86400000.0 + 0.5));
}

} // namespace

TFormIndexerInfo::TFormIndexerInfo(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormIndexerInfo"));
    setWindowTitle(QStringLiteral("Corvane Benutzeroberfläche"));
    InputQuery = [this](const QString &caption, const QString &prompt, QString &value) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    };
    buildWindow();
    buildActions();
    loadSettings();
    openQuery();
    LabelInfo->setText(m_dm.GetIndexerStatistics());
    resize(900, 520);
}

TFormIndexerInfo::~TFormIndexerInfo() = default;

void TFormIndexerInfo::buildWindow()
{
    auto *outer = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu"));
    outer->setMenuBar(menuBar);
    auto *row = new QHBoxLayout();
    outer->addLayout(row, 1);

    PanelInfo = new QWidget(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    auto *left = new QVBoxLayout(PanelInfo);
    LabelInfo = new QLabel(PanelInfo);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setWordWrap(true);
    left->addWidget(LabelInfo);
    auto *buttons = new QHBoxLayout();
    BtnOptions = new QPushButton(QStringLiteral("Optionen >>"), PanelInfo);
    BtnRefreshDB = new QPushButton(QStringLiteral("Aktualisieren"), PanelInfo);
    buttons->addWidget(BtnOptions);
    buttons->addWidget(BtnRefreshDB);
    buttons->addStretch();
    left->addLayout(buttons);
    GridIndexer = new QTableView(PanelInfo);
    GridIndexer->setObjectName(QStringLiteral("GridIndexer"));
    m_gridModel = new TIndexerGridModel(m_dm.QueryFtiIndexer, GridIndexer);
    GridIndexer->setModel(m_gridModel);
    // Rows of one line's height: the view places a million rows without asking each.
    GridIndexer->setWordWrap(false);
    GridIndexer->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GridIndexer->verticalHeader()->setDefaultSectionSize(GridIndexer->fontMetrics().height() + 6);
    GridIndexer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridIndexer->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridIndexer->verticalHeader()->hide();
    GridIndexer->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(GridIndexer, 1);
    row->addWidget(PanelInfo, 3);

    PanelOptions = new QWidget(this);
    PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
    auto *form = new QFormLayout(PanelOptions);
    EditServer = new QLineEdit(PanelOptions);
    EditServiceExe = new QLineEdit(PanelOptions);
    EditServiceExeClient = new QLineEdit(PanelOptions);
    CoBoxUsername = new QComboBox(PanelOptions);
    CoBoxUsername->setEditable(true);
    CoBoxUsername->addItem(QStringLiteral("LocalSystem"));
    EditPassword = new QLineEdit(PanelOptions);
    EditPassword->setEchoMode(QLineEdit::Password);
    TimeStart = new QTimeEdit(PanelOptions);
    TimeStop = new QTimeEdit(PanelOptions);
    for (QTimeEdit *t : {TimeStart, TimeStop})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    MemoFtiDBs = new QPlainTextEdit(PanelOptions);
    form->addRow(QStringLiteral("Server, auf dem die Dienste ausgeführt werden"), EditServer);
    form->addRow(QStringLiteral("Dienst-Programmdatei aus Sicht des Servers"), EditServiceExe);
    form->addRow(QStringLiteral("Dienst-Programmdatei von hier aus gesehen"), EditServiceExeClient);
    form->addRow(QStringLiteral("Benutzerkonto"), CoBoxUsername);
    form->addRow(QStringLiteral("Passwort"), EditPassword);
    form->addRow(QStringLiteral("Start"), TimeStart);
    form->addRow(QStringLiteral("Ende"), TimeStop);
    form->addRow(new QLabel(QStringLiteral("Volltextindex: zu indexierende Datenbanken"), PanelOptions));
    form->addRow(MemoFtiDBs);
    row->addWidget(PanelOptions, 2);
    PanelOptions->hide();

    connect(BtnOptions, &QPushButton::clicked, this, [this] { BtnOptionsClick(); });
    connect(BtnRefreshDB, &QPushButton::clicked, this, [this] { BtnRefreshDBClick(); });
}

void TFormIndexerInfo::buildActions()
{
    const QString indexer = QLatin1String(IndexerServiceName), dirwatch = QLatin1String(DirWatchServiceName);
    const auto server = [] { return FtiCfg.InstalledOn; };
    const auto info = [](const QString &text) { MessageDlg(text, mtInformation, {mbOK}, 0); };
    const auto control = [=](const QString &service, int code, const char *done) {
        return [=] {
            if (ControlNtService(server(), service, code))
                info(QStringLiteral("NT-Dienst auf ") + server() + QLatin1String(done));
        };
    };
    const std::pair<const char *, std::pair<const char *, std::function<void()>>> table[] = {
        {"ActSrvcCreateIdxTable", {"Idx-Tabelle erstellen...", [this] { createIndexerTable(); }}},
        {"ActSrvcOpenIni", {"INI-Datei öffnen", [] { shell::shellOpen(QStringLiteral("open"), IndexerIniFileName()); }}},
        {"ActSrvcOpenLog", {"Logdatei öffnen", [] {
             shell::shellOpen(QStringLiteral("open"), QFileInfo(FtiCfg.ExeNameClient).absolutePath() + QStringLiteral("/indexer.log"));
         }}},
        {"ActSrvcSaveOptions", {"Optionen speichern", [this] { saveOptions(); }}},
        {"MFileClose", {"Schließen", [this] { close(); }}},
        {"ActSrvcShowState", {"Dienst-Status abfragen", [=] {
             ShowServiceState(server(), indexer);
             ShowServiceState(server(), dirwatch);
         }}},
        {"ActIdxSrvcShowState", {"Dienst-Status abfragen", [=] { ShowServiceState(server(), indexer); }}},
        {"ActDwServiceShowState", {"Dienst-Status abfragen", [=] { ShowServiceState(server(), dirwatch); }}},
        {"ActSrvcInstall", {"Installieren", [=] {
             if (InstallNtService(indexer, server(), FtiCfg.ExeNameServer, FtiCfg.Password, FtiCfg.UserName, QStringLiteral("Quarvo Corvane"))
                 && InstallNtService(dirwatch, server(), FtiCfg.ExeNameServer, FtiCfg.Password, FtiCfg.UserName,
                                     QStringLiteral("Quarvo Verzeichnisüberwachung")))
                 info(QStringLiteral("NT-Dienste erfolgreich auf ") + server() + QStringLiteral(" installiert."));
         }}},
        {"ActSrvcUninstall", {"Deinstallieren", [=] {
             if (UninstallNtService(server(), indexer) && UninstallNtService(server(), dirwatch))
                 info(QStringLiteral("NT-Dienste auf ") + server() + QStringLiteral(" werden deinstalliert."));
         }}},
        {"ActIdxSrvcStart", {"Dienst starten", control(indexer, nscStart, " wird gestartet.")}},
        {"ActIdxSrvcStop", {"Beenden", control(indexer, nscStop, " wird beendet.")}},
        {"ActIdxSrvcPause", {"Anhalten", control(indexer, nscPause, " wird angehalten.")}},
        {"ActIdxSrvcContinue", {"Fortsetzen", control(indexer, nscContinue, " wird fortgesetzt.")}},
        {"ActDwServiceStart", {"Dienst starten", control(dirwatch, nscStart, " wird gestartet.")}},
        {"ActDwServiceStop", {"Beenden", control(dirwatch, nscStop, " wird beendet.")}},
        {"ActDwServicePause", {"Anhalten", control(dirwatch, nscPause, " wird angehalten.")}},
        {"ActDwServiceContinue", {"Fortsetzen", control(dirwatch, nscContinue, " wird fortgesetzt.")}},
        {"ActIdxSrvcGetInfos", {"Infos anfordern", [this] {
             AddIndexerJob(m_dm, 0, 201, 0, QString(), QDateTime::currentDateTime());
             RefreshIndexerQuery();
         }}},
        {"ActIdxSrvcAddToIndexer", {"Do Operation...", [this] { addToIndexer(); }}},
    };
    for (const auto &[name, entry] : table) {
        auto *action = new QAction(QString::fromUtf8(entry.first), this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, entry.second);
        m_actions.insert(QLatin1String(name), action);
    }
    m_actions.value(QStringLiteral("ActIdxSrvcAddToIndexer"))->setVisible(DeveloperMode);

    auto *bar = findChild<QMenuBar *>(QStringLiteral("MainMenu"));
    const auto menu = [&](QMenu *m, std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (*n == '-')
                m->addSeparator();
            else
                m->addAction(m_actions.value(QLatin1String(n)));
    };
    menu(bar->addMenu(QStringLiteral("Datei")), {"ActSrvcOpenIni", "ActSrvcSaveOptions", "ActSrvcOpenLog", "-", "MFileClose"});
    menu(bar->addMenu(QStringLiteral("Dienste")), {"ActSrvcShowState", "ActSrvcInstall", "ActSrvcUninstall"});
    menu(bar->addMenu(QStringLiteral("Indexer")), {"ActIdxSrvcShowState", "ActIdxSrvcGetInfos", "ActIdxSrvcAddToIndexer", "-",
                                                   "ActIdxSrvcStart", "ActIdxSrvcStop", "ActIdxSrvcPause", "ActIdxSrvcContinue"});
    menu(bar->addMenu(QStringLiteral("Überwachen")), {"ActDwServiceShowState", "ActDwServiceStart", "ActDwServiceStop",
                                                      "ActDwServicePause", "ActDwServiceContinue"});

    PopupCorvane = new QMenu(this);
    PopupCorvane->setObjectName(QStringLiteral("PopupCorvane"));
    menu(PopupCorvane, {"ActSrvcCreateIdxTable", "ActSrvcOpenIni", "ActSrvcOpenLog", "ActSrvcShowState", "ActSrvcInstall"});
    auto *indexerMenu = PopupCorvane->addMenu(QStringLiteral("Indexer-Dienst"));
    indexerMenu->setObjectName(QStringLiteral("PopupIndexer"));
    menu(indexerMenu, {"ActIdxSrvcStart", "ActIdxSrvcPause", "ActIdxSrvcContinue", "ActIdxSrvcStop"});
    auto *watchMenu = PopupCorvane->addMenu(QStringLiteral("Überwachung"));
    watchMenu->setObjectName(QStringLiteral("PopupDirWatch"));
    menu(watchMenu, {"ActDwServiceStart", "ActDwServicePause", "ActDwServiceContinue", "ActDwServiceStop"});
    menu(PopupCorvane, {"-", "ActSrvcUninstall"});
    PanelInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PanelInfo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupCorvane->popup(PanelInfo->mapToGlobal(at)); });
}

QAction *TFormIndexerInfo::Action(const QString &name) const { return m_actions.value(name); }

bool TFormIndexerInfo::Execute(const QString &actionName)
{
    QAction *action = m_actions.value(actionName);
    if (!action)
        return false;
    action->trigger();
    return true;
}

void TFormIndexerInfo::loadSettings()
{
    EditServer->setText(FtiCfg.InstalledOn);
    EditServiceExe->setText(FtiCfg.ExeNameServer);
    EditServiceExeClient->setText(FtiCfg.ExeNameClient);
    CoBoxUsername->setCurrentText(FtiCfg.UserName.isEmpty() ? QStringLiteral("LocalSystem") : FtiCfg.UserName);
    EditPassword->setText(FtiCfg.Password);
    if (FtiCfg.ExeNameClient.isEmpty())
        return;
    try {
        const TMemIniFile ini(IndexerIniFileName());
        TimeStart->setTime(timeOfDayFraction(ini.ReadFloat(QStringLiteral("Indexer"), QStringLiteral("StartTime"), -1.0)));
        TimeStop->setTime(timeOfDayFraction(ini.ReadFloat(QStringLiteral("Indexer"), QStringLiteral("StopTime"), -1.0)));
        QStringList lines;
        for (const QString &line : ini.ReadSectionValues(QStringLiteral("FtiDBList")))
            lines << line.section(u'=', 1);
        MemoFtiDBs->setPlainText(lines.join(u'\n'));
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("indexer.ini: ") + e.message());
    }
}

void TFormIndexerInfo::openQuery()
{
    try {
        RefreshIndexerQuery();
    } catch (const Exception &) {
        ShowErrorMessage(QStringLiteral("Volltextindex-Tabelle INDEXER nicht vorhanden, wird erstellt..."));
        RetryWhileLocked(JobTablePatienceMs, [&] { m_dm.CreateIndexerTable(m_dm.DatabaseDoc); });
        RefreshIndexerQuery();
    }
}

void TFormIndexerInfo::RefreshIndexerQuery()
{
    m_dm.QueryFtiIndexer.Close();
    m_dm.QueryFtiIndexer.SQL = QStringList{QLatin1String(indexerSql)};
    m_dm.QueryFtiIndexer.Open();
    fillGrid();
}

void TFormIndexerInfo::fillGrid()
{
    m_gridModel->Reload();
    // Widths from the first rows: a million are not measured.
    GridIndexer->horizontalHeader()->setResizeContentsPrecision(TIndexerGridModel::BlockRows);
    GridIndexer->resizeColumnsToContents();
}

void TFormIndexerInfo::BtnRefreshDBClick()
{
    LabelInfo->setText(m_dm.GetIndexerStatistics());
    RefreshIndexerQuery();
}

void TFormIndexerInfo::BtnOptionsClick()
{
    PanelOptions->setVisible(!PanelOptions->isVisible());
    BtnOptions->setText(PanelOptions->isVisible() ? QStringLiteral("Optionen <<") : QStringLiteral("Optionen >>"));
}

void TFormIndexerInfo::saveOptions()
{
    FtiCfg.InstalledOn = EditServer->text();
    FtiCfg.ExeNameServer = EditServiceExe->text();
    FtiCfg.ExeNameClient = EditServiceExeClient->text();
    FtiCfg.UserName = CoBoxUsername->currentText();
    FtiCfg.Password = EditPassword->text();
    TIndexerIniWindow window;
    window.StartTime = TimeStart->time();
    window.StopTime = TimeStop->time();
    window.FtiDBs = MemoFtiDBs->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    WriteIndexerIni(m_dm, IndexerIniFileName(), false, &window);
    // admin.ini follows through the window, which writes it.
    m_dm.Host().WriteAdminIni();
}

void TFormIndexerInfo::addToIndexer()
{
    QString operation = QStringLiteral("201");
    if (!InputQuery(QStringLiteral("In INDEXER eintragen"), QStringLiteral("Operation"), operation))
        return;
    bool ok = false;
    const int number = operation.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'") + operation + QStringLiteral("' ist kein gültiger Integerwert"));
    QString fileName;
    if (number == 202 && !InputQuery(QStringLiteral("Datei, die erzeugt werden soll"), QStringLiteral("Dateiname"), fileName))
        return;
    AddIndexerJob(m_dm, 0, number, 0, fileName, QDateTime::currentDateTime());
    RefreshIndexerQuery();
}

void TFormIndexerInfo::createIndexerTable()
{
    if (MessageDlg(QStringLiteral("Tabelle INDEXER löschen und neu erstellen?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    m_dm.QueryFtiIndexer.Close();
    try {
        m_dm.DatabaseDoc.execute(QStringLiteral("DROP TABLE INDEXER"));
    } catch (const Exception &) {
        // There was none: it is made now.
    }
    m_dm.CreateIndexerTable(m_dm.DatabaseDoc);
    RefreshIndexerQuery();
}
