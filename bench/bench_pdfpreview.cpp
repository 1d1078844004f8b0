// A PDF of 500 pages in the preview's page view (400 x 600 pixels) until the
// pages in sight (two: the first and the top of the second) are painted,
// against `pdftoppm -r 96` of the same pages (the program started, the pages
// rendered at the view's resolution and written uncompressed as PPM), and
// against poppler-qt6 called in one process as the floor (bench_pdffloor:
// the file opened, the same pages rendered). Target: no slower than
// pdftoppm. The first run of ours includes loading the page library
// (poppler-qt6); the later runs show a PDF as the preview shows every further
// one.
//
//   bench_pdfpreview            5 runs of each, medians
//   bench_pdfpreview --runs N   N runs
#include "bench/benchtime.h"
#include "documents/dialogs/views/pdfview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/resource.h>
#include <cstdio>

namespace {

// 500 pages of text, lines and filled boxes, made once.
QString makePdf()
{
    const QString file = QDir::tempPath() + QStringLiteral("/quarvo_bench_500_pages.pdf");
    if (QFile::exists(file))
        return file;
    QPdfWriter writer(file + QStringLiteral(".part"));
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    for (int page = 1; page <= 500; ++page) {
        if (page > 1)
            writer.newPage();
        font.setPixelSize(22);
        p.setFont(font);
        p.drawText(50, 60, QStringLiteral("Jahresbericht, Seite %1 von 500").arg(page));
        font.setPixelSize(11);
        p.setFont(font);
        for (int line = 0; line < 48; ++line)
            p.drawText(50, 100 + 14 * line,
                       QStringLiteral("Zeile %1: Lieferung der Schreibtische aus Eiche an Herrn Müller, Größe 160 × 80 cm, "
                                      "Betrag %2,00 EUR")
                           .arg(line + 1)
                           .arg(100 + (page * 37 + line * 11) % 900));
        p.setPen(QPen(QColor(30, 80, 160), 2));
        p.drawLine(50, 780, 540, 780);
        p.fillRect(QRect(50, 790, 120 + page % 300, 20), QColor(200, 60, 40));
        p.setPen(Qt::black);
    }
    p.end();
    QFile::rename(file + QStringLiteral(".part"), file);
    return file;
}

// CPU time of the ended child programs, ms.
double childrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
#ifdef QV_PDF_PLUGIN
    if (qEnvironmentVariableIsEmpty("QUARVO_PDF_PLUGIN"))
        qputenv("QUARVO_PDF_PLUGIN", QV_PDF_PLUGIN);
#endif
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 5;
    if (const int i = int(args.indexOf(QStringLiteral("--runs"))); i > 0 && i + 1 < args.size())
        runs = qMax(1, args.at(i + 1).toInt());
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) {
        std::fprintf(stderr, "pdftoppm is not installed (poppler-utils)\n");
        return 1;
    }
    const QString pdf = makePdf();
    std::printf("%s: %.1f MB\n", qPrintable(pdf), double(QFile(pdf).size()) / 1048576.0);

    QList<double> ours, oursCpu, theirs, theirsCpu;
    double first = 0;
    int shown = 0;   // the pages in sight
    for (int run = 0; run <= runs; ++run) {
        {
            // The docked preview's page view: 400 pixels wide.
            BenchStopwatch t;
            TPdfView view;
            view.resize(400, 600);
            QString error;
            if (!view.Load(pdf, &error)) {
                std::fprintf(stderr, "the page view cannot show the file: %s\n", qPrintable(error));
                return 1;
            }
            view.show();
            // The first paint asks for the pages in sight, rendered on the page thread.
            view.viewport()->grab();
            shown = 0;
            while (shown < view.PageCount() && view.PageTop(shown) < view.viewport()->height())
                ++shown;
            const auto allReady = [&view, shown] {
                for (int page = 0; page < shown; ++page)
                    if (!view.PageReady(page))
                        return false;
                return true;
            };
            while (!allReady())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const QImage painted = view.viewport()->grab().toImage();
            const BenchLap lap = t.lap();
            if (painted.isNull() || view.PageCount() != 500)
                qFatal("the first page was not painted (%d pages)", view.PageCount());
            if (run == 0)
                first = lap.wall;   // with loading the page library
            else {
                ours << lap.wall;
                oursCpu << lap.processCpu;
            }
        }
        if (run == 0)
            continue;
        {
            QTemporaryDir out;
            BenchStopwatch t;
            const double cpu0 = childrenCpuMs();
            QProcess p;
            p.start(pdftoppm, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(shown),
                               QStringLiteral("-r"), QStringLiteral("96"), pdf,
                               out.filePath(QStringLiteral("page"))});
            p.waitForFinished(-1);
            theirs << t.lap().wall;
            theirsCpu << childrenCpuMs() - cpu0;
            if (p.exitCode() != 0 || QDir(out.path()).entryList(QDir::Files).size() != shown)
                qFatal("pdftoppm failed");
        }
    }
    // The floor: poppler-qt6 in a process of its own, timed inside it.
    QProcess floorProcess;
    floorProcess.start(QStringLiteral(QV_PDF_FLOOR), {pdf, QString::number(shown), QString::number(runs)});
    floorProcess.waitForFinished(-1);
    const double floor = floorProcess.exitCode() == 0 ? floorProcess.readAllStandardOutput().trimmed().toDouble() : -1;
    const double o = benchMedian(ours), th = benchMedian(theirs);
    std::printf("500 pages to the %d pages in sight painted, medians of %d runs:\n", shown, runs);
    std::printf("  ours (page view, 400 x 600)     %7.1f ms wall (%7.1f ms CPU); the first PDF with loading the library %7.1f ms\n",
                o, benchMedian(oursCpu), first);
    std::printf("  pdftoppm -f 1 -l %d -r 96 (PPM) %7.1f ms wall (%7.1f ms CPU); ours %.2f times\n", shown, th,
                benchMedian(theirsCpu), th > 0 ? o / th : 0.0);
    std::printf("  floor: poppler-qt6 in one process, opened and %d pages rendered at 96 dpi %7.1f ms; ours %.2f times\n",
                shown, floor, floor > 0 ? o / floor : 0.0);
    std::printf("  no slower than pdftoppm: wall %s, CPU %s (first PDF: %s)\n", o <= th ? "yes" : "NO",
                benchMedian(oursCpu) <= benchMedian(theirsCpu) ? "yes" : "NO", first <= th ? "yes" : "NO");
    return 0;
}
