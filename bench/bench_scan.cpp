// Benchmark: a colour page of 2362 x 2362 pixels (200 x 200 mm at 300 dpi)
// from the scanner library's test device into a JPEG file, against
// `scanimage --format=jpeg` of the same device and settings; and our JPEG
// encoding of the page against QImage::save. Medians of five runs.
//
//   bench_scan [runs]
#include "capture/dialogs/scan/jpegwriter.h"
#include "capture/dialogs/scan/multitwain.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    {
        QFile dll(config.filePath(QStringLiteral("dll.conf")));
        QFile conf(config.filePath(QStringLiteral("test.conf")));
        if (!dll.open(QIODevice::WriteOnly) || !conf.open(QIODevice::WriteOnly))
            return 1;
        dll.write("test\n");
        conf.write("mode Color\ndepth 8\nresolution 300\ntl_x 0.0\ntl_y 0.0\nbr_x 200.0\nbr_y 200.0\n"
                   "test-picture \"Color pattern\"\n");
    }
    QTemporaryDir out;
    const QString ours = out.filePath(QStringLiteral("ours.jpg"));
    const QString theirs = out.filePath(QStringLiteral("scanimage.jpg"));

    TwainSetHideSourceDialog(true);
    TwainSetXferCount(1);
    // As the program scans for a document type whose files are JPEG: the
    // page is encoded while the device reads it (and, for comparison, once
    // the page is read, taking turns).
    int width = 0, height = 0;
    std::vector<double> acquire, write, afterwards, whileRead;
    for (int i = 0; i < runs; ++i) {
        TwainSetJpegWhileScanning(0);
        QElapsedTimer t;
        t.start();
        WriteJpegFile(TwainAcquireDib(nullptr, 0), ours);
        TwainFreeAcquiredDibs();
        afterwards.push_back(double(t.nsecsElapsed()) / 1e6);
        TwainSetJpegWhileScanning(75);
        t.restart();
        HDIB dib = TwainAcquireDib(nullptr, 0);
        acquire.push_back(double(t.nsecsElapsed()) / 1e6);
        QElapsedTimer w;
        w.start();
        width = DibWidth(dib);
        height = DibHeight(dib);
        TwainWriteJpegFile(dib, ours);
        TwainFreeAcquiredDibs();
        write.push_back(double(w.nsecsElapsed()) / 1e6);
        whileRead.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double scan = median(whileRead);
    if (width != 2362 || height != 2362) {
        std::fprintf(stderr, "the test device gave %d x %d pixels\n", width, height);
        return 1;
    }
    const double scanimage = medianMs(runs, [&] {
        QProcess p;
        p.start(QStringLiteral("scanimage"), {QStringLiteral("-d"), QStringLiteral("test"), QStringLiteral("--format=jpeg"),
                                              QStringLiteral("-o"), theirs});
        p.waitForFinished(120000);
    });
    if (!QFile::exists(theirs)) {
        std::fprintf(stderr, "scanimage wrote no file (sane-utils installed?)\n");
        return 1;
    }
    const QImage rgb = QImage(ours).convertToFormat(QImage::Format_RGB888);
    QByteArray encoded;
    const double encode = medianMs(runs, [&] { encoded = EncodeJpeg(rgb); });
    QByteArray qtBytes;
    const double qtEncode = medianMs(runs, [&] {
        qtBytes.clear();
        QBuffer buffer(&qtBytes);
        buffer.open(QIODevice::WriteOnly);
        rgb.save(&buffer, "JPG");
    });
    std::printf("scan of 2362 x 2362 colour pixels into a JPEG file: %.1f ms, scanimage --format=jpeg %.1f ms (%.2fx; target at most 1.5x: %s)\n",
                scan, scanimage, scan / scanimage, scan <= 1.5 * scanimage ? "met" : "missed");
    std::printf("  of it: reading the page %.1f ms, the JPEG file %.1f ms; encoded once the page is read: %.1f ms (%.2fx)\n",
                median(acquire), median(write), median(afterwards), median(afterwards) / scanimage);
    std::printf("JPEG encoding of the page: %.1f ms (%lld bytes), QImage::save %.1f ms (%lld bytes) (%.2fx; target at most 1x: %s)\n",
                encode, qint64(encoded.size()), qtEncode, qint64(qtBytes.size()), encode / qtEncode,
                encode <= qtEncode ? "met" : "missed");
    return 0;
}
