// Files that become documents through the window: dropped on the navigator
// and the grid, and found by folder watching (with and without the record
// editor); the question about watched files at closing.
#include "mainwindowtest.h"
#include "mainwindow/window/dropimportpart.h"
#include "mainwindow/window/dirwatch.h"
#include "platform/shell/fileclaim.h"
#include "mainwindow/window/foldertakeover.h"
#include "mainwindow/common/treecomb.h"
#include "mainwindow/common/warten.h"
#include "barmenutest.h"
#include "dbgrid/dbgrid.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/templates.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/base/globals.h"
#include "foundation/base/config.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/statementlog.h"
#include "platform/db/sqltokenizer.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/scopeguard.h"
#include "tests/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QThread>
#include <QUrl>
#include <sys/stat.h>

namespace {

class FileImport : public MainWindowTest
{
protected:
    QString makeFile(const QString &relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        f.write("%PDF-1.4\n");
        return path;
    }
    // A drop of files on a widget at a point, as the desktop delivers it.
    bool drop(QWidget *target, const QPoint &at, const QStringList &files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
    // The documents whose file is one of these, as "NAME|PROJECT".
    QStringList documentsOf(const QStringList &files)
    {
        QStringList rows;
        for (const QString &f : files) {
            TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT NAME, PROJECT FROM DOCUMENT WHERE FILENAME = :F"),
                                                    {{QStringLiteral("F"), f}});
            while (r.next())
                rows << r.value(0).toString() + u'|' + r.value(1).toString();
        }
        return rows;
    }
    int documentCountNamed(const QString &name)
    {
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = :N"),
                                                {{QStringLiteral("N"), name}});
        return r.next() ? r.value(0).toInt() : -1;
    }
    int documentCount()
    {
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
        return r.next() ? r.value(0).toInt() : -1;
    }
    void startWatching(const QString &folder, int interval = 50)
    {
        QDir().mkpath(folder);
        AdminCfg.Watch = true;
        AdminCfg.Path = folder + u'/';
        AdminCfg.TimerInterval = interval;
        AdminCfg.ShowPropDlg = false;
        window().ApplyOptions();
        ASSERT_TRUE(window().FolderTakeOver().DirWatchRunning());
        ASSERT_FALSE(window().FolderTakeOver().DirWatchFolder().isEmpty());
        window().activateWindow();
        QApplication::setActiveWindow(&window());
    }
    bool waitFor(const std::function<bool()> &pred, int ms = 8000)
    {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < ms) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        return pred();
    }
};

} // namespace

TEST_F(FileImport, FilesDroppedOnANavigatorNodeGetItsProject)
{
    start();
    AdminCfg.ShowPropDlg = false;   // the record editor's part is tested with the editor
    TQvTreeView &nav = *window().ProjectNavigator();
    nav.expandAll();
    QApplication::processEvents();
    // The first node below "[alle Projekte]" that is a real project.
    QTreeWidgetItem *node = nav.topLevelItemCount() > 1 ? nav.topLevelItem(1) : nullptr;
    ASSERT_TRUE(node);
    const QString project = TreeNodePath(node, QStringLiteral("\\"));
    const QPoint at = nav.visualItemRect(node).center();

    const QStringList files{makeFile(QStringLiteral("drop/Angebot Müller.pdf")), makeFile(QStringLiteral("drop/it's 100%.pdf"))};
    const int before = documentCount();
    ASSERT_TRUE(drop(nav.viewport(), at, files));
    EXPECT_EQ(documentCount(), before + 2);
    EXPECT_EQ(documentsOf(files), (QStringList{QStringLiteral("Angebot Müller|") + project, QStringLiteral("it's 100%|") + project}))
        << "the name is the file's name without extension, quotes and percent signs kept";
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));

    // A file type without a document type: a German message, nothing stored.
    const QString unknown = makeFile(QStringLiteral("drop/plan.xyz"));
    ASSERT_TRUE(drop(nav.viewport(), at, {unknown}));
    EXPECT_EQ(documentCount(), before + 2);
    ASSERT_FALSE(m_dialogs->requests().isEmpty());
    EXPECT_EQ(m_dialogs->requests().last().text,
              QStringLiteral("Die Datei \"") + unknown
                  + QStringLiteral("\" konnte nicht importiert werden.\rEs ist kein Dokumenttyp für \"xyz\"-Dateien registriert."));

    // A drag without files is not taken: the grid's own drags stay its own.
    QMimeData text;
    text.setText(QStringLiteral("nur Text"));
    QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(nav.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(FileImport, AFileDroppedOnAGroupedRowTakesTheGroupsValue)
{
    start();
    AdminCfg.ShowPropDlg = false;   // the record editor's part is tested with the editor
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET STATE = 'Entwurf' WHERE DOCID = 2"));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    TuxDBGrid &grid = *window().DokDBGrid();
    TuxDBTreeListColumn *state = grid.ColumnByFieldName(QStringLiteral("STATE"));
    ASSERT_TRUE(state);
    window().DocGrid().HeaderGroupByColumn(state);
    window().ExecuteAction(QStringLiteral("ActViewFullExpand"));
    QApplication::processEvents();
    // The group row of "Entwurf": the drop counts for its first document.
    QPoint at;
    for (int y = grid.height() - 1; y > 0 && at.isNull(); y -= 2) {
        TuxTreeListNode *node = grid.GetNodeAt(40, y);
        if (node && node->HasChildren() && grid.GetNodeValue(node, state->GetIndex()).toString() == QLatin1String("Entwurf"))
            at = QPoint(40, y);
    }
    ASSERT_FALSE(at.isNull()) << "no group row of the state";
    const QString file = makeFile(QStringLiteral("drop/Entwurf.pdf"));
    ASSERT_TRUE(drop(&grid, at, {file}));
    TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT STATE FROM DOCUMENT WHERE FILENAME = :F"),
                                            {{QStringLiteral("F"), file}});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString(), QStringLiteral("Entwurf"));
}

TEST_F(FileImport, WatchedFilesBecomeDocumentsOnceTheFolderIsQuiet)
{
    start();
    const QString folder = m_dir.filePath(QStringLiteral("watch"));
    startWatching(folder);
    const int before = documentCount();
    const QStringList files{makeFile(QStringLiteral("watch/Rechnung 1.pdf")), makeFile(QStringLiteral("watch/Rechnung 2.pdf")),
                            makeFile(QStringLiteral("watch/~sperre.pdf")), makeFile(QStringLiteral("watch/notiz.xyz"))};
    ASSERT_TRUE(waitFor([&] { return documentCount() == before + 2; })) << documentCount() - before;
    EXPECT_EQ(documentsOf(files).size(), 2);
    EXPECT_EQ(window().FolderTakeOver().DirWatchQueue()->Count(), 0);
    EXPECT_EQ(m_dialogs->unexpected(), 0) << "a filtered file asks nothing: " << qPrintable(m_dialogs->texts().join(u'\n'));

    // Turned off by the options, nothing more is taken.
    AdminCfg.Watch = false;
    window().ApplyOptions();
    EXPECT_FALSE(window().FolderTakeOver().DirWatchRunning());
    makeFile(QStringLiteral("watch/Rechnung 3.pdf"));
    QThread::msleep(200);
    QApplication::processEvents();
    EXPECT_EQ(documentCount(), before + 2);
}

TEST_F(FileImport, ClosingWithQueuedWatchedFilesAsksFirst)
{
    start();
    startWatching(m_dir.filePath(QStringLiteral("watch")));
    // The developer switch pauses the take-over: the file stays queued.
    TuxBarItem *pause = window().MainMenu(QStringLiteral("MDevDirWatchPause"));
    ASSERT_TRUE(pause);
    ClickBarItem(pause);
    ASSERT_TRUE(window().Commands().DirWatchPaused());
    const QString file = makeFile(QStringLiteral("watch/Lieferschein.pdf"));
    ASSERT_TRUE(waitFor([&] { return window().FolderTakeOver().DirWatchQueue()->Count() == 1; }));
    QThread::msleep(150);
    QApplication::processEvents();
    EXPECT_EQ(window().FolderTakeOver().DirWatchQueue()->Count(), 1) << "paused, the timer takes nothing";
    window().ApplyOptions();   // as opening a database does
    ASSERT_TRUE(window().FolderTakeOver().DirWatchRunning());
    EXPECT_EQ(window().FolderTakeOver().DirWatchQueue()->Count(), 1) << "unchanged options keep the queued file";
    // The developer menu shows the queue.
    m_dialogs->answer(mrOk);
    ClickBarItem(window().MainMenu(QStringLiteral("MDevDirWatchShowFileList")));
    EXPECT_EQ(m_dialogs->requests().last().text, file);

    waitForIndex();   // closing waits for the index in any case
    const int before = documentCount();
    m_dialogs->answer(mrCancel);
    EXPECT_FALSE(window().close()) << "Cancel keeps the window open";
    EXPECT_EQ(m_dialogs->requests().last().text,
              QStringLiteral("Im überwachten Verzeichnis sind neue Dateien vorhanden. Möchten Sie die Dateien jetzt übernehmen?"));
    EXPECT_EQ(documentCount(), before);

    m_dialogs->answer(mrYes);
    EXPECT_FALSE(window().close()) << "Yes takes the files over and keeps the window open";
    EXPECT_EQ(documentsOf({file}), QStringList{QStringLiteral("Lieferschein|watch")}) << "the project from the import defaults: the folder";
    EXPECT_EQ(window().FolderTakeOver().DirWatchQueue()->Count(), 0);

    const int asked = int(m_dialogs->requests().size());
    EXPECT_TRUE(stop()) << "nothing queued: no question";
    EXPECT_EQ(m_dialogs->requests().size(), asked);
}

TEST_F(FileImport, AWatchedFileIsCopiedMovedOrLeftAsTheOptionsSay)
{
    start();
    AdminCfg.DefaultFilePath = m_dir.filePath(QStringLiteral("ablage/"));
    AdminCfg.ShowPropDlg = false;
    const struct { int operation; bool sourceStays, stored; } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}};
    for (const auto &c : cases) {
        AdminCfg.FileOperation = c.operation;
        const QString source = makeFile(QStringLiteral("watch/Vertrag %1.pdf").arg(c.operation));
        ASSERT_TRUE(window().FolderTakeOver().ImportWatchedFile(source)) << c.operation;
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT FILENAME, NAME FROM DOCUMENT WHERE DOCID = :D"),
                                                {{QStringLiteral("D"), dm().NewDocId}});
        ASSERT_TRUE(r.next());
        const QString stored = r.value(0).toString();
        EXPECT_EQ(r.value(1).toString(), QStringLiteral("Vertrag %1").arg(c.operation));
        EXPECT_EQ(QFile::exists(source), c.sourceStays) << c.operation;
        EXPECT_EQ(stored != source, c.stored) << c.operation << " " << qPrintable(stored);
        EXPECT_TRUE(QFile::exists(stored)) << c.operation << " " << qPrintable(stored);
    }
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
}

// A FIFO or a link to a device in the watched folder is no document: it is
// left where it is at once, in every mode, without a document (the copy
// blocked in the FIFO's open after the document was posted).
TEST_F(FileImport, AFifoOrADeviceInTheWatchedFolderIsNotTaken)
{
    start();
    AdminCfg.DefaultFilePath = m_dir.filePath(QStringLiteral("ablage/"));
    AdminCfg.ShowPropDlg = false;
    const QString folder = m_dir.filePath(QStringLiteral("watch/"));
    QDir().mkpath(folder);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("Rohr.pdf")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("Null.pdf")));
    const int before = documentCount();
    for (const int operation : {0, 1}) {
        AdminCfg.FileOperation = operation;
        for (const char *const name : {"Rohr.pdf", "Null.pdf"}) {
            const QString file = folder + QLatin1String(name);
            QElapsedTimer took;
            took.start();
            EXPECT_FALSE(window().FolderTakeOver().ImportWatchedFile(file)) << name;
            EXPECT_LT(took.elapsed(), 5000) << name;
            EXPECT_TRUE(QFileInfo(file).isSymLink() || QFileInfo::exists(file)) << name;
        }
    }
    EXPECT_EQ(documentCount(), before);
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
}

TEST_F(FileImport, MoreThanFiveDroppedFilesShowTheirProgress)
{
    start();
    AdminCfg.ShowPropDlg = false;   // the record editor's part is tested with the editor
    QApplication::processEvents();
    TuxDBGrid &grid = *window().DokDBGrid();
    const QPoint below(grid.width() / 2, grid.height() - 20);   // below the rows: no row, no values
    for (const int count : {5, 6}) {
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files << makeFile(QStringLiteral("viele%1/Datei %2.pdf").arg(count).arg(i));
        WartenForm->LabelTop->clear();
        const int before = documentCount();
        ASSERT_TRUE(drop(&grid, below, files));
        EXPECT_EQ(documentCount(), before + count);
        EXPECT_EQ(WartenForm->LabelTop->text(), count > 5 ? QStringLiteral("Datei 6 von 6") : QString()) << count;
        EXPECT_FALSE(WartenForm->isVisible()) << "closed at the end";
    }
}

// Events of extensions that run macros bring their "dwmacro.ini" macro to the
// document of the file; a file saved under an ignored temporary name and then
// renamed is new, a taken file renamed is not.
TEST_F(FileImport, WatchedEventsRunTheirMacrosAndARenamedNewFileIsTaken)
{
    start();
    QDir().mkpath(CommonMacroPath());
    for (const char *name : {"neu.mac", "geaendert.mac", "umbenannt.mac"})
        writeFile(CommonMacroPath() + QLatin1String(name), "");
    writeFile(QFileInfo(AdminIniPath()).absolutePath() + QStringLiteral("/dwmacro.ini"),
              "[.pdf]\nOnAdded=FILE:neu.mac\nOnModified=FILE:geaendert.mac\nOnRenamed= FILE:umbenannt.mac \n");
    AdminCfg.ExecMacroExt = QStringLiteral(".pdf.");
    AdminCfg.IgnoreExt = QStringLiteral(".tmp.");
    AdminCfg.FileOperation = 2;
    QStringList lines;
    const MacroMonitorSink before = SetMacroMonitor([&](const QString &line) { lines << line; });
    const QString folder = m_dir.filePath(QStringLiteral("watch"));
    startWatching(folder);
    const int documents = documentCount();

    const QString plan = makeFile(QStringLiteral("watch/plan.pdf"));
    ASSERT_TRUE(waitFor([&] { return lines.contains(QStringLiteral("BatchDirWatchFilelist: neu.mac, ") + plan); }))
        << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(documentCount(), documents + 1);

    makeFile(QStringLiteral("watch/plan.pdf"));   // written again
    ASSERT_TRUE(waitFor([&] { return lines.contains(QStringLiteral("BatchDirWatchFilelist: geaendert.mac, ") + plan); }))
        << qPrintable(lines.join(u'\n'));

    const QString renamed = folder + QStringLiteral("/plan-final.pdf");
    ASSERT_TRUE(QFile::rename(plan, renamed));
    ASSERT_TRUE(waitFor([&] { return lines.contains(QStringLiteral("BatchDirWatchFilelist: umbenannt.mac, ") + renamed); }))
        << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(documentCount(), documents + 1) << "a taken file renamed is no new document";

    // Saved under a temporary name, then given its own.
    const QString draft = makeFile(QStringLiteral("watch/~brief.tmp"));
    QThread::msleep(150);
    ASSERT_TRUE(QFile::rename(draft, folder + QStringLiteral("/brief.pdf")));
    ASSERT_TRUE(waitFor([&] { return documentCount() == documents + 2; })) << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(documentsOf({folder + QStringLiteral("/brief.pdf")}).size(), 1);
    // An extension that runs no macros is not even queued when changed.
    const QString note = makeFile(QStringLiteral("watch/notiz.xyz"));
    ASSERT_TRUE(waitFor([&] { return lines.contains(QStringLiteral("DirMonitorNT.OnAdded ") + note); }));
    makeFile(QStringLiteral("watch/notiz.xyz"));
    ASSERT_TRUE(waitFor([&] { return lines.contains(QStringLiteral("DirMonitorNT.OnModified ") + note); }));
    EXPECT_EQ(lines.at(lines.indexOf(QStringLiteral("DirMonitorNT.OnModified ") + note) + 1), QStringLiteral("  Keine Bearbeitung"));
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
    SetMacroMonitor(before);
}

// A move of a file another program holds locked fails and asks again until
// the file is free or the user gives up; given up, the document names the
// watched file where it is.
TEST_F(FileImport, ALockedSourceRepeatsTheWarningUntilGivenUp)
{
    start();
    AdminCfg.DefaultFilePath = m_dir.filePath(QStringLiteral("ablage/"));
    AdminCfg.ShowPropDlg = false;
    AdminCfg.FileOperation = 1;
    const QString source = makeFile(QStringLiteral("watch/gesperrt.pdf"));
    QProcess holder;
    holder.start(QStringLiteral("flock"), {source, QStringLiteral("-c"), QStringLiteral("sleep 30")});
    ASSERT_TRUE(holder.waitForStarted());
    QThread::msleep(300);
    m_dialogs->answer(mrOk);
    m_dialogs->answer(mrOk);
    m_dialogs->answer(mrCancel);
    ASSERT_TRUE(window().FolderTakeOver().ImportWatchedFile(source));
    holder.kill();
    holder.waitForFinished();
    int warnings = 0;
    for (const QString &text : m_dialogs->texts())
        warnings += text.contains(QStringLiteral("konnte nicht kopiert/verschoben werden"));
    EXPECT_EQ(warnings, 3) << qPrintable(m_dialogs->texts().join(u'\n'));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(documentsOf({source}).size(), 1) << "the document names the file where it stayed";
}

// Watching turned off and on again keeps what was queued: nobody else would
// take those files.
TEST_F(FileImport, QueuedFilesSurviveAStopOfWatching)
{
    start();
    // The file's event runs a macro: the entry keeps it across the stop.
    QDir().mkpath(CommonMacroPath());
    writeFile(CommonMacroPath() + QStringLiteral("neu.mac"), "");
    writeFile(QFileInfo(AdminIniPath()).absolutePath() + QStringLiteral("/dwmacro.ini"), "[.pdf]\nOnAdded=FILE:neu.mac\n");
    AdminCfg.ExecMacroExt = QStringLiteral(".pdf.");
    QStringList lines;
    const MacroMonitorSink before = SetMacroMonitor([&](const QString &line) { lines << line; });
    startWatching(m_dir.filePath(QStringLiteral("watch")));
    ClickBarItem(window().MainMenu(QStringLiteral("MDevDirWatchPause")));
    ASSERT_TRUE(window().Commands().DirWatchPaused());
    const QString file = makeFile(QStringLiteral("watch/Angebot.pdf"));
    ASSERT_TRUE(waitFor([&] { return window().FolderTakeOver().DirWatchQueue()->Count() == 1; }));
    AdminCfg.Watch = false;
    window().ApplyOptions();
    ASSERT_FALSE(window().FolderTakeOver().DirWatchRunning());
    startWatching(m_dir.filePath(QStringLiteral("watch")));
    ASSERT_TRUE(window().FolderTakeOver().DirWatchQueue());
    EXPECT_EQ(window().FolderTakeOver().DirWatchQueue()->Count(), 1) << "the stop dropped the queued file";
    ClickBarItem(window().MainMenu(QStringLiteral("MDevDirWatchPause")));
    ASSERT_TRUE(waitFor([&] { return documentsOf({file}).size() == 1; }));
    EXPECT_EQ(window().FolderTakeOver().DirWatchQueue()->Count(), 0);
    EXPECT_TRUE(lines.contains(QStringLiteral("BatchDirWatchFilelist: neu.mac, ") + file)) << qPrintable(lines.join(u'\n'));
    SetMacroMonitor(before);
}

// A file that arrives while the document types cannot be read yet (the
// window watches from its creation, before the databases are open, and a
// login may wait in between) is queued, and taken once they can.
TEST_F(FileImport, AFileArrivingBeforeTheTypesCanBeReadIsTakenAfterwards)
{
    start();
    startWatching(m_dir.filePath(QStringLiteral("watch")));
    ClickBarItem(window().MainMenu(QStringLiteral("MDevDirWatchPause")));
    ASSERT_TRUE(window().Commands().DirWatchPaused());
    dm().CloseApplDB();
    const QString early = makeFile(QStringLiteral("watch/Früh.pdf"));
    const QString untyped = makeFile(QStringLiteral("watch/Früh.xyz"));
    ASSERT_TRUE(waitFor([&] { return window().FolderTakeOver().DirWatchQueue()->Count() == 2; }))
        << qPrintable(window().FolderTakeOver().DirWatchQueue()->Paths().join(u' '));
    dm().OpenApplDB();
    ClickBarItem(window().MainMenu(QStringLiteral("MDevDirWatchPause")));
    ASSERT_TRUE(waitFor([&] { return documentsOf({early}).size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return window().FolderTakeOver().DirWatchQueue()->Count() == 0; }));
    // A file of no type stays where it is, waiting for nothing.
    EXPECT_EQ(documentsOf({untyped}), QStringList());
    EXPECT_TRUE(QFileInfo::exists(untyped));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("watch/.quarvo/Früh.xyz.claim"))));
}

// Another program on the folder announced one file and began another, and
// ended before it took them: this program, which never saw them come (they
// were there before its watch began), takes both while it runs. A file
// taken and left in place is not taken again.
TEST_F(FileImport, FilesAnotherProgramLeftAreTakenWhileTheWatchRuns)
{
    start();
    const QString announced = makeFile(QStringLiteral("watch/Angekündigt.pdf"));
    const QString begun = makeFile(QStringLiteral("watch/Begonnen.pdf"));
    const QString done = makeFile(QStringLiteral("watch/Erledigt.pdf"));
    startWatching(m_dir.filePath(QStringLiteral("watch")));
    ASSERT_LE(window().FolderTakeOver().ClaimLookInterval(), 5000);
    shell::FileClaim::announce(announced, CommonFilesPath());
    {
        shell::FileClaim claim;
        ASSERT_EQ(claim.claim(begun, CommonFilesPath()), shell::FileClaim::State::Claimed);
        claim.release();   // its program ended: nobody holds it
        ASSERT_EQ(claim.claim(done, CommonFilesPath()), shell::FileClaim::State::Claimed);
        ASSERT_TRUE(claim.markDone());
    }
    ASSERT_TRUE(waitFor([&] { return documentsOf({announced, begun}).size() == 2; }, 15000))
        << qPrintable(documentsOf({announced, begun}).join(u' '));
    EXPECT_EQ(documentsOf({done}), QStringList());
}

// With the record editor on, a watched file is shown in the editor's file
// import mode: the label names the file, its hint the whole path, and the
// type is the extension's. OK stores what the user typed and moves the file.
TEST_F(FileImport, AWatchedFileIsShownInTheRecordEditorBeforeItIsTaken)
{
    start();
    AdminCfg.DefaultFilePath = m_dir.filePath(QStringLiteral("ablage/"));
    AdminCfg.FileOperation = 1;
    startWatching(m_dir.filePath(QStringLiteral("watch")));
    AdminCfg.ShowPropDlg = true;
    int shown = 0;
    QString title, label, hint, type;
    bool typeEditable = true, templateShown = true, labelShown = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
        if (!form)
            return int(mrCancel);
        ++shown;
        title = form->windowTitle();
        label = form->LabelFileImport->text();
        hint = form->LabelFileImport->toolTip();
        labelShown = !form->LabelFileImport->isHidden();
        type = form->GetFieldValue(QStringLiteral("APPLNAME"));
        typeEditable = form->ComboboxApplName->isEnabled();
        templateShown = !form->CoBoxTemplate->isHidden();
        form->setResult(0);
        form->SetFieldValue(QStringLiteral("NAME"), QStringLiteral("Rechnung Müller"));
        form->BtnOk->click();
        return form->result();
    });
    const QString source = makeFile(QStringLiteral("watch/scan 0815.pdf"));
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(source); })) << qPrintable(m_dialogs->texts().join(u'\n'));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, QStringLiteral("Dokumentdatei importieren"));
    EXPECT_EQ(label, QStringLiteral("Dokumentdatei \"scan 0815.pdf\" importieren"));
    EXPECT_EQ(hint, source);
    EXPECT_TRUE(labelShown);
    EXPECT_FALSE(type.isEmpty()) << "the type of the extension is preset";
    EXPECT_FALSE(typeEditable);
    EXPECT_FALSE(templateShown);
    TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT FILENAME, APPLNAME FROM DOCUMENT WHERE NAME = :N"),
                                            {{QStringLiteral("N"), QStringLiteral("Rechnung Müller")}});
    ASSERT_TRUE(r.next()) << "the name typed in the editor was not stored";
    EXPECT_EQ(readFile(r.value(0).toString()), QByteArray("%PDF-1.4\n")) << qPrintable(r.value(0).toString());
    EXPECT_EQ(r.value(1).toString(), type);
    EXPECT_FALSE(r.next()) << "taken twice";
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
}

// Cancelling the editor leaves the file where it is, to be taken another
// time; where the administrator forbids it (and the user is none), the
// editor refuses to close without OK.
TEST_F(FileImport, TheRecordEditorOfAWatchedFileIsCancelledOnlyWhereAllowed)
{
    start();
    AdminCfg.DefaultFilePath = m_dir.filePath(QStringLiteral("ablage/"));
    AdminCfg.FileOperation = 1;
    AdminCfg.ShowPropDlg = true;
    const auto adminBack = onScopeExit([] { IsAdmin = false; });
    const struct { bool allowCancel, admin, cancels; } cases[] = {
        {true, false, true},
        {false, true, true},
        {false, false, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        AdminCfg.AllowCancel = c.allowCancel;
        IsAdmin = c.admin;
        const QString source = makeFile(QStringLiteral("watch/brief %1.pdf").arg(n++));
        bool cancelEnabled = false, closed = false;
        const int asked = int(m_dialogs->requests().size());
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
            if (!form)
                return int(mrCancel);
            form->setResult(0);
            cancelEnabled = form->BtnCancel->isEnabled();
            static_cast<QDialog *>(form)->reject();   // Escape
            closed = form->result() != 0;
            if (!closed)
                form->BtnOk->click();
            return form->result();
        });
        if (!c.cancels)
            m_dialogs->answer(mrOk);   // the refusal
        EXPECT_EQ(window().FolderTakeOver().ImportWatchedFile(source), !c.cancels);
        EXPECT_EQ(cancelEnabled, c.cancels);
        EXPECT_EQ(closed, c.cancels);
        EXPECT_EQ(QFile::exists(source), c.cancels);
        EXPECT_EQ(documentCountNamed(QFileInfo(source).completeBaseName()), c.cancels ? 0 : 1);
        const QStringList said = m_dialogs->texts().mid(asked);
        EXPECT_EQ(said.filter(QStringLiteral("Der Administrator hat den Abbruch der automatischen Dokumentübernahme verboten.")).size(),
                  c.cancels ? 0 : 1)
            << qPrintable(said.join(u'\n'));
        if (c.cancels) {
            // Cancelled, the file is free for a later take-over.
            m_dialogs->answerWith([](const DialogRequest &r) {
                auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
                if (!form)
                    return int(mrCancel);
                form->setResult(0);
                form->BtnOk->click();
                return form->result();
            });
            EXPECT_TRUE(window().FolderTakeOver().ImportWatchedFile(source));
            EXPECT_FALSE(QFile::exists(source));
            EXPECT_EQ(documentCountNamed(QFileInfo(source).completeBaseName()), 1);
        }
    }
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
}

// A file whose type converts it on import: when the import command cannot
// run, the message names the file, and neither the document nor its new file
// is left behind.
TEST_F(FileImport, AConversionThatFailsLeavesNoDocument)
{
    start();
    AdminCfg.ShowPropDlg = false;
    AdminCfg.Protocol = true;
    TSqlResult type = dm().DatabaseAppl.execute(
        QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'D' AND FILEEXT IS NOT NULL AND FILEEXT <> ''"));
    ASSERT_TRUE(type.next());
    const QString typeName = type.value(0).toString().trimmed();
    type.finish();
    dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPLCMD (APPLNAME, COMMANDNAME, CMD_APPLEXE) VALUES (:N, 'Ausgeben', '/bin/true')"),
                              {{QStringLiteral("N"), typeName}});
    struct Case
    {
        const char *name;
        QString importCommand;   // inactive: the type still converts on export
    };
    for (const Case &c : {Case{"no import command", QString()}, Case{"an import command that is not there", QStringLiteral("Fehlt")}}) {
        SCOPED_TRACE(c.name);
        dm().DatabaseAppl.execute(QStringLiteral("DELETE FROM APPLEXT WHERE APPLNAME = :N AND FILEEXT = 'xyz'"),
                                  {{QStringLiteral("N"), typeName}});
        dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPLEXT (APPLNAME, FILEEXT, CMDIMPORTACTIVE, CMDIMPORT, CMDEXPORTACTIVE, CMDEXPORT) "
                                                 "VALUES (:N, 'xyz', 'F', :C, 'T', 'Ausgeben')"),
                                  {{QStringLiteral("N"), typeName}, {QStringLiteral("C"), c.importCommand}});
        const QString file = makeFile(QStringLiteral("drop/plan.xyz"));
        const int before = documentCount();
        const QStringList folderBefore = QDir(GetDocumentFolder()).entryList(QDir::Files);
        TStringList presets;
        presets.Add(QStringLiteral("APPLNAME=") + typeName);
        m_dialogs->answer(mrOk);
        m_dialogs->answer(mrOk);
        EXPECT_EQ(window().DropImport().ImportFilesAsDocuments({file}, presets), 0);
        ASSERT_FALSE(m_dialogs->requests().isEmpty());
        EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("Die Datei \"") + file + QStringLiteral("\" konnte nicht importiert werden."));
        EXPECT_EQ(documentCount(), before) << "no document without its converted file";
        EXPECT_EQ(QDir(GetDocumentFolder()).entryList(QDir::Files), folderBefore) << "no empty file left";
        TSqlResult lines = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL LIKE 'Datei importiert von:%'"));
        ASSERT_TRUE(lines.next());
        EXPECT_EQ(lines.value(0).toInt(), 0);
    }
}

// The import command runs with the new document as the current one: a
// converter given "{Doc:FileName}" writes the new document's file, never the
// file of the document that was current before the drop. A failing one takes
// the document back even where the user may delete no documents.
TEST_F(FileImport, TheImportCommandConvertsIntoTheNewDocumentsFile)
{
    start();
    AdminCfg.ShowPropDlg = false;
    TSqlResult type = dm().DatabaseAppl.execute(
        QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'D' AND FILEEXT IS NOT NULL AND FILEEXT <> ''"));
    ASSERT_TRUE(type.next());
    const QString typeName = type.value(0).toString().trimmed();
    type.finish();
    const QString converter = m_dir.filePath(QStringLiteral("bin/wandeln"));
    QDir().mkpath(QFileInfo(converter).absolutePath());
    {
        QFile script(converter);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf 'aus %s' \"$(basename \"$1\")\" > \"$2\"\n");
    }
    QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPLCMD (APPLNAME, COMMANDNAME, CMD_DDE, CMD_CREATENEWPROC, CMD_WAIT, "
                                             "CMD_APPLEXE, CMD_PARAM) VALUES (:N, 'Wandeln', 'K', 'T', 'T', :E, :P)"),
                              {{QStringLiteral("N"), typeName}, {QStringLiteral("E"), converter},
                               {QStringLiteral("P"), QStringLiteral("\"{Source:FileName}\" \"{Doc:FileName}\"")}});
    dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPLEXT (APPLNAME, FILEEXT, CMDIMPORTACTIVE, CMDIMPORT, "
                                             "CMDEXPORTACTIVE, CMDEXPORT) VALUES (:N, 'xyz', 'T', 'Wandeln', 'T', 'Wandeln')"),
                              {{QStringLiteral("N"), typeName}});
    TStringList presets;
    presets.Add(QStringLiteral("APPLNAME=") + typeName);

    // the document current before the drop keeps its file
    const QString before = makeFile(QStringLiteral("drop/vorher.pdf"));
    ASSERT_EQ(window().DropImport().ImportFilesAsDocuments({before}, presets), 1);
    const QString currentBefore = dm().GetDocFileName();
    const QByteArray currentBytes = [&] { QFile f(currentBefore); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ASSERT_FALSE(currentBytes.isEmpty());

    const QString plan = makeFile(QStringLiteral("drop/plan.xyz"));
    ASSERT_EQ(window().DropImport().ImportFilesAsDocuments({plan}, presets), 1);
    const QString converted = dm().GetDocFileName();
    EXPECT_NE(converted, currentBefore);
    QFile result(converted);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << qPrintable(converted);
    EXPECT_EQ(result.readAll(), QByteArray("aus plan.xyz"));
    QFile untouched(currentBefore);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), currentBytes);

    // a conversion whose program is gone, for a user who may delete nothing
    ASSERT_TRUE(QFile::remove(converter));
    AdminCfg.HideDocDelete = true;
    IsAdmin = false;
    const int count = documentCount();
    const QStringList folder = QDir(GetDocumentFolder()).entryList(QDir::Files);
    m_dialogs->answer(mrOk);
    EXPECT_EQ(window().DropImport().ImportFilesAsDocuments({makeFile(QStringLiteral("drop/zwei.xyz"))}, presets), 0);
    EXPECT_EQ(documentCount(), count);
    EXPECT_EQ(QDir(GetDocumentFolder()).entryList(QDir::Files), folder);
}

// An import of many files reads the document types once per extension, not
// once per file; every document still gets the type of its extension.
TEST_F(FileImport, AnImportReadsTheTypesOncePerExtension)
{
    start();
    AdminCfg.ShowPropDlg = false;
    const auto import = [&](const QString &folder, int count, const QStringList &extensions) {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << makeFile(QStringLiteral("%1/%1%2.%3").arg(folder).arg(i).arg(extensions.at(i % extensions.size())));
        TStatementLog types(&dm().DatabaseAppl);
        EXPECT_EQ(window().DropImport().ImportFilesAsDocuments(files, TStringList()), count) << qPrintable(folder);
        return types.count();
    };
    import(QStringLiteral("erste"), 2, {QStringLiteral("pdf")});   // the type tables opened
    const int few = import(QStringLiteral("wenige"), 6, {QStringLiteral("pdf")});
    const int many = import(QStringLiteral("viele"), 30, {QStringLiteral("pdf")});
    EXPECT_EQ(many, few);

    import(QStringLiteral("gemischt"), 8, {QStringLiteral("pdf"), QStringLiteral("HTM")});
    TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT NAME, APPLNAME FROM DOCUMENT WHERE NAME LIKE 'gemischt%'"));
    int rows = 0;
    while (r.next()) {
        ++rows;
        const QString name = r.value(0).toString();
        const bool pdf = name.mid(8).toInt() % 2 == 0;
        EXPECT_EQ(r.value(1).toString(), pdf ? QStringLiteral("PDF-Dokument") : QStringLiteral("Internetseite")) << qPrintable(name);
    }
    EXPECT_EQ(rows, 8);
}

// Each watched file is looked for among the documents by its name, before
// and after its claim: those statements are prepared once, not per file.
TEST_F(FileImport, ATakeOverPreparesItsStatementsOnceNotPerFile)
{
    start();
    AdminCfg.FileOperation = 1;   // moved: the folder empties
    const QString folder = m_dir.filePath(QStringLiteral("watch"));
    startWatching(folder, 600000);   // the batches are run here
    TFolderTakeOver &takeOver = window().FolderTakeOver();
    const auto batch = [&](const QString &prefix, int count) {
        for (int i = 0; i < count; ++i)
            makeFile(QStringLiteral("watch/%1 %2.pdf").arg(prefix).arg(i));
        EXPECT_TRUE(waitFor([&] { return takeOver.DirWatchQueue()->Count() == count; })) << qPrintable(prefix);
        const qint64 before = TSqlTokenizer::tokenizedCount();
        EXPECT_EQ(takeOver.BatchDirWatchFilelist(), count) << qPrintable(prefix);
        return TSqlTokenizer::tokenizedCount() - before;
    };
    batch(QStringLiteral("erste"), 2);   // what a first batch prepares
    const qint64 few = batch(QStringLiteral("wenige"), 3);
    const qint64 many = batch(QStringLiteral("viele"), 15);
    EXPECT_LT(many - few, 12) << few << " statements for 3 files, " << many << " for 15";
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(documentCountNamed(QStringLiteral("viele 14")), 1);
}
