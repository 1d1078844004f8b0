// The full-text index at scale, against SQLite FTS5 over the same texts in
// the same run, on the same disk.
//
//  writer:  the words of realistic 8 KB German documents (a Zipf distribution
//           over a large vocabulary) queued as full-text mode 1 queues them and
//           written by the update thread, against FTS5 inserting the same texts;
//           then documents posted through the data module while the thread
//           writes, against the same posts without it.
//  build:   about 2 KB documents in DOCUMENT, indexed by IndexAllDocuments,
//           against an FTS5 table of the same texts built in one transaction.
//  search:  the search condition for a frequent word, a rare word, a prefix
//           (SearchLike on) and three words, against FTS5 MATCH queries that
//           return the same id sets.
//
//   bench_fti_index                       writer with 2,000 documents, build and search with 10,000
//   bench_fti_index --docs 10000,100000   build and search with each count
//   bench_fti_index --writer-docs N       documents of the writer part (0: skip it)
//   bench_fti_index --search-runs N       runs of each search (21; more for a profile)
#include "bench/benchtime.h"
#include "bench/docdatabase.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftisearch.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/sidetables.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/stringlist.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

namespace {

// The best of two laps, field by field.
BenchLap best(const BenchLap &a, const BenchLap &b)
{
    return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu), std::min(a.processCpu, b.processCpu)};
}

// German-looking words from syllables; the same seed gives the same words.
class TGermanText
{
public:
    explicit TGermanText(int vocabulary, unsigned seed = 4711)
        : m_rng(seed)
    {
        static const char *const syllables[] = {
            "ge",  "be",   "ver",  "an",   "haus", "gar",  "ten",  "stra", "ße",   "mül",  "ler",  "über", "prü",
            "fung", "rech", "nung", "ang",  "ebot", "pla",  "bau",  "amt",  "schul", "ung", "lö",   "sung", "ar",
            "beit", "zeit", "äh",   "lich", "keit", "wohn", "raum", "feld", "weg",  "kraft", "werk", "stück", "ort",
            "kun",  "de",   "lie",  "fer",  "auf",  "trag", "ver",  "trag", "mie",  "te",   "steu", "er",   "kos"};
        const int n = int(sizeof(syllables) / sizeof(*syllables));
        QSet<QString> seen;
        std::uniform_int_distribution<int> pick(0, n - 1), parts(2, 4);
        while (m_words.size() < vocabulary) {
            QString w;
            const int k = parts(m_rng);
            for (int i = 0; i < k; ++i)
                w += QString::fromUtf8(syllables[pick(m_rng)]);
            if (seen.contains(w))
                continue;
            seen.insert(w);
            m_words.append(w);
        }
        // Zipf: the word of rank r is drawn with weight 1/r.
        m_cumulative.resize(vocabulary);
        double sum = 0;
        for (int r = 0; r < vocabulary; ++r)
            m_cumulative[r] = sum += 1.0 / (r + 1);
    }
    const QString &word(int rank) const { return m_words.at(rank); }
    // A text of about bytes bytes: sentences with short function words,
    // capitals, punctuation and numbers between the drawn words.
    QString text(int bytes)
    {
        static const char *const fillers[] = {"der", "die", "das", "und", "mit", "für", "im", "am", "zu", "ist"};
        std::uniform_real_distribution<double> u(0, m_cumulative.back());
        std::uniform_int_distribution<int> small(0, 9);
        QString t;
        t.reserve(bytes + 64);
        int inSentence = 0;
        while (t.size() < bytes) {
            const int rank = int(std::lower_bound(m_cumulative.begin(), m_cumulative.end(), u(m_rng)) - m_cumulative.begin());
            QString w = m_words.at(rank);
            if (inSentence == 0 || small(m_rng) < 3)
                w[0] = w[0].toUpper();
            t += w;
            t += u' ';
            if (small(m_rng) < 4) {
                t += QString::fromUtf8(fillers[small(m_rng)]);
                t += u' ';
            }
            if (++inSentence > 8 + small(m_rng)) {
                t += small(m_rng) == 0 ? QStringLiteral("%1. ").arg(small(m_rng) * 137) : QStringLiteral(". ");
                inSentence = 0;
            }
        }
        return t;
    }

private:
    std::mt19937 m_rng;
    QStringList m_words;
    std::vector<double> m_cumulative;
};

void setUpConfig(const QString &folder, int ftiMode)
{
    AdminCfg = TAdminCfgRec();
    AdminCfg.DefaultFilePath = folder + QStringLiteral("docs/");
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:DocID}");
    AdminCfg.DefaultDocNumber = QStringLiteral("A-{Doc:DocID}");
    AdminCfg.CreateDocNumber = true;
    CurrCfg.FtiCreateMode = quint8(ftiMode);
    CurrCfg.FtiUseIndexer = false;
    FtiCfg = TFtiCfgRec();
    SetWordChars(FtiCfg.IgnoreDigits);
}

struct TDataModule
{
    explicit TDataModule(const QString &folder)
        : dm(&session)
    {
        dm.DatabaseDoc.Params = {QStringLiteral("PATH=") + folder};
        dm.DatabaseAppl.Params = dm.DatabaseDoc.Params;
        dm.DatabaseDoc.Open();
        createDocumentDatabase(dm.DatabaseDoc, folder);
        dm.SetCachedUpdatesByDriver(dm.DatabaseDoc);
        dm.OpenApplDB();
    }
    ~TDataModule()
    {
        dm.CloseDocDB();
        dm.CloseApplDB();
    }
    TSession session;
    TDModul dm;
};

// Waits without spinning: the wait takes no processor time from the writer.
bool waitForThread()
{
    QDeadlineTimer deadline(3600000);
    while (IsFtiThreadRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return !IsFtiThreadRunning();
}

// The processor time of the update threads, taken by each as it ends.
std::atomic<double> updateThreadCpuMs{0};
void countUpdateThreadCpu()
{
    FtiThreadEndingHook = [] {
        double seen = updateThreadCpuMs.load();
        while (!updateThreadCpuMs.compare_exchange_weak(seen, seen + BenchStopwatch::threadCpuMs())) {
        }
    };
}

// The FTS5 reference: a file of its own in the folder.
struct TFts5
{
    explicit TFts5(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_fts5"));
        db.setDatabaseName(file);
        if (!db.open())
            std::fprintf(stderr, "FTS5: %s\n", qPrintable(db.lastError().text()));
        exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(QStringLiteral("CREATE VIRTUAL TABLE DOCTEXT USING fts5(BODY, tokenize = 'unicode61')"));
    }
    ~TFts5() { QSqlDatabase::removeDatabase(QStringLiteral("bench_fts5")); }
    QSqlDatabase db() const { return QSqlDatabase::database(QStringLiteral("bench_fts5"), false); }
    void exec(const QString &sql)
    {
        QSqlQuery q(db());
        if (!q.exec(sql))
            std::fprintf(stderr, "FTS5: %s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    BenchLap insertAll(const QStringList &texts, int firstId)
    {
        BenchStopwatch t;
        db().transaction();
        {
            QSqlQuery q(db());
            q.prepare(QStringLiteral("INSERT INTO DOCTEXT (rowid, BODY) VALUES (?, ?)"));
            for (int i = 0; i < texts.size(); ++i) {
                q.bindValue(0, firstId + i);
                q.bindValue(1, texts.at(i));
                if (!q.exec())
                    std::fprintf(stderr, "FTS5: %s\n", qPrintable(q.lastError().text()));
            }
        }
        db().commit();
        return t.lap();
    }
    // The ids of a MATCH query, at most limit of them.
    QList<qint64> match(const QString &expression, int limit)
    {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT rowid FROM DOCTEXT WHERE DOCTEXT MATCH ? ORDER BY rowid LIMIT ?"));
        q.bindValue(0, expression);
        q.bindValue(1, limit);
        QList<qint64> ids;
        if (!q.exec())
            std::fprintf(stderr, "FTS5: %s\n", qPrintable(q.lastError().text()));
        while (q.next())
            ids.append(q.value(0).toLongLong());
        return ids;
    }
};

// The document ids of a search condition ("DOCID=0", "DOCID=n", "DOCID IN (...)").
QList<qint64> conditionIds(const QString &condition)
{
    QList<qint64> ids;
    if (condition == QLatin1String("DOCID=0"))
        return ids;
    const qsizetype open = condition.indexOf(u'(');
    const QString list = open >= 0 ? condition.mid(open + 1).chopped(1) : condition.mid(condition.indexOf(u'=') + 1);
    for (const QString &id : list.split(u','))
        ids.append(id.toLongLong());
    return ids;
}

// ---------------------------------------------------------------------------

void benchWriter(int docs)
{
    std::printf("\nWriter: %d documents of 8 KB, full-text mode 1 (update thread)\n", docs);
    QTemporaryDir folder;
    const QString path = folder.path() + u'/';
    setUpConfig(path, 1);
    TGermanText german(200000);
    QStringList texts;
    for (int i = 0; i < docs; ++i)
        texts.append(german.text(8192));

    TDataModule module(path);
    TDModul &dm = module.dm;
    // The documents exist, as they do when their words are queued: the
    // thread keeps no pairs of documents that are gone.
    const auto documentRows = [&dm, docs](bool add) {
        TTransactionScope transaction(dm.DatabaseDoc);
        if (add) {
            TSqlStatement insert(dm.DatabaseDoc,
                                 QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE) VALUES (?, ?, 'Brief', 'D')"),
                                 false);
            for (int i = 1; i <= docs; ++i) {
                insert.bindValue(0, i);
                insert.bindValue(1, QStringLiteral("Dokument %1").arg(i));
                insert.execute().finish();
            }
        } else {
            dm.DatabaseDoc.execute(QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID <= %1").arg(docs));
        }
        transaction.Commit();
    };
    documentRows(true);
    const auto queueDocument = [](int docId, const QString &text) {
        QString list = QStringLiteral(".");
        ExtractWords(text, list);
        const QStringList words = WordListWords(list);
        FtiUpdateQueue->Add(docId, TUpdateFtiItem::opAddWord, words, true);
        return words.size();
    };

    ResetFtiTimingStats();
    countUpdateThreadCpu();
    updateThreadCpuMs = 0;
    BenchStopwatch t;
    qsizetype pairs = 0;
    for (int i = 0; i < docs; ++i) {
        pairs += queueDocument(i + 1, texts.at(i));
        StartFtiUpdate(dm.DatabaseDoc);
        QCoreApplication::processEvents();
    }
    waitForThread();
    const BenchLap ours = t.lap();
    const double threadCpu = updateThreadCpuMs;
    FtiThreadEndingHook = {};
    const TFtiTimingStats stats = FtiTimingSnapshot();
    TSqlResult kept = dm.DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM FTIWID"));
    const qint64 keptPairs = kept.next() ? qint64(kept.value(0).toInt()) : 0;
    kept.finish();
    // The posts below draw their keys from the counter, which knows nothing
    // of these rows.
    documentRows(false);

    TFts5 fts(path + QStringLiteral("fts5.db"));
    const BenchLap fts5 = fts.insertAll(texts, 1);
    std::printf("  update thread: %8.2f s wall %8.2f s CPU (all threads)  %7.0f documents/s  (%lld pairs, %lld in the table, "
                "%d new words, %d errors)\n",
                ours.wall / 1000, ours.processCpu / 1000, docs * 1000 / ours.wall, (long long)pairs, (long long)keptPairs,
                stats.NewWordCount, FtiErrorCount.load());
    std::printf("    CPU: update thread %.2f s, queueing (main thread) %.2f s; the thread's own wall timings: look-ups "
                "%.2f s, new words %.2f s, pairs %.2f s\n",
                threadCpu / 1000, ours.cpu / 1000, stats.MySumCheckNewWord, stats.MySumPostNewWord, stats.MySumPostNewForDoc);
    std::printf("  FTS5:          %8.2f s wall %8.2f s CPU  %7.0f documents/s\n", fts5.wall / 1000, fts5.cpu / 1000,
                docs * 1000 / fts5.wall);
    std::printf("  ratio %.2f of FTS5's documents/s (target: at least 0.33)  %s; CPU %.2f x FTS5's (update thread alone "
                "%.2f x)\n",
                fts5.wall / ours.wall, fts5.wall / ours.wall >= 1.0 / 3 ? "met" : "MISSED", ours.processCpu / fts5.cpu,
                threadCpu / fts5.cpu);

    // Posting while the thread writes: the thread gets the words of every
    // document again (as new documents), and small documents are posted
    // through the data module meanwhile (mode 0, so the posts add no work).
    const int posts = 300;
    const auto postDocuments = [&dm](int first) {
        BenchStopwatch p;
        for (int i = 0; i < posts; ++i) {
            TStringList values;
            values.SetValue(QStringLiteral("NAME"), QStringLiteral("Angebot Schrank Nummer %1").arg(first + i));
            values.SetValue(QStringLiteral("NOTE"), QStringLiteral("Lieferung am Montag, Kunde Müller"));
            values.SetValue(QStringLiteral("APPLNAME"), QStringLiteral("Brief"));
            if (!dm.AddDocumentToTable(values))
                std::fprintf(stderr, "document %d was not added\n", first + i);
        }
        return p.lap();
    };
    CurrCfg.FtiCreateMode = 0;
    dm.DokSQL.Open();
    // As in the program, the thread reports its progress to the main window.
    struct Display : TFtiHost
    {
        int reports = 0;
        void ShowFtiProgress(int, int) override { ++reports; }
    } display;
    int &reports = display.reports;
    std::optional<TFtiHostScope> installed(std::in_place, display);
    // The disk's speed drifts on a shared machine: the two kinds take turns
    // for three rounds, and each kind's best round counts.
    BenchLap alone{1e9, 1e9, 1e9}, withWriter{1e9, 1e9, 1e9};
    int left = 0, next = 1, nextDoc = docs + 1;
    for (int round = 0; round < 3; ++round) {
        alone = best(alone, postDocuments(next));
        next += posts;
        for (int i = 0; i < docs / 3; ++i)
            queueDocument(nextDoc++, texts.at(i));
        StartFtiUpdate(dm.DatabaseDoc);
        withWriter = best(withWriter, postDocuments(next));
        next += posts;
        FtiUpdateQueue->Lock();
        left = std::min(left == 0 ? INT_MAX : left, FtiUpdateQueue->Count());
        FtiUpdateQueue->Unlock();
        waitForThread();
    }
    installed.reset();
    std::printf("  %d posts alone: %.3f s wall %.3f s CPU (%.2f ms each); while the thread writes: %.3f s wall %.3f s CPU "
                "(%.2f ms each), %.2f x (target: at most 1.5 x; best of 3 rounds each; at least %d items were still queued "
                "after the posts)  %s\n",
                posts, alone.wall / 1000, alone.cpu / 1000, alone.wall / posts, withWriter.wall / 1000, withWriter.cpu / 1000,
                withWriter.wall / posts, withWriter.wall / alone.wall, left, withWriter.wall / alone.wall <= 1.5 ? "met" : "MISSED");
}

// ---------------------------------------------------------------------------

void benchBuildAndSearch(int docs, int runs)
{
    std::printf("\nBuild and search: %d documents of about 2 KB\n", docs);
    QTemporaryDir folder;
    const QString path = folder.path() + u'/';
    setUpConfig(path, 1);
    TGermanText german(100000, 815);
    QStringList texts;
    texts.reserve(docs);
    for (int i = 0; i < docs; ++i)
        texts.append(german.text(2048));

    TDataModule module(path);
    TDModul &dm = module.dm;
    {
        TTransactionScope transaction(dm.DatabaseDoc);
        TSqlStatement insert(dm.DatabaseDoc,
                             QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, NOTE, APPLNAME, DOCTYPE) VALUES (?, ?, ?, 'Brief', 'D')"),
                             false);
        for (int i = 0; i < docs; ++i) {
            insert.bindValue(0, i + 1);
            insert.bindValue(1, QStringLiteral("Dokument %1").arg(i + 1));
            insert.bindValue(2, texts.at(i));
            insert.execute().finish();
        }
        transaction.Commit();
    }
    dm.DokSQL.SQL = {QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID")};
    dm.DokSQL.Open();
    struct TCountedProgress : TDataModuleHost
    {
        int calls = 0;
        bool ShowsFtiBuildProgress() const override { return true; }
        bool FtiBuildProgress(int, int, const QString &) override { return ++calls > 0; }
    } progress;
    std::optional<TDataModuleHostScope> counted(std::in_place, dm, progress);
    const int &progressCalls = progress.calls;
    BenchStopwatch t;
    dm.IndexAllDocuments(true);
    const BenchLap ours = t.lap();
    counted.reset();
    std::printf("  IndexAllDocuments:     %8.2f s wall %8.2f s CPU  %7.0f documents/s  (%s, %d errors)\n", ours.wall / 1000,
                ours.cpu / 1000, docs * 1000 / ours.wall, qPrintable(dm.GetFtiStatistics()), FtiErrorCount.load());

    TFts5 fts(path + QStringLiteral("fts5.db"));
    const BenchLap fts5 = fts.insertAll(texts, 1);
    std::printf("  FTS5, one transaction: %8.2f s wall %8.2f s CPU  %7.0f documents/s\n", fts5.wall / 1000, fts5.cpu / 1000,
                docs * 1000 / fts5.wall);
    std::printf("  ratio %.2f of FTS5's documents/s (target: at least 0.5)  %s; CPU %.2f x FTS5's\n", fts5.wall / ours.wall,
                fts5.wall / ours.wall >= 0.5 ? "met" : "MISSED", ours.cpu / fts5.cpu);

    // Frequent: a word of rank 20 long enough to be indexed; rare: one of
    // rank 20,000; the prefix of a frequent word; three words of middle rank.
    const auto indexedRank = [&german](int from) {
        for (int r = from;; ++r)
            if (german.word(r).size() >= 6 && !german.word(r).contains(u'ä') && !german.word(r).contains(u'ö')
                && !german.word(r).contains(u'ü') && !german.word(r).contains(u'ß'))
                return r;
    };
    const QString frequent = german.word(indexedRank(20));
    const QString rare = german.word(indexedRank(20000));
    const QString prefix = frequent.left(5);
    const QString three = german.word(indexedRank(200)) + u' ' + german.word(indexedRank(400)) + u' '
                          + german.word(indexedRank(800));
    struct Case
    {
        const char *name;
        QString text;
        QString mode;
        bool like;
        QString fts;
    };
    const QList<Case> cases{
        {"frequent word", frequent, QStringLiteral("OR"), false, frequent},
        {"rare word", rare, QStringLiteral("OR"), false, rare},
        {"prefix, SearchLike", prefix, QStringLiteral("OR"), true, prefix + u'*'},
        {"three words (AND)", three, QStringLiteral("AND"), false, three.split(u' ').join(QStringLiteral(" AND "))},
    };
    const int limit = FtiCfg.MaxResult + 1;
    // A search takes a millisecond or less, and on a shared machine any run
    // may be slowed: the two take turns many times; the best of each and the
    // median of the ratios of runs side by side are reported.
    for (const Case &c : cases) {
        FtiCfg.SearchLike = c.like;
        BenchLap ours{1e9, 1e9, 1e9}, fts5{1e9, 1e9, 1e9};
        QString condition;
        QList<qint64> ids;
        std::vector<double> ratios;
        for (int run = 0; run < runs; ++run) {
            BenchStopwatch s;
            condition = dm.BuildFullTextCondition(c.text, c.mode);
            const BenchLap oursRun = s.lap();
            s.restart();
            ids = fts.match(c.fts, limit);
            const BenchLap fts5Run = s.lap();
            ours = best(ours, oursRun);
            fts5 = best(fts5, fts5Run);
            ratios.push_back(oursRun.wall / fts5Run.wall);
        }
        std::sort(ratios.begin(), ratios.end());
        const double median = ratios[ratios.size() / 2];
        std::printf("  %-20s ours %7.3f ms wall %7.3f ms CPU (%4d ids)  FTS5 %7.3f ms wall %7.3f ms CPU (%4lld ids)  "
                    "%.2f x best, %.2f x median of %d (%.2f-%.2f)  %s%s\n",
                    c.name, ours.wall, ours.cpu, int(conditionIds(condition).size()), fts5.wall, fts5.cpu, (long long)ids.size(),
                    ours.wall / fts5.wall, median, runs, ratios.front(), ratios.back(),
                    ours.wall <= 2 * fts5.wall && median <= 2 ? "met" : "MISSED",
                    conditionIds(condition) == ids ? "" : "  (the ids differ from FTS5's)");
    }
    FtiCfg.SearchLike = true;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // figures show as they come, also into a file
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char *name, const QString &fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const int writerDocs = option("--writer-docs", QStringLiteral("2000")).toInt();
    const QStringList counts = option("--docs", QStringLiteral("10000")).split(u',', Qt::SkipEmptyParts);
    const int searchRuns = qMax(1, option("--search-runs", QStringLiteral("21")).toInt());

    QTemporaryDir common;   // an empty common files folder: no stop words
    CurrCfg.CommonFilesPath = common.path() + u'/';
    CurrentUserName = QStringLiteral("Bench");
    CreateFtiUpdateQueue();
    SetDialogHandler([](const DialogRequest &r) {
        std::fprintf(stderr, "question: %s\n", qPrintable(r.text));
        return r.buttons.contains(mbRetry) ? int(mrRetry) : int(mrOk);
    });
    if (writerDocs > 0)
        benchWriter(writerDocs);
    for (const QString &n : counts)
        if (n.toInt() > 0)
            benchBuildAndSearch(n.toInt(), searchRuns);
    FreeFtiUpdateQueue();
    return 0;
}
