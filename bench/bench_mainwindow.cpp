// The main window on a document database of a million documents on the
// embedded default, against two minimal Qt programs on the same SQLite files
// with the same filters: Qt's stock model (QSqlTableModel and QTableView,
// which fetches every row on the way to the last) and a windowed model
// (QTableView over a model that reads the pages it is asked for by their key,
// DOCID > the last one read, and counts the rows when idle, as ours does).
// Both Qt programs search the name through an
// index a competent user adds (NAME COLLATE NOCASE, searched with
// NAME LIKE 'x%'); the stock model's line also gives the search without it
// (UPPER(NAME) LIKE, the whole table read). A full-text search takes at most
// as many documents on the Qt side as on ours ([FullTextIndex] MaxResult).
// Grouping by project, in the default mode, has the windowed program's
// grouping beside it: the groups and their counts read with GROUP BY into a
// QTreeView, open as ours shows them, each with the rows of its first page
// (a competent program reads the rest as the view scrolls to them).
// Measured: start to the
// first painted screen (the whole window on both sides), a name-prefix search,
// a full-text word search and scrolling to the last document, each to its
// painted table (our grid, Qt's table view: the same kind of widget grabbed
// on both sides), and peak memory. Loading every record is set beside
// SQLite's own floor, the same statement read cell by cell on a connection of
// its own in the same process, with the resident bytes a record and the
// longest step of the event loop while loading. Each run copies the built database into a
// home of its own (admin.ini and the saved settings are the run's), starts
// our window there once as a first start (setup assistant, columns fitted;
// printed apart) and closes it as a user does; the starts measured after it
// are second starts, as a user meets them daily. The main window runs in
// both modes of its grid, each a column of its own: the default settings
// ([DataBase] LoadAllRecords on: every record a node, loaded in slices after
// the first screen; also timed: all records loaded, and grouping by project)
// and partial loading (admin.ini beside the database switches LoadAllRecords
// off, as an administrator may). Each
// contender runs in a fresh process of this program, so its peak memory
// (VmHWM) is its own.
//
//   bench_mainwindow             build the database if needed, run all, print
//   bench_mainwindow --rows N    a database of N documents instead
//   bench_mainwindow --runs N    N rounds (3), each side once a round, the
//                                round's first side another each time; then
//                                the medians against the targets
//   bench_mainwindow --start-runs N  then N rounds (15) of the start alone,
//                                each side's child ending at its first painted
//                                screen, the sides in turn; the start's
//                                verdict is taken from these (0: from the
//                                full runs)
//   bench_mainwindow --mode M    only our default mode (default) or partial
//                                loading (partial) beside the Qt program
//   QV_BENCH_LOAD_ONLY=1         --ours ends once every record is loaded (after
//                                the load's line: CPU against the floor,
//                                resident bytes a record, longest step)
//   QV_BENCH_SCREENSHOTS=DIR     our window's first screen and the window with
//                                every document loaded saved there as PNG
//   QV_BENCH_START_ONLY=1        a child (--ours, --qt, --qtwindowed) ends after
//                                its first painted screen and prints its time
//                                to it (wall, CPU of the main thread and of all
//                                threads: work handed to other threads shows in
//                                the last) (for profiling and comparing builds)
//   QV_BENCH_FIRST_SEARCH_ONLY=1  --ours ends after the first name search
//                                (with --toggle-collect='*searchStep*')
//   QV_BENCH_RUN_HOME=DIR/       the run's home there instead of a temporary
//                                folder, filled on first use and kept: then
//                                QV_BENCH_RUN_HOME=DIR/ QV_BENCH_START_ONLY=1
//                                bench_mainwindow --ours profiles a second start
#include "bench/benchhome.h"
#include "bench/benchtime.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/searchsql.h"
#include "dbgrid/dbgrid.h"
#include "dbgrid/dbcolumn.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QAbstractTableModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace {

// A figure of /proc/self/status in kB (VmHWM: peak, VmRSS: resident now).
qint64 statusKb(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 peakKb() { return statusKb("VmHWM"); }

// SQLite's own floor of loading every record: the documents' statement run on
// a connection of its own, each cell of each row read as the value it holds
// (a text's bytes, a number). Returns the CPU time of this thread in ms.
double sqliteFloorMs(const QString &file, const QString &sql, qint64 &rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return -1;
    }
    registerSqliteFunctions(db);
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    const double cpu0 = BenchStopwatch::threadCpuMs();
    rows = 0;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK) {
        const int columns = sqlite3_column_count(st);
        qint64 sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(st, c); break;
                case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(st, c)); break;
                case SQLITE_NULL: break;
                default:
                    sum += sqlite3_column_text(st, c) ? sqlite3_column_bytes(st, c) : 0;
                }
            }
            ++rows;
        }
        if (sum == -1)
            std::printf("\n");   // keeps the reads
    }
    const double cpu = BenchStopwatch::threadCpuMs() - cpu0;
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return rows > 0 ? cpu : -1;
}


QString benchHome(int rows) { return benchhome::folder("mainwindow", rows); }
QString docFolder(int rows) { return benchhome::documentFolder(benchHome(rows)); }

// Each run of the benchmark works in a home of its own, a copy of the built
// one made by the parent: admin.ini beside its database and the settings a
// first start saves are that run's alone, whatever other runs do at the same
// time. The children find it in the environment.
const char *const RunHomeVariable = "QV_BENCH_RUN_HOME";
QString runHome() { return qEnvironmentVariable(RunHomeVariable); }
QString runDocFolder() { return benchhome::documentFolder(runHome()); }

// Copies the built home's data (the databases, the shared files) into the run's folder.
bool copyHomeData(const QString &from, const QString &to)
{
    QDirIterator it(from + QStringLiteral("data"), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

// The searched name prefix and full-text word: every 1000th document.
const QString namePrefix = QStringLiteral("Rechnung 12");
const QString ftiWord = QStringLiteral("zahlungserinnerung");   // the index keeps words in small letters

// The program's first start creates the default databases; then the documents
// and the words of the full-text index are added in one statement each.
void buildDatabase(int rows)
{
    if (benchhome::reuseOrCreate(benchHome(rows), qPrintable(QStringLiteral("%1 documents").arg(rows))))
        return;
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_build"));
    raw.setDatabaseName(docFolder(rows) + QStringLiteral("DOCUMENT.DB"));
    if (!raw.open())
        qFatal("cannot open DOCUMENT.DB");
    // The table's index on the name in capitals needs the engine's functions.
    registerSqliteFunctions(sqliteHandle(raw));
    QSqlQuery q(raw);
    const auto run = [&](const QString &sql) {
        if (!q.exec(sql))
            qFatal("%s", qPrintable(sql));
    };
    run(QStringLiteral("ATTACH DATABASE '%1' AS w").arg(docFolder(rows) + QStringLiteral("FTIWID.DB")));
    run(QStringLiteral("ATTACH DATABASE '%1' AS f").arg(docFolder(rows) + QStringLiteral("FTIWORD.DB")));
    raw.transaction();
    run(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO DOCUMENT (DOCID, NUMBER, PROJECT, CATEGORY, NAME, STATE, USERNAME, DV, PRIVAT, APPLNAME, "
            "FILENAME, CREATEDATE, EDITDATE, DOCTYPE) SELECT i, 'D-' || i, "
            "CASE i % 3 WHEN 0 THEN 'Bau\\Nord' WHEN 1 THEN 'Verwaltung' ELSE 'Vertrieb' END, 'Kategorie ' || (i % 17), "
            "CASE WHEN i % 1000 = 0 THEN 'Rechnung ' || i ELSE 'Dokument ' || i END, 'offen', 'user', 'D', 'F', "
            "'Webseite', 'https://example.org/' || i, '2024-01-05T10:00:00', '2024-02-05T10:00:00', 'D' FROM n")
            .arg(rows));
    run(QStringLiteral("INSERT INTO f.FTIWORD (WORD, WORDID) VALUES ('%1', 900001)").arg(ftiWord));
    run(QStringLiteral("INSERT INTO w.FTIWID (WORDID, DOCID) SELECT 900001, DOCID FROM DOCUMENT WHERE DOCID % 1000 = 0"));
    raw.commit();
    q.finish();
    raw.close();
    benchhome::markComplete(benchHome(rows));
}

// The Qt programs' index for a name search ignoring case (ours does not use
// it), made once, also in a database built before it was added.
void addQtNameIndex(int rows)
{
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_index"));
        raw.setDatabaseName(docFolder(rows) + QStringLiteral("DOCUMENT.DB"));
        if (!raw.open())
            qFatal("cannot open DOCUMENT.DB");
        registerSqliteFunctions(sqliteHandle(raw));
        QSqlQuery q(raw);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS QT_NAME_NOCASE ON DOCUMENT (NAME COLLATE NOCASE)")))
            qFatal("cannot make the Qt programs' name index");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_index"));
}

struct TFigures
{
    BenchLap start, nameSearch, ftiSearch, scrollLast;
    // The default mode only: start to every record loaded, and grouping by
    // project (to the painted groups).
    BenchLap loaded, group;
    // The Qt stock model only: the name search without the index.
    BenchLap nameSearchUnindexed;
    // The name search again, as a user searches on: the median of repeated
    // searches, two prefixes in turn (the first search above meets cold caches).
    BenchLap nameSearchAgain;
    int nameHits = 0, ftiHits = 0;
};

// Wall time, and in brackets the CPU time of the main thread (which paints);
// then the same figures in a line the parent program reads.
void print(const char *who, const TFigures &f, bool startOnly = false)
{
    const qint64 peakMb = peakKb() / 1024;
    if (startOnly)
        std::printf("%-40s start %7.1f (%7.1f) ms | peak %5lld MB | CPU of all threads %7.1f ms | page faults %ld\n", who,
                    f.start.wall, f.start.cpu, peakMb, f.start.processCpu, f.start.faults);
    else
        std::printf("%-40s start %7.1f (%7.1f) ms | all loaded %7.1f (%7.1f) ms | name search %7.1f (%7.1f) ms, %d hits | "
                "full-text %7.1f (%7.1f) ms, %d hits | to last %7.1f (%7.1f) ms | group by project %7.1f (%7.1f) ms | "
                "peak %5lld MB\n",
                who, f.start.wall, f.start.cpu, f.loaded.wall, f.loaded.cpu, f.nameSearch.wall, f.nameSearch.cpu,
                f.nameHits, f.ftiSearch.wall, f.ftiSearch.cpu, f.ftiHits, f.scrollLast.wall, f.scrollLast.cpu,
                f.group.wall, f.group.cpu, peakMb);
    if (!startOnly)
        std::printf("%-40s name search again (median of 9, two prefixes in turn) %7.1f (%7.1f) ms\n", "",
                    f.nameSearchAgain.wall, f.nameSearchAgain.cpu);
    if (f.nameSearchUnindexed.wall > 0)
        std::printf("%-40s name search without the index (UPPER(NAME) LIKE) %7.1f (%7.1f) ms\n", "", f.nameSearchUnindexed.wall,
                    f.nameSearchUnindexed.cpu);
    std::printf("#figures %f %f %f %f %f %f %f %f %lld %f %f %f %f %f %f\n", f.start.wall, f.start.cpu, f.nameSearch.wall,
                f.nameSearch.cpu, f.ftiSearch.wall, f.ftiSearch.cpu, f.scrollLast.wall, f.scrollLast.cpu, peakMb,
                f.loaded.wall, f.loaded.cpu, f.group.wall, f.group.cpu, f.nameSearchAgain.wall, f.nameSearchAgain.cpu);
    std::fflush(stdout);
}

// The figures of one contender's runs: wall and CPU of each step, peak MB.
struct TRuns
{
    QList<QList<double>> rows;
    double median(int column) const
    {
        QList<double> v;
        for (const QList<double> &r : rows)
            v << r.value(column);
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
};

// admin.ini beside the document database decides the grid's mode: none is
// the default (every record loaded), LoadAllRecords=0 partial loading.
void setGridMode(bool loadAll)
{
    QFile admin(runDocFolder() + QStringLiteral("admin.ini"));
    if (loadAll) {
        admin.remove();
    } else if (admin.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        admin.write("[DataBase]\nLoadAllRecords=0\n");
        admin.close();
    }
}

// Runs one contender in a child process; its figures go into runs (its
// other lines are printed unless quiet).
void runChild(const char *who, int rows, TRuns &runs, const QStringList &more = {}, bool quiet = false)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QString::fromLatin1(who), QStringLiteral("--rows"), QString::number(rows)} + more);
    child.waitForFinished(-1);
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("#figures ")) {
            if (!line.isEmpty() && !quiet)
                std::printf("%s\n", line.constData());
            continue;
        }
        QList<double> r;
        for (const QByteArray &v : line.mid(9).split(' '))
            r << v.toDouble();
        runs.rows << r;
    }
    std::fflush(stdout);
}

// Medians of one of our modes against the Qt program and the targets: start
// under 1 s, each search under 200 ms, every step at most as slow as the Qt
// program; peak memory under 200 MB in partial loading, under 400 MB and all
// records loaded within 5 s in the default mode.
// The start's own runs: children that end at their first painted screen.
struct TStartRuns
{
    TRuns qt, qtWindowed, ours;
};

void printVerdict(const char *mode, const TRuns &qt, const TRuns &qtWindowed, const TRuns &ours, const TStartRuns &starts,
                  bool loadAll)
{
    if (qt.rows.isEmpty() || qtWindowed.rows.isEmpty() || ours.rows.isEmpty())
        return;
    const char *steps[] = {"start", "name search", "full-text", "to last"};
    const double limits[] = {1000, 200, 200, 0};
    // What each side does in each step, both timed to their painted table.
    const char *oursDoes[] = {
        "second start: start sequence, data module, window shown, the whole window grabbed",
        "name typed into the search panel, search run, the grid grabbed",
        "word typed into the full-text field, search run, the grid grabbed",
        "the documents' dataset to its last record, the grid grabbed"};
    const char *qtDoes[] = {
        "database opened, model selected, table view shown and grabbed (its whole window)",
        "filter NAME LIKE 'x%' through the index NAME COLLATE NOCASE, the table view grabbed",
        "filter DOCID IN (the word's documents, at most MaxResult), the table view grabbed",
        "stock: every row fetched, windowed: the last page by key; scrolled to the bottom, the table view grabbed"};
    std::printf("%s: medians of %lld runs (wall, CPU of the main thread), against the faster Qt program of each step "
                "(stock model / windowed model, both with the name index):\n",
                mode, qlonglong(ours.rows.size()));
    // The start is judged on its own runs when there are any: start-only
    // children of every side in turn, many more of them than full runs, so
    // that a few starts that met a slower moment of the machine do not
    // decide it. The starts of the full runs are printed beside them.
    const bool ownStarts = !starts.ours.rows.isEmpty() && !starts.qt.rows.isEmpty() && !starts.qtWindowed.rows.isEmpty();
    for (int i = 0; i < 4; ++i) {
        const bool judgedApart = i == 0 && ownStarts;
        const TRuns &o = judgedApart ? starts.ours : ours;
        const TRuns &q = judgedApart ? starts.qt : qt;
        const TRuns &qwin = judgedApart ? starts.qtWindowed : qtWindowed;
        const double w = o.median(2 * i), c = o.median(2 * i + 1);
        const bool windowedFaster = qwin.median(2 * i) < q.median(2 * i);
        const TRuns &best = windowedFaster ? qwin : q;
        const double qw = best.median(2 * i), qc = best.median(2 * i + 1);
        std::printf("  %-16s ours %7.1f (%7.1f) ms, Qt %s %7.1f (%7.1f) ms: at most Qt's: wall %s, CPU %s", steps[i], w, c,
                    windowedFaster ? "windowed" : "stock", qw, qc, w <= qw ? "yes" : "NO", c <= qc ? "yes" : "NO");
        if (limits[i] > 0)
            std::printf("; under %.0f ms: %s", limits[i], w < limits[i] ? "yes" : "NO");
        if (judgedApart)
            std::printf(" (medians of %lld start-only runs a side, the sides in turn; in the full runs: ours %.1f, Qt stock "
                        "%.1f, Qt windowed %.1f ms)",
                        qlonglong(o.rows.size()), ours.median(0), qt.median(0), qtWindowed.median(0));
        std::printf(" [ours: %s | Qt: %s]\n", oursDoes[i], qtDoes[i]);
    }
    {
        const bool windowedFaster = qtWindowed.median(13) < qt.median(13);
        const TRuns &best = windowedFaster ? qtWindowed : qt;
        const double w = ours.median(13), qw = best.median(13);
        std::printf("  %-16s ours %7.1f (%7.1f) ms, Qt %s %7.1f (%7.1f) ms: at most Qt's: wall %s [both: the median of 9 "
                    "more name searches, two prefixes in turn]\n",
                    "name search again", w, ours.median(14), windowedFaster ? "windowed" : "stock", qw, best.median(14),
                    w <= qw ? "yes" : "NO");
    }
    if (loadAll) {
        const double loaded = ours.median(9), group = ours.median(11);
        std::printf("  %-16s ours %7.1f (%7.1f) ms: within 5 s: %s\n", "all loaded", loaded, ours.median(10),
                    loaded < 5000 ? "yes" : "NO");
        std::printf("  %-16s ours %7.1f (%7.1f) ms, Qt windowed %7.1f (%7.1f) ms: at most Qt's: wall %s [ours: every "
                    "record loaded grouped, the open groups painted | Qt: GROUP BY, the groups and counts in a QTreeView, "
                    "each open with its first 256 rows]\n",
                    "group by project", group, ours.median(12), qtWindowed.median(11), qtWindowed.median(12),
                    group <= qtWindowed.median(11) ? "yes" : "NO");
    }
    const double peak = ours.median(8), limit = loadAll ? 400 : 200;
    std::printf("  %-16s ours %5.0f MB, Qt stock %5.0f MB, Qt windowed %5.0f MB: under %.0f MB: %s\n", "peak memory", peak,
                qt.median(8), qtWindowed.median(8), limit,
                peak < limit ? "yes" : "NO");
}

// One timed search: the text typed into the field, the search run, the grid
// painted. A function of its own, so that a profiler can collect it alone
// (valgrind --tool=callgrind --toggle-collect='*searchStep*').
[[gnu::noinline]] void searchStep(TFormMain &window, QLineEdit *field, const QString &text)
{
    field->setText(text);
    window.ExecuteAction(QStringLiteral("ActSearchExecute"));
    window.DokDBGrid()->grab();
}

// The median of repeated searches, the two name prefixes in turn (the hits
// of "Rechnung 13" fill as many rows as those of the measured prefix).
const QString otherNamePrefix = QStringLiteral("Rechnung 13");
template <typename Search> BenchLap repeatedSearches(Search search)
{
    QList<double> wall, cpu;
    for (int i = 0; i < 9; ++i) {
        BenchStopwatch t;
        search(i % 2 ? namePrefix : otherNamePrefix);
        const BenchLap l = t.lap();
        wall << l.wall;
        cpu << l.cpu;
    }
    return BenchLap{benchMedian(wall), benchMedian(cpu), 0};
}

// What one child of ours measures: everything, the start alone (the
// pictures' comparison), or the first start in a new home, after which the
// window is closed as a user closes it, so that its settings are saved and
// every later start is a second start.
enum class TOurRun { All, StartOnly, FirstStart };

int runOurs(int rows, TOurRun what)
{
    const bool startOnly = what == TOurRun::StartOnly;
    benchhome::use(runHome());
    SetDialogHandler([](const DialogRequest &r) { return r.defaultResult; });
    TFigures f;
    BenchStopwatch t;
    RunStartSequence(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("0.1.0.0"));
    TDModul dm;
    DModul = &dm;
    dm.DModulCreate({});
    auto owned = std::make_unique<TFormMain>(dm);
    TFormMain &window = *owned;
    window.resize(1000, 700);
    window.show();
    window.FormShow();
    window.grab();
    f.start = t.lap();
    if (qEnvironmentVariableIsSet("QV_BENCH_START_ONLY")) {
        print(AdminCfg.LoadAllRecords ? "main window, default settings (load all)" : "main window, partial loading", f, true);
        std::_Exit(0);   // for profiling the start alone
    }
    if (what == TOurRun::FirstStart) {
        print(AdminCfg.LoadAllRecords ? "main window, first start (default settings)"
                                      : "main window, first start (partial loading)",
              f, true);
        // Closed and gone as at a user's program end: the window saves its
        // settings when closed and its bars' layout when destroyed, and a
        // second start reads both.
        const bool closed = window.close();
        owned.reset();
        bool barsSaved = false;
        for (QDirIterator files(runHome() + QStringLiteral("config"), QDir::Files, QDirIterator::Subdirectories);
             files.hasNext() && !barsSaved;) {
            QFile file(files.next());
            barsSaved = file.open(QIODevice::ReadOnly) && file.readAll().contains("FormMain.MainMenu");
        }
        if (!closed || !barsSaved)
            std::fprintf(stderr, "the first start saved no settings or no bar layout: every start is a first start\n");
        std::_Exit(0);
    }
    if (startOnly) {
        print("ours, start to the first painted screen", f, true);
        std::_Exit(0);
    }
    // Pictures of the window for looking at (the run's times then include
    // writing them): the first screen, and once every document is loaded.
    const QString shots = qEnvironmentVariable("QV_BENCH_SCREENSHOTS");
    if (!shots.isEmpty())
        window.grab().save(shots + QStringLiteral("/first_screen_%1.png").arg(rows));
    // In the default mode the records after the first screen come in slices
    // while the application is idle; the window takes input meanwhile.
    TuxDBGrid *grid = window.DokDBGrid();
    // The longest step of the event loop while loading: how long the window
    // did not answer at worst.
    double longestStep = 0;
    const auto waitLoaded = [grid, &longestStep] {
        while (grid->IsLoadingSlices()) {
            BenchStopwatch step;
            QApplication::processEvents();
            longestStep = std::max(longestStep, step.lap().wall);
        }
    };
    const qint64 firstScreenKb = statusKb("VmRSS");
    BenchStopwatch afterStart;
    waitLoaded();
    f.loaded = t.lap();
    {
        // The load against SQLite's floor: reading every cell of the same
        // statement on the same file, right after it in the same process.
        const BenchLap load = afterStart.lap();
        const qint64 records = dm.DokSQL.RecordCount();
        const qint64 residentKb = statusKb("VmRSS");
        qint64 floorRows = 0;
        const double floor = sqliteFloorMs(runDocFolder() + QStringLiteral("DOCUMENT.DB"),
                                           dm.DokSQL.SQL.join(QLatin1Char(' ')), floorRows);
        std::printf("%-40s load after the first screen: wall %7.1f ms, CPU main %7.1f ms, all threads %7.1f ms | "
                    "start to all loaded: CPU all threads %7.1f ms | SQLite floor %7.1f ms (%lld rows): all threads / "
                    "floor %.2f, start to all loaded / floor %.2f | longest event-loop step %5.1f ms | resident %lld "
                    "bytes a record (%lld since the first screen), %lld records\n",
                    "", load.wall, load.cpu, load.processCpu, f.loaded.processCpu, floor, qlonglong(floorRows),
                    floor > 0 ? load.processCpu / floor : 0.0, floor > 0 ? f.loaded.processCpu / floor : 0.0, longestStep,
                    records > 0 ? qlonglong(residentKb * 1024 / records) : 0LL,
                    records > 0 ? qlonglong((residentKb - firstScreenKb) * 1024 / records) : 0LL, qlonglong(records));
        std::fflush(stdout);
    }
    if (!shots.isEmpty()) {
        while (window.Status().DocumentCountPending())
            QApplication::processEvents();
        window.grab().save(shots + QStringLiteral("/all_loaded_%1.png").arg(rows));
    }
    if (qEnvironmentVariableIsSet("QV_BENCH_LOAD_ONLY"))
        std::_Exit(0);

    // The number of documents found follows when the program is idle, after
    // the first screen; it is waited for outside the measured steps.
    const auto countWhenIdle = [&window] {
        while (window.Status().DocumentCountPending())
            QApplication::processEvents();
        return window.Status().DocumentCount;
    };
    countWhenIdle();

    // Without the name field the search would time a search for everything.
    auto *name = qobject_cast<QLineEdit *>(window.Search().SearchControl(QStringLiteral("NAME")));
    if (!name) {
        std::fprintf(stderr, "the search panel has no name field NAME: the name search cannot be timed\n");
        std::exit(1);
    }
    t.restart();
    searchStep(window, name, namePrefix);
    f.nameSearch = t.lap();
    if (qEnvironmentVariableIsSet("QV_BENCH_FIRST_SEARCH_ONLY"))
        std::_Exit(0);   // for profiling the first search alone
    f.nameHits = countWhenIdle();
    f.nameSearchAgain = repeatedSearches([&](const QString &prefix) { searchStep(window, name, prefix); });
    countWhenIdle();
    name->clear();

    t.restart();
    searchStep(window, window.Search().EditFTI(), ftiWord);
    f.ftiSearch = t.lap();
    f.ftiHits = countWhenIdle();
    window.Search().EditFTI()->clear();

    window.ExecuteAction(QStringLiteral("ActSearchAll"));
    countWhenIdle();
    waitLoaded();
    t.restart();
    dm.DokSQL.Last();
    grid->grab();
    f.scrollLast = t.lap();

    if (AdminCfg.LoadAllRecords) {
        // Grouping needs every record: it is timed to the painted groups.
        TuxDBTreeListColumn *project = grid->ColumnByFieldName(QStringLiteral("PROJECT"));
        t.restart();
        window.DocGrid().HeaderGroupByColumn(project);
        waitLoaded();
        grid->grab();
        f.group = t.lap();
        // The three projects of the generated documents and those of the
        // sample documents; every document in a group.
        int grouped = 0;
        QStringList groups;
        for (TuxTreeListNode *g : grid->RootNodes()) {
            grouped += g->GetCount();
            groups << static_cast<TuxDBGridNode *>(g)->GroupValue().toString() + QLatin1Char('/')
                          + QString::number(g->GetCount());
        }
        if (grid->GetGroupColumnCount() != 1 || grouped != window.Status().DocumentCount)
            std::fprintf(stderr, "grouping by project holds %d of %d documents: %s\n", grouped, window.Status().DocumentCount,
                         qPrintable(groups.join(QStringLiteral(", "))));
    }
    print(AdminCfg.LoadAllRecords ? "main window, default settings (load all)" : "main window, partial loading", f);
    std::_Exit(0);   // the figures are out; tearing down a million nodes is not measured
}

// A table model as a competent Qt programmer writes it for a large table:
// the pages the view asks for read by their key (DOCID after the previous
// page's last, or before the next page's first; OFFSET only for a page far
// from every page read), the last few kept. A new filter shows its first page
// at once; the rows are counted when the program is idle (with a first page
// that is not full there is nothing to count).
class WindowedModel : public QAbstractTableModel
{
public:
    WindowedModel(QSqlDatabase db, const QString &table) : m_db(std::move(db)), m_table(table)
    {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(m_table));
        m_columns = q.record().count();
        m_key = q.record().indexOf(QStringLiteral("DOCID"));
    }
    QString filter() const { return m_where; }
    void setFilter(const QString &where)
    {
        beginResetModel();
        m_where = where;
        m_pages.clear();
        QList<QVariantList> first = select(QString(), QStringLiteral("DOCID"), PageRows);
        m_rows = int(first.size());
        m_counted = m_rows < PageRows;
        m_pages.emplace_back(0, std::move(first));
        endResetModel();
        const int generation = ++m_generation;
        if (!m_counted)
            QTimer::singleShot(0, this, [this, generation] { count(generation); });
    }
    // Whether the rows are counted (the program was idle since the filter).
    bool counted() const { return m_counted; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const QList<QVariantList> &page = pageOf(index.row() / PageRows);
        const int at = index.row() % PageRows;
        return at < page.size() ? page[at].value(index.column()) : QVariant();
    }

private:
    static constexpr int PageRows = 256;
    void count(int generation)
    {
        if (generation != m_generation || m_counted)
            return;
        QSqlQuery c(m_db);
        c.exec(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(m_table, m_where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_where));
        const int rows = c.next() ? c.value(0).toInt() : m_rows;
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
        m_counted = true;
    }
    // The rows of the filter (and the key's bound, if any) in that order.
    QList<QVariantList> select(const QString &bound, const QString &order, int limit, qint64 offset = 0) const
    {
        QStringList where;
        if (!m_where.isEmpty())
            where << QLatin1Char('(') + m_where + QLatin1Char(')');
        if (!bound.isEmpty())
            where << bound;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM %1%2 ORDER BY %3 LIMIT %4%5")
                   .arg(m_table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                        order)
                   .arg(limit)
                   .arg(offset > 0 ? QStringLiteral(" OFFSET %1").arg(offset) : QString()));
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < m_columns; ++c)
                row << q.value(c);
            rows << row;
        }
        return rows;
    }
    const QList<QVariantList> *cached(int number) const
    {
        for (const auto &[n, rows] : m_pages)
            if (n == number)
                return &rows;
        return nullptr;
    }
    // A page: after the one before it, before the one after it, the last one
    // from the end, or (far from every page read) by OFFSET.
    QList<QVariantList> readPage(int number) const
    {
        const int want = std::min(PageRows, m_rows - number * PageRows);
        const QString up = QStringLiteral("DOCID"), down = QStringLiteral("DOCID DESC");
        const QList<QVariantList> *before = cached(number - 1), *after = cached(number + 1);
        QList<QVariantList> rows;
        if (before && !before->isEmpty())
            return select(QStringLiteral("DOCID > %1").arg(before->last().value(m_key).toLongLong()), up, want);
        if (after && !after->isEmpty())
            rows = select(QStringLiteral("DOCID < %1").arg(after->first().value(m_key).toLongLong()), down, want);
        else if ((number + 1) * PageRows >= m_rows)
            rows = select(QString(), down, want);
        else
            return select(QString(), up, want, qint64(number) * PageRows);
        std::reverse(rows.begin(), rows.end());
        return rows;
    }
    const QList<QVariantList> &pageOf(int number) const
    {
        if (const QList<QVariantList> *rows = cached(number))
            return *rows;
        QList<QVariantList> rows = readPage(number);
        if (m_pages.size() >= 8)
            m_pages.erase(m_pages.begin());
        m_pages.emplace_back(number, std::move(rows));
        return m_pages.back().second;
    }

    QSqlDatabase m_db;
    QString m_table, m_where;
    int m_rows = 0, m_columns = 0, m_key = 0, m_generation = 0;
    bool m_counted = false;
    mutable std::vector<std::pair<int, QList<QVariantList>>> m_pages;
};

QSqlDatabase openQtDatabase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(runDocFolder() + QStringLiteral("DOCUMENT.DB"));
    db.open();
    QSqlQuery(db).exec(QStringLiteral("ATTACH DATABASE '%1' AS w").arg(runDocFolder() + QStringLiteral("FTIWID.DB")));
    QSqlQuery(db).exec(QStringLiteral("ATTACH DATABASE '%1' AS f").arg(runDocFolder() + QStringLiteral("FTIWORD.DB")));
    return db;
}

QString qtNameFilterOf(const QString &prefix) { return QStringLiteral("NAME LIKE '") + prefix + QStringLiteral("%'"); }
const QString qtNameFilter = qtNameFilterOf(namePrefix);
// As many documents as our search takes at most.
const QString qtFtiFilter = QStringLiteral("DOCID IN (SELECT DOCID FROM w.FTIWID WHERE WORDID IN "
                                           "(SELECT WORDID FROM f.FTIWORD WHERE WORD = '%1') LIMIT %2)")
                                .arg(ftiWord)
                                .arg(TFtiCfgRec().MaxResult);

int runQtWindowed()
{
    TFigures f;
    BenchStopwatch t;
    QSqlDatabase db = openQtDatabase();
    WindowedModel model(db, QStringLiteral("DOCUMENT"));
    model.setFilter(QString());
    QTableView view;
    view.setModel(&model);
    view.resize(1000, 700);
    view.show();
    view.grab();
    f.start = t.lap();
    if (qEnvironmentVariableIsSet("QV_BENCH_START_ONLY")) {
        print("Qt windowed model (pages by key)", f, true);
        std::_Exit(0);   // for profiling the start alone
    }
    // The rows are counted when the program is idle, after the first screen,
    // as ours counts them; it is waited for outside the measured steps.
    const auto countWhenIdle = [&model] {
        while (!model.counted())
            QApplication::processEvents();
        return model.rowCount();
    };
    countWhenIdle();

    t.restart();
    model.setFilter(qtNameFilter);
    view.grab();
    f.nameSearch = t.lap();
    f.nameHits = countWhenIdle();
    f.nameSearchAgain = repeatedSearches([&](const QString &prefix) {
        model.setFilter(qtNameFilterOf(prefix));
        view.grab();
    });
    countWhenIdle();

    t.restart();
    model.setFilter(qtFtiFilter);
    view.grab();
    f.ftiSearch = t.lap();
    f.ftiHits = countWhenIdle();

    model.setFilter(QString());
    view.grab();
    countWhenIdle();
    t.restart();
    view.scrollToBottom();
    view.grab();
    f.scrollLast = t.lap();

    // Grouping by project, the groups open as ours shows them: the groups
    // and their counts, and in each group the rows of its first page.
    t.restart();
    QStandardItemModel groups;
    {
        QSqlQuery g(db), rows(db);
        g.setForwardOnly(true);
        rows.setForwardOnly(true);
        g.exec(QStringLiteral("SELECT PROJECT, COUNT(*) FROM DOCUMENT GROUP BY PROJECT ORDER BY PROJECT"));
        rows.prepare(QStringLiteral("SELECT * FROM DOCUMENT WHERE PROJECT = ? ORDER BY DOCID LIMIT 256"));
        while (g.next()) {
            auto *group = new QStandardItem(QStringLiteral("%1 (%2)").arg(g.value(0).toString(), g.value(1).toString()));
            rows.addBindValue(g.value(0));
            rows.exec();
            const int columns = rows.record().count();
            while (rows.next()) {
                QList<QStandardItem *> row;
                for (int c = 0; c < columns; ++c)
                    row << new QStandardItem(rows.value(c).toString());
                group->appendRow(row);
            }
            groups.appendRow(group);
        }
    }
    QTreeView tree;
    tree.setModel(&groups);
    tree.expandAll();
    tree.resize(1000, 700);
    tree.show();
    tree.grab();
    f.group = t.lap();
    print("Qt windowed model (pages by key)", f);
    return 0;
}

// The stock model's timed search, a function of its own as ours is.
[[gnu::noinline]] void qtSearchStep(QSqlTableModel &model, QTableView &view, const QString &filter)
{
    model.setFilter(filter);
    model.select();
    view.grab();
}

int runQt()
{
    TFigures f;
    BenchStopwatch t;
    QSqlDatabase db = openQtDatabase();
    QSqlTableModel model(nullptr, db);
    model.setTable(QStringLiteral("DOCUMENT"));
    model.select();
    QTableView view;
    view.setModel(&model);
    view.resize(1000, 700);
    view.show();
    view.grab();
    f.start = t.lap();
    if (qEnvironmentVariableIsSet("QV_BENCH_START_ONLY")) {
        print("Qt stock model (QSqlTableModel, all rows)", f, true);
        std::_Exit(0);
    }

    const auto count = [&] {
        QSqlQuery c(db);
        c.exec(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE ") + model.filter());
        return c.next() ? c.value(0).toInt() : -1;
    };
    // The first name search meets the same cold state as ours: the search
    // without the index comes after it (it reads the same documents and
    // paints the same rows).
    t.restart();
    qtSearchStep(model, view, qtNameFilter);
    f.nameSearch = t.lap();
    f.nameHits = count();
    f.nameSearchAgain = repeatedSearches([&](const QString &prefix) { qtSearchStep(model, view, qtNameFilterOf(prefix)); });

    t.restart();
    model.setFilter(QStringLiteral("UPPER(NAME) LIKE '") + namePrefix.toUpper() + QStringLiteral("%'"));
    model.select();
    view.grab();
    f.nameSearchUnindexed = t.lap();

    t.restart();
    model.setFilter(qtFtiFilter);
    model.select();
    view.grab();
    f.ftiSearch = t.lap();
    f.ftiHits = count();

    model.setFilter(QString());
    model.select();
    t.restart();
    while (model.canFetchMore())
        model.fetchMore();
    view.scrollToBottom();
    view.grab();
    f.scrollLast = t.lap();
    print("Qt stock model (QSqlTableModel, all rows)", f);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int rows = 1000000;
    if (const int i = int(args.indexOf(QStringLiteral("--rows"))); i > 0 && i + 1 < args.size())
        rows = args.at(i + 1).toInt();
    if (args.contains(QStringLiteral("--ours")))
        return runOurs(rows, TOurRun::All);
    if (args.contains(QStringLiteral("--start")))
        return runOurs(rows, TOurRun::StartOnly);
    if (args.contains(QStringLiteral("--first")))
        return runOurs(rows, TOurRun::FirstStart);
    if (args.contains(QStringLiteral("--qt")))
        return runQt();
    if (args.contains(QStringLiteral("--qtwindowed")))
        return runQtWindowed();
    buildDatabase(rows);
    addQtNameIndex(rows);
    // The run's own home: a new temporary folder removed at the end, or the
    // folder QV_BENCH_RUN_HOME names, filled on its first use and kept (for
    // profiling a child on it afterwards).
    QTemporaryDir temporaryHome(QDir::tempPath() + QStringLiteral("/quarvo_bench_mainwindow_run_XXXXXX"));
    if (runHome().isEmpty()) {
        if (!temporaryHome.isValid())
            qFatal("cannot make the run's home folder");
        qputenv(RunHomeVariable, QFile::encodeName(temporaryHome.path() + QLatin1Char('/')));
    }
    const bool newHome = !QFile::exists(runDocFolder() + QStringLiteral("DOCUMENT.DB"));
    if (newHome && !copyHomeData(benchHome(rows), runHome()))
        qFatal("cannot copy the databases into %s", qPrintable(runHome()));
    std::printf("%d documents on the embedded default database, this run's copy in %s\n", rows, qPrintable(runHome()));
    std::fflush(stdout);
    const QString only = args.indexOf(QStringLiteral("--mode")) > 0
                             ? args.value(int(args.indexOf(QStringLiteral("--mode"))) + 1)
                             : QString();
    const bool withDefault = only.isEmpty() || only == QLatin1String("default");
    const bool withPartial = only.isEmpty() || only == QLatin1String("partial");
    int runs = 3;
    if (const int i = int(args.indexOf(QStringLiteral("--runs"))); i > 0 && i + 1 < args.size())
        runs = qMax(1, args.at(i + 1).toInt());
    // A user meets the first start once and the second one daily: the
    // first start of the new home comes first and is printed apart, the
    // starts measured after it find the settings it saved.
    if (newHome) {
        TRuns first;
        setGridMode(!withPartial);
        runChild("--first", rows, first);
    }
    TRuns qt, qtWindowed, loadAll, partial;
    QList<std::function<void()>> sides{[&] { runChild("--qt", rows, qt); },
                                       [&] { runChild("--qtwindowed", rows, qtWindowed); }};
    if (withDefault)
        sides << [&] {
            setGridMode(true);
            runChild("--ours", rows, loadAll);
        };
    if (withPartial)
        sides << [&] {
            setGridMode(false);
            runChild("--ours", rows, partial);
        };
    // The sides take turns at coming first: each round starts one place
    // further on, so that no side always follows the same other one and
    // meets the memory and caches it left (the Qt stock model's child ends
    // holding over a gigabyte).
    for (int run = 0; run < runs; ++run)
        for (qsizetype i = 0; i < sides.size(); ++i)
            sides.at((run + i) % sides.size())();
    // Then the start alone, many times: each child ends at its first painted
    // screen (a fifth of a second), the sides in turn as above.
    int startRuns = 15;
    if (const int i = int(args.indexOf(QStringLiteral("--start-runs"))); i > 0 && i + 1 < args.size())
        startRuns = qMax(0, args.at(i + 1).toInt());
    TRuns qtStarts, qtWindowedStarts, loadAllStarts, partialStarts;
    QList<std::function<void()>> starters{[&] { runChild("--qt", rows, qtStarts, {}, true); },
                                          [&] { runChild("--qtwindowed", rows, qtWindowedStarts, {}, true); }};
    if (withDefault)
        starters << [&] {
            setGridMode(true);
            runChild("--ours", rows, loadAllStarts, {}, true);
        };
    if (withPartial)
        starters << [&] {
            setGridMode(false);
            runChild("--ours", rows, partialStarts, {}, true);
        };
    qputenv("QV_BENCH_START_ONLY", "1");
    for (int run = 0; run < startRuns; ++run)
        for (qsizetype i = 0; i < starters.size(); ++i)
            starters.at((run + i) % starters.size())();
    qunsetenv("QV_BENCH_START_ONLY");
    setGridMode(true);
    if (withDefault)
        printVerdict("default settings (load all)", qt, qtWindowed, loadAll, {qtStarts, qtWindowedStarts, loadAllStarts}, true);
    if (withPartial)
        printVerdict("partial loading", qt, qtWindowed, partial, {qtStarts, qtWindowedStarts, partialStarts}, false);
    return 0;
}
