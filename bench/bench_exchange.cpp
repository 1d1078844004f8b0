// Carrying documents in, against the obvious alternatives:
//
//  1. The record import of 100,000 records (temporary table, reserved range,
//     append with a protocol line each, no pauses between the steps) against
//     the sqlite3 program's ATTACH with INSERT ... SELECT of the same rows and
//     lines into a copy of the same database (its name index, which needs
//     the program's functions, dropped first, untimed).
//  2. The file search over 100,000 files against `find`.
//  3. Taking over 10,000 found files with "All" (no record editor).
//  4. The import, file search and export dialogs on a database of 1,000,000
//     documents, from creating each to its first paint.
//
//   bench_exchange [--records N] [--files N] [--takeover N] [--documents N]   (0 leaves a part out)
#include "bench/benchtime.h"
#include "bench/docdatabase.h"
#include "capture/dialogs/exchange/dbimportform.h"
#include "capture/dialogs/exchange/exportgridform.h"
#include "capture/dialogs/exchange/filesearchform.h"
#include "capture/dialogs/exchange/recordimport.h"
#include "capture/tools/filefind.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/session.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

int exchangeArg(const QStringList &args, const char *name, int fallback)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

QString exchangeFolder(const char *part, int n)
{
    return QDir::tempPath() + QStringLiteral("/quarvo_bench_exchange_%1_%2/").arg(QLatin1String(part)).arg(n);
}

bool isComplete(const QString &folder) { return QFile::exists(folder + QStringLiteral("complete")); }
void markDone(const QString &folder)
{
    QFile done(folder + QStringLiteral("complete"));
    done.open(QIODevice::WriteOnly);
}

QString sqlite3(const QString &database, const QString &script, double *ms = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    BenchStopwatch watch;
    p.start(QStringLiteral("sqlite3"), {database});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    if (ms)
        *ms = watch.lap().wall;
    return QString::fromUtf8(p.readAll()).trimmed();
}

// A fresh, empty document database in folder.
void emptyDocumentDatabase(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    TSession session;
    TDatabase db(&session);
    db.Params = {QStringLiteral("PATH=") + folder};
    db.Open();
    createDocumentDatabase(db, folder);
    db.Close();
}

void recordImport(int records)
{
    const QString base = exchangeFolder("import", records);
    const QString sourceFolder = base + QStringLiteral("quelle/");
    if (!isComplete(base)) {
        QDir(base).removeRecursively();
        QDir().mkpath(sourceFolder);
        std::fprintf(stderr, "building %d source records in %s ...\n", records, qPrintable(sourceFolder));
        sqlite3(sourceFolder + QStringLiteral("LISTE.DB"),
                QStringLiteral("CREATE TABLE LISTE (TITEL VARCHAR(100), PROJECT VARCHAR(100), NUMMER VARCHAR(50));\n"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO LISTE SELECT 'Zeichnung ' || i, 'Projekt ' || (i % 100), 'Z-' || i FROM n;\n")
                    .arg(records));
        markDone(base);
    }
    const QString source = sourceFolder + QStringLiteral("LISTE.DB");
    std::printf("record import of %d records (protocol on)\n", records);
    for (int run = 0; run < 3; ++run) {
        const QString ours = base + QStringLiteral("ours/");
        emptyDocumentDatabase(ours);
        AdminCfg.Protocol = true;
        TSession session;
        TDModul dm(&session);
        dm.DatabaseDoc.Params = {QStringLiteral("PATH=") + ours};
        dm.DatabaseDoc.Open();
        TRecordImport import(dm);
        import.SourceFile = source;
        import.Mappings = {QStringLiteral("NAME=TITEL"), QStringLiteral("NUMBER=NUMMER")};
        BenchStopwatch watch;
        bool done = false;
        try {
            done = import.Execute();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "import failed: %s\n", e.what());
        }
        const BenchLap lap = watch.lap();
        dm.DatabaseDoc.Close();

        const QString theirs = base + QStringLiteral("sqlite3/");
        emptyDocumentDatabase(theirs);
        sqlite3(theirs + QStringLiteral("DOCUMENT.DB"), QStringLiteral("DROP INDEX IF EXISTS QVX_DOCUMENT_UPPER_NAME;\n"));
        double cliMs = 0;
        const QString cli = sqlite3(
            theirs + QStringLiteral("DOCUMENT.DB"),
            QStringLiteral("ATTACH '%1' AS s;\nBEGIN;\n"
                           "INSERT INTO DOCUMENT (DOCID, PROJECT, NAME, NUMBER) SELECT rowid, PROJECT, TITEL, NUMMER FROM s.LISTE;\n"
                           "INSERT INTO DOCPRTCL (DOCID, CREATEDATE, USERNAME, PROTOCOL) "
                           "SELECT DOCID, '2026-01-01T00:00:00', 'bench', 'Datensatz importiert' FROM DOCUMENT;\n"
                           "UPDATE IDENTNO SET NEXTID = (SELECT MAX(DOCID) + 1 FROM DOCUMENT) WHERE IDNAME = 'DOCID';\n"
                           "COMMIT;\nSELECT COUNT(*) FROM DOCUMENT;\n")
                .arg(source),
            &cliMs);
        std::printf("  run %d: ours %8.1f ms wall %8.1f ms cpu (%d of %d stored, %s)   sqlite3 ATTACH+INSERT %8.1f ms (%s rows)   %.2fx\n",
                    run + 1, lap.wall, lap.cpu, import.Stored, import.Read, done ? "done" : "FAILED", cliMs, qPrintable(cli),
                    lap.wall / cliMs);
    }
}

void fileSearch(int files)
{
    const QString root = exchangeFolder("files", files) + QStringLiteral("tree/");
    if (!isComplete(exchangeFolder("files", files))) {
        QDir(exchangeFolder("files", files)).removeRecursively();
        std::fprintf(stderr, "building %d files in %s ...\n", files, qPrintable(root));
        for (int i = 0; i < files; ++i) {
            const QString folder = root + QStringLiteral("p%1/o%2/").arg(i % 20).arg(i % 500);
            if (i < 500)
                QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("datei%1.%2").arg(i).arg(i % 2 ? QStringLiteral("txt") : QStringLiteral("dwg")));
            f.open(QIODevice::WriteOnly);
        }
        markDone(exchangeFolder("files", files));
    }
    std::printf("file search for *.txt over %d files\n", files);
    for (int run = 0; run < 3; ++run) {
        BenchStopwatch watch;
        TFileFind finder;
        finder.Recursive = true;
        finder.SetStartDir(root);
        finder.SetFilePattern(QStringLiteral("*.txt"));
        finder.Execute();
        const BenchLap lap = watch.lap();
        watch.restart();
        QProcess find;
        find.start(QStringLiteral("find"), {root, QStringLiteral("-name"), QStringLiteral("*.txt")});
        find.waitForFinished(600000);
        const int found = int(find.readAllStandardOutput().count('\n'));
        const BenchLap findLap = watch.lap();
        std::printf("  run %d: TFileFind %8.1f ms wall %8.1f ms cpu (%d)   find %8.1f ms (%d)   %.2fx\n", run + 1, lap.wall, lap.cpu,
                    finder.Files.Count(), findLap.wall, found, lap.wall / findLap.wall);
    }
}

void takeOver(int count)
{
    const QString base = exchangeFolder("takeover", count);
    QDir(base).removeRecursively();
    QDir().mkpath(base + QStringLiteral("files/"));
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << base + QStringLiteral("files/plan%1.txt").arg(i);
        QFile f(files.last());
        f.open(QIODevice::WriteOnly);
    }
    const QString folder = base + QStringLiteral("db/");
    emptyDocumentDatabase(folder);
    AdminCfg = TAdminCfgRec();
    AdminCfg.Protocol = true;
    CurrCfg.FtiCreateMode = 0;
    CurrCfg.CommonFilesPath = base + QStringLiteral("common/");
    QDir().mkpath(CurrCfg.CommonFilesPath);
    QFile fvl(CurrCfg.CommonFilesPath + QStringLiteral("SearchHD.fvl"));
    fvl.open(QIODevice::WriteOnly);
    fvl.write("[Default]\nApplName=Brief\nName={DATEINAME,O}\nProject={PATH,-01,O}\n");
    fvl.close();
    TSession session;
    TDModul dm(&session);
    dm.DatabaseDoc.Params = {QStringLiteral("PATH=") + folder};
    dm.DatabaseAppl.Params = dm.DatabaseDoc.Params;
    dm.DatabaseDoc.Open();
    dm.SetCachedUpdatesByDriver(dm.DatabaseDoc);
    dm.OpenApplDB();
    dm.DokSQL.Open();
    TDateiSuchenForm dialog(dm);
    dialog.show();
    QApplication::processEvents();
    BenchStopwatch watch;
    const int taken = dialog.TakeOverFiles(files, QStringLiteral("Brief"), false);
    const BenchLap lap = watch.lap();
    std::printf("taking over %d files with All: %d in %.1f ms wall %.1f ms cpu = %.0f files/s\n", count, taken, lap.wall, lap.cpu,
                taken / (lap.wall / 1000));
    dm.CloseDocDB();
    dm.CloseApplDB();
}

void paintNow(QWidget &w)
{
    w.repaint();
    QApplication::processEvents();
}

void dialogsOnManyDocuments(int documents)
{
    const QString folder = exchangeFolder("docs", documents);
    if (!isComplete(folder)) {
        emptyDocumentDatabase(folder);
        std::fprintf(stderr, "building %d documents in %s ...\n", documents, qPrintable(folder));
        TSession session;
        TDatabase db(&session);
        db.Params = {QStringLiteral("PATH=") + folder};
        db.Open();
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO DOCUMENT (DOCID, NUMBER, NAME, PROJECT) "
                                  "SELECT i, 'N' || i, 'Dokument ' || i, 'Projekt ' || (i % 100) FROM n")
                       .arg(documents));
        db.Close();
        markDone(folder);
    }
    TSession session;
    TDModul dm(&session);
    dm.DatabaseDoc.Params = {QStringLiteral("PATH=") + folder};
    dm.DatabaseDoc.Open();
    dm.DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    dm.DokSQL.Open();
    std::printf("dialogs on %d documents, to the first paint\n", documents);
    for (int run = 0; run < 3; ++run) {
        BenchStopwatch watch;
        BenchLap import, search, exporting;
        {
            TFormDBImport dialog(dm);
            dialog.show();
            paintNow(dialog);
            import = watch.lap();
        }
        watch.restart();
        {
            TDateiSuchenForm dialog(dm);
            dialog.show();
            paintNow(dialog);
            search = watch.lap();
        }
        watch.restart();
        {
            TFormExportGrid dialog;
            dialog.show();
            paintNow(dialog);
            exporting = watch.lap();
        }
        std::printf("  run %d: Datenbank-Import %7.1f ms   Dokumentdateien übernehmen %7.1f ms   Datensätze exportieren %7.1f ms\n",
                    run + 1, import.wall, search.wall, exporting.wall);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetDialogHandler([](const DialogRequest &r) { return r.kind == DialogKind::Modal ? 0 : mrOk; });
    const QStringList args = app.arguments();
    TempPath = exchangeFolder("temp", 0);
    QDir().mkpath(TempPath);
    // A count of 0 leaves that part out.
    if (const int n = exchangeArg(args, "--records", 100000))
        recordImport(n);
    if (const int n = exchangeArg(args, "--files", 100000))
        fileSearch(n);
    if (const int n = exchangeArg(args, "--takeover", 10000))
        takeOver(n);
    if (const int n = exchangeArg(args, "--documents", 1000000))
        dialogsOnManyDocuments(n);
    return 0;
}
