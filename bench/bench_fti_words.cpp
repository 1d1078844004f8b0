// Word extraction of the full-text index on a 2 MB German text.
//
// Compares ExtractWords (one pass, word set) with the straightforward way of
// keeping the word list, searching the whole list text for ".word." before each
// append, on the same text. Prints the time of each and the number of words.
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "foundation/base/config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

// The straightforward list: look the word up in the list text before appending.
void ExtractWordsBySearch(const TFtiWordRules &rules, const QString &text, QString &list)
{
    if (list.isEmpty())
        list = QStringLiteral(".");
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].unicode() > 255 || !rules.WordCharSet.test(text[i].unicode())) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && text[i].unicode() <= 255 && rules.WordCharSet.test(text[i].unicode()))
            ++i;
        if (i - start < rules.IgnoreLength)
            continue;
        QString word;
        for (qsizetype k = start; k < i; ++k) {
            const char16_t u = text[k].unicode();
            word += ((u >= 'A' && u <= 'Z') || u == 196 || u == 214 || u == 220) ? QChar(char16_t(u + 32)) : text[k];
        }
        word = FoldUmlauts(word);
        if (!AcceptWord(rules, word))
            continue;
        if (!list.contains(QLatin1Char('.') + word + QLatin1Char('.')))
            list += word + QLatin1Char('.');
    }
}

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

    double best = 1e9;
    QString list;
    for (int run = 0; run < 5; ++run) {
        list.clear();
        QElapsedTimer t;
        t.start();
        ExtractWords(rules, text, list);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    const qsizetype words = WordListWords(list).size();
    std::printf("ExtractWords (word set):      %8.1f ms  %lld words (best of 5)\n", best, (long long)words);

    QString reference;
    QElapsedTimer t;
    t.start();
    ExtractWordsBySearch(rules, text, reference);
    const double refMs = t.nsecsElapsed() / 1e6;
    std::printf("search in the list text:      %8.1f ms  %lld words\n", refMs, (long long)WordListWords(reference).size());
    std::printf("same list: %s, ratio %.1fx, target under 200 ms: %s\n", reference == list ? "yes" : "NO",
                refMs / best, best < 200 ? "met" : "MISSED");
    return reference == list ? 0 : 1;
}
