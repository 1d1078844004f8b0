// Posting new documents: through the data module (AddDocumentToTable, as an
// import does) with every rule a new record goes through (DOCID drawn from
// IDENTNO, user, type code from APPL, number from the administrator's
// pattern, an automatic file name taken exclusively on disk), against plain
// SQLite inserts of the same rows with one commit per row, in the same run,
// on the same disk. The first figure is full-text mode 0 without protocol,
// against the plain row inserts; the second, the one that counts, adds a
// protocol line per document and full-text mode 1 (words queued for the
// update thread, timed until the thread has written them all), against a
// plain program writing the same rows, protocol lines and words through
// SQLite (bench/plainposter.h: the key from the counter, the row, its
// protocol line, the new words and the document's word pairs, one
// transaction per document). A third posts
// into a DOCUMENT table that already holds 1,000,000 rows (against plain
// SQLite inserts into as many): a post must cost what it costs in an empty
// table.
//
// The disk's speed drifts between rounds, so every ratio is taken within its
// round; each round runs on the disk (the temporary folder) and on tmpfs
// (/dev/shm), where commits are cheap and the program's own work shows. The
// disk's speed swings tenfold between rounds here: the ratios on tmpfs are
// the ones to quote.
//
//   bench_doc_post                 10,000 documents, 2 rounds
//   bench_doc_post --rows N        N documents
//   bench_doc_post --rounds N      N rounds
//   bench_doc_post --prefill N     rows already in the table of the third figure (0: none)
//   bench_doc_post --mode0         without the full-text figure
//   bench_doc_post --tmpfs         only on tmpfs
#include "bench/benchtime.h"
#include "bench/docdatabase.h"
#include "bench/plainposter.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/sidetables.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/runtime/stringlist.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

using plainpost::nameOf;
using plainpost::noteOf;

// Posts rows documents through DokSQL; the time until the last post (and, in
// full-text mode 1, until the update thread has written every word), its CPU
// time that of every thread.
BenchLap postThroughDataModule(const QString &folder, int rows, int ftiMode, int prefilled = 0)
{
    AdminCfg = TAdminCfgRec();
    AdminCfg.DefaultFilePath = folder + QStringLiteral("docs/");
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:DocID}");
    AdminCfg.DefaultDocNumber = QStringLiteral("A-{Doc:DocID}");
    AdminCfg.CreateDocNumber = true;
    AdminCfg.Protocol = ftiMode > 0;
    CurrCfg.FtiCreateMode = quint8(ftiMode);
    CurrCfg.FtiUseIndexer = false;
    FtiCfg = TFtiCfgRec();
    SetWordChars(FtiCfg.IgnoreDigits);

    TSession session;
    TDModul dm(&session);
    dm.DatabaseDoc.Params = {QStringLiteral("PATH=") + folder};
    dm.DatabaseAppl.Params = dm.DatabaseDoc.Params;
    dm.DatabaseDoc.Open();
    if (prefilled == 0)
        createDocumentDatabase(dm.DatabaseDoc, folder);
    dm.SetCachedUpdatesByDriver(dm.DatabaseDoc);
    dm.OpenApplDB();
    dm.DokSQL.Open();

    BenchStopwatch t;
    for (int i = 1; i <= rows; ++i) {
        TStringList values;
        values.SetValue(QStringLiteral("NAME"), nameOf(i));
        values.SetValue(QStringLiteral("NOTE"), noteOf(i));
        values.SetValue(QStringLiteral("APPLNAME"), QStringLiteral("Brief"));
        if (!dm.AddDocumentToTable(values))
            std::fprintf(stderr, "document %d was not added\n", i);
    }
    QDeadlineTimer deadline(600000);
    while (IsFtiThreadRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);   // no spinning: the writer gets the processor
    }
    const BenchLap s = t.lap();

    TSqlResult check = dm.DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*), MAX(DOCID) FROM DOCUMENT WHERE DOCID > :N"),
                                              {{QStringLiteral("N"), prefilled}});
    check.next();
    if (check.value(0).toInt() != rows || check.value(1).toInt() != prefilled + rows)
        std::fprintf(stderr, "data module: %d rows, largest DOCID %d\n", check.value(0).toInt(), check.value(1).toInt());
    if (ftiMode > 0) {
        TSqlResult words = dm.DatabaseDoc.execute(QStringLiteral("SELECT COUNT(DISTINCT DOCID) FROM FTIWID"));
        words.next();
        if (words.value(0).toInt() != rows)
            std::fprintf(stderr, "full-text: words of %d documents\n", words.value(0).toInt());
    }
    dm.CloseDocDB();
    dm.CloseApplDB();
    return s;
}

// Rows DOCID 1..rows straight into the DOCUMENT table of file, in one
// transaction.
void prefill(const QString &file, int rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_prefill"));
        db.setDatabaseName(file);
        db.open();
        registerSqliteFunctions(sqliteHandle(db));   // the index on the name in capitals needs them
        QSqlQuery q(db);
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NUMBER, NAME, USERNAME, APPLNAME, DOCTYPE) "
                                 "VALUES (?, ?, ?, 'Bench', 'Brief', 'D')"));
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("A-%1").arg(i));
            q.addBindValue(nameOf(i));
            if (!q.exec()) {
                std::fprintf(stderr, "prefill: %s\n", qPrintable(q.lastError().text()));
                break;
            }
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_prefill"));
}

// A document database (and a plain one) with a prefilled DOCUMENT table,
// made once and copied for each round.
void makePrefilledTemplates(const QString &folder, int rows)
{
    QDir().mkpath(folder + QStringLiteral("module"));
    QDir().mkpath(folder + QStringLiteral("plain"));
    {
        TDatabase db;
        db.DatabaseName = QStringLiteral("QVP_BenchPrefill");
        db.DriverName = QStringLiteral("STANDARD");
        db.Params = {QStringLiteral("PATH=") + folder + QStringLiteral("module/")};
        db.Open();
        createDocumentDatabase(db, folder + QStringLiteral("module/"));
        db.Close();
    }
    prefill(folder + QStringLiteral("module/DOCUMENT.DB"), rows);
    {
        // The counter goes on after the rows, as it does in a used archive.
        TDatabase db;
        db.DatabaseName = QStringLiteral("QVP_BenchPrefill");
        db.DriverName = QStringLiteral("STANDARD");
        db.Params = {QStringLiteral("PATH=") + folder + QStringLiteral("module/")};
        db.Open();
        db.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = :N WHERE IDNAME = 'DOCID'"), {{QStringLiteral("N"), rows + 1}});
        db.Close();
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_plain_template"));
        db.setDatabaseName(folder + QStringLiteral("plain/plain.db"));
        db.open();
        QStringList lines;
        TDatabase like;
        BuildDocumentTableSql(lines, like, QStringLiteral("DOCUMENT"));
        QSqlQuery q(db);
        q.exec(lines.join(u'\n'));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_plain_template"));
    prefill(folder + QStringLiteral("plain/plain.db"), rows);
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &f : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(f.absoluteFilePath(), to + f.fileName());
}

// The same rows with plain SQLite inserts, one commit per row.
BenchLap postWithPlainSqlite(const QString &folder, int rows, int prefilled = 0)
{
    BenchLap s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_plain"));
        db.setDatabaseName(folder + QStringLiteral("plain.db"));
        if (!db.open()) {
            std::fprintf(stderr, "plain SQLite: %s\n", qPrintable(db.lastError().text()));
            return {-1, -1, -1};
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        QStringList lines;
        TDatabase like;
        BuildDocumentTableSql(lines, like, QStringLiteral("DOCUMENT"));
        if (prefilled == 0 && !q.exec(lines.join(u'\n')))
            std::fprintf(stderr, "plain SQLite: %s\n", qPrintable(q.lastError().text()));
        q.prepare(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NUMBER, NAME, NOTE, USERNAME, APPLNAME, DOCTYPE, FILENAME) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        BenchStopwatch t;
        for (int i = prefilled + 1; i <= prefilled + rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("A-%1").arg(i));
            q.addBindValue(nameOf(i));
            q.addBindValue(noteOf(i));
            q.addBindValue(CurrentUserName);
            q.addBindValue(QStringLiteral("Brief"));
            q.addBindValue(QStringLiteral("D"));
            q.addBindValue(folder + QStringLiteral("docs/%1.txt").arg(i));
            if (!q.exec()) {
                std::fprintf(stderr, "plain SQLite: %s\n", qPrintable(q.lastError().text()));
                break;
            }
        }
        s = t.lap();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_plain"));
    return s;
}

// The same rows with their protocol lines and words, written by the plain
// program into a document database made as the program makes it.
BenchLap postWithPlainSqliteAndWords(const QString &folder, int rows)
{
    plainpost::Place place;
    place.folder = folder;
    place.params = {QStringLiteral("PATH=") + folder};
    place.qtDriver = QStringLiteral("QSQLITE");
    place.qtName = folder + QStringLiteral("DOCUMENT.DB");
    QDir().mkpath(folder + QStringLiteral("docs"));
    {
        TDatabase db;
        db.DatabaseName = QStringLiteral("QVP_BenchPlainWords");
        db.DriverName = QStringLiteral("STANDARD");
        db.Params = place.params;
        db.Open();
        createDocumentDatabase(db, folder);
    }
    BenchStopwatch t;
    if (!plainpost::postPlain(place, rows, 0, plainpost::Commits::PerDocument))
        std::fprintf(stderr, "plain SQLite with words: stopped early\n");
    return t.lap();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int rows = option("--rows", 10000);
    const int rounds = std::max(1, option("--rounds", 2));
    const bool onlyMode0 = args.contains(QStringLiteral("--mode0"));

    QTemporaryDir common;
    CurrCfg.CommonFilesPath = common.path() + u'/';
    CurrentUserName = QStringLiteral("Bench");
    CreateFtiUpdateQueue();
    // A question during the run is reported and answered with "retry" (or OK).
    int questions = 0;
    SetDialogHandler([&questions](const DialogRequest &r) {
        ++questions;
        std::fprintf(stderr, "question: %s\n", qPrintable(r.text));
        return r.buttons.contains(mbRetry) ? int(mrRetry) : int(mrOk);
    });

    const int prefilled = std::max(0, option("--prefill", 1000000));
    struct Place
    {
        const char *name;
        QString root;
    };
    const Place places[] = {{"disk", QDir::tempPath()}, {"tmpfs", QStringLiteral("/dev/shm")}};
    std::printf("Posting %d new documents, %d rounds; ratios within each round\n", rows, rounds);
    for (const Place &place : places) {
        if (!QFileInfo(place.root).isDir() || (args.contains(QStringLiteral("--tmpfs")) && place.root != QLatin1String("/dev/shm")))
            continue;
        QTemporaryDir templates(place.root + QStringLiteral("/quarvo_bench_post_XXXXXX"));
        if (prefilled > 0) {
            std::fprintf(stderr, "prefilling %d rows on %s ...\n", prefilled, place.name);
            makePrefilledTemplates(templates.path() + u'/', prefilled);
        }
        std::printf("%s (%s)\n", place.name, qPrintable(place.root));
        for (int round = 1; round <= rounds; ++round) {
            QTemporaryDir plain(place.root + QStringLiteral("/quarvo_bench_post_XXXXXX"));
            QTemporaryDir module(place.root + QStringLiteral("/quarvo_bench_post_XXXXXX"));
            QTemporaryDir moduleFti(place.root + QStringLiteral("/quarvo_bench_post_XXXXXX"));
            QTemporaryDir plainFull(place.root + QStringLiteral("/quarvo_bench_post_XXXXXX"));
            QTemporaryDir moduleFull(place.root + QStringLiteral("/quarvo_bench_post_XXXXXX"));
            QTemporaryDir plainWords(place.root + QStringLiteral("/quarvo_bench_post_XXXXXX"));
            const BenchLap r = postWithPlainSqlite(plain.path() + u'/', rows);
            const BenchLap m0 = postThroughDataModule(module.path() + u'/', rows, 0);
            const BenchLap m1 = onlyMode0 ? BenchLap{} : postThroughDataModule(moduleFti.path() + u'/', rows, 1);
            const BenchLap rw = onlyMode0 ? BenchLap{} : postWithPlainSqliteAndWords(plainWords.path() + u'/', rows);
            std::printf("  round %d: plain %.2f s (CPU %.2f s); mode 0 %.2f s (CPU %.2f s) = %.2f x plain", round,
                        r.wall / 1000, r.processCpu / 1000, m0.wall / 1000, m0.processCpu / 1000, m0.wall / r.wall);
            std::printf("\n");
            if (!onlyMode0)
                std::printf("           plain with protocol and words %.2f s (CPU %.2f s); mode 1 + protocol %.2f s "
                            "(CPU %.2f s, all threads) = %.2f x that (target: at most 2 x); per document %.3f against %.3f ms\n",
                            rw.wall / 1000, rw.processCpu / 1000, m1.wall / 1000, m1.processCpu / 1000, m1.wall / rw.wall,
                            m1.wall / rows, rw.wall / rows);
            if (prefilled > 0) {
                copyFolder(templates.path() + QStringLiteral("/plain/"), plainFull.path() + u'/');
                copyFolder(templates.path() + QStringLiteral("/module/"), moduleFull.path() + u'/');
                const BenchLap rp = postWithPlainSqlite(plainFull.path() + u'/', rows, prefilled);
                const BenchLap mp = postThroughDataModule(moduleFull.path() + u'/', rows, 0, prefilled);
                std::printf("           into %d rows: plain %.2f s (%.2f x empty); mode 0 %.2f s (CPU %.2f s) = %.2f x plain, "
                            "%.2f x mode 0 into an empty table (target: at most 1.2 x)\n",
                            prefilled, rp.wall / 1000, rp.wall / r.wall, mp.wall / 1000, mp.processCpu / 1000,
                            mp.wall / rp.wall, mp.wall / m0.wall);
                std::printf("           per post: mode 0 %.3f ms empty, %.3f ms into %d rows; plain %.3f ms, %.3f ms\n",
                            m0.wall / rows, mp.wall / rows, prefilled, r.wall / rows, rp.wall / rows);
            }
        }
    }
    FreeFtiUpdateQueue();
    if (questions > 0)
        std::printf("  (%d questions were answered during the run)\n", questions);
    return 0;
}
