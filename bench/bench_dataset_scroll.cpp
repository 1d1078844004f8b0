// Opening and scrolling a million-row document table: our lazy TQuery against
// QSqlQueryModel on the same SQLite file.
//
// The STANDARD database (DOCUMENT.DB with 1,000,000 DOCUMENT rows) is built
// once with plain SQLite inserts in one transaction and kept in the temporary
// folder for later runs. Each contender runs in a fresh process of this
// program, so the peak memory (VmHWM) is its own.
//
//   bench_dataset_scroll            build if needed, run both, print the figures
//   bench_dataset_scroll --rows N   use a table of N rows instead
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
#include <cstdio>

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

// The DOCUMENT table of the STANDARD driver, filled with plain inserts.
void buildDatabase(const QString &folder, int rows)
{
    QDir().mkpath(folder);
    {
        auto db = openDatabase(folder);
        if (db->TableExists(QStringLiteral("DOCUMENT"))) {
            TSqlResult q = db->execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
            if (q.next() && q.value(0).toInt() == rows)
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

struct Figures
{
    double openMs = 0, firstMs = 0, reachLastMs = 0, lastMs = 0;
    int count = 0;
    qint64 peakKb = 0, baseKb = 0;
};

Figures runChild(const QString &mode, const QString &folder)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, folder});
    p.waitForFinished(-1);
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.exitCode() != 0 || f.size() < 7) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode), p.readAllStandardError().constData());
        std::exit(1);
    }
    Figures r;
    r.openMs = f[0].toDouble();
    r.firstMs = f[1].toDouble();
    r.reachLastMs = f[2].toDouble();
    r.lastMs = f[3].toDouble();
    r.count = f[4].toInt();
    r.peakKb = f[5].toLongLong();
    r.baseKb = f[6].toLongLong();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--child"))
        return args[2] == QLatin1String("dataset") ? runDataset(args[3]) : runModel(args[3]);

    int rows = 1000000;
    const int at = int(args.indexOf(QStringLiteral("--rows")));
    if (at > 0 && at + 1 < args.size())
        rows = args[at + 1].toInt();
    const QString folder = benchFolder(rows);
    buildDatabase(folder, rows);

    const Figures d = runChild(QStringLiteral("dataset"), folder);
    const Figures m = runChild(QStringLiteral("model"), folder);
    std::printf("SELECT * FROM DOCUMENT, %d rows, %d-row screens (fresh process each)\n", rows, kScreen);
    std::printf("%-16s %10s %12s %12s %12s %8s %10s\n", "", "open ms", "1st screen", "reach last", "last screen",
                "count", "peak MB");
    auto line = [](const char *name, const Figures &f) {
        std::printf("%-16s %10.1f %12.1f %12.1f %12.1f %8d %6.1f (+%.1f)\n", name, f.openMs, f.firstMs, f.reachLastMs,
                    f.lastMs, f.count, f.peakKb / 1024.0, (f.peakKb - f.baseKb) / 1024.0);
    };
    line("TQuery (lazy)", d);
    line("QSqlQueryModel", m);
    std::printf("reaching (and reading) the last row: %.0fx faster than QSqlQueryModel\n",
                m.reachLastMs / std::max(d.reachLastMs, 0.001));
    std::printf("targets: first screen < 50 ms: %s; last screen < 100 ms: %s; peak < 100 MB: %s; >= 10x: %s\n",
                d.firstMs < 50 ? "yes" : "NO", d.lastMs < 100 ? "yes" : "NO", d.peakKb < 100 * 1024 ? "yes" : "NO",
                m.reachLastMs >= 10 * d.reachLastMs ? "yes" : "NO");
    return 0;
}
