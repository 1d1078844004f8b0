// A 2 MB internal text opened and saved as the text editor does it (our RTF
// read into the editor's QTextDocument, then the document written as RTF
// again), against Qt's own rich-text path on the same content:
// QTextDocument::setHtml and toHtml. Targets: at most 1.5 times Qt's time,
// under 500 ms.
//
//   bench_textint            5 runs of each, medians
//   bench_textint --runs N   N runs
#include "bench/benchtime.h"
#include "documents/dialogs/views/rtfqtdoc.h"
#include "foundation/base/rtftext.h"

#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>

namespace {

// Letters, memos and lists as people write them: paragraphs of a few
// sentences, some words bold, italic, underlined, coloured or larger,
// umlauts, alignments, indents and bullet lists.
TRtfDocument makeText(qsizetype rtfBytes)
{
    static const char *const words[] = {"Angebot", "für", "die", "Lieferung", "der", "Schreibtische", "aus", "Eiche",
                                        "Größe", "Maße", "wir", "bestätigen", "Ihren", "Auftrag", "vom", "März",
                                        "Rückfragen", "beantwortet", "Herr", "Müller", "gern", "und", "schnell"};
    constexpr int wordCount = int(sizeof words / sizeof *words);
    TRtfDocument doc;
    quint32 n = 1;
    const auto next = [&n](int range) {
        n = n * 1103515245u + 12345u;
        return int((n >> 16) % quint32(range));
    };
    qsizetype estimate = 0;
    int paragraph = 0;
    while (estimate < rtfBytes) {
        TRtfParagraph p;
        p.Format.Alignment = paragraph % 7 == 3 ? TRtfAlignment::Justify : paragraph % 11 == 5 ? TRtfAlignment::Center : TRtfAlignment::Left;
        p.Format.Bullet = paragraph % 9 >= 6;
        p.Format.LeftIndent = p.Format.Bullet ? 360 : paragraph % 13 == 0 ? 720 : 0;
        const int runs = 3 + next(6);
        for (int r = 0; r < runs; ++r) {
            TRtfRun run;
            for (int w = 0, count = 4 + next(12); w < count; ++w)
                run.Text += QString::fromUtf8(words[next(wordCount)]) + u' ';
            const int look = next(10);
            run.Format.Bold = look == 1;
            run.Format.Italic = look == 2;
            run.Format.Underline = look == 3;
            run.Format.HalfPoints = look == 4 ? 32 : 24;
            if (look == 5) {
                run.Format.HasColor = true;
                run.Format.Color = 0xC02020;
            }
            run.Format.FontName = look == 6 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
            estimate += run.Text.size() + 40;
            p.Runs << run;
        }
        doc.Paragraphs << p;
        ++paragraph;
    }
    return doc;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 5;
    if (const int i = int(args.indexOf(QStringLiteral("--runs"))); i > 0 && i + 1 < args.size())
        runs = qMax(1, args.at(i + 1).toInt());

    // 2 MB of RTF: the estimate of a paragraph's size is corrected once.
    constexpr qsizetype wanted = 2 * 1024 * 1024;
    QByteArray rtf = WriteRtf(makeText(wanted));
    if (rtf.size() < wanted)
        rtf = WriteRtf(makeText(qsizetype(double(wanted) * wanted / double(rtf.size()) * 1.01)));
    const QString stored = QString::fromLatin1(rtf);   // as the text field gives it
    // The same content as HTML, the way Qt writes it.
    QString html;
    {
        QTextDocument doc;
        RtfToTextDocument(ReadRtf(rtf), doc);
        html = doc.toHtml();
    }
    std::printf("RTF %.2f MB, the same content as Qt's HTML %.2f MB\n", double(rtf.size()) / 1048576.0,
                double(html.toUtf8().size()) / 1048576.0);

    QList<double> oursWall, oursCpu, qtWall, qtCpu, oursOpen, oursSave, qtOpen, qtSave;
    for (int run = 0; run < runs; ++run) {
        {
            // The editor's document: read, shown (laid out), written.
            QTextEdit editor;
            editor.resize(800, 600);
            BenchStopwatch t;
            RtfToTextDocument(ReadRtf(stored), *editor.document());
            editor.document()->documentLayout();
            const BenchLap open = t.lap();
            const QByteArray saved = WriteRtf(TextDocumentToRtf(*editor.document()), editor.document()->defaultFont().family());
            const BenchLap all = t.lap();
            oursWall << all.wall;
            oursCpu << all.cpu;
            oursOpen << open.wall;
            oursSave << all.wall - open.wall;
            if (saved.size() < rtf.size() / 2)
                qFatal("the saved text lost content: %lld of %lld bytes", qlonglong(saved.size()), qlonglong(rtf.size()));
        }
        {
            QTextEdit editor;
            editor.resize(800, 600);
            BenchStopwatch t;
            editor.document()->setHtml(html);
            editor.document()->documentLayout();
            const BenchLap open = t.lap();
            const QString saved = editor.document()->toHtml();
            const BenchLap all = t.lap();
            qtWall << all.wall;
            qtCpu << all.cpu;
            qtOpen << open.wall;
            qtSave << all.wall - open.wall;
            if (saved.size() < html.size() / 2)
                qFatal("Qt's saved text lost content");
        }
    }
    const double ours = benchMedian(oursWall), qt = benchMedian(qtWall);
    std::printf("medians of %d runs, wall (CPU of the thread):\n", runs);
    std::printf("  ours  RTF read + into QTextDocument + RTF written: %7.1f (%7.1f) ms  [open %6.1f, save %6.1f]\n", ours,
                benchMedian(oursCpu), benchMedian(oursOpen), benchMedian(oursSave));
    std::printf("  Qt    setHtml + toHtml:                           %7.1f (%7.1f) ms  [open %6.1f, save %6.1f]\n", qt,
                benchMedian(qtCpu), benchMedian(qtOpen), benchMedian(qtSave));
    std::printf("  ratio %.2f: at most 1.5: %s; under 500 ms: %s\n", ours / qt, ours <= 1.5 * qt ? "yes" : "NO",
                ours < 500 ? "yes" : "NO");
    return 0;
}
