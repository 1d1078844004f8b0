// Word extraction of the full-text index on a 2 MB German text.
//
// Compares ExtractWords (one pass, word set) with SQLite FTS5 tokenizing the
// same text into an index of its terms, in the same run. Prints wall and CPU
// time of each and the number of distinct words. The counts differ a little:
// the program drops stop words, digits and words shorter than IgnoreLength and
// writes umlauts as two letters; FTS5 keeps every token.
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "bench/benchtime.h"
#include "foundation/base/config.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A German-looking text: words built from syllables (with umlauts and ß), a
// vocabulary of some thousand words, sentences with punctuation and numbers.
QString MakeGermanText(qsizetype bytes)
{
    const char *syllables[] = {"ge", "be", "ver", "an", "haus", "gar", "ten", "stra", "ße", "mül", "ler",
                               "über", "prü", "fung", "rech", "nung", "ang", "ebot", "pla", "nung", "bau",
                               "amt", "schul", "ung", "lö", "sung", "ar", "beit", "zeit", "äh", "lich",
                               "keit", "wohn", "raum", "feld", "weg", "kraft", "werk", "stück", "ort"};
    const int nSyl = int(sizeof(syllables) / sizeof(*syllables));
    QRandomGenerator rng(4711);
    QStringList vocabulary;
    for (int i = 0; i < 8000; ++i) {
        QString w;
        const int parts = 2 + int(rng.bounded(3));
        for (int k = 0; k < parts; ++k)
            w += QString::fromUtf8(syllables[rng.bounded(nSyl)]);
        if (rng.bounded(4) == 0)
            w[0] = w[0].toUpper();
        vocabulary.append(w);
    }
    const char *fillers[] = {"der", "die", "das", "und", "mit", "für", "im", "am", "zu"};
    QString text;
    text.reserve(bytes);
    while (text.size() < bytes) {
        for (int s = 0; s < 12; ++s) {
            text += vocabulary.at(int(rng.bounded(vocabulary.size())));
            text += QLatin1Char(' ');
            text += QString::fromUtf8(fillers[rng.bounded(9)]);
            text += QLatin1Char(' ');
        }
        text += QString::number(rng.bounded(3000)) + QStringLiteral(". ");
        if (rng.bounded(10) == 0)
            text += QLatin1Char('\n');
    }
    return text;
}

// FTS5 tokenizing the same text: one row into an FTS5 table in memory (the
// unicode61 tokenizer folds case and, with remove_diacritics 0, keeps the
// umlauts), its distinct terms read back through fts5vocab.
struct TFts5Words
{
    TFts5Words()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_fts5_words"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            std::fprintf(stderr, "FTS5: %s\n", qPrintable(db.lastError().text()));
    }
    ~TFts5Words() { QSqlDatabase::removeDatabase(QStringLiteral("bench_fts5_words")); }
    static QSqlDatabase db() { return QSqlDatabase::database(QStringLiteral("bench_fts5_words"), false); }
    static void exec(const QString &sql)
    {
        QSqlQuery q(db());
        if (!q.exec(sql))
            std::fprintf(stderr, "FTS5: %s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    // The text into a fresh table, tokenized and indexed; returns the timing.
    BenchLap tokenize(const QString &text)
    {
        exec(QStringLiteral("DROP TABLE IF EXISTS WORDS"));
        exec(QStringLiteral("CREATE VIRTUAL TABLE WORDS USING fts5(BODY, tokenize = 'unicode61 remove_diacritics 0', detail = none)"));
        BenchStopwatch t;
        db().transaction();
        {
            QSqlQuery q(db());
            q.prepare(QStringLiteral("INSERT INTO WORDS (BODY) VALUES (?)"));
            q.bindValue(0, text);
            if (!q.exec())
                std::fprintf(stderr, "FTS5: %s\n", qPrintable(q.lastError().text()));
        }
        db().commit();
        return t.lap();
    }
    qint64 distinctTerms()
    {
        exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS WORDSVOCAB USING fts5vocab(WORDS, 'row')"));
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM WORDSVOCAB"));
        return q.next() ? q.value(0).toLongLong() : -1;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir common; // an empty common files folder: no stop words
    CurrCfg.CommonFilesPath = common.path() + QLatin1Char('/');
    TFtiWordRules rules;
    SetWordChars(rules, true);

    const QString text = MakeGermanText(2 * 1024 * 1024);
    std::printf("text: %lld characters, %lld bytes UTF-8\n", (long long)text.size(), (long long)text.toUtf8().size());

    QString warm;
    ExtractWords(rules, text.left(10000), warm); // loads the stop-word list

    // Best of five runs each, taken in turns.
    BenchLap ours{1e9, 1e9, 1e9}, fts{1e9, 1e9, 1e9};
    QString list;
    TFts5Words fts5;
    qint64 terms = 0;
    for (int run = 0; run < 5; ++run) {
        list.clear();
        BenchStopwatch t;
        ExtractWords(rules, text, list);
        const BenchLap lap = t.lap();
        ours = {std::min(ours.wall, lap.wall), std::min(ours.cpu, lap.cpu), 0};
        const BenchLap ftsLap = fts5.tokenize(text);
        fts = {std::min(fts.wall, ftsLap.wall), std::min(fts.cpu, ftsLap.cpu), 0};
    }
    terms = fts5.distinctTerms();
    const qsizetype words = WordListWords(list).size();
    std::printf("ExtractWords (word set):     %8.1f ms wall %8.1f ms CPU  %lld words (best of 5)\n", ours.wall, ours.cpu,
                (long long)words);
    std::printf("FTS5 tokenizing, one row:    %8.1f ms wall %8.1f ms CPU  %lld distinct terms (best of 5)\n", fts.wall,
                fts.cpu, (long long)terms);
    std::printf("ratio %.2f x FTS5's CPU time; target under 200 ms: %s\n", ours.cpu / fts.cpu,
                ours.wall < 200 ? "met" : "MISSED");
    return 0;
}
