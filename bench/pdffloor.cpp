// The floor of the PDF preview benchmark: poppler-qt6 called in one process,
// as a program that links it calls it. For each run the file is opened and
// the pages the view shows are rendered at the view's 96 dpi; the first run
// (the library's first use) is left out. Prints the median wall time of the
// runs in ms. A program of its own, so that the benchmark's process does not
// have the page library loaded before its first PDF.
//
//   bench_pdffloor FILE PAGES RUNS
#include <poppler-qt6.h>

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_pdffloor FILE PAGES RUNS\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int pages = std::max(1, std::atoi(argv[2]));
    const int runs = std::max(1, std::atoi(argv[3]));
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer t;
        t.start();
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file);
        if (!document || document->isLocked()) {
            std::fprintf(stderr, "poppler cannot open %s\n", argv[1]);
            return 1;
        }
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        for (int page = 0; page < pages && page < document->numPages(); ++page) {
            const std::unique_ptr<Poppler::Page> p = document->page(page);
            if (!p || p->renderToImage(96.0, 96.0).isNull()) {
                std::fprintf(stderr, "poppler cannot render page %d\n", page + 1);
                return 1;
            }
        }
        if (run > 0)
            times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
