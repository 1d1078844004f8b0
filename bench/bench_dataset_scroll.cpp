// Opening and scrolling a million-row document table: our lazy TQuery against
// QSqlQueryModel on the same SQLite file, unsorted and sorted by a column
// without index (NAME), warm and with the file's pages evicted first; Locate
// in the middle against SQLite's built-in functions and against the model
// used competently (the row's place found with SQL, then fetchMore to it).
// Searches without case use our index on the name in capitals on our side
// and, on SQLite's, the index a competent user adds for them: NAME COLLATE
// NOCASE (which serves = and LIKE without case).
//
// The STANDARD database (DOCUMENT.DB with 1,000,000 DOCUMENT rows) is built
// once with plain SQLite inserts in one transaction and kept in the temporary
// folder for later runs. Each contender runs in a fresh process of this
// program, so the peak memory (VmHWM) is its own.
//
//   bench_dataset_scroll            build if needed, run both, print the figures
//   bench_dataset_scroll --rows N   use a table of N rows instead
//   bench_dataset_scroll --locate   only the Locate figures, without the model's (with --rows N)
//   bench_dataset_scroll --first-sorted   only the first screen of ORDER BY NAME,
//                                   ours against the plain statement with LIMIT
//                                   and against the sorted rowids with LIMIT
#include "platform/db/sqlitefuncs.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kScreen = 30;

QString benchFolder(int rows)
{
    return QDir::tempPath() + QStringLiteral("/quarvo_bench_dataset_%1/").arg(rows);
}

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

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

std::unique_ptr<TDatabase> openDatabase(const QString &folder)
{
    auto db = std::make_unique<TDatabase>();
    db->DatabaseName = QStringLiteral("QVP_Bench");
    db->DriverName = QStringLiteral("STANDARD");
    db->Params = {QStringLiteral("PATH=") + folder};
    db->Open();
    return db;
}

// SQLite's index for the searches without case, also in a table built before
// it was added.
void addNoCaseIndex(const QString &folder)
{
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_index"));
        raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
        if (!raw.open())
            qFatal("cannot open DOCUMENT.DB");
        registerSqliteFunctions(sqliteHandle(raw));
        QSqlQuery q(raw);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS PLAIN_NAME_NOCASE ON DOCUMENT (NAME COLLATE NOCASE)")))
            qFatal("cannot make the name index without case: %s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_index"));
}

// The DOCUMENT table of the STANDARD driver, filled with plain inserts.
void buildDatabase(const QString &folder, int rows)
{
    QDir().mkpath(folder);
    {
        auto db = openDatabase(folder);
        if (db->TableExists(QStringLiteral("DOCUMENT"))) {
            TSqlResult q = db->execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
            if (q.next() && q.value(0).toInt() == rows) {
                q.finish();
                db->Close();
                addNoCaseIndex(folder);
                return;
            }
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
    addNoCaseIndex(folder);
}

// Reads every column of the current screen row as text (what a grid does).
int readRow(TDataSet &ds)
{
    int chars = 0;
    for (int c = 0; c < ds.FieldCount(); ++c)
        chars += int(ds.Fields(c)->AsString().size());
    return chars;
}

int runDataset(const QString &folder)
{
    const qint64 baseKb = peakKb();
    auto db = openDatabase(folder);
    QElapsedTimer t;
    t.start();
    TQuery q(db.get());
    q.SQL << QStringLiteral("SELECT * FROM DOCUMENT");
    q.Open();
    const double openMs = ms(t);
    int chars = 0;
    for (int i = 0; i < kScreen && !q.Eof(); ++i) {
        chars += readRow(q);
        q.Next();
    }
    const double firstMs = ms(t);
    t.restart();
    q.Last();
    chars += readRow(q);
    const double reachLastMs = ms(t);
    for (int i = 0; i < kScreen && !q.Bof(); ++i) {
        chars += readRow(q);
        q.Prior();
    }
    const int count = q.RecordCount();
    const double lastMs = ms(t);
    std::printf("%.3f %.3f %.3f %.3f %d %lld %lld %d\n", openMs, firstMs, reachLastMs, lastMs, count,
                (long long)peakKb(), (long long)baseKb, chars);
    return 0;
}

// Every row of the unsorted query from the first to the last, each column
// read as text (an export, the grid's load-all build).
int runDatasetWalk(const QString &folder)
{
    const qint64 baseKb = peakKb();
    auto db = openDatabase(folder);
    QElapsedTimer t;
    t.start();
    TQuery q(db.get());
    q.SQL << QStringLiteral("SELECT * FROM DOCUMENT");
    q.Open();
    int chars = 0, rows = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        chars += readRow(q);
        ++rows;
    }
    std::printf("%.3f %d %lld %lld %d\n", ms(t), rows, (long long)peakKb(), (long long)baseKb, chars);
    return 0;
}

int runModel(const QString &folder)
{
    const qint64 baseKb = peakKb();
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_model"));
    raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
    raw.open();
    QElapsedTimer t;
    t.start();
    QSqlQueryModel model;
    model.setQuery(QSqlQuery(QStringLiteral("SELECT * FROM DOCUMENT"), raw));
    const double openMs = ms(t);
    int chars = 0;
    for (int r = 0; r < kScreen && r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            chars += int(model.data(model.index(r, c)).toString().size());
    const double firstMs = ms(t);
    t.restart();
    while (model.canFetchMore())
        model.fetchMore();
    const int count = model.rowCount();
    for (int c = 0; c < model.columnCount(); ++c)
        chars += int(model.data(model.index(count - 1, c)).toString().size());
    const double reachLastMs = ms(t);
    for (int r = count - 1; r >= 0 && r >= count - kScreen; --r)
        for (int c = 0; c < model.columnCount(); ++c)
            chars += int(model.data(model.index(r, c)).toString().size());
    const double lastMs = ms(t);
    std::printf("%.3f %.3f %.3f %.3f %d %lld %lld %d\n", openMs, firstMs, reachLastMs, lastMs, count,
                (long long)peakKb(), (long long)baseKb, chars);
    return 0;
}


// The name in the middle of the NAME order (not timed).
QString middleName(const QString &folder, int *position = nullptr)
{
    QString name;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_middle"));
        raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
        raw.open();
        QSqlQuery n(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"), raw);
        n.next();
        const int middle = n.value(0).toInt() / 2;
        QSqlQuery q(raw);
        q.exec(QStringLiteral("SELECT NAME FROM DOCUMENT ORDER BY NAME, rowid LIMIT 1 OFFSET %1").arg(middle));
        q.next();
        name = q.value(0).toString();
        if (position)
            *position = middle;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_middle"));
    return name;
}

// Sorted by NAME (no index): open and first screen, the middle screen, a
// walk of 20,000 rows from there, the last screen, then (after the peak
// memory is taken) every row from the first to the last.
int runDatasetSorted(const QString &folder, bool fullWalk)
{
    const qint64 baseKb = peakKb();
    auto db = openDatabase(folder);
    QElapsedTimer t;
    t.start();
    TQuery q(db.get());
    q.SQL << QStringLiteral("SELECT * FROM DOCUMENT ORDER BY NAME");
    q.Open();
    int chars = 0;
    for (int i = 0; i < kScreen && !q.Eof(); ++i) {
        chars += readRow(q);
        q.Next();
    }
    const double firstMs = ms(t);
    t.restart();
    const int n = q.RecordCount();
    q.setRecNo(n / 2);
    for (int i = 0; i < kScreen && !q.Eof(); ++i) {
        chars += readRow(q);
        q.Next();
    }
    const double middleMs = ms(t);
    t.restart();
    for (int i = 0; i < 20000 && !q.Eof(); ++i) {
        chars += readRow(q);
        q.Next();
    }
    const double walkMs = ms(t);
    t.restart();
    q.Last();
    for (int i = 0; i < kScreen && !q.Bof(); ++i) {
        chars += readRow(q);
        q.Prior();
    }
    const double lastMs = ms(t);
    const qint64 peak = peakKb();
    double allMs = 0;
    if (fullWalk) {
        t.restart();
        q.First();
        while (!q.Eof()) {
            chars += readRow(q);
            q.Next();
        }
        allMs = ms(t);
    }
    std::printf("%.3f %.3f %.3f %.3f %.3f %d %lld %lld %lld %d\n", firstMs, middleMs, walkMs, lastMs, allMs, n,
                (long long)peak, (long long)baseKb, (long long)peakKb(), chars);
    return 0;
}

int readModelRow(QSqlQueryModel &model, int r)
{
    int chars = 0;
    for (int c = 0; c < model.columnCount(); ++c)
        chars += int(model.data(model.index(r, c)).toString().size());
    return chars;
}

void fetchTo(QSqlQueryModel &model, int row)
{
    while (model.rowCount() <= row && model.canFetchMore())
        model.fetchMore();
}

int runModelSorted(const QString &folder)
{
    const qint64 baseKb = peakKb();
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_model"));
    raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
    raw.open();
    QElapsedTimer t, all;
    t.start();
    all.start();
    QSqlQueryModel model;
    model.setQuery(QSqlQuery(QStringLiteral("SELECT * FROM DOCUMENT ORDER BY NAME"), raw));
    const double openMs = ms(t);
    int chars = 0;
    for (int r = 0; r < kScreen && r < model.rowCount(); ++r)
        chars += readModelRow(model, r);
    const double firstMs = ms(t);
    // The count a grid shows, then the rows up to the middle.
    t.restart();
    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"), raw);
    count.next();
    const int n = count.value(0).toInt();
    const int middle = n / 2 - 1;
    fetchTo(model, middle + kScreen);
    for (int r = middle; r < middle + kScreen; ++r)
        chars += readModelRow(model, r);
    const double middleMs = ms(t);
    t.restart();
    for (int r = middle + kScreen; r < middle + kScreen + 20000 && r < n; ++r) {
        fetchTo(model, r);
        chars += readModelRow(model, r);
    }
    const double walkMs = ms(t);
    t.restart();
    fetchTo(model, n - 1);
    for (int r = n - 1; r >= n - kScreen; --r)
        chars += readModelRow(model, r);
    const double lastMs = ms(t);
    const double allMs = ms(all);
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %d %lld %lld %d\n", openMs, firstMs, middleMs, walkMs, lastMs, allMs,
                model.rowCount(), (long long)peakKb(), (long long)baseKb, chars);
    return 0;
}

// Locate in the middle of the NAME order: exact, without case, and without
// case by the beginning, on the open query (its first screen shown), against
// the same three searches with plain SQLite and its built-in functions (the
// first matching row in the order) on a connection of their own. They take
// turns, three times; the best time of each counts.
int runLocate(const QString &folder)
{
    const QString name = middleName(folder);
    auto db = openDatabase(folder);
    TQuery q(db.get());
    q.SQL << QStringLiteral("SELECT * FROM DOCUMENT ORDER BY NAME");
    q.Open();
    readRow(q);
    double ours[3] = {1e9, 1e9, 1e9}, builtin[3] = {1e9, 1e9, 1e9};
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_plain"));
        raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
        raw.open();
        const struct
        {
            QString value;
            TLocateOptions options;
            const char *sql;
            QString plainValue;
        } searches[] = {
            {name, 0, "SELECT rowid FROM DOCUMENT WHERE NAME = ? ORDER BY NAME, rowid LIMIT 1", name},
            {name.toUpper(), loCaseInsensitive,
             "SELECT rowid FROM DOCUMENT WHERE NAME = ? COLLATE NOCASE ORDER BY NAME, rowid LIMIT 1", name.toLower()},
            {name.left(22).toLower(), loCaseInsensitive | loPartialKey,
             "SELECT rowid FROM DOCUMENT WHERE NAME LIKE ? ORDER BY NAME, rowid LIMIT 1", name.left(22).toLower() + u'%'},
        };
        QElapsedTimer t;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 3; ++i) {
                q.First();
                t.restart();
                const bool found = q.Locate(QStringLiteral("NAME"), Variant(searches[i].value), searches[i].options);
                readRow(q);
                ours[i] = std::min(ours[i], ms(t));
                if (!found || !q.FieldByName(QStringLiteral("NAME"))->AsString().startsWith(name.left(22)))
                    std::fprintf(stderr, "locate %d did not find %s\n", i, qPrintable(name));
                t.restart();
                QSqlQuery p(raw);
                p.prepare(QString::fromLatin1(searches[i].sql));
                p.addBindValue(searches[i].plainValue);
                p.exec();
                if (!p.next())
                    std::fprintf(stderr, "plain search %d found nothing\n", i);
                builtin[i] = std::min(builtin[i], ms(t));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_plain"));
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", ours[0], ours[1], ours[2], builtin[0], builtin[1], builtin[2]);
    return 0;
}

// The model used competently: open sorted, the row's place by SQL, then
// fetchMore up to it.
int runModelLocate(const QString &folder)
{
    const QString name = middleName(folder);
    double figure = 0;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_plain"));
        raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
        raw.open();
        QElapsedTimer t;
        t.start();
        QSqlQueryModel model;
        model.setQuery(QSqlQuery(QStringLiteral("SELECT * FROM DOCUMENT ORDER BY NAME"), raw));
        QSqlQuery place(raw);
        place.prepare(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME < ?"));
        place.addBindValue(name);
        place.exec();
        place.next();
        const int row = place.value(0).toInt();
        fetchTo(model, row);
        readModelRow(model, row);
        figure = ms(t);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_plain"));
    std::printf("%.3f 0 0\n", figure);
    return 0;
}

// Drops the file's pages from the page cache.
void evict(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("DOCUMENT.DB"));
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

QList<double> runChild(const QString &mode, const QString &folder, bool cold = false)
{
    if (cold)
        evict(folder);
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, folder});
    p.waitForFinished(-1);
    QList<double> out;
    for (const QString &f : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << f.toDouble();
    if (p.exitCode() != 0 || out.size() < 3) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode), p.readAllStandardError().constData());
        std::exit(1);
    }
    return out;
}

void scrollFigures(const QString &folder, int rows)
{
    // Unsorted: open, first screen, reaching the last row, last screen.
    const QList<double> d = runChild(QStringLiteral("dataset"), folder);
    const QList<double> dc = runChild(QStringLiteral("dataset"), folder, true);
    const QList<double> m = runChild(QStringLiteral("model"), folder);
    std::printf("SELECT * FROM DOCUMENT, %d rows, %d-row screens (fresh process each)\n", rows, kScreen);
    std::printf("%-22s %10s %12s %12s %12s %8s %10s\n", "", "open ms", "1st screen", "reach last", "last screen",
                "count", "peak MB");
    auto line = [](const char *name, const QList<double> &f) {
        std::printf("%-22s %10.1f %12.1f %12.1f %12.1f %8.0f %6.1f (+%.1f)\n", name, f[0], f[1], f[2], f[3], f[4],
                    f[5] / 1024.0, (f[5] - f[6]) / 1024.0);
    };
    line("TQuery (lazy)", d);
    line("TQuery, cold cache", dc);
    line("QSqlQueryModel", m);
    // Every row, unsorted: the model's full fetch is its open and its reach of the last row.
    const QList<double> w = runChild(QStringLiteral("walk"), folder);
    std::printf("%-22s %10s %12s %12.1f %12s %8.0f %6.1f (+%.1f)   all rows read, every column as text\n",
                "TQuery, walk all rows", "-", "-", w[0], "-", w[1], w[2] / 1024.0, (w[2] - w[3]) / 1024.0);
    std::printf("walk all rows unsorted: %.2f x the model's full fetch (%.1f ms)\n", w[0] / (m[0] + m[2]), m[0] + m[2]);
    std::printf("targets: first screen < 50 ms: %s; last screen < 100 ms: %s; cold last screen < 200 ms: %s; "
                "peak < 100 MB: %s; >= 10x: %s\n",
                d[1] < 50 ? "yes" : "NO", d[3] < 100 ? "yes" : "NO", dc[3] < 200 ? "yes" : "NO",
                d[5] < 100 * 1024 ? "yes" : "NO", m[2] >= 10 * d[2] ? "yes" : "NO");

    // Sorted by NAME, which has no index.
    const QList<double> s = runChild(QStringLiteral("sorted"), folder);
    const QList<double> sc = runChild(QStringLiteral("sorted-cold"), folder, true);
    const QList<double> mm = runChild(QStringLiteral("model-sorted"), folder);
    std::printf("\nSELECT * FROM DOCUMENT ORDER BY NAME (no index), %d rows\n", rows);
    std::printf("%-22s %10s %12s %12s %12s %12s %10s\n", "", "1st screen", "middle", "walk 20000", "last screen",
                "all rows", "peak MB");
    std::printf("%-22s %10.1f %12.1f %12.1f %12.1f %12.1f %6.1f (+%.1f)\n", "TQuery", s[0], s[1], s[2], s[3], s[4],
                s[6] / 1024.0, (s[6] - s[7]) / 1024.0);
    std::printf("%-22s %10.1f %12.1f %12.1f %12.1f %12s %6.1f (+%.1f)\n", "TQuery, cold cache", sc[0], sc[1], sc[2],
                sc[3], "-", sc[6] / 1024.0, (sc[6] - sc[7]) / 1024.0);
    std::printf("%-22s %10.1f %12.1f %12.1f %12.1f %12.1f %6.1f (+%.1f)   (open %.1f ms)\n", "QSqlQueryModel", mm[1],
                mm[2], mm[3], mm[4], mm[5], mm[7] / 1024.0, (mm[7] - mm[8]) / 1024.0, mm[0]);
    std::printf("walk all rows sorted: %.2f x the model's full fetch\n", s[4] / mm[5]);
    std::printf("targets: first screen <= model's open: %s; middle and last screen < 200 ms: %s; all rows <= 1.5 x "
                "the model's full fetch: %s; peak < 100 MB: %s\n",
                s[0] <= mm[0] ? "yes" : "NO", s[1] < 200 && s[3] < 200 ? "yes" : "NO", s[4] <= 1.5 * mm[5] ? "yes" : "NO",
                s[6] < 100 * 1024 ? "yes" : "NO");

}

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The first screen of ORDER BY NAME (no index) alone: our TQuery opened and
// its first rows read, or the statement a Qt programmer runs for a first
// screen (ORDER BY NAME LIMIT 2000 through QSqlQuery, forward only), or the
// two a programmer who reads keys first runs (the rowids of the first 2000
// in the order, then the screen's rows by rowid). Wall and CPU of every
// thread of the process.
int runFirstSortedKeys(const QString &folder)
{
    int chars = 0;
    double wall = 0, cpu = 0;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_first"));
        raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
        raw.open();
        const double c0 = cpuMs();
        QElapsedTimer t;
        t.start();
        QSqlQuery keys(raw);
        keys.setForwardOnly(true);
        keys.exec(QStringLiteral("SELECT rowid FROM DOCUMENT ORDER BY NAME, rowid LIMIT 2000"));
        QStringList screen;
        while (keys.next())
            if (screen.size() < kScreen)
                screen << keys.value(0).toString();
        QSqlQuery rows(raw);
        rows.setForwardOnly(true);
        rows.exec(QStringLiteral("SELECT * FROM DOCUMENT WHERE rowid IN (%1) ORDER BY NAME, rowid").arg(screen.join(u',')));
        while (rows.next())
            for (int c = 0; c < rows.record().count(); ++c)
                chars += int(rows.value(c).toString().size());
        wall = ms(t);
        cpu = cpuMs() - c0;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_first"));
    std::printf("%.3f %.3f %d\n", wall, cpu, chars);
    return 0;
}

int runFirstSorted(const QString &folder, bool plain)
{
    int chars = 0;
    double wall = 0, cpu = 0;
    if (plain) {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_first"));
            raw.setDatabaseName(folder + QStringLiteral("DOCUMENT.DB"));
            raw.open();
            const double c0 = cpuMs();
            QElapsedTimer t;
            t.start();
            QSqlQuery q(raw);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT * FROM DOCUMENT ORDER BY NAME LIMIT 2000"));
            for (int i = 0; i < kScreen && q.next(); ++i)
                for (int c = 0; c < q.record().count(); ++c)
                    chars += int(q.value(c).toString().size());
            wall = ms(t);
            cpu = cpuMs() - c0;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_first"));
    } else {
        auto db = openDatabase(folder);
        const double c0 = cpuMs();
        QElapsedTimer t;
        t.start();
        TQuery q(db.get());
        q.SQL << QStringLiteral("SELECT * FROM DOCUMENT ORDER BY NAME");
        q.Open();
        for (int i = 0; i < kScreen && !q.Eof(); ++i) {
            chars += readRow(q);
            q.Next();
        }
        wall = ms(t);
        cpu = cpuMs() - c0;
    }
    std::printf("%.3f %.3f %d\n", wall, cpu, chars);
    return 0;
}

// withModel: the model's figure too (it holds every row up to the middle:
// gigabytes at ten million rows).
void locateFigures(const QString &folder, int rows, bool withModel)
{
    // Locate in the middle of the sorted query.
    const QList<double> l = runChild(QStringLiteral("locate"), folder);
    const QList<double> p = withModel ? runChild(QStringLiteral("model-locate"), folder) : QList<double>{};
    std::printf("\nLocate in the middle of ORDER BY NAME, %d rows (ms, best of 3 taking turns)\n", rows);
    std::printf("%-34s %10s %16s %16s\n", "", "exact", "without case", "case, beginning");
    std::printf("%-34s %10.1f %16.1f %16.1f\n", "TQuery.Locate", l[0], l[1], l[2]);
    std::printf("%-34s %10.1f %16.1f %16.1f\n", "SQLite, NOCASE index (=, =, LIKE)", l[3], l[4], l[5]);
    if (withModel)
        std::printf("%-34s %10.1f\n", "QSqlQueryModel: place by SQL, fetch", p[0]);
    std::printf("targets: without case <= 1.5 x the built-ins: %s (%.2f x, %.2f x); without case under 500 ms: %s\n",
                l[1] <= 1.5 * l[4] && l[2] <= 1.5 * l[5] ? "yes" : "NO", l[1] / l[4], l[2] / l[5],
                l[1] < 500 && l[2] < 500 ? "yes" : "NO");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--child")) {
        const QString &mode = args[2];
        if (mode == QLatin1String("dataset"))
            return runDataset(args[3]);
        if (mode == QLatin1String("model"))
            return runModel(args[3]);
        if (mode == QLatin1String("walk"))
            return runDatasetWalk(args[3]);
        if (mode == QLatin1String("sorted"))
            return runDatasetSorted(args[3], true);
        if (mode == QLatin1String("sorted-cold"))
            return runDatasetSorted(args[3], false);
        if (mode == QLatin1String("model-sorted"))
            return runModelSorted(args[3]);
        if (mode == QLatin1String("locate"))
            return runLocate(args[3]);
        if (mode == QLatin1String("keys-first-sorted"))
            return runFirstSortedKeys(args[3]);
        if (mode == QLatin1String("first-sorted") || mode == QLatin1String("plain-first-sorted"))
            return runFirstSorted(args[3], mode.startsWith(QLatin1String("plain")));
        return runModelLocate(args[3]);
    }

    int rows = 1000000;
    const int at = int(args.indexOf(QStringLiteral("--rows")));
    if (at > 0 && at + 1 < args.size())
        rows = args[at + 1].toInt();
    const QString folder = benchFolder(rows);
    buildDatabase(folder, rows);
    const bool locateOnly = args.contains(QStringLiteral("--locate"));
    if (args.contains(QStringLiteral("--first-sorted"))) {
        // Taking turns, three times each; the target is ours under 2 s.
        std::printf("first screen of ORDER BY NAME (no index), %d rows: wall ms (CPU ms of every thread)\n", rows);
        QList<double> ours;
        for (int round = 0; round < 3; ++round) {
            const QList<double> o = runChild(QStringLiteral("first-sorted"), folder);
            const QList<double> p = runChild(QStringLiteral("plain-first-sorted"), folder);
            const QList<double> k = runChild(QStringLiteral("keys-first-sorted"), folder);
            ours << o[0];
            std::printf("  TQuery SELECT * ORDER BY NAME, opened, %d rows read: %8.1f (%8.1f) | QSqlQuery SELECT * ORDER BY "
                        "NAME LIMIT 2000, %d rows read: %8.1f (%8.1f) | QSqlQuery SELECT rowid ORDER BY NAME, rowid LIMIT "
                        "2000, then %d rows by rowid: %8.1f (%8.1f)\n",
                        kScreen, o[0], o[1], kScreen, p[0], p[1], kScreen, k[0], k[1]);
        }
        std::sort(ours.begin(), ours.end());
        std::printf("target: first screen under 2000 ms (median %.1f): %s\n", ours[1], ours[1] < 2000 ? "yes" : "NO");
        return 0;
    }

    if (!locateOnly)
        scrollFigures(folder, rows);
    locateFigures(folder, rows, !locateOnly);
    return 0;
}
