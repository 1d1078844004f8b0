// The system information window (sysinfo.h).
#include "mainwindow/window/sysinfo.h"
#include "mainwindow/common/infoform.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "capture/fulltext/ftilists.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTime>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>

namespace {

const QString indent(24, u' ');
const QString developerNode = QStringLiteral("ENTWICKLER");

QString yesNo(bool on) { return on ? QStringLiteral("Ja") : QStringLiteral("Nein"); }

QString programFileDate()
{
    return QLocale().toString(QFileInfo(QCoreApplication::applicationFilePath()).lastModified(), QLocale::ShortFormat);
}

// The first item after the label, each further one after 24 blanks.
void addList(QStringList &out, const QString &label, const QStringList &items)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        out << (i == 0 ? label : indent) + items.at(i);
}

class TReport
{
public:
    TReport(TDModul &dm, const TSysInfoWindowFacts &facts) : dm(dm), facts(facts) {}
    QStringList lines;
    bool missing = false;
    TDModul &dm;
    const TSysInfoWindowFacts &facts;

    void title(const QString &t) { lines << QString() << t << QString(); }
    void file(const QString &label, const QString &path, bool test) { lines << SysInfoFileLine(label, path, test, &missing); }

    void general()
    {
        title(QStringLiteral(" Allgemein:"));
        lines << QStringLiteral(" Programm-Name:         ") + ProductTitle;
        lines << QStringLiteral(" Programm-Version:      ") + VersionString + QStringLiteral(" vom ") + programFileDate();
        lines << QString() << QStringLiteral(" Pfad in Registry:      ") + RegistryRoot;
        if (IsAdmin)
            file(QStringLiteral(" Admin-Einstellungen:"), CurrCfg.AdminINI, true);
        lines << QStringLiteral(" Programmverzeichnis:   ") + ProgramPath;
        lines << QStringLiteral(" Programmdatei:         ") + QCoreApplication::applicationFilePath();
        lines << QStringLiteral(" Gemeinsame Dateien:    ") + CommonFilesPath();
        lines << QStringLiteral(" Archiv-Verzeichnis:    ") + CommonArchivePath();
    }

    void databases()
    {
        title(QStringLiteral(" Informationen über die geöffneten Datenbanken"));
        lines << QStringLiteral(" Archiv:                ") + CurrCfg.DocDbFile;
        lines << QStringLiteral(" Dokumenttypen:         ") + CurrCfg.ApplDbFile;
    }

    void parameters(TDatabase &db)
    {
        if (!db.Connected()) {
            lines << QStringLiteral("** Datenbank ist nicht verbunden **");
            return;
        }
        QStringList params;
        for (const QString &p : std::as_const(db.Params))
            params << HidePasswordValues(p);
        addList(lines, QStringLiteral(" Database.Params:       "), params);
    }

    void documentDatabase()
    {
        title(QStringLiteral(" Geöffnetes Archiv (Dokument-Datenbank)"));
        lines << QStringLiteral(" Datenbankname:         ") + dm.DatabaseDoc.DatabaseName;
        lines << QStringLiteral(" Treiber:               ") + dm.DatabaseDoc.DriverName;
        lines << QStringLiteral(" Datenbankdatei:        ") + CurrCfg.DocDbFile;
        lines << QStringLiteral(" Verzeichnis:           ") + CurrCfg.DocDbPath;
        if (!CurrCfg.SyncSource.isEmpty())
            file(QStringLiteral(" Synchrondatenbank von:"), CurrCfg.SyncSource, false);
        lines << QString();
        parameters(dm.DatabaseDoc);
        if (!dm.DokSQL.Active())
            lines << QStringLiteral("** Abfrage (Tabelle DOCUMENT) ist geschlossen **");
        lines << QString() << QStringLiteral(" Tabellen:");
        file(QStringLiteral(" Dokument-Tabelle:"), QStringLiteral("DOCUMENT"), false);
        file(QStringLiteral("  Feldbschreibungen:"), dm.FieldDescriptionFilePath(), true);
        file(QStringLiteral("  Layout:"), dm.DocumentLayoutPath(false), true);
        file(QStringLiteral(" Binäre Daten:"), QStringLiteral("DOCBLOBS"), false);
        file(QStringLiteral(" Versionsarchiv:"), QStringLiteral("DOCVERS"), false);
        file(QStringLiteral(" Tätigkeiten:"), QStringLiteral("TODO"), false);
        file(QStringLiteral(" Protokoll:"), QStringLiteral("DOCPRTCL"), false);
        if (dm.DatabaseDoc.Connected() && dm.DatabaseDoc.TableExists(dm.TableID.TableName))
            file(QStringLiteral(" Aufzählungsvariablen:"), dm.TableID.TableName, false);
        if (TDatabase *tmp = dm.TableTmp.Database(); tmp && !tmp->DatabaseName.isEmpty())
            file(QStringLiteral(" Temp:"), IncludeTrailingPathDelimiter(tmp->folder()) + dm.TableTmp.TableName, false);
        if (dm.DokSQL.Active()) {
            lines << QString();
            addList(lines, QStringLiteral(" SQL-Abfrage:           "), dm.DokSQL.SQL);
            lines << QString();
            lines << (dm.DokSQL.RequestLive ? QStringLiteral(" Die Abfrage ist:       direkt aktualisierbar")
                                            : QStringLiteral(" Die Abfrage ist:       schreibgeschützt und wird indirekt aktualisiert"));
        }
    }

    void fullText()
    {
        title(QStringLiteral(" Volltextindex"));
        if (CurrCfg.FtiCreateMode == 0) {
            lines << QStringLiteral(" Gesamt-Index:          (deaktiviert)");
            return;
        }
        QString statistics;
        try {
            statistics = dm.GetFtiStatistics();
        } catch (const Exception &e) {
            statistics = e.message();
        }
        lines << QStringLiteral(" Gesamt-Index:          ") + statistics;
        file(QStringLiteral(" Ignorierte Wörter:"), GetStopWordFileName(), true);
        if (CurrCfg.FtiCreateMode == 2)
            file(QStringLiteral(" Liste Dateiendungen:"), GetFtiExtFileName(), true);
    }

    void counters()
    {
        lines << QString();
        TTable &table = dm.TableID;
        const bool wasOpen = table.Active();
        const auto close = qScopeGuard([&] {
            if (!wasOpen && table.Active())
                table.Close();
        });
        try {
            if (!table.Active())
                table.Open();
            lines << QStringLiteral(" Aufzählungsvariablen:  ") + table.TableName << QString();
            for (table.First(); !table.Eof(); table.Next())
                lines << QStringLiteral(" ") + table.FieldByName(QStringLiteral("IDNAME"))->AsString() + QStringLiteral(" = ")
                             + table.FieldByName(QStringLiteral("NEXTID"))->AsString();
        } catch (const std::exception &) {
            // A counters table that cannot be read ends the report.
        }
    }

    void applicationDatabase()
    {
        title(QStringLiteral(" Geöffnete Anwendungs-Datenbank (Dokumenttypen)"));
        lines << QStringLiteral(" Datenbankname:         ") + dm.DatabaseAppl.DatabaseName;
        lines << QStringLiteral(" Treiber:               ") + dm.DatabaseAppl.DriverName;
        lines << QStringLiteral(" Datenbankdatei:        ") + CurrCfg.ApplDbFile;
        lines << QStringLiteral(" Verzeichnis:           ") + CurrCfg.ApplDbPath;
        lines << QString();
        parameters(dm.DatabaseAppl);
        if (!dm.ApplTable.Active())
            lines << QStringLiteral("** Tabelle APPL ist geschlossen **");
        lines << QString() << QStringLiteral(" Tabellen:");
        file(QStringLiteral(" Dok.-Typ-Tabelle:"), dm.ApplTable.TableName, false);
        file(QStringLiteral(" Benutzerdef.Befehle:"), dm.ApplCmdTable.TableName, false);
        file(QStringLiteral(" Dateierweiterungen:"), dm.FileExtTable.TableName, false);
        file(QStringLiteral(" Dokument-Vorlagen:"), dm.TemplateTable.TableName, false);
        lines << QString();
        file(QStringLiteral(" Feldstandardwerte:"), DefaultValuesFilePath(), true);
        file(QStringLiteral(" Datei-Suche:"), SearchHdFilePath(), true);
        file(QStringLiteral(" Pflichtfelder:"), RequiredFieldsFilePath(), true);
        file(QStringLiteral(" Erweiterte Suche:"), SearchExFilePath(), true);
    }

    void choiceLists()
    {
        title(QStringLiteral(" Auswahllisten:"));
        missing = false;
        const struct { const char *label, *file; } tasks[] = {{" Liste Tätigkeitstyp", "todotype.itm"},
                                                              {" Liste Bezeichnung", "todoname.itm"},
                                                              {" Liste Priorität", "todoprt.itm"},
                                                              {" Liste Erledigt", "todook.itm"}};
        for (const auto &t : tasks)
            file(QString::fromUtf8(t.label), dm.LocateDescriptionFile(QString::fromLatin1(t.file)), true);
        for (int i = 0; i < dm.FieldItemListNames.Count(); ++i) {
            const QString name = dm.FieldItemListNames[i];
            file(QStringLiteral(" Liste ") + name + QStringLiteral(": "), dm.LocateDescriptionFile(name + QStringLiteral(".itm")), true);
        }
        lines << QString();
        file(QStringLiteral(" Registrierte Benutzer"), dm.UsersListPath(), true);
        file(QStringLiteral(" Menü SQL-Abfragen:"), CommonFilesPath() + QStringLiteral("sqlmnu.itm"), true);
        if (missing)
            lines << QString() << QString() << QStringLiteral(" Hinweis: nicht vorhandene itm-Dateien stellen kein Problem dar.")
                  << QStringLiteral("          Die Dateien werden bei Bedarf erstellt.");
    }

    void folderWatching()
    {
        title(QStringLiteral(" Verzeichnisüberwachung"));
        if (!AdminCfg.Watch) {
            lines << QStringLiteral(" deaktiviert");
            return;
        }
        if (!facts.DirMonitorRunning)
            lines << QStringLiteral(" ** Verzeichnisüberwachung konnte nicht gestartet werden **");
        if (facts.DirWatchPaused)
            lines << QStringLiteral(" ** Pause für die Verarbeitung der Daten aus NT-Verzeichnisüberwachung **");
        lines << QStringLiteral(" Verzeichnis:           ") + AdminCfg.Path;
        if (AdminCfg.Path.contains(u'}') && facts.DirMonitorRunning)
            lines << QStringLiteral(" aktuelles Verzeichnis: ") + facts.DirMonitorFolder;
        lines << QStringLiteral(" NT-Funktionen möglich: ") + yesNo(true) << QString();
        lines << QStringLiteral(" Unterverzeichnisse:    ") + yesNo(AdminCfg.WatchSubTrees);
        if (AdminCfg.WatchSubTrees && AdminCfg.DirWatchDirList.Count() > 0)
            addList(lines, QStringLiteral(" ausgewählt:            "), AdminCfg.DirWatchDirList.toQStringList());
        lines << QString();
        const QStringList filter = AdminCfg.DirWatchFilter.toQStringList();
        addList(lines, QStringLiteral(" Filter für Dateinamen: "), filter.isEmpty() ? QStringList{QStringLiteral("(leer)")} : filter);
        if (!AdminCfg.IgnoreExt.isEmpty())
            lines << QStringLiteral(" Filter Erweiterungen:  ") + AdminCfg.IgnoreExt;
        if (!AdminCfg.AcceptorMachines.isEmpty())
            lines << QString() << QStringLiteral(" Ausführende Computer:  ") + AdminCfg.AcceptorMachines;
        if (AdminCfg.WorkTime > 0) {
            const int startMinutes = int(AdminCfg.WorkTime);
            const double endFraction = AdminCfg.WorkTime - startMinutes;
            const QTime start = QTime(0, 0).addSecs(startMinutes * 60);
            const QTime end = QTime(0, 0).addSecs(int(std::lround(endFraction * 86400.0)) % 86400);
            lines << QString()
                  << QStringLiteral(" Zeitgesteuerte Ausf.:  ") + start.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" bis ")
                         + end.toString(QStringLiteral("HH:mm:ss"));
        }
        if (!AdminCfg.ExecMacroExt.isEmpty()) {
            const QString definitions = ExtractFilePath(CurrCfg.AdminINI) + QStringLiteral("dwmacro.ini");
            lines << QString() << QStringLiteral(" Makrodefinitionen für: ") + AdminCfg.ExecMacroExt;
            lines << QStringLiteral(" Definitionsdatei:    : ") + definitions;
            try {
                for (const QString &line : ReadTextFile(definitions).split(QRegularExpression(QStringLiteral("\r?\n"))))
                    if (!line.trimmed().isEmpty())
                        lines << indent + line;
            } catch (const Exception &) {
                lines << QStringLiteral("  ! bitte prüfen Sie die Datei: ") + definitions;
            }
            lines << QString();
        }
    }

    void engine()
    {
        title(QStringLiteral(" Einstellungen der Datenbankmaschine"));
        const TSession &session = TSession::Default();
        lines << QStringLiteral(" Version:               ") + GetBdeVersionText();
        lines << QStringLiteral(" Net Dir (Steuerdatei): ") + session.NetFileDir();
        lines << QStringLiteral(" Private Dir (temp.):   ") + session.PrivateDir();
        int open = 0;
        for (const QString &alias : session.GetAliasNames())
            if (const TDatabase *db = session.FindDatabase(alias); db && db->Connected())
                ++open;
        lines << QStringLiteral(" Aktive Komponenten:    ") + QString::number(open) << QString();
        if (QuoteChar != u'\'')
            lines << QStringLiteral(" QuoteChar ist gesetzt: ") + QuoteChar;
        lines << QStringLiteral(" Derzeitige Datenbankanwender:");
        QStringList users;
        ListBdeUsers(users);
        for (const QString &u : std::as_const(users))
            lines << QStringLiteral(" ") + u;
    }

    void operatingSystem()
    {
        title(QStringLiteral(" Betriebssystem"));
        QString windows, systemDir, documents, user, computer, processor;
        GetWindowsDir(windows);
        GetSystemDir(systemDir);
        GetSpecialFolderPath(5, documents);
        GetWindowsUserName(user);
        GetLocalComputerName(computer);
        GetProcessorText(processor);
        lines << QStringLiteral(" Windows-Verzeichnis:   ") + windows << QStringLiteral(" System-Verzeichnis:    ") + systemDir
              << QStringLiteral(" Eigene Dateien:        ") + documents << QStringLiteral(" Benutzer-Name:         ") + user
              << QStringLiteral(" Computer-Name:         ") + computer << QStringLiteral(" Prozessor:             ") + processor;
    }

    void developer()
    {
        title(QStringLiteral(" Erweiterte Infos (für Entwickler)"));
        lines << QStringLiteral(" OEM, compiliert für:   OemHelmark") << QString();
        const QStringList args = QCoreApplication::arguments();
        lines << QStringLiteral(" ParamCount:            ") + QString::number(qMax(0, int(args.size()) - 1));
        for (int i = 0; i < args.size(); ++i)
            lines << QStringLiteral(" ParamStr(") + QString::number(i) + QStringLiteral("):           ") + HidePasswordValues(args.at(i));
        lines << QString() << QStringLiteral(" UserName:              ") + CurrentUserName
              << QStringLiteral(" ComputerName:          ") + ComputerName << QString();
        lines << QStringLiteral(" MyInfoRec") << QStringLiteral("  CountDocDBSearch:     ") + QString::number(MyInfoRec.CountDocDBSearch)
              << QStringLiteral("  CountPosted:          ") + QString::number(MyInfoRec.CountPosted)
              << QStringLiteral("  CountUpdateFTI:       ") + QString::number(MyInfoRec.CountUpdateFTI)
              << QStringLiteral("  CountNewDoc:          ") + QString::number(MyInfoRec.CountNewDoc)
              << QStringLiteral("  CountExcLocateDocID:  ") + QString::number(MyInfoRec.CountExcLocateDocID) << QString();
        lines << QStringLiteral(" CurrCfg") << QStringLiteral("  Caption:              ") + CurrCfg.Caption
              << QStringLiteral("  ParamQvp:             ") + CurrCfg.ParamQvp
              << QStringLiteral("  DocDbFile:            ") + CurrCfg.DocDbFile
              << QStringLiteral("  DocDbPath:            ") + CurrCfg.DocDbPath
              << QStringLiteral("  SyncSource:           ") + CurrCfg.SyncSource
              << QStringLiteral("  ApplDbFile:           ") + CurrCfg.ApplDbFile
              << QStringLiteral("  ApplDbPath:           ") + CurrCfg.ApplDbPath
              << QStringLiteral("  CommonFilesPath:      ") + CurrCfg.CommonFilesPath
              << QStringLiteral("  AdminINI:             ") + CurrCfg.AdminINI
              << QStringLiteral("  FtiCreateMode:        ") + QString::number(CurrCfg.FtiCreateMode)
              << QStringLiteral("  FtiUseIndexer:        ") + QString::number(int(CurrCfg.FtiUseIndexer));
    }
};

} // namespace

QString SysInfoFileLine(const QString &label, const QString &path, bool test, bool *missing)
{
    QString line = label.leftJustified(24, u' ') + path;
    if (test && !QFileInfo::exists(path)) {
        line += QStringLiteral(" ** NICHT VORHANDEN **");
        if (missing)
            *missing = true;
    }
    return line;
}

QString HidePasswordValues(const QString &line)
{
    static const QRegularExpression secret(QStringLiteral("\\b(PASSWORD|PWD)(\\s*=\\s*)[^;]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString hidden = line;
    hidden.replace(secret, QStringLiteral("\\1\\2****"));
    return hidden;
}

QStringList BuildSysInfoReport(TDModul &dm, int index, const TSysInfoWindowFacts &facts)
{
    TReport r(dm, facts);
    switch (index) {
    case 0: r.general(); break;
    case 1: r.databases(); break;
    case 2: r.documentDatabase(); break;
    case 3: r.fullText(); break;
    case 4: r.counters(); break;
    case 5: r.applicationDatabase(); break;
    case 6: r.choiceLists(); break;
    case 7: r.folderWatching(); break;
    case 8: r.engine(); break;
    case 9: r.operatingSystem(); break;
    case 10: r.developer(); break;
    default: break;
    }
    return r.lines;
}

// ---------------------------------------------------------------------------
// The window

TFormQvSysInfo::TFormQvSysInfo(TDModul &dm, const TSysInfoWindowFacts &facts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_facts(facts)
{
    setObjectName(QStringLiteral("FormQvSysInfo"));
    setWindowTitle(QStringLiteral("System-Informationen"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto *splitter = new QSplitter(this);
    m_client = splitter;
    TreeViewCategory = new QTreeWidget(splitter);
    TreeViewCategory->setObjectName(QStringLiteral("TreeViewCategory"));
    TreeViewCategory->setHeaderHidden(true);
    TreeViewCategory->setWhatsThis(QStringLiteral("1900"));
    const auto node = [this](QTreeWidgetItem *parentNode, const char *text) {
        auto *item = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(TreeViewCategory);
        item->setText(0, QString::fromUtf8(text));
        return item;
    };
    node(nullptr, "Allgemein");
    QTreeWidgetItem *databases = node(nullptr, "Datenbanken");
    for (const char *child : {"Archiv", "Volltextindex", "Aufzählungen", "Dokumenttypen"})
        node(databases, child);
    for (const char *top : {"Auswahllisten", "Überwachen", "BDE", "System"})
        node(nullptr, top);
    auto *memoPanel = new QWidget(splitter);
    PanelWait = new QLabel(QStringLiteral("bitte warten..."), memoPanel);
    PanelWait->setAlignment(Qt::AlignCenter);
    InfoMemo = new QPlainTextEdit(memoPanel);
    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    InfoMemo->setReadOnly(true);
    InfoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    InfoMemo->setFont(QFont(QStringLiteral("Monospace"), 9));
    InfoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoPanel->installEventFilter(this);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 600});
    TreeViewCategory->installEventFilter(this);
    connect(TreeViewCategory, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            ShowReport(AbsoluteIndex(current));
    });

    m_barManager = new TuxBarManager(this, QStringLiteral("uxBarManager1"));
    TuxBarManager &m = *m_barManager;
    m.Categories().Add(QStringLiteral("Datei"));
    const auto button = [&m](const char *name, const char *caption, int help, std::function<void()> click) {
        auto *b = new TuxBarButton(&m);
        b->SetName(QString::fromLatin1(name));
        b->SetCategory(0);
        b->SetCaption(QString::fromUtf8(caption));
        b->SetPaintStyle(psCaption);
        b->HelpContext = help;
        b->OnClick = [click = std::move(click)](TObject *) { click(); };
        return b;
    };
    uxBarBtnClose = button("uxBarBtnClose", "Schließen", 103, [this] { close(); });
    uxBarBtnSave = button("uxBarBtnSave", "Speichern unter...", 6002, [this] { Save(); });
    uxBarBtnSave->SetHint(QStringLiteral("In Datei speichern"));
    uxBarBtnPrint = button("uxBarBtnPrint", "Drucken...", 6003, [this] { Print(); });
    TuxBar *bar = m.Bars()->Add();
    bar->SetCaption(QStringLiteral("Datei"));
    bar->SetName(QStringLiteral("Datei"));
    bar->AllowCustomizing = false;
    bar->SetAllowQuickCustomizing(false);
    bar->SetDockingStyle(dsTop);
    for (TuxBarButton *b : {uxBarBtnClose, uxBarBtnSave, uxBarBtnPrint})
        bar->ItemLinks()->Add()->SetItem(b);
    bar->SetVisible(true);
}

TFormQvSysInfo::~TFormQvSysInfo()
{
    delete m_barManager;
}

int TFormQvSysInfo::AbsoluteIndex(const QTreeWidgetItem *node) const
{
    int index = 0;
    for (QTreeWidgetItemIterator it(TreeViewCategory); *it; ++it, ++index)
        if (*it == node)
            return index;
    return -1;
}

void TFormQvSysInfo::ShowReport(int index)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        InfoMemo->show();
        QApplication::restoreOverrideCursor();
    });
    InfoMemo->hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    InfoMemo->setPlainText(BuildSysInfoReport(m_dm, index, m_facts).join(u'\n'));
}

void TFormQvSysInfo::Save()
{
    QFileDialog dialog(this, QStringLiteral("Datei speichern"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       QStringLiteral("Textdatei (*.txt)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        WriteTextFile(dialog.selectedFiles().constFirst(), InfoMemo->toPlainText() + u'\n');
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
}

void TFormQvSysInfo::Print()
{
    try {
        PrintTextLinesWithDialog(this, InfoMemo->toPlainText().split(u'\n'), InfoMemo->font());
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
}

void TFormQvSysInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    TreeViewCategory->expandAll();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    setGeometry(s.x() + int(s.width() * 0.05), s.y() + int(s.height() * 0.05), int(s.width() * 0.9), int(s.height() * 0.9));
    TreeViewCategory->setCurrentItem(TreeViewCategory->topLevelItem(0));   // builds "Allgemein"
    layoutClient();
}

void TFormQvSysInfo::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutClient();
}

bool TFormQvSysInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeViewCategory && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();   // the key is the tree's, no shortcut's
                return true;
            }
            const int count = TreeViewCategory->topLevelItemCount();
            if (TreeViewCategory->topLevelItem(count - 1)->text(0) != developerNode)
                new QTreeWidgetItem(TreeViewCategory, {developerNode});
            return true;
        }
    } else if (event->type() == QEvent::Resize && watched != TreeViewCategory) {
        auto *panel = static_cast<QWidget *>(watched);
        PanelWait->setGeometry(panel->rect());
        InfoMemo->setGeometry(panel->rect());
    }
    return QDialog::eventFilter(watched, event);
}

void TFormQvSysInfo::layoutClient()
{
    const QMargins docks = m_barManager->DockMargins();
    m_client->setGeometry(docks.left(), docks.top(), qMax(0, width() - docks.left() - docks.right()),
                          qMax(0, height() - docks.top() - docks.bottom()));
}
