#include "capture/dialogs/scan/scanpage.h"
#include "capture/dialogs/scan/jpegwriter.h"

#include <QElapsedTimer>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace {

// Ends a scan begun at started before its end (an error, the user's cancel).
// Backends that read the device on a thread of their own (the test device
// among them) end that thread by an asynchronous cancellation: landing while
// the thread still allocates its buffers, it leaves the C library's allocator
// locked, and the cancel then waits for ever. A scan ended within moments of
// its start gives the backend's thread that moment to reach its wait for the
// reader first; a user meeting a jammed feeder does not notice it.
void cancelScan(const shell::SaneApi &api, SANE_Handle device, const QElapsedTimer &started)
{
    constexpr qint64 settleMs = 250;
    if (const qint64 since = started.elapsed(); since < settleMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs - since));
    api.cancel(device);
}

// One sample of a row at depth 1, 8 or 16, scaled to 8 bits.
inline quint8 scanSample(const unsigned char *row, qint64 index, int depth)
{
    switch (depth) {
    case 1:
        return (row[index / 8] & (0x80 >> (index % 8))) ? 255 : 0;
    case 16: {
        quint16 v;
        std::memcpy(&v, row + 2 * index, 2);   // the machine's byte order
        return quint8(v >> 8);
    }
    default:
        return row[index];
    }
}

qint64 scanLinesOf(const TScanFrame &f)
{
    const qint64 bpl = f.Parameters.bytes_per_line;
    if (bpl <= 0)
        return 0;
    const qint64 read = f.Bytes.size() / bpl;
    return f.Parameters.lines >= 0 ? qMin<qint64>(f.Parameters.lines, read) : read;
}

HDIB withScanResolution(HDIB dib, int dpi)
{
    if (dpi > 0) {
        const quint32 ppm = quint32(qRound(dpi / 0.0254));
        std::memcpy(dib + 24, &ppm, 4);
        std::memcpy(dib + 28, &ppm, 4);
    }
    return dib;
}

} // namespace

HDIB ScanFramesToDib(const QList<TScanFrame> &frames, int dpi)
{
    if (frames.isEmpty())
        return nullptr;
    const SANE_Parameters &p0 = frames.first().Parameters;
    const int width = p0.pixels_per_line;
    const int depth = p0.depth;
    if (width <= 0 || width > 1 << 20 || (depth != 1 && depth != 8 && depth != 16))
        return nullptr;
    qint64 lines = scanLinesOf(frames.first());
    for (const TScanFrame &f : frames) {
        if (f.Parameters.pixels_per_line != width || f.Parameters.depth != depth)
            return nullptr;
        lines = qMin(lines, scanLinesOf(f));
    }
    if (lines <= 0 || lines > 1 << 20)
        return nullptr;
    const int h = int(lines);

    // Grey: one frame; line art is grey at depth 1 (a set bit is black).
    if (frames.size() == 1 && p0.format == SANE_FRAME_GRAY) {
        const qint64 bpl = p0.bytes_per_line;
        if (depth == 1) {
            if (bpl < (width + 7) / 8)
                return nullptr;
            HDIB dib = DibCreate(width, h, 1);
            if (!dib)
                return nullptr;
            const qint64 stride = DibRowBytes(width, 1);
            for (int y = 0; y < h; ++y)
                std::memcpy(DibBits(dib) + stride * (h - 1 - y), frames.first().Bytes.constData() + bpl * y, size_t((width + 7) / 8));
            return withScanResolution(dib, dpi);
        }
        if (bpl < qint64(width) * depth / 8)
            return nullptr;
        HDIB dib = DibCreate(width, h, 8);
        if (!dib)
            return nullptr;
        const qint64 stride = DibRowBytes(width, 8);
        for (int y = 0; y < h; ++y) {
            const auto *s = reinterpret_cast<const unsigned char *>(frames.first().Bytes.constData()) + bpl * y;
            unsigned char *d = DibBits(dib) + stride * (h - 1 - y);
            if (depth == 8)
                std::memcpy(d, s, size_t(width));
            else
                for (int x = 0; x < width; ++x)
                    d[x] = scanSample(s, x, depth);
        }
        return withScanResolution(dib, dpi);
    }

    // Colour: one frame of interleaved samples, or a frame per channel.
    const TScanFrame *channel[3] = {nullptr, nullptr, nullptr};
    const TScanFrame *interleaved = nullptr;
    for (const TScanFrame &f : frames) {
        switch (f.Parameters.format) {
        case SANE_FRAME_RGB: interleaved = &f; break;
        case SANE_FRAME_RED: channel[0] = &f; break;
        case SANE_FRAME_GREEN: channel[1] = &f; break;
        case SANE_FRAME_BLUE: channel[2] = &f; break;
        default: return nullptr;
        }
    }
    if (interleaved ? frames.size() != 1 : !(channel[0] && channel[1] && channel[2]))
        return nullptr;
    const int samples = interleaved ? 3 : 1;
    for (const TScanFrame &f : frames)
        if (f.Parameters.bytes_per_line < (qint64(width) * samples * depth + 7) / 8)
            return nullptr;
    HDIB dib = DibCreate(width, h, 24);
    if (!dib)
        return nullptr;
    const qint64 stride = DibRowBytes(width, 24);
    for (int y = 0; y < h; ++y) {
        unsigned char *d = DibBits(dib) + stride * (h - 1 - y);
        if (interleaved) {
            const auto *s = reinterpret_cast<const unsigned char *>(interleaved->Bytes.constData())
                            + qint64(interleaved->Parameters.bytes_per_line) * y;
            if (depth == 8) {
                for (int x = 0; x < width; ++x, s += 3, d += 3) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                }
            } else {
                for (int x = 0; x < width; ++x, d += 3) {
                    d[2] = scanSample(s, qint64(x) * 3, depth);
                    d[1] = scanSample(s, qint64(x) * 3 + 1, depth);
                    d[0] = scanSample(s, qint64(x) * 3 + 2, depth);
                }
            }
        } else {
            const unsigned char *rows[3];
            for (int c = 0; c < 3; ++c)
                rows[c] = reinterpret_cast<const unsigned char *>(channel[c]->Bytes.constData())
                          + qint64(channel[c]->Parameters.bytes_per_line) * y;
            for (int x = 0; x < width; ++x, d += 3) {
                d[2] = scanSample(rows[0], x, depth);
                d[1] = scanSample(rows[1], x, depth);
                d[0] = scanSample(rows[2], x, depth);
            }
        }
    }
    return withScanResolution(dib, dpi);
}

namespace {

// A page of one frame of known height in 8-bit grey or colour: its rows go
// into the bitmap as they arrive, without holding the frame as well.
bool canReadStraightIntoDib(const SANE_Parameters &p)
{
    return p.last_frame && p.lines > 0 && p.lines <= 1 << 20 && p.depth == 8 && p.pixels_per_line > 0
           && p.pixels_per_line <= 1 << 20 && (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB)
           && p.bytes_per_line >= qint64(p.pixels_per_line) * (p.format == SANE_FRAME_RGB ? 3 : 1);
}

TScanPageResult readStraightIntoDib(const shell::SaneApi &api, SANE_Handle device, const SANE_Parameters &p, int dpi,
                                    const std::atomic<bool> &cancel, QByteArray &chunk, const QElapsedTimer &started,
                                    int jpegQuality)
{
    TScanPageResult result;
    const bool colour = p.format == SANE_FRAME_RGB;
    const int width = p.pixels_per_line;
    const int lines = p.lines;
    HDIB dib = DibCreate(width, lines, colour ? 24 : 8);
    if (!dib) {
        cancelScan(api, device, started);
        result.Status = SANE_STATUS_NO_MEM;
        return result;
    }
    // The encoder reads the rows as they come; it stops before the bitmap goes.
    std::optional<TJpegWhileWriting> jpeg;
    if (jpegQuality > 0)
        jpeg.emplace(dib, dpi, jpegQuality);
    const auto fail = [&](SANE_Status status, bool stopDevice) {
        if (stopDevice)
            cancelScan(api, device, started);
        jpeg.reset();
        DibFree(dib);
        result.Status = status;
        return result;
    };
    const qint64 bpl = p.bytes_per_line;
    const qint64 stride = DibRowBytes(width, colour ? 24 : 8);
    unsigned char *bits = DibBits(dib);
    QByteArray carry;   // the start of a row cut by a read
    int y = 0;
    const auto putRow = [&](const unsigned char *s) {
        unsigned char *d = bits + stride * (lines - 1 - y);
        if (colour) {
            for (int x = 0; x < width; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        } else {
            std::memcpy(d, s, size_t(width));
        }
        ++y;
        if (jpeg)
            jpeg->RowsReady(y);
    };
    for (;;) {
        if (cancel.load())
            return fail(SANE_STATUS_CANCELLED, true);
        SANE_Int got = 0;
        const SANE_Status status = api.read(device, reinterpret_cast<SANE_Byte *>(chunk.data()), SANE_Int(chunk.size()), &got);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            return fail(status, true);
        const auto *s = reinterpret_cast<const unsigned char *>(chunk.constData());
        qint64 left = got;
        if (!carry.isEmpty()) {
            const qint64 take = qMin(left, bpl - carry.size());
            carry.append(reinterpret_cast<const char *>(s), take);
            s += take;
            left -= take;
            if (carry.size() == bpl) {
                if (y < lines)
                    putRow(reinterpret_cast<const unsigned char *>(carry.constData()));
                carry.clear();
            }
        }
        for (; left >= bpl; s += bpl, left -= bpl)
            if (y < lines)
                putRow(s);
        if (left > 0)
            carry.append(reinterpret_cast<const char *>(s), left);
    }
    if (y == 0)
        return fail(SANE_STATUS_NO_MEM, false);
    if (jpeg && y == lines)
        result.Jpeg = jpeg->Finish();
    jpeg.reset();
    if (y < lines) {
        // Fewer rows than announced: the bitmap gets the rows that came
        // (the top rows, at the end of the bottom-up block).
        HDIB shorter = DibCreate(width, y, colour ? 24 : 8);
        if (shorter) {
            std::memcpy(DibBits(shorter), bits + stride * (lines - y), size_t(stride * y));
            if (!colour)
                std::memcpy(shorter + 40, dib + 40, 1024);
        }
        DibFree(dib);
        dib = shorter;
        if (!dib) {
            result.Status = SANE_STATUS_NO_MEM;
            return result;
        }
    }
    result.Dib = withScanResolution(dib, dpi);
    return result;
}

} // namespace

TScanPageResult ReadScanPage(const shell::SaneApi &api, SANE_Handle device, int dpi, const std::atomic<bool> &cancel,
                             int jpegQuality)
{
    TScanPageResult result;
    QList<TScanFrame> frames;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        SANE_Status status = api.start(device);
        QElapsedTimer started;
        started.start();
        if (status != SANE_STATUS_GOOD) {
            result.Status = status;
            return result;
        }
        TScanFrame frame;
        status = api.getParameters(device, &frame.Parameters);
        if (status != SANE_STATUS_GOOD) {
            cancelScan(api, device, started);
            result.Status = status;
            return result;
        }
        if (frames.isEmpty() && canReadStraightIntoDib(frame.Parameters))
            return readStraightIntoDib(api, device, frame.Parameters, dpi, cancel, chunk, started, jpegQuality);
        if (frame.Parameters.lines > 0 && frame.Parameters.bytes_per_line > 0)
            frame.Bytes.reserve(qsizetype(qMin<qint64>(qint64(frame.Parameters.lines) * frame.Parameters.bytes_per_line, qint64(1) << 30)));
        for (;;) {
            if (cancel.load()) {
                cancelScan(api, device, started);
                result.Status = SANE_STATUS_CANCELLED;
                return result;
            }
            SANE_Int got = 0;
            status = api.read(device, reinterpret_cast<SANE_Byte *>(chunk.data()), SANE_Int(chunk.size()), &got);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                // A jammed feeder, a device gone: the page is lost.
                cancelScan(api, device, started);
                result.Status = status;
                return result;
            }
            if (got > 0) {
                if (frame.Bytes.size() + got > (qint64(1) << 31) - 1) {
                    cancelScan(api, device, started);
                    result.Status = SANE_STATUS_NO_MEM;
                    return result;
                }
                frame.Bytes.append(chunk.constData(), got);
            }
        }
        const bool last = frame.Parameters.last_frame;
        frames.append(std::move(frame));
        if (last || frames.size() >= 3)
            break;
    }
    result.Dib = ScanFramesToDib(frames, dpi);
    result.Status = result.Dib ? SANE_STATUS_GOOD : SANE_STATUS_NO_MEM;
    return result;
}
