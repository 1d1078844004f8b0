// The administrator's structure changes on a document database of table
// files, against the sqlite3 program doing the same on a copy of the same
// files in the same run:
//
//  1. adding a column to DOCUMENT (ALTER TABLE ADD),
//  2. changing the size of a text column: a rebuild of DOCUMENT in one
//     transaction (new table, rows copied, old table dropped, the new one
//     renamed, its indexes made again),
//  3. compacting DOCUMENT.DB (VACUUM),
//  4. the field dialog from its creation to its first paint.
//
// Our side takes exclusive use for each change as the dialogs do; the
// sqlite3 side's time includes starting the program (a few ms).
//
//   bench_admin [--documents N]   (default 1,000,000)
#include "bench/benchtime.h"
#include "bench/docdatabase.h"
#include "foundation/dialogs/admin/dbfields.h"
#include "foundation/base/config.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/session.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>

namespace {

int adminArg(const QStringList &args, const char *name, int fallback)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

QString adminSqlite3(const QString &database, const QString &script, double *ms = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    BenchStopwatch watch;
    p.start(QStringLiteral("sqlite3"), {database});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(3600000);
    if (ms)
        *ms = watch.lap().wall;
    return QString::fromUtf8(p.readAll()).trimmed();
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + name, to + name))
            return false;
    return true;
}

// The database of n documents, made once and kept for later runs.
QString adminSource(int documents)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/quarvo_bench_admin_%1/").arg(documents);
    if (QFile::exists(folder + QStringLiteral("complete")))
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    {
        TSession session;
        TDatabase db(&session);
        SetParadoxParams(db, folder);
        db.Open();
        createDocumentDatabase(db, folder);
        // The rows through our own connection: the name index in capitals
        // needs the program's function.
        TTransactionScope transaction(db);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, PROJECT, "
                                                "CREATEDATE, USERNAME) VALUES (?, ?, 'Brief', 'D', ?, ?, '2020-01-01T10:00:00', 'Meier')"));
        for (int x = 1; x <= documents; ++x) {
            insert.bindValue(0, x);
            insert.bindValue(1, QStringLiteral("Dokument %1").arg(x));
            insert.bindValue(2, QStringLiteral("/srv/akten/%1/%2.txt").arg(x % 1000).arg(x));
            insert.bindValue(3, QStringLiteral("Projekt %1").arg(x % 500));
            insert.execute();
        }
        transaction.Commit();
        db.Close();
    }
    QFile done(folder + QStringLiteral("complete"));
    done.open(QIODevice::WriteOnly);
    return folder;
}

void printFigure(const char *what, double ours, double shell, const char *target)
{
    std::printf("%-34s ours %9.1f ms   sqlite3 %9.1f ms   ratio %5.2f   (%s)\n", what, ours, shell, shell > 0 ? ours / shell : 0.0,
                target);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int documents = adminArg(args, "--documents", 1000000);
    std::printf("bench_admin: %d documents\n", documents);
    const QString source = adminSource(documents);
    if (source.isEmpty())
        return 1;
    const QString ours = QDir::tempPath() + QStringLiteral("/quarvo_bench_admin_ours/");
    const QString shell = QDir::tempPath() + QStringLiteral("/quarvo_bench_admin_shell/");
    if (!copyFolder(source, ours) || !copyFolder(source, shell)) {
        std::fprintf(stderr, "copying the database failed\n");
        return 1;
    }
    const QString shellDb = shell + QStringLiteral("DOCUMENT.DB");
    // The sqlite3 program lacks our capitals function: its copy gets the same
    // indexes on SQLite's own upper() (untimed).
    for (const QString &index : adminSqlite3(shellDb, QStringLiteral("SELECT name || '|' || sql FROM sqlite_master WHERE type = 'index' "
                                                                     "AND sql LIKE '%qv_upper%';\n"))
                                    .split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = index.section(u'|', 0, 0);
        QString sql = index.section(u'|', 1);
        sql.replace(QStringLiteral("qv_upper("), QStringLiteral("upper("));
        const QString out = adminSqlite3(shellDb, QStringLiteral("DROP INDEX \"%1\";\n%2;\n").arg(name, sql));
        if (!out.isEmpty())
            std::fprintf(stderr, "index %s: %s\n", qPrintable(name), qPrintable(out));
    }

    double addOurs = 0, rebuildOurs = 0, packOurs = 0, dialogMs = 0;
    {
        TSession session;
        TDatabase db(&session);
        SetParadoxParams(db, ours);
        db.Open();
        BenchStopwatch watch;
        db.AddField(QStringLiteral("DOCUMENT"), {QStringLiteral("KUNDE"), ftString, 40, false});
        addOurs = watch.lap().wall;
        watch.restart();
        db.ChangeField(QStringLiteral("DOCUMENT"), QStringLiteral("NAME"), {QString(), ftString, 80, false});
        rebuildOurs = watch.lap().wall;
        db.acquireExclusive();
        watch.restart();
        db.PackTable(QStringLiteral("DOCUMENT"));
        packOurs = watch.lap().wall;
        db.releaseExclusive();

        // The field dialog over the document query, as the window opens it.
        CurrCfg.DocDbPath = ours;
        TDModul dm(&session);
        SetParadoxParams(dm.DatabaseDoc, ours);
        dm.QvDBFields = std::make_unique<TQvDBFields>();
        dm.DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
        dm.DokSQL.Open();
        watch.restart();
        {
            TFormDBFields form(dm, {QStringLiteral("Datei"), QStringLiteral("Zeichnung"), QStringLiteral("Versionen"),
                                    QStringLiteral("Aufgaben"), QStringLiteral("Notizen"), QStringLiteral("Protokoll"),
                                    QStringLiteral("Bearbeitung"), QStringLiteral("Weitere"), QStringLiteral("Bildvorschau")});
            form.show();
            QApplication::processEvents();
            form.grab();
            dialogMs = watch.lap().wall;
        }
        dm.DokSQL.Close();
        db.Close();
    }

    // The same three changes by the sqlite3 program: the rebuild with the
    // table's own statement, NAME's size changed, and its indexes.
    double addShell = 0, rebuildShell = 0, packShell = 0;
    adminSqlite3(shellDb, QStringLiteral("ALTER TABLE DOCUMENT ADD KUNDE CHAR(40);\n"), &addShell);
    const QString create = adminSqlite3(shellDb, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'DOCUMENT';\n"));
    QStringList indexes = adminSqlite3(shellDb, QStringLiteral("SELECT sql || ';' FROM sqlite_master WHERE type = 'index' AND "
                                                               "tbl_name = 'DOCUMENT' AND sql IS NOT NULL;\n"))
                              .split(u'\n', Qt::SkipEmptyParts);
    QString rebuilt = create;
    rebuilt.replace(QRegularExpression(QStringLiteral("\\bNAME\\s+CHAR\\(\\d+\\)"), QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("NAME CHAR(80)"));
    rebuilt.replace(QRegularExpression(QStringLiteral("^CREATE TABLE\\s+\"?DOCUMENT\"?"), QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("CREATE TABLE DOCUMENT_NEW"));
    const QString rebuildOut = adminSqlite3(shellDb,
                                            QStringLiteral("BEGIN;\n") + rebuilt + QStringLiteral(";\n")
                                                + QStringLiteral("INSERT INTO DOCUMENT_NEW SELECT * FROM DOCUMENT;\n"
                                                                 "DROP TABLE DOCUMENT;\n"
                                                                 "ALTER TABLE DOCUMENT_NEW RENAME TO DOCUMENT;\n")
                                                + indexes.join(u'\n') + QStringLiteral("\nCOMMIT;\n"),
                                            &rebuildShell);
    if (!rebuildOut.isEmpty())
        std::fprintf(stderr, "sqlite3 rebuild: %s\n", qPrintable(rebuildOut));
    adminSqlite3(shellDb, QStringLiteral("VACUUM;\n"), &packShell);

    printFigure("adding a field", addOurs, addShell, "target: under 100 ms");
    printFigure("changing a size (rebuild)", rebuildOurs, rebuildShell, "target: at most 1.2 x sqlite3");
    printFigure("compacting DOCUMENT.DB", packOurs, packShell, "target: at most 1.2 x sqlite3");
    std::printf("%-34s %9.1f ms   (target: under 200 ms)\n", "field dialog to its first paint", dialogMs);
    std::printf("sizes after: ours %lld bytes, sqlite3 %lld bytes\n", QFileInfo(ours + QStringLiteral("DOCUMENT.DB")).size(),
                QFileInfo(shellDb).size());
    QDir(ours).removeRecursively();
    QDir(shell).removeRecursively();
    return 0;
}
