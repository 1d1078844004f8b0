// The grid in load-all mode on a million document rows, grouped by a column
// of about 1,000 values with a group count and a footer sum, against
// QStandardItemModel in a QTreeView filled from the same ordered query with
// the counts computed while reading:
//   grouping   open, build the groups and paint (the model: fill and paint),
//   peak       memory after grouping (VmHWM of a fresh process each),
//   regrouping by another column of about 1,000 values (the model: rebuilt
//              from the query ordered by that column),
//   export     the grouped rows as tab-separated text (SaveToText) against
//              QSqlQuery with QTextStream writing the same text.
//
//   bench_dbgrid_group               build the table if needed, run all, print
//   bench_dbgrid_group --rows N      a table of N rows instead
#include "bench/benchtime.h"
#include "dbgrid/dbgrid.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sqlstatement.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTextStream>
#include <QTreeView>
#include <cstdio>

namespace {

constexpr int kWidth = 900, kHeight = 600;
// A reader of every row may give the dataset larger chunks of row identities
// and larger row pages than its defaults (made for scrolling).
constexpr int kBigKeyChunk = 100000, kBigRowPage = 1000;

QString benchFolder(int rows) { return QDir::tempPath() + QStringLiteral("/quarvo_bench_group_%1/").arg(rows); }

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
    db->DatabaseName = QStringLiteral("QVP_BenchGroup");
    db->DriverName = QStringLiteral("STANDARD");
    db->Params = {QStringLiteral("PATH=") + folder};
    db->Open();
    return db;
}

// The orders both sides read in: by project or category, then by document.
void addIndexes(const QString &folder)
{
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_index"));
    raw.setDatabaseName(folder + QStringLiteral("DOCGROUP.DB"));
    if (raw.open()) {
        QSqlQuery q(raw);
        q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS DOCGROUP_PROJECT ON DOCGROUP (PROJECT, DOCID)"));
        q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS DOCGROUP_CATEGORY ON DOCGROUP (CATEGORY, DOCID)"));
    }
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_index"));
}

// DOCGROUP: PROJECT takes 1,000 values, CATEGORY 997 others, AMOUNT 0..99.
void buildDatabase(const QString &folder, int rows)
{
    QDir().mkpath(folder);
    {
        auto db = openDatabase(folder);
        if (db->TableExists(QStringLiteral("DOCGROUP"))) {
            TSqlResult q = db->execute(QStringLiteral("SELECT COUNT(*) FROM DOCGROUP"));
            if (q.next() && q.value(0).toQVariant().toInt() == rows) {
                q.finish();
                addIndexes(folder);
                return;
            }
            q.finish();
            db->execute(QStringLiteral("DROP TABLE DOCGROUP"));
        }
        db->execute(QStringList{"CREATE TABLE DOCGROUP", "(", "  DOCID INTEGER,", "  NUMBER CHAR(20),",
                                "  PROJECT CHAR(40),", "  CATEGORY CHAR(40),", "  NAME CHAR(100),",
                                "  AMOUNT INTEGER,", "  PRIMARY KEY (DOCID)", ")"});
    }
    std::fprintf(stderr, "building %d DOCGROUP rows in %s ...\n", rows, qPrintable(folder));
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_build"));
    raw.setDatabaseName(folder + QStringLiteral("DOCGROUP.DB"));
    if (!raw.open())
        qFatal("cannot open DOCGROUP.DB");
    {
        QSqlQuery q(raw);
        q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        raw.transaction();
        q.prepare(QStringLiteral("INSERT INTO DOCGROUP (DOCID, NUMBER, PROJECT, CATEGORY, NAME, AMOUNT) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            q.bindValue(0, i);
            q.bindValue(1, QStringLiteral("D-%1").arg(i, 7, 10, QLatin1Char('0')));
            q.bindValue(2, QStringLiteral("Projekt %1").arg(i % 1000, 4, 10, QLatin1Char('0')));
            q.bindValue(3, QStringLiteral("Kategorie %1").arg((i * 7) % 997, 4, 10, QLatin1Char('0')));
            q.bindValue(4, QStringLiteral("Dokument Nummer %1 über das Projekt").arg(i));
            q.bindValue(5, i % 100);
            if (!q.exec())
                qFatal("insert failed: %s", qPrintable(q.lastError().text()));
        }
        raw.commit();
    }
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_build"));
    addIndexes(folder);
}

const char *const kColumns[] = {"DOCID", "NUMBER", "PROJECT", "CATEGORY", "NAME", "AMOUNT"};
const char *const kCaptions[] = {"ID", "Nummer", "Projekt", "Kategorie", "Name", "Betrag"};

QString selectOrderedBy(const char *column)
{
    return QStringLiteral("SELECT DOCID, NUMBER, PROJECT, CATEGORY, NAME, AMOUNT FROM DOCGROUP ORDER BY %1, DOCID")
        .arg(QString::fromLatin1(column));
}

// Printed by a child: grouping ms, peak KB after grouping, regrouping ms,
// export ms, peak KB at the end, the export's SHA-1.
// The child's line: grouping, regrouping and export, each wall then CPU
// (ms of the main thread), the peak memory after grouping and at the end,
// and the exported text's hash.
void report(BenchLap group, qint64 peakGrouped, BenchLap regroup, BenchLap exported, const QByteArray &sha)
{
    std::printf("%.3f %.3f %lld %.3f %.3f %.3f %.3f %lld %s\n", group.wall, group.cpu, (long long)peakGrouped,
                regroup.wall, regroup.cpu, exported.wall, exported.cpu, (long long)peakKb(),
                sha.isEmpty() ? "-" : sha.constData());
}

QByteArray fileSha(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result().toHex();
}

// The dataset alone: the walk the grid's build makes, reading every field.
int runDataset(const QString &folder, bool bigChunks)
{
    auto db = openDatabase(folder);
    BenchStopwatch t;
    TQuery q(db.get());
    q.SQL << selectOrderedBy("PROJECT");
    if (bigChunks)
        q.setFetchSizes(kBigKeyChunk, kBigRowPage);
    q.Open();
    qint64 sum = 0;
    for (q.First(); !q.Eof(); q.Next())
        for (int i = 0; i < 6; ++i)
            sum += q.FieldByName(QString::fromLatin1(kColumns[i]))->AsString().size();
    const BenchLap walk = t.lap();
    std::fprintf(stderr, "dataset walk: %.1f ms (%lld characters)\n", walk.wall, (long long)sum);
    report(walk, peakKb(), {}, {}, QByteArray());
    return 0;
}

int runGrid(const QString &folder, bool bigChunks)
{
    auto db = openDatabase(folder);
    BenchStopwatch t;
    TQuery q(db.get());
    q.SQL << selectOrderedBy("PROJECT");
    if (bigChunks)
        q.setFetchSizes(kBigKeyChunk, kBigRowPage);
    TDataSource source(&q);
    TuxDBGrid grid;
    grid.resize(kWidth, kHeight);
    grid.BeginUpdate();
    for (int i = 0; i < 6; ++i) {
        auto *c = grid.CreateColumn<TuxDBGridColumn>();
        c->SetFieldName(QString::fromLatin1(kColumns[i]));
        c->SetCaption(QString::fromLatin1(kCaptions[i]));
        c->SetWidth(120);
    }
    grid.EndUpdate();
    grid.SetKeyField(QStringLiteral("DOCID"));
    grid.SetOptions(grid.Options().with(egoLoadAllRecords).with(egoSmartReload));
    grid.SetShowSummaryFooter(true);
    TuxDBTreeListColumn *project = grid.ColumnByFieldName(QStringLiteral("PROJECT"));
    TuxDBTreeListColumn *category = grid.ColumnByFieldName(QStringLiteral("CATEGORY"));
    project->SetSummaryType(cstCount);
    category->SetSummaryType(cstCount);
    grid.ColumnByFieldName(QStringLiteral("AMOUNT"))->SetSummaryFooterType(cstSum);
    project->SetGroupIndex(0);
    grid.SetDataSource(&source);
    q.Open();
    const double built = t.lap().wall;
    grid.grab();
    const BenchLap group = t.lap();
    std::fprintf(stderr, "grid: built in %.1f ms, painted after %.1f ms\n", built, group.wall);
    const qint64 peakGrouped = peakKb();
    if (grid.GetCount() != 1000)
        qFatal("expected 1,000 groups, got %d", grid.GetCount());
    std::fprintf(stderr, "grid: %d groups, footer %s, first group %s\n", grid.GetCount(),
                 qPrintable(grid.GetFooterCellText(nullptr, 5, -1)), qPrintable(grid.GetNodeString(grid.GetItem(0), 0)));

    t.restart();
    grid.BeginGroupUpdate();
    project->SetGroupIndex(-1);
    category->SetGroupIndex(0);
    grid.EndGroupUpdate();
    grid.grab();
    const BenchLap regroup = t.lap();
    std::fprintf(stderr, "grid regrouped: %d groups, first %s\n", grid.GetCount(),
                 qPrintable(grid.GetNodeString(grid.GetItem(0), 0)));

    // Back to the projects (not timed), then the export.
    grid.BeginGroupUpdate();
    category->SetGroupIndex(-1);
    project->SetGroupIndex(0);
    grid.EndGroupUpdate();
    const QString file = folder + QStringLiteral("grid.txt");
    t.restart();
    grid.SaveToText(file, true, QStringLiteral("\t"), QString(), QString());
    const BenchLap exported = t.lap();
    report(group, peakGrouped, regroup, exported, fileSha(file));
    return 0;
}

// The model grouped by a column: one parent item per value with its count,
// the records below it; the query is ordered by that column.
void fillModel(QStandardItemModel &model, QSqlDatabase &raw, int groupColumn)
{
    model.clear();
    model.setColumnCount(5);
    QStringList headers;
    for (int i = 0; i < 6; ++i)
        if (i != groupColumn)
            headers << QString::fromLatin1(kCaptions[i]);
    model.setHorizontalHeaderLabels(headers);
    QSqlQuery q(raw);
    q.setForwardOnly(true);
    q.exec(selectOrderedBy(kColumns[groupColumn]));
    QStandardItem *root = model.invisibleRootItem();
    QStandardItem *group = nullptr;
    QString value;
    int count = 0;
    auto close = [&] {
        if (group)
            group->setText(QStringLiteral("%1 : %2 (COUNT=%3) ").arg(QString::fromLatin1(kCaptions[groupColumn]), value)
                               .arg(count));
    };
    while (q.next()) {
        const QString v = q.value(groupColumn).toString().trimmed();
        if (!group || v != value) {
            close();
            value = v;
            count = 0;
            group = new QStandardItem;
            root->appendRow(group);
        }
        QList<QStandardItem *> row;
        for (int i = 0; i < 6; ++i)
            if (i != groupColumn)
                row << new QStandardItem(q.value(i).toString().trimmed());
        group->appendRow(row);
        ++count;
    }
    close();
}

int runQt(const QString &folder)
{
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_model"));
    raw.setDatabaseName(folder + QStringLiteral("DOCGROUP.DB"));
    raw.open();
    BenchStopwatch t;
    QStandardItemModel model;
    QTreeView view;
    view.resize(kWidth, kHeight);
    fillModel(model, raw, 2);
    view.setModel(&model);
    view.grab();
    const BenchLap group = t.lap();
    const qint64 peakGrouped = peakKb();
    t.restart();
    fillModel(model, raw, 3);
    view.grab();
    const BenchLap regroup = t.lap();
    report(group, peakGrouped, regroup, {}, QByteArray());
    return 0;
}

// The same text as the grid's export, straight from the query: a count per
// project first, then the ordered rows.
int runWriter(const QString &folder)
{
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_writer"));
    raw.setDatabaseName(folder + QStringLiteral("DOCGROUP.DB"));
    raw.open();
    const QString file = folder + QStringLiteral("qt.txt");
    BenchStopwatch t;
    QHash<QString, int> counts;
    {
        QSqlQuery c(raw);
        c.setForwardOnly(true);
        c.exec(QStringLiteral("SELECT PROJECT, COUNT(*) FROM DOCGROUP GROUP BY PROJECT"));
        while (c.next())
            counts.insert(c.value(0).toString().trimmed(), c.value(1).toInt());
    }
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream s(&out);
    s.setEncoding(QStringConverter::Utf8);
    s << "ID\tNummer\tKategorie\tName\tBetrag\r\n\r\n";
    QSqlQuery q(raw);
    q.setForwardOnly(true);
    q.exec(selectOrderedBy("PROJECT"));
    QString value;
    bool first = true;
    while (q.next()) {
        const QString v = q.value(2).toString().trimmed();
        if (first || v != value) {
            value = v;
            first = false;
            s << "Projekt : " << v << " (COUNT=" << counts.value(v) << ") \r\n";
        }
        s << q.value(0).toString() << '\t' << q.value(1).toString().trimmed() << '\t'
          << q.value(3).toString().trimmed() << '\t' << q.value(4).toString().trimmed() << '\t'
          << q.value(5).toString() << "\r\n";
    }
    s.flush();
    out.close();
    const BenchLap exported = t.lap();
    report({}, 0, {}, exported, fileSha(file));
    return 0;
}

struct Result
{
    BenchLap group;
    qint64 peakGrouped = 0;
    BenchLap regroup, exported;
    qint64 peakEnd = 0;
    QString sha;
};

Result runChild(const QString &mode, const QString &folder, bool bigChunks = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), mode, folder, bigChunks ? QStringLiteral("big") : QStringLiteral("-")});
    p.waitForFinished(-1);
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.exitCode() != 0 || f.size() < 9) {
        std::fprintf(stderr, "%s failed\n", qPrintable(mode));
        std::exit(1);
    }
    auto lap = [&](int i) { return BenchLap{f[i].toDouble(), f[i + 1].toDouble()}; };
    return {lap(0), f[2].toLongLong(), lap(3), lap(5), f[7].toLongLong(), f[8].trimmed()};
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
        if (args[2] == QLatin1String("writer"))
            return runWriter(args[3]);
        const bool big = args.size() >= 5 && args[4] == QLatin1String("big");
        if (args[2] == QLatin1String("dataset"))
            return runDataset(args[3], big);
        return runGrid(args[3], big);
    }
    int rows = 1000000;
    const int at = int(args.indexOf(QStringLiteral("--rows")));
    if (at > 0 && at + 1 < args.size())
        rows = args[at + 1].toInt();
    const QString folder = benchFolder(rows);
    buildDatabase(folder, rows);
    const Result grid = runChild(QStringLiteral("grid"), folder);
    const Result qt = runChild(QStringLiteral("qt"), folder);
    const Result writer = runChild(QStringLiteral("writer"), folder);
    const Result walk = runChild(QStringLiteral("dataset"), folder);
    const Result gridBig = runChild(QStringLiteral("grid"), folder, true);
    const Result walkBig = runChild(QStringLiteral("dataset"), folder, true);
    std::printf("DOCGROUP, %d rows, grouped by 1,000 projects (count), footer sum, regrouped by 997 categories "
                "(fresh process each)\n",
                rows);
    // Times as wall / CPU ms.
    auto lap = [](const BenchLap &l) { return QStringLiteral("%1/%2").arg(l.wall, 0, 'f', 0).arg(l.cpu, 0, 'f', 0); };
    auto row = [&](const char *name, const QString &group, double peakGrouped, const QString &regroup,
                   const QString &exported, double peakEnd) {
        std::printf("%-28s %14s %15s %14s %14s %12.1f\n", name, qPrintable(group),
                    peakGrouped > 0 ? qPrintable(QString::number(peakGrouped / 1024.0, 'f', 1)) : "-",
                    qPrintable(regroup), qPrintable(exported), peakEnd / 1024.0);
    };
    const QString none = QStringLiteral("-");
    std::printf("%-28s %14s %15s %14s %14s %12s\n", "(wall/CPU ms)", "grouping", "peak MB grouped", "regroup",
                "export", "peak MB end");
    row("TuxDBGrid", lap(grid.group), grid.peakGrouped, lap(grid.regroup), lap(grid.exported), grid.peakEnd);
    row("QStandardItemModel+QTreeView", lap(qt.group), qt.peakGrouped, lap(qt.regroup), none, qt.peakEnd);
    row("QSqlQuery+QTextStream", none, 0, none, lap(writer.exported), writer.peakEnd);
    row("TQuery walk alone", lap(walk.group), walk.peakGrouped, none, none, walk.peakEnd);
    std::printf("with dataset chunks of %d rows and row pages of %d:\n", kBigKeyChunk, kBigRowPage);
    row("TuxDBGrid", lap(gridBig.group), gridBig.peakGrouped, lap(gridBig.regroup), lap(gridBig.exported),
        gridBig.peakEnd);
    row("TQuery walk alone", lap(walkBig.group), walkBig.peakGrouped, none, none, walkBig.peakEnd);
    for (const auto &[name, g] : {std::pair{"default chunks", grid}, std::pair{"large chunks", gridBig}})
        std::printf("%s: grouping <= 1.5x Qt: %s (%.2fx); peak <= Qt: %s; regroup <= half a Qt rebuild: %s (%.2fx); "
                    "export <= 1.5x the plain writer: %s (%.2fx); the same text: %s\n",
                    name, g.group.wall <= 1.5 * qt.group.wall ? "yes" : "NO", g.group.wall / qt.group.wall,
                    g.peakGrouped <= qt.peakGrouped ? "yes" : "NO", g.regroup.wall <= 0.5 * qt.regroup.wall ? "yes" : "NO",
                    g.regroup.wall / qt.regroup.wall, g.exported.wall <= 1.5 * writer.exported.wall ? "yes" : "NO",
                    g.exported.wall / writer.exported.wall, g.sha == writer.sha ? "yes" : "NO");
    return 0;
}
