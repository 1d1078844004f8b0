// The record editor on a document database of a million documents on the
// embedded default: Ctrl+D to the painted editor, then to its painted
// "Protokoll" page (10,000 protocol lines) and "Versionen" page (1,000
// versions), against QDataWidgetMapper over QSqlTableModel on the same row
// (and a QSqlTableModel in a QTableView on a page of a QTabWidget for the
// protocol and the versions); and the replacement of the name in 10,000 found
// documents against one UPDATE of those rows through SQLite (one statement,
// one transaction), with the statements the replacement prepares. Each
// contender runs in a fresh process of this program.
//
//   bench_recedit             build the database if needed, run both, print
//   bench_recedit --rows N    a database of N documents instead
//   bench_recedit --runs N    N runs of each side in turn (3), then the medians
#include "bench/benchhome.h"
#include "bench/benchtime.h"
#include "documents/dialogs/forms/dbedit.h"
#include "mainwindow/window/formmain.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/layoutfile.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/statementlog.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

QString benchHome(int rows) { return benchhome::folder("recedit", rows); }
QString docFolder(int rows) { return benchhome::documentFolder(benchHome(rows)); }
// The edited document (its protocol and versions) and the replaced ones.
int targetDoc(int rows) { return rows / 2; }
const char *const ReplacedCondition = "DOCID % 100 = 7";

void useBenchHome(int rows) { benchhome::use(benchHome(rows)); }

void buildDatabase(int rows)
{
    if (benchhome::reuseOrCreate(benchHome(rows), qPrintable(QStringLiteral("%1 documents").arg(rows))))
        return;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_build"));
        raw.setDatabaseName(docFolder(rows) + QStringLiteral("DOCUMENT.DB"));
        if (!raw.open())
            qFatal("cannot open DOCUMENT.DB");
        registerSqliteFunctions(sqliteHandle(raw));
        QSqlQuery q(raw);
        const auto run = [&](const QString &sql) {
            if (!q.exec(sql))
                qFatal("%s", qPrintable(sql));
        };
        raw.transaction();
        run(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO DOCUMENT (DOCID, NUMBER, PROJECT, CATEGORY, NAME, STATE, USERNAME, DV, PRIVAT, APPLNAME, "
                "FILENAME, CREATEDATE, EDITDATE, DOCTYPE) SELECT i, 'D-' || i, "
                "CASE i % 3 WHEN 0 THEN 'Bau\\Nord' WHEN 1 THEN 'Verwaltung' ELSE 'Vertrieb' END, 'Kategorie ' || (i % 17), "
                "CASE WHEN %2 THEN 'Ersatz ' || i ELSE 'Dokument ' || i END, 'offen', 'user', 'D', 'F', "
                "'Webseite', 'https://example.org/' || i, '2024-01-05T10:00:00', '2024-02-05T10:00:00', 'W' FROM n")
                .arg(rows)
                .arg(QString::fromLatin1(ReplacedCondition).replace(QLatin1String("DOCID"), QLatin1String("i"))));
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                           "INSERT INTO DOCPRTCL (DOCID, CREATEDATE, USERNAME, PROTOCOL) SELECT %1, '2024-03-01T08:00:00', "
                           "'user', 'Datensatz bearbeitet ' || i FROM n")
                .arg(targetDoc(rows)));
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                           "INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME, CREATEDATE, USERNAME) SELECT %1, i, "
                           "'Stand ' || i, 'https://example.org/v' || i, '2024-03-01T08:00:00', 'user' FROM n")
                .arg(targetDoc(rows)));
        raw.commit();
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_build"));
    benchhome::markComplete(benchHome(rows));
}

// A copy of the database for one replacement run (the runs change it).
QString scratchCopy(int rows)
{
    const QString copy = benchHome(rows) + QStringLiteral("scratch/");
    QDir(copy).removeRecursively();
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), benchHome(rows) + QStringLiteral("data"), copy});
    return copy;
}

struct TFigures
{
    BenchLap editor, protocol, versions, replace;
    int protocolRows = 0, versionRows = 0, replaced = 0;
    qint64 prepared = 0;   // statements the replacement prepared
};

void print(const char *who, const TFigures &f)
{
    std::printf("%-34s editor %7.1f (%7.1f) ms | Protokoll %7.1f (%7.1f) ms, %d lines | Versionen %7.1f (%7.1f) ms, %d | "
                "replace %d: %8.1f (%8.1f) ms, %lld statements prepared\n",
                who, f.editor.wall, f.editor.cpu, f.protocol.wall, f.protocol.cpu, f.protocolRows, f.versions.wall,
                f.versions.cpu, f.versionRows, f.replaced, f.replace.wall, f.replace.cpu, qlonglong(f.prepared));
    std::printf("#figures %f %f %f %f %f %f %f %f %d\n", f.editor.wall, f.editor.cpu, f.protocol.wall, f.protocol.cpu,
                f.versions.wall, f.versions.cpu, f.replace.wall, f.replace.cpu, f.replaced);
    std::fflush(stdout);
}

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

void runChild(const char *who, int rows, TRuns &runs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(who), QStringLiteral("--rows"), QString::number(rows)});
    child.waitForFinished(-1);
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("#figures ")) {
            if (!line.isEmpty())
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

// Medians against the targets: each step of the editor under 100 ms and at
// most as slow as Qt's; the replacement at most 3 times the one UPDATE.
void printVerdict(const TRuns &qt, const TRuns &ours)
{
    if (qt.rows.isEmpty() || ours.rows.isEmpty())
        return;
    const char *steps[] = {"editor", "Protokoll", "Versionen"};
    std::printf("medians of %lld runs (wall, CPU of the main thread):\n", qlonglong(ours.rows.size()));
    for (int i = 0; i < 3; ++i) {
        const double w = ours.median(2 * i), c = ours.median(2 * i + 1), qw = qt.median(2 * i), qc = qt.median(2 * i + 1);
        std::printf("  %-10s ours %7.1f (%7.1f) ms, Qt %7.1f (%7.1f) ms: at most Qt's: wall %s, CPU %s; under 100 ms: %s\n",
                    steps[i], w, c, qw, qc, w <= qw ? "yes" : "NO", c <= qc ? "yes" : "NO", w < 100 ? "yes" : "NO");
    }
    // A replacement that changed other documents than the UPDATE (or none)
    // has no figure to compare.
    const double r = ours.median(6), u = qt.median(6);
    const bool same = ours.median(8) > 0 && ours.median(8) == qt.median(8);
    std::printf("  %-10s ours %8.1f ms, one UPDATE %7.1f ms: %.1f times; at most 3 times: %s\n", "replace", r, u,
                u > 0 ? r / u : 0.0, same && r <= 3 * u ? "yes" : "NO");
    if (!same)
        std::printf("  %-10s NOT the same documents replaced: ours %.0f, the UPDATE %.0f (medians)\n", "", ours.median(8),
                    qt.median(8));
}

int runOurs(int rows)
{
    const QString copy = scratchCopy(rows);
    qputenv("XDG_DATA_HOME", QFile::encodeName(copy));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(benchHome(rows) + QStringLiteral("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(benchHome(rows) + QStringLiteral("cache")));
    // Nothing may wait for a user: a question the start asks (the first
    // start's set-up assistant on a fresh machine) is answered as Enter would.
    SetDialogHandler([](const DialogRequest &r) {
        std::fprintf(stderr, "asked at the start: %s\n", qPrintable((r.caption + u' ' + r.text).left(200)));
        return r.defaultResult;
    });
    RunStartSequence(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("0.1.0.0"));
    TDModul dm;
    DModul = &dm;
    dm.DModulCreate({});
    TFormMain window(dm);
    window.resize(1000, 700);
    window.show();
    window.FormShow();
    window.Search().QueryDocuments(QStringLiteral("WHERE DOCID = ") + QString::number(targetDoc(rows)));
    QApplication::processEvents();
    TFigures f;
    BenchStopwatch t;
    SetDialogHandler([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
        if (!form)
            return r.defaultResult;
        form->show();
        form->grab();
        f.editor = t.lap();
        t.restart();
        form->PageControl->setCurrentWidget(form->TabShProtocol);
        form->grab();
        f.protocol = t.lap();
        f.protocolRows = dm.QueryDocPrtcl.RecordCount();
        t.restart();
        form->PageControl->setCurrentWidget(form->TabShDocVers);
        form->grab();
        f.versions = t.lap();
        f.versionRows = dm.QueryDocVers.RecordCount();
        form->PageControl->setCurrentIndex(0);
        return int(mrCancel);
    });
    t.restart();
    window.ExecuteAction(QStringLiteral("ActDocEditDB"));

    // The replacement: the found documents' names, OK, the question answered.
    window.Search().QueryDocuments(QStringLiteral("WHERE ") + QLatin1String(ReplacedCondition));
    SetDialogHandler([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
        if (!form) {
            std::fprintf(stderr, "message: %s\n", qPrintable(r.text.left(300)));
            return r.buttons.contains(mbYes) ? int(mrYes) : r.defaultResult;
        }
        form->setResult(0);
        for (QLineEdit *e : form->findChildren<QLineEdit *>())
            if (IsQvLayCompo(e) && LayoutFieldName(e) == QLatin1String("NAME"))
                e->setText(QStringLiteral("Ersetzt"));
        const qint64 prepared = PreparedStatementCount();
        t.restart();
        form->BtnOk->click();
        f.replace = t.lap();
        f.prepared = PreparedStatementCount() - prepared;
        return form->result();
    });
    window.ExecuteAction(QStringLiteral("ActEditReplaceValues"));
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    check.setDatabaseName(copy + QStringLiteral("Quarvo/Dokumente/DOCUMENT.DB"));
    check.open();
    QSqlQuery c(check);
    c.exec(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = 'Ersetzt'"));
    f.replaced = c.next() ? c.value(0).toInt() : -1;
    print("record editor", f);
    std::_Exit(0);
}

int runQt(int rows)
{
    TFigures f;
    BenchStopwatch t;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(docFolder(rows) + QStringLiteral("DOCUMENT.DB"));
    db.open();
    // The editor: a line edit per column, mapped to the row.
    QSqlTableModel model(nullptr, db);
    model.setTable(QStringLiteral("DOCUMENT"));
    model.setFilter(QStringLiteral("DOCID = ") + QString::number(targetDoc(rows)));
    model.select();
    QDialog dialog;
    auto *tabs = new QTabWidget(&dialog);
    auto *main = new QWidget();
    auto *form = new QFormLayout(main);
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    for (int i = 0; i < model.columnCount(); ++i) {
        auto *edit = new QLineEdit(main);
        form->addRow(model.record().fieldName(i), edit);
        mapper.addMapping(edit, i);
    }
    mapper.toFirst();
    tabs->addTab(main, QStringLiteral("Dokument"));
    auto *protocolView = new QTableView();
    auto *versionView = new QTableView();
    tabs->addTab(protocolView, QStringLiteral("Protokoll"));
    tabs->addTab(versionView, QStringLiteral("Versionen"));
    (new QVBoxLayout(&dialog))->addWidget(tabs);
    dialog.resize(700, 520);
    dialog.show();
    dialog.grab();
    f.editor = t.lap();

    QSqlTableModel protocol(nullptr, db), versions(nullptr, db);
    t.restart();
    protocol.setTable(QStringLiteral("DOCPRTCL"));
    protocol.setFilter(QStringLiteral("DOCID = ") + QString::number(targetDoc(rows)));
    protocol.select();
    protocolView->setModel(&protocol);
    tabs->setCurrentWidget(protocolView);
    dialog.grab();
    f.protocol = t.lap();
    f.protocolRows = protocol.rowCount();
    t.restart();
    versions.setTable(QStringLiteral("DOCVERS"));
    versions.setFilter(QStringLiteral("DOCID = ") + QString::number(targetDoc(rows)));
    versions.select();
    versionView->setModel(&versions);
    tabs->setCurrentWidget(versionView);
    dialog.grab();
    f.versions = t.lap();
    f.versionRows = versions.rowCount();

    // One UPDATE of the same rows, on a copy.
    const QString copy = scratchCopy(rows);
    QSqlDatabase scratch = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scratch"));
    scratch.setDatabaseName(copy + QStringLiteral("Quarvo/Dokumente/DOCUMENT.DB"));
    scratch.open();
    registerSqliteFunctions(sqliteHandle(scratch));
    QSqlQuery u(scratch);
    t.restart();
    scratch.transaction();
    u.exec(QStringLiteral("UPDATE DOCUMENT SET NAME = 'Ersetzt' WHERE ") + QLatin1String(ReplacedCondition));
    scratch.commit();
    f.replace = t.lap();
    f.replaced = u.numRowsAffected();
    print("QDataWidgetMapper + QSqlTableModel", f);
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
        return runOurs(rows);
    if (args.contains(QStringLiteral("--qt")))
        return runQt(rows);
    buildDatabase(rows);
    std::printf("%d documents on the embedded default database; %s replaced\n", rows, ReplacedCondition);
    std::fflush(stdout);
    QFile admin(docFolder(rows) + QStringLiteral("admin.ini"));
    if (admin.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        admin.write("[DataBase]\nLoadAllRecords=0\n");
        admin.close();
    }
    int runs = 3;
    if (const int i = int(args.indexOf(QStringLiteral("--runs"))); i > 0 && i + 1 < args.size())
        runs = qMax(1, args.at(i + 1).toInt());
    TRuns qt, ours;
    for (int run = 0; run < runs; ++run) {
        runChild("--qt", rows, qt);
        runChild("--ours", rows, ours);
    }
    printVerdict(qt, ours);
    QDir(benchHome(rows) + QStringLiteral("scratch/")).removeRecursively();
    return 0;
}
