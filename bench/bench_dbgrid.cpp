// The data-aware grid on a million-row document query, in partial-load mode
// and in buffer mode, against QTableView on QSqlQueryModel over the same
// SQLite file: first paint, 1,000 page-downs (median and 95th percentile),
// Ctrl+End and back, and peak memory. Every contender runs in a fresh process
// of this program, so the peak memory (VmHWM) is its own.
//
// The table is the DOCUMENT table bench_dataset_scroll builds (the same
// folder in the temporary directory is shared when it exists).
//
//   bench_dbgrid               build if needed, run all, print the figures
//   bench_dbgrid --rows N      use a table of N rows instead
#include "bench/benchtime.h"
#include "dbgrid/dbgrid.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/database.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/query.h"
#include "platform/widgets/gdiconst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPages = 1000;
constexpr int kWidth = 900, kHeight = 600;

QString benchFolder(int rows) { return QDir::tempPath() + QStringLiteral("/quarvo_bench_dataset_%1/").arg(rows); }

qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

std::unique_ptr<TDatabase> openDatabase(const QString &folder)
{
    auto db = std::make_unique<TDatabase>();
    db->DatabaseName = QStringLiteral("QVP_BenchGrid");
    db->DriverName = QStringLiteral("STANDARD");
    db->Params = {QStringLiteral("PATH=") + folder};
    db->Open();
    return db;
}

// The DOCUMENT table of the STANDARD driver, filled with plain inserts (the
// same content as bench_dataset_scroll's).
void buildDatabase(const QString &folder, int rows)
{
    QDir().mkpath(folder);
    {
        auto db = openDatabase(folder);
        if (db->TableExists(QStringLiteral("DOCUMENT"))) {
            TSqlResult q = db->execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
            if (q.next() && q.value(0).toQVariant().toInt() == rows)
                return;
            q.finish();
            db->execute(QStringLiteral("DROP TABLE DOCUMENT"));
        }
        db->execute(QStringList{
            "CREATE TABLE DOCUMENT", "(", "  DOCID INTEGER,", "  NUMBER CHAR(50),", "  PROJECT CHAR(100),",
            "  CATEGORY CHAR(100),", "  NAME CHAR(100),", "  STATE CHAR(100),", "  USERNAME CHAR(30),", "  DV CHAR(1),",
            "  PRIVAT CHAR(1),", "  APPLNAME CHAR(100),", "  TEMPLATE CHAR(254),", "  FILENAME CHAR(254),",
            "  CREATEDATE TIMESTAMP,", "  EDITDATE TIMESTAMP,", "  NOTE BLOB(240,1),", "  LASTREMARK CHAR(254),",
            "  RTFTEXT BLOB(240,3),", "  DOCTYPE CHAR(2),", "  FTIUPDATE TIMESTAMP,", "  PRIMARY KEY (DOCID)", ")"});
    }
    std::fprintf(stderr, "building %d DOCUMENT rows in %s ...\n", rows, qPrintable(folder));
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_build"));
    raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
    if (!raw.open())
        qFatal("cannot open DOCUMENT.DB");
    registerSqliteFunctions(sqliteHandle(raw));   // the index on the name in capitals needs them
    {
        QSqlQuery q(raw);
        q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        raw.transaction();
        q.prepare(QStringLiteral(
            "INSERT INTO DOCUMENT (DOCID, NUMBER, PROJECT, CATEGORY, NAME, STATE, USERNAME, DV, PRIVAT, APPLNAME, "
            "FILENAME, CREATEDATE, EDITDATE, NOTE, DOCTYPE) VALUES (?, ?, ?, ?, ?, ?, ?, 'D', 'F', ?, ?, ?, ?, ?, 'D')"));
        static const char *const projects[] = {"Bau\\Nord", "Bau\\Süd", "Verwaltung", "Vertrieb\\Angebote", "Archiv"};
        static const char *const types[] = {"Word", "Excel", "PDF", "Mail", "Text"};
        for (int i = 1; i <= rows; ++i) {
            q.bindValue(0, i);
            q.bindValue(1, QStringLiteral("D-%1").arg(i, 7, 10, QLatin1Char('0')));
            q.bindValue(2, QString::fromUtf8(projects[i % 5]));
            q.bindValue(3, QStringLiteral("Kategorie %1").arg(i % 17));
            q.bindValue(4, QStringLiteral("Dokument Nummer %1 über das Projekt").arg(i));
            q.bindValue(5, i % 3 ? QStringLiteral("offen") : QStringLiteral("erledigt"));
            q.bindValue(6, QStringLiteral("user%1").arg(i % 23));
            q.bindValue(7, QString::fromUtf8(types[i % 5]));
            q.bindValue(8, QStringLiteral("/srv/dokumente/%1/dok%2.doc").arg(i % 100).arg(i));
            q.bindValue(9, QStringLiteral("2024-01-%1T10:00:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
            q.bindValue(10, QStringLiteral("2024-02-%1T11:30:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
            q.bindValue(11, i % 10 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("Notiz zu %1").arg(i)));
            if (!q.exec())
                qFatal("insert failed: %s", qPrintable(q.lastError().text()));
        }
        raw.commit();
    }
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_build"));
}

// The grid with its scroll messages reachable, as a scroll bar would send them.
class BenchGrid : public TuxDBGrid
{
public:
    void Scroll(int code) { WMVScroll(code, 0); }
};

// Wall and CPU times (ms) of one contender.
struct Figures
{
    BenchLap firstPaint, end, back;
    std::vector<BenchLap> pages;
};

// Median and 95th percentile of the page-downs' wall or CPU times.
std::pair<double, double> percentiles(const std::vector<BenchLap> &pages, double BenchLap::*field)
{
    std::vector<double> sorted;
    for (const BenchLap &p : pages)
        sorted.push_back(p.*field);
    std::sort(sorted.begin(), sorted.end());
    return {sorted[sorted.size() / 2], sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)]};
}

// The child's line: first paint, page median, page p95, Ctrl+End, back
// (each wall then CPU), peak memory.
void report(const Figures &f)
{
    const auto [wallMedian, wallP95] = percentiles(f.pages, &BenchLap::wall);
    const auto [cpuMedian, cpuP95] = percentiles(f.pages, &BenchLap::cpu);
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %lld\n", f.firstPaint.wall, f.firstPaint.cpu,
                wallMedian, cpuMedian, wallP95, cpuP95, f.end.wall, f.end.cpu, f.back.wall, f.back.cpu,
                (long long)peakKb());
}

int runGrid(const QString &folder, bool partial)
{
    Figures f;
    auto db = openDatabase(folder);
    BenchStopwatch t;
    TQuery q(db.get());
    q.SQL << QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID");
    TDataSource source(&q);
    BenchGrid grid;
    grid.resize(kWidth, kHeight);
    // The columns are made inside one update, as a form's stored design makes them.
    grid.BeginUpdate();
    for (const char *name : {"DOCID", "NUMBER", "PROJECT", "CATEGORY", "NAME", "STATE", "USERNAME", "APPLNAME",
                             "FILENAME", "CREATEDATE"}) {
        auto *c = grid.CreateColumn<TuxDBGridColumn>();
        c->SetFieldName(QString::fromLatin1(name));
        c->SetWidth(90);
    }
    grid.EndUpdate();
    grid.SetKeyField(QStringLiteral("DOCID"));
    grid.SetPartialLoad(partial);
    grid.SetDataSource(&source);
    q.Open();
    grid.grab();
    f.firstPaint = t.lap();
    // The keys as a user presses them, in both modes: Page Down, Ctrl+End,
    // Ctrl+Home, each through the window system's key event.
    const auto press = [&grid](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&grid, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(&grid, &up);
    };
    for (int i = 0; i < kPages; ++i) {
        t.restart();
        press(Qt::Key_PageDown, Qt::NoModifier);
        grid.grab();
        f.pages.push_back(t.lap());
    }
    t.restart();
    press(Qt::Key_End, Qt::ControlModifier);
    grid.grab();
    f.end = t.lap();
    t.restart();
    press(Qt::Key_Home, Qt::ControlModifier);
    grid.grab();
    f.back = t.lap();
    report(f);
    return 0;
}

int runQt(const QString &folder)
{
    Figures f;
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_model"));
    raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
    raw.open();
    BenchStopwatch t;
    QSqlQueryModel model;
    model.setQuery(QSqlQuery(QStringLiteral("SELECT DOCID, NUMBER, PROJECT, CATEGORY, NAME, STATE, USERNAME, APPLNAME, "
                                            "FILENAME, CREATEDATE FROM DOCUMENT ORDER BY DOCID"),
                             raw));
    QTableView view;
    view.resize(kWidth, kHeight);
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(18);
    view.grab();
    f.firstPaint = t.lap();
    for (int i = 0; i < kPages; ++i) {
        t.restart();
        view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        view.grab();
        f.pages.push_back(t.lap());
    }
    t.restart();
    while (model.canFetchMore())
        model.fetchMore();
    view.scrollToBottom();
    view.grab();
    f.end = t.lap();
    t.restart();
    view.scrollToTop();
    view.grab();
    f.back = t.lap();
    report(f);
    return 0;
}

struct Result
{
    BenchLap firstPaint, median, p95, end, back;
    qint64 peakKb;
};

Result runChild(const QString &mode, const QString &folder)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, folder});
    p.waitForFinished(-1);
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.exitCode() != 0 || f.size() < 11) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode), p.readAllStandardError().constData());
        std::exit(1);
    }
    auto lap = [&](int i) { return BenchLap{f[i].toDouble(), f[i + 1].toDouble()}; };
    return {lap(0), lap(2), lap(4), lap(6), lap(8), f[10].toLongLong()};
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the program draws offscreen, as the tests do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--child")) {
        if (args[2] == QLatin1String("qt"))
            return runQt(args[3]);
        return runGrid(args[3], args[2] == QLatin1String("partial"));
    }
    int rows = 1000000;
    const int at = int(args.indexOf(QStringLiteral("--rows")));
    if (at > 0 && at + 1 < args.size())
        rows = args[at + 1].toInt();
    const QString folder = benchFolder(rows);
    buildDatabase(folder, rows);
    const Result partial = runChild(QStringLiteral("partial"), folder);
    const Result buffer = runChild(QStringLiteral("buffer"), folder);
    const Result qt = runChild(QStringLiteral("qt"), folder);
    std::printf("DOCUMENT, %d rows, 10 columns, %dx%d grid, %d page-downs (fresh process each)\n", rows, kWidth,
                kHeight, kPages);
    std::printf("TuxDBGrid partial load: the screen's rows read through the dataset's pages of row keys; Page Down, "
                "Ctrl+End and Ctrl+Home sent as key events\n"
                "TuxDBGrid buffer mode: every row held as a node of the grid; the same key events\n"
                "QTableView + model: Qt's stock QSqlQueryModel (fetches as it scrolls); pages by the scroll bar, the "
                "end after fetching every row\n");
    std::printf("%-22s %12s %12s %12s %12s %12s %9s\n", "", "first paint", "page median", "page p95", "Ctrl+End",
                "and back", "peak MB");
    auto line = [](const char *name, const Result &r, double BenchLap::*field) {
        std::printf("%-22s %12.1f %12.2f %12.2f %12.1f %12.1f", name, r.firstPaint.*field, r.median.*field,
                    r.p95.*field, r.end.*field, r.back.*field);
        if (field == &BenchLap::wall)
            std::printf(" %9.1f", r.peakKb / 1024.0);
        std::printf("\n");
    };
    for (double BenchLap::*field : {&BenchLap::wall, &BenchLap::cpu}) {
        std::printf("%s ms:\n", field == &BenchLap::wall ? "wall" : "CPU (main thread)");
        line("TuxDBGrid partial load", partial, field);
        line("TuxDBGrid buffer mode", buffer, field);
        line("QTableView + model", qt, field);
    }
    for (const auto &[name, r] : {std::pair{"partial load", partial}, std::pair{"buffer mode", buffer}})
        std::printf("%s: first paint <= Qt: %s; page median <= Qt: %s; p95 < 16 ms: %s; end %.0fx faster (>= 10x: "
                    "%s); peak <= 1/4 of Qt: %s\n",
                    name, r.firstPaint.wall <= qt.firstPaint.wall ? "yes" : "NO",
                    r.median.wall <= qt.median.wall ? "yes" : "NO", r.p95.wall < 16 ? "yes" : "NO",
                    qt.end.wall / std::max(r.end.wall, 0.001), qt.end.wall >= 10 * r.end.wall ? "yes" : "NO",
                    r.peakKb * 4 <= qt.peakKb ? "yes" : "NO");
    return 0;
}
