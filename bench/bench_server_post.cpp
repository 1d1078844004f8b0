// Several programs posting new documents at once on one database: 1, 2 and 4
// processes, each posting its documents through the data module
// (AddDocumentToTable with a protocol line and full-text mode 1, timed until
// the update thread has written every word), against plain inserts of the
// same rows through the engine's own client (Qt's driver on it), in the same
// run: the counter draw, the document record and its protocol line with a
// commit each, the document's word pairs with one commit (new words with
// their own rows and numbers). After each measurement the rows of both sides
// are counted. Engines: the embedded default (SQLite
// table files), the Firebird server and PostgreSQL over ODBC, the servers
// started for the run as the tests start them (platform/db/tests/testservers.h).
//
// Targets: the data module at most 3 times the plain inserts on every engine;
// on the servers 4 processes together post at least as many documents a
// second as 1 does.
//
//   bench_server_post                      2,000 documents per process
//   bench_server_post --rows N             N documents per process
//   bench_server_post --engine standard|firebird|postgres   only that engine
//
// The processes are this program again ("--worker ..."); each prints its wall
// and CPU time, the parent the total wall time from the first start to the
// last end and the documents per second of all together.
#include "bench/benchtime.h"
#include "bench/docdatabase.h"
#include "bench/plainposter.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/sidetables.h"
#include "platform/db/firebird.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/tests/testservers.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/stringlist.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace plainpost;

const char *const EngineNames[] = {"standard", "firebird", "postgres"};

QStringList encode(const Place &p)
{
    return {QString::number(int(p.engine)), p.folder, p.params.join(u'\x1f'), p.qtDriver, p.qtName, p.qtUser,
            p.qtPassword};
}

Place decode(const QStringList &s)
{
    Place p;
    p.engine = Engine(s.value(0).toInt());
    p.folder = s.value(1);
    p.params = s.value(2).split(u'\x1f');
    p.qtDriver = s.value(3);
    p.qtName = s.value(4);
    p.qtUser = s.value(5);
    p.qtPassword = s.value(6);
    return p;
}

void openLike(TDatabase &db, const Place &p)
{
    db.DriverName = driverOf(p.engine);
    db.Params = p.params;
}

// A fresh database for one measurement: the document tables as the program
// makes them (the plain inserts use its DOCUMENT table alone).
Place makePlace(Engine engine, const QString &folder, const QString &tag)
{
    Place p;
    p.engine = engine;
    p.folder = folder;
    QDir().mkpath(folder + QStringLiteral("docs"));
    switch (engine) {
    case Engine::Standard:
        p.params = {QStringLiteral("PATH=") + folder};
        p.qtDriver = QStringLiteral("QSQLITE");
        p.qtName = folder + QStringLiteral("DOCUMENT.DB");
        break;
    case Engine::Firebird: {
        const TTestServer *server = testServer(TTestServerKind::Firebird);
        const QString name = QStringLiteral("127.0.0.1/%1:%2bench.fdb").arg(server->Port).arg(folder);
        createFirebirdDatabase(name, QStringLiteral("SYSDBA"), server->Password);
        p.params = {QStringLiteral("SERVER NAME=") + name, QStringLiteral("USER NAME=SYSDBA"),
                    QStringLiteral("PASSWORD=") + server->Password};
        p.qtDriver = QStringLiteral("QIBASE");
        p.qtName = name;
        p.qtUser = QStringLiteral("SYSDBA");
        p.qtPassword = server->Password;
        break;
    }
    case Engine::Postgres: {
        const QString failure = createPostgresTestDatabase(tag);
        if (!failure.isEmpty())
            throw EDBEngineError(DBIERR_GENERAL, failure);
        p.params = {QStringLiteral("ODBC DSN=") + postgresOdbcConnection(tag)};
        p.qtDriver = QStringLiteral("QODBC");
        p.qtName = postgresOdbcConnection(tag);
        break;
    }
    }
    TDatabase db;
    db.DatabaseName = QStringLiteral("QVP_BenchCreate");
    openLike(db, p);
    db.Open();
    createDocumentDatabase(db, folder);
    return p;
}


// When the last post of a process returned (ms since its start): the rest of
// its time the update thread was still writing words.
double g_postsDoneMs = -1;

// One process's posts through the data module; false when a post failed.
bool postThroughModule(const Place &p, int rows, int index, const BenchStopwatch &watch)
{
    AdminCfg = TAdminCfgRec();
    AdminCfg.DefaultFilePath = p.folder + QStringLiteral("docs/");
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:DocID}");
    AdminCfg.DefaultDocNumber = QStringLiteral("A-{Doc:DocID}");
    AdminCfg.CreateDocNumber = true;
    AdminCfg.Protocol = true;
    CurrCfg.FtiCreateMode = 1;
    CurrCfg.FtiUseIndexer = false;
    FtiCfg = TFtiCfgRec();
    SetWordChars(FtiCfg.IgnoreDigits);

    TSession session;
    TDModul dm(&session);
    openLike(dm.DatabaseDoc, p);
    openLike(dm.DatabaseAppl, p);
    dm.DatabaseDoc.Open();
    dm.SetCachedUpdatesByDriver(dm.DatabaseDoc);
    dm.OpenApplDB();
    dm.DokSQL.Open();
    bool ok = true;
    for (int i = 1; i <= rows; ++i) {
        TStringList values;
        values.SetValue(QStringLiteral("NAME"), nameOf(index * rows + i));
        values.SetValue(QStringLiteral("NOTE"), noteOf(index * rows + i));
        values.SetValue(QStringLiteral("APPLNAME"), QStringLiteral("Brief"));
        if (!dm.AddDocumentToTable(values)) {
            std::fprintf(stderr, "document %d was not added\n", i);
            ok = false;
        }
    }
    g_postsDoneMs = watch.lap().wall;
    QDeadlineTimer deadline(600000);
    while (IsFtiThreadRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);   // waiting, not spinning: the CPU figure is the posts'
    }
    dm.CloseDocDB();
    dm.CloseApplDB();
    return ok;
}

int worker(const QStringList &args)
{
    // --worker module|plain rows index <place...>
    const bool module = args.value(0) == QLatin1String("module");
    const int rows = args.value(1).toInt();
    const int index = args.value(2).toInt();
    const Place p = decode(args.mid(3));
    QTemporaryDir common;
    CurrCfg.CommonFilesPath = common.path() + u'/';
    CurrentUserName = QStringLiteral("Bench%1").arg(index);
    CreateFtiUpdateQueue();
    SetDialogHandler([](const DialogRequest &r) {
        std::fprintf(stderr, "question: %s\n", qPrintable(r.text));
        return r.buttons.contains(mbRetry) ? int(mrRetry) : int(mrOk);
    });
    BenchStopwatch watch;
    bool ok = false;
    try {
        ok = module ? postThroughModule(p, rows, index, watch) : postPlain(p, rows, index);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "worker %d: %s\n", index, e.what());
    }
    const BenchLap lap = watch.lap();
    std::printf("%.1f %.1f %.1f %.1f\n", lap.wall, lap.cpu, g_postsDoneMs, lap.processCpu);
    FreeFtiUpdateQueue();
    return ok ? 0 : 1;
}

struct Figure
{
    double wall = -1;   // ms from the first start to the last end
    double cpu = 0;     // ms, the processes' main threads together
    double processCpu = 0;   // ms, every thread of the processes (the update threads too)
    double posts = 0;   // ms, the slowest process until its last post returned
    int rows = 0;       // in DOCUMENT afterwards
    int protocol = 0;   // lines in DOCPRTCL
    int pairs = 0;      // word pairs in FTIWID
};

Figure measure(const Place &p, bool module, int processes, int rows)
{
    Figure f;
    std::vector<std::unique_ptr<QProcess>> children;
    BenchStopwatch watch;
    for (int i = 0; i < processes; ++i) {
        auto c = std::make_unique<QProcess>();
        c->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        c->start(QCoreApplication::applicationFilePath(),
                 QStringList{QStringLiteral("--worker"), module ? QStringLiteral("module") : QStringLiteral("plain"),
                             QString::number(rows), QString::number(i)}
                     + encode(p));
        children.push_back(std::move(c));
    }
    bool ok = true;
    for (auto &c : children) {
        ok = c->waitForFinished(1800000) && c->exitCode() == 0 && ok;
        const QList<QByteArray> out = c->readAllStandardOutput().trimmed().split(' ');
        f.cpu += out.value(1).toDouble();
        f.posts = std::max(f.posts, out.value(2).toDouble());
        f.processCpu += out.value(3).toDouble();
    }
    f.wall = watch.lap().wall;
    TDatabase db;
    db.DatabaseName = QStringLiteral("QVP_BenchCount");
    openLike(db, p);
    const auto count = [&](const char *table) {
        TSqlResult q = db.execute(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
        return q.next() ? q.value(0).toInt() : 0;
    };
    f.rows = count("DOCUMENT");
    f.protocol = count("DOCPRTCL");
    f.pairs = count("FTIWID");
    if (!ok || f.rows != processes * rows)
        std::printf("    (a process failed or rows are missing: %d of %d)\n", f.rows, processes * rows);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--worker"))
        return worker(args.mid(1));
    const auto option = [&](const char *name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 ? args.value(at + 1) : QString();
    };
    const int rows = option("--rows").isEmpty() ? 2000 : option("--rows").toInt();
    const QString only = option("--engine");

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quarvo_bench_server_XXXXXX"));
    std::printf("Posting %d documents per process; wall = first start to last end, CPU = the processes' main threads\n", rows);
    int tag = 0;
    for (const Engine engine : {Engine::Standard, Engine::Firebird, Engine::Postgres}) {
        if (!only.isEmpty() && only != QLatin1String(EngineNames[int(engine)]))
            continue;
        QString whyNot;
        if (engine != Engine::Standard
            && !testServer(engine == Engine::Firebird ? TTestServerKind::Firebird : TTestServerKind::Postgres, &whyNot)) {
            std::printf("%s: no server (%s)\n", EngineNames[int(engine)], qPrintable(whyNot));
            continue;
        }
        std::printf("%s\n", EngineNames[int(engine)]);
        double oneProcess = 0, fourProcesses = 0;
        for (const int processes : {1, 2, 4}) {
            Figure fig[2];
            for (const bool module : {false, true}) {
                const QString folder = root.path() + QStringLiteral("/p%1/").arg(++tag);
                try {
                    const Place p = makePlace(engine, folder, QStringLiteral("b%1").arg(tag));
                    fig[module] = measure(p, module, processes, rows);
                } catch (const std::exception &e) {
                    std::printf("    %s: %s\n", module ? "data module" : "plain", e.what());
                }
            }
            const auto rate = [&](const Figure &f) { return f.wall > 0 ? f.rows / (f.wall / 1000) : 0.0; };
            std::printf("  %d process%s: plain %.0f ms wall, %.0f ms CPU (%.0f docs/s); data module %.0f ms wall, "
                        "%.0f ms CPU, %.0f ms with its update thread (%.0f docs/s) = %.2f x plain; its posts alone "
                        "%.0f ms = %.2f x plain\n",
                        processes, processes == 1 ? "" : "es", fig[0].wall, fig[0].cpu, rate(fig[0]), fig[1].wall,
                        fig[1].cpu, fig[1].processCpu, rate(fig[1]), fig[0].wall > 0 ? fig[1].wall / fig[0].wall : 0.0,
                        fig[1].posts, fig[0].wall > 0 ? fig[1].posts / fig[0].wall : 0.0);
            std::printf("    rows written: plain %d documents, %d protocol lines, %d word pairs; data module %d, %d, %d\n",
                        fig[0].rows, fig[0].protocol, fig[0].pairs, fig[1].rows, fig[1].protocol, fig[1].pairs);
            std::fflush(stdout);
            if (processes == 1)
                oneProcess = rate(fig[1]);
            if (processes == 4)
                fourProcesses = rate(fig[1]);
        }
        std::printf("  data module, 4 processes against 1: %.2f x the documents per second\n",
                    oneProcess > 0 ? fourProcesses / oneProcess : 0.0);
    }
    return 0;
}
