// GIF decoding speed: our decoder against Qt's GIF reader (QImageReader) on the
// same files in the same run. The files are written here: a large still picture
// and a long animation with partial, transparent and interlaced frames; the GIFs
// of independent encoders join them when QV_PICTURE_CORPUS names their folder
// (build/htmlview/picture-corpus after the tests ran).
//
//   bench_gif [repetitions]
#include "htmlview/gifimage.h"
#include "htmlview/tests/gifwriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

std::vector<QRgb> Table256()
{
    std::vector<QRgb> t;
    for (int i = 0; i < 256; ++i)
        t.push_back(qRgb(i, (i * 3) & 0xFF, 255 - i));
    return t;
}

// A photo-like picture: smooth gradients with some noise, so LZW codes are short
// runs as in real pictures.
std::vector<unsigned char> Picture(int w, int h, int seed)
{
    std::vector<unsigned char> px(size_t(w) * h);
    quint32 r = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            r = r * 1103515245u + 12345u;
            const double v = 128 + 60 * std::sin(x / 37.0 + seed) + 50 * std::cos(y / 23.0) + ((r >> 16) % 8);
            px[size_t(y) * w + x] = uchar(std::clamp(int(v), 0, 255));
        }
    return px;
}

QByteArray LargeStill()
{
    return gifwriter::Still(2400, 1800, Picture(2400, 1800, 1), Table256());
}

QByteArray LongAnimation()
{
    gifwriter::Picture p;
    p.width = 480;
    p.height = 360;
    p.globalTable = Table256();
    p.loopCount = 0;
    for (int i = 0; i < 150; ++i) {
        gifwriter::Frame f;
        const bool full = i % 10 == 0;
        f.left = full ? 0 : (i * 13) % 240;
        f.top = full ? 0 : (i * 7) % 180;
        f.width = full ? 480 : 240;
        f.height = full ? 360 : 180;
        f.pixels = Picture(f.width, f.height, i);
        f.delay = 4;
        f.disposal = i % 3 == 2 ? 2 : 1;
        f.transparentIndex = i % 4 == 1 ? 0 : -1;
        f.interlaced = i % 5 == 4;
        p.frames.push_back(f);
    }
    return gifwriter::Write(p);
}

// CPU time of this thread: the machine may be busy with other work.
qint64 ThreadNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Our decoder: both passes, and every frame composed once, as Qt's reader does.
qint64 OursOnce(const QByteArray &data, int &frames)
{
    const qint64 start = ThreadNs();
    bool nonAnimated = false;
    auto gif = GifFromData(nonAnimated, data);
    if (!gif) {
        std::fprintf(stderr, "our decoder rejected the file\n");
        std::exit(1);
    }
    for (int n = 2; n <= gif->FrameCount; ++n)
        gif->GoToFrame(n);
    frames = gif->FrameCount;
    return ThreadNs() - start;
}

qint64 QtOnce(const QByteArray &data, int &frames)
{
    const qint64 start = ThreadNs();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    frames = 0;
    QImage img;
    while (reader.read(&img))
        ++frames;
    return ThreadNs() - start;
}

double MedianMs(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2] / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (!QImageReader::supportedImageFormats().contains("gif")) {
        std::fprintf(stderr, "Qt's GIF reader is not available\n");
        return 1;
    }
    struct File {
        std::string name;
        QByteArray data;
    };
    std::vector<File> files = {{"large still 2400x1800", LargeStill()}, {"animation 150 frames 480x360", LongAnimation()}};
    // Pictures of independent encoders (htmlview/tests/corpus/make_corpus.sh), when
    // QV_PICTURE_CORPUS names their folder.
    const QDir corpus(qEnvironmentVariable("QV_PICTURE_CORPUS"));
    if (!corpus.path().isEmpty() && corpus.path() != QLatin1String("."))
        for (const QString &name : corpus.entryList({QStringLiteral("*.gif")}, QDir::Files, QDir::Name)) {
            QFile f(corpus.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                files.push_back({name.toStdString(), f.readAll()});
        }
    double oursTotal = 0, qtTotal = 0;
    std::printf("CPU time of the decoding thread, median of %d runs\n", reps);
    std::printf("%-30s %10s %8s %12s %12s %7s\n", "file", "bytes", "frames", "ours ms", "Qt ms", "ratio");
    for (const File &f : files) {
        std::vector<qint64> ours, qt;
        int oursFrames = 0, qtFrames = 0;
        for (int r = 0; r < reps; ++r) {
            ours.push_back(OursOnce(f.data, oursFrames));
            qt.push_back(QtOnce(f.data, qtFrames));
        }
        const double o = MedianMs(ours), q = MedianMs(qt);
        oursTotal += o;
        qtTotal += q;
        std::printf("%-30s %10lld %4d/%-4d %12.2f %12.2f %7.2f\n", f.name.c_str(), static_cast<long long>(f.data.size()),
                    oursFrames, qtFrames, o, q, o / q);
    }
    std::printf("%-30s %10s %8s %12.1f %12.1f %7.2f  (target: at most 1.50)\n", "total", "", "", oursTotal, qtTotal,
                oursTotal / qtTotal);
    return oursTotal <= 1.5 * qtTotal ? 0 : 2;
}
