// HTML viewer speed: the tokenizer on a large page, and parsing plus layout of
// generated pages (long text with headings and lists; a 2,000-row table scaled
// to the size) at 800 pixels, then layout again at 600, against QTextDocument
// (setHtml, then layout to the same width) in the same run, with the memory each
// document holds. Sizes of 100 KB, 1 MB and 5 MB show how the work grows. A
// third page holds Unicode text (UTF-8: umlauts, Cyrillic, Japanese, some
// Arabic and Devanagari words that need shaping, emoji), read by both sides.
//
//   bench_html [repetitions] [tokenizer]   (tokenizer: only the tokenizer figure)
#include "htmlview/htmlparser.h"
#include "htmlview/htmltokenizer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextDocument>
#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <vector>

namespace {

const char *const Words[] = {"document", "archive", "letter", "invoice", "the", "and", "scan", "folder", "of",
                             "a", "search", "version", "workflow", "mail", "index", "note", "page", "to"};

const char *const UnicodeWords[] = {"Grüße", "München", "Привет", "документ", "архив", "日本語", "文書", "検索",
                                    "Straße", "Ärger", "письмо", "مرحبا", "नमस्ते", "\xF0\x9F\x98\x80", "the", "and"};

QByteArray Sentence(quint32 &seed, int words, bool unicode = false)
{
    QByteArray s;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char *w = unicode ? UnicodeWords[(seed >> 16) % (sizeof(UnicodeWords) / sizeof(*UnicodeWords))]
                                : Words[(seed >> 16) % (sizeof(Words) / sizeof(*Words))];
        if (i == 3 && (seed & 7) == 0)
            s += "<b>" + QByteArray(w) + "</b> ";
        else if (i == 5 && (seed & 15) == 1)
            s += "<a href=\"page" + QByteArray::number(seed % 100) + ".htm\">" + w + "</a> ";
        else
            s += QByteArray(w) + ' ';
    }
    return s;
}

QByteArray TextPage(qsizetype size, bool unicode = false)
{
    quint32 seed = 7;
    QByteArray html = "<html><head><title>Text</title></head><body>";
    int n = 0;
    while (html.size() < size) {
        html += "<h2>Section " + QByteArray::number(++n) + "</h2>";
        for (int p = 0; p < 4; ++p)
            html += "<p>" + Sentence(seed, 60, unicode);
        html += "<ul>";
        for (int i = 0; i < 5; ++i)
            html += "<li>" + Sentence(seed, 8, unicode);
        html += "</ul><ol><li>" + Sentence(seed, 6, unicode) + "<li>" + Sentence(seed, 6, unicode) + "</ol>";
    }
    return html + "</body></html>";
}

QByteArray TablePage(qsizetype size)
{
    quint32 seed = 11;
    QByteArray html = "<html><body><table border=1 cellpadding=2>";
    int row = 0;
    while (html.size() < size) {
        html += "<tr><td>" + QByteArray::number(++row) + "<td>" + Sentence(seed, 3) + "<td>" + Sentence(seed, 6)
            + "<td align=right>" + QByteArray::number(seed % 10000) + "</tr>";
    }
    return html + "</table></body></html>";
}

// Heap in use (kilobytes): what a document holds while it lives.
long RssKb()
{
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}

struct Figures {
    double layout800 = 0, layout600 = 0;
    long memoryKb = 0;
};

Figures Ours(const QByteArray &html)
{
    Figures f;
    const long before = RssKb();
    QElapsedTimer t;
    t.start();
    auto list = std::make_unique<TSectionList>();
    TAnchorList anchors;
    ParseHtmlBuffer(*list, anchors, html);
    int maxWidth = 0;
    list->DoLayout(ScreenMetrics(), 800, maxWidth);
    f.layout800 = t.nsecsElapsed() / 1e6;
    t.restart();
    list->DoLayout(ScreenMetrics(), 600, maxWidth);
    f.layout600 = t.nsecsElapsed() / 1e6;
    f.memoryKb = RssKb() - before;
    return f;
}

Figures QtDocument(const QByteArray &html)
{
    Figures f;
    const long before = RssKb();
    QElapsedTimer t;
    t.start();
    auto doc = std::make_unique<QTextDocument>();
    doc->setHtml(QString::fromUtf8(html));
    doc->setTextWidth(800);
    (void)doc->documentLayout()->documentSize();
    f.layout800 = t.nsecsElapsed() / 1e6;
    t.restart();
    doc->setTextWidth(600);
    (void)doc->documentLayout()->documentSize();
    f.layout600 = t.nsecsElapsed() / 1e6;
    f.memoryKb = RssKb() - before;
    return f;
}

double TokenizerMBs(const QByteArray &html, int reps)
{
    std::vector<double> speeds;
    for (int r = 0; r < reps; ++r) {
        QElapsedTimer t;
        t.start();
        THtmlTokenizer tok(html);
        tok.ReadChar();
        do
            tok.ReadToken();
        while (tok.Sy != EofSy);
        speeds.push_back(html.size() / 1e6 / (t.nsecsElapsed() / 1e9));
    }
    std::sort(speeds.begin(), speeds.end());
    return speeds[speeds.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QByteArray big = TextPage(20 * 1000 * 1000);
    std::printf("tokenizer on a %.1f MB page: %.0f MB/s (target: at least 100)\n", big.size() / 1e6,
                TokenizerMBs(big, reps));
    const QByteArray bigUnicode = TextPage(20 * 1000 * 1000, true);
    std::printf("tokenizer on a %.1f MB UTF-8 page (decoding included): %.0f MB/s\n\n", bigUnicode.size() / 1e6,
                TokenizerMBs(bigUnicode, reps));
    if (argc > 2 && QByteArray(argv[2]) == "tokenizer")
        return 0;

    std::printf("%-14s %8s | %10s %10s %9s | %10s %10s %9s | %6s\n", "page", "size", "ours 800", "ours 600",
                "ours KB", "Qt 800", "Qt 600", "Qt KB", "ratio");
    bool ok = true;
    const char *const kinds[] = {"text, lists", "2000-row table", "unicode text"};
    for (int kind = 0; kind < 3; ++kind)
        for (qsizetype size : {qsizetype(100 * 1000), qsizetype(1000 * 1000), qsizetype(5 * 1000 * 1000)}) {
            const QByteArray html = kind == 1 ? TablePage(size) : TextPage(size, kind == 2);
            std::vector<Figures> ours, qt;
            for (int r = 0; r < reps; ++r) {
                ours.push_back(Ours(html));
                qt.push_back(QtDocument(html));
            }
            auto median = [](std::vector<Figures> v, double Figures::*m) {
                std::sort(v.begin(), v.end(), [m](const Figures &a, const Figures &b) { return a.*m < b.*m; });
                return v[v.size() / 2].*m;
            };
            const double o8 = median(ours, &Figures::layout800), o6 = median(ours, &Figures::layout600);
            const double q8 = median(qt, &Figures::layout800), q6 = median(qt, &Figures::layout600);
            const double ratio = (o8 + o6) / (q8 + q6);
            std::printf("%-14s %7.1fM | %8.1fms %8.1fms %9ld | %8.1fms %8.1fms %9ld | %6.2f\n",
                        kinds[kind], html.size() / 1e6, o8, o6, ours.back().memoryKb,
                        q8, q6, qt.back().memoryKb, ratio);
            ok = ok && ratio <= 1.0;
        }
    std::printf("\ntarget: at most as slow as QTextDocument for each page\n");
    return ok ? 0 : 2;
}
