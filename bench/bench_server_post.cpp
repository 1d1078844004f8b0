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

enum class Engine { Standard, Firebird, Postgres };
const char *const EngineNames[] = {"standard", "firebird", "postgres"};

// Where a database of one measurement lives: the driver and its parameters
// as an access file names them, and (for the plain inserts) the Qt driver
// and database name of the engine's client.
struct Place
{
    Engine engine = Engine::Standard;
    QString folder;       // documents and the SQLite files
    QStringList params;   // TDatabase parameters
    QString qtDriver, qtName, qtUser, qtPassword;
};

QString driverOf(Engine e)
{
    return e == Engine::Standard ? QStringLiteral("STANDARD")
                                 : e == Engine::Firebird ? QStringLiteral("INTRBASE") : QStringLiteral("ODBC");
}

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

QString nameOf(int i) { return QStringLiteral("Angebot Schrank Nummer %1").arg(i); }
QString noteOf(int i) { return QStringLiteral("Lieferung am Montag, Kunde Müller, Auftrag %1").arg(i); }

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
        if (!dm.AddDocumentToTable(values, false, 0)) {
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

// The same rows through the engine's client, as a plain program writes them:
// the document key drawn from the counter row (a commit of its own, tried
// again while another process holds the row), the document record and its
// protocol line (a commit each), then the document's words: a word not seen
// before gets its FTIWORD row with a number from the word counter, and the
// pairs of the document are stored by one commit. Word numbers once read are
// kept in memory. Statements stay prepared.
class PlainPoster
{
public:
    PlainPoster(const Place &p, int index) : m_place(p), m_index(index) {}

    bool open()
    {
        m_db = QSqlDatabase::addDatabase(m_place.qtDriver, QStringLiteral("bench_plain"));
        m_db.setDatabaseName(m_place.qtName);
        m_db.setUserName(m_place.qtUser);
        m_db.setPassword(m_place.qtPassword);
        if (standard())
            m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
        else if (m_place.engine == Engine::Firebird)
            m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!m_db.open())
            return fail(m_db.lastError());
        if (standard()) {
            // The document table's name index is built on the engine's own
            // upper-case function; the word tables are files of their own.
            registerSqliteFunctions(sqliteHandle(m_db));
            QSqlQuery q(m_db);
            for (const char *table : {"FTIWORD", "FTIWID"})
                if (!q.exec(QStringLiteral("ATTACH DATABASE '%1%2.DB' AS %2").arg(m_place.folder, QLatin1String(table))))
                    return fail(q.lastError());
        }
        const QString returning = standard() ? QString() : QStringLiteral(" RETURNING NEXTID");
        return prepare(m_draw, QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID + 1 WHERE IDNAME = ?") + returning)
               && (!standard() || prepare(m_readCounter, QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = ?")))
               && prepare(m_newCounter, QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (?, 2)"))
               && prepare(m_document,
                          QStringLiteral("INSERT INTO DOCUMENT (DOCID, NUMBER, NAME, NOTE, USERNAME, APPLNAME, DOCTYPE, "
                                         "FILENAME, CREATEDATE, EDITDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
               && prepare(m_protocol, QStringLiteral("INSERT INTO DOCPRTCL (DOCID, CREATEDATE, USERNAME, PROTOCOL) "
                                                     "VALUES (?, ?, ?, ?)"))
               && prepare(m_findWord, QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = ?"))
               && prepare(m_newWord, QStringLiteral("INSERT INTO FTIWORD (WORD, WORDID) VALUES (?, ?)"))
               && prepare(m_pair, QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (?, ?)"));
    }

    bool post(int i)
    {
        const int docId = draw(QStringLiteral("DOCID"));
        if (docId <= 0)
            return false;
        const QString number = QStringLiteral("A-%1").arg(docId);
        const QString user = QStringLiteral("Bench%1").arg(m_index);
        const QString fileName = m_place.folder + QStringLiteral("docs/%1.txt").arg(docId);
        const QVariant now = dateValue(QDateTime::currentDateTime());
        use(m_document);
        for (const QVariant &v : {QVariant(docId), QVariant(number), QVariant(nameOf(i)), QVariant(noteOf(i)),
                                  QVariant(user), QVariant(QStringLiteral("Brief")), QVariant(QStringLiteral("D")),
                                  QVariant(fileName), now, now})
            m_document.addBindValue(v);
        if (!m_document.exec())
            return fail(m_document.lastError());
        use(m_protocol);
        for (const QVariant &v : {QVariant(docId), now, QVariant(user), QVariant(QStringLiteral("Dokument erstellt"))})
            m_protocol.addBindValue(v);
        if (!m_protocol.exec())
            return fail(m_protocol.lastError());

        // The words of the indexed fields, as the program finds them.
        QString list = QStringLiteral(".");
        for (const QString &text : {number, nameOf(i), user, QStringLiteral("Brief"), fileName, noteOf(i)})
            ExtractWords(text, list);
        QList<int> ids;
        for (const QString &word : WordListWords(list)) {
            const int id = wordId(word);
            if (id <= 0)
                return false;
            ids.append(id);
        }
        if (!m_db.transaction())
            return fail(m_db.lastError());
        for (const int id : ids) {
            use(m_pair).addBindValue(id);
            m_pair.addBindValue(docId);
            if (!m_pair.exec()) {
                m_db.rollback();
                return fail(m_pair.lastError());
            }
        }
        return m_db.commit() || fail(m_db.lastError());
    }

    void close()
    {
        for (QSqlQuery *q : {&m_draw, &m_readCounter, &m_newCounter, &m_document, &m_protocol, &m_findWord, &m_newWord, &m_pair})
            *q = QSqlQuery();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench_plain"));
    }

private:
    bool standard() const { return m_place.engine == Engine::Standard; }

    QVariant dateValue(const QDateTime &t) const
    {
        const QDateTime second = t.addMSecs(-t.time().msec());
        return standard() ? QVariant(second.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) : QVariant(second);
    }

    bool prepare(QSqlQuery &q, const QString &sql)
    {
        m_sql.insert(&q, sql);
        q = QSqlQuery(m_db);
        q.setForwardOnly(true);
        return q.prepare(sql) || fail(q.lastError());
    }

    // Qt's Firebird driver ties a prepared statement to the transaction open
    // at its preparation (its own one outside a transaction, which a row
    // returned keeps open): there a statement is prepared for each use.
    QSqlQuery &use(QSqlQuery &q)
    {
        if (m_place.engine == Engine::Firebird)
            prepare(q, m_sql.value(&q));
        return q;
    }

    bool fail(const QSqlError &e)
    {
        std::fprintf(stderr, "plain: %s\n", qPrintable(e.text()));
        return false;
    }

    // The next value of a counter in a transaction of its own; while another
    // process holds the row (or makes it at the same moment) it is tried again.
    int draw(const QString &name)
    {
        for (int attempt = 0; attempt < 5000; ++attempt) {
            if (attempt > 0)
                QThread::msleep(2);
            if (!m_db.transaction())
                continue;
            int value = 0;
            use(m_draw).addBindValue(name);
            if (m_draw.exec()) {
                if (standard()) {
                    if (m_draw.numRowsAffected() > 0) {
                        m_readCounter.addBindValue(name);
                        if (m_readCounter.exec() && m_readCounter.next())
                            value = m_readCounter.value(0).toInt() - 1;
                        m_readCounter.finish();
                    }
                } else if (m_draw.next() && !m_draw.value(0).isNull()) {   // Firebird: a null row when none matched
                    value = m_draw.value(0).toInt() - 1;
                }
                m_draw.finish();
                if (value == 0) {   // no row yet: this draw makes it
                    use(m_newCounter).addBindValue(name);
                    if (m_newCounter.exec())
                        value = 1;
                }
            }
            if (value > 0 && m_db.commit())
                return value;
            m_db.rollback();
        }
        std::fprintf(stderr, "plain: the counter %s stays busy: %s\n", qPrintable(name),
                     qPrintable(m_draw.lastError().text() + u' ' + m_db.lastError().text()));
        return -1;
    }

    int findWord(const QString &word)
    {
        use(m_findWord).addBindValue(word);
        const int id = m_findWord.exec() && m_findWord.next() ? m_findWord.value(0).toInt() : 0;
        m_findWord.finish();
        return id;
    }

    // The word's number: known, read, or a new FTIWORD row (another process
    // may store the same word first: then its number is read).
    int wordId(const QString &word)
    {
        if (const auto it = m_words.constFind(word); it != m_words.cend())
            return *it;
        int id = findWord(word);
        if (id <= 0) {
            const int drawn = draw(QStringLiteral("FTIWORDID"));
            if (drawn <= 0)
                return -1;
            use(m_newWord).addBindValue(word);
            m_newWord.addBindValue(drawn);
            id = m_newWord.exec() ? drawn : findWord(word);
            if (id <= 0)
                fail(m_newWord.lastError());
        }
        if (id > 0)
            m_words.insert(word, id);
        return id;
    }

    Place m_place;
    int m_index = 0;
    QSqlDatabase m_db;
    QSqlQuery m_draw, m_readCounter, m_newCounter, m_document, m_protocol, m_findWord, m_newWord, m_pair;
    QHash<QString, int> m_words;
    QHash<const QSqlQuery *, QString> m_sql;
};

bool postPlain(const Place &p, int rows, int index)
{
    FtiCfg = TFtiCfgRec();
    SetWordChars(FtiCfg.IgnoreDigits);
    PlainPoster poster(p, index);
    bool ok = poster.open();
    for (int i = index * rows + 1; i <= (index + 1) * rows && ok; ++i)
        ok = poster.post(i);
    poster.close();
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
