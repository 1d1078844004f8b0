#include "htmlview/gifimage.h"

#include "htmlview/colorreduce.h"
#include "htmlview/imagecache.h"
#include "htmlview/screenpalette.h"

#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QPainter>
#include <QWidget>
#include <cstring>

namespace {

// Data ended inside a block that cannot be cut short.
struct EGifTruncated {};
// Data no decoder should follow: the whole picture is rejected.
struct EGifRejected {};

class GifCorrupt : public GIFException
{
public:
    GifCorrupt() : GIFException(QStringLiteral("Corrupt GIF Image")) {}
};

// The most pixels LZW data of this many bytes can give: every code takes at
// least m + 1 bits, and the string of the k-th code after a clear code is at
// most k + 1 pixels long (and never longer than the 4096 table entries).
qint64 LzwMaxPixels(qint64 bytes, int m)
{
    const qint64 codes = bytes * 8 / (m + 1);
    return std::min(codes * 4096, codes * (codes + 1) / 2);
}

std::function<quint32()> &Clock()
{
    static std::function<quint32()> clock;
    return clock;
}

} // namespace

int TGifReader::NeedByte()
{
    if (m_p >= m_end)
        throw EGifTruncated();
    return *m_p++;
}

int TGifReader::NeedWord()
{
    if (m_end - m_p < 2)
        throw EGifTruncated();
    const int v = m_p[0] | (m_p[1] << 8);
    m_p += 2;
    return v;
}

void TGifReader::Need(uchar *dst, qsizetype n)
{
    if (m_end - m_p < n)
        throw EGifTruncated();
    std::memcpy(dst, m_p, size_t(n));
    m_p += n;
}

void TGifReader::NeedSkip(qsizetype n)
{
    if (m_end - m_p < n)
        throw EGifTruncated();
    m_p += n;
}

qsizetype TGifReader::SubBlockBytes(qsizetype offset) const
{
    qsizetype total = 0;
    const uchar *p = m_p + offset;
    while (p < m_end && *p > 0) {
        const qsizetype n = qMin<qsizetype>(*p, m_end - p - 1);
        total += n;
        p += 1 + n;
    }
    return total;
}

void TGifReader::SkipSubBlocks()
{
    for (;;) {
        const int n = Byte();
        if (n <= 0)
            return;
        m_p += qMin<qsizetype>(n, m_end - m_p);
    }
}

// ---------------------------------------------------------------------------

const uchar *TgfFrame::ColorTable() const
{
    return HasLocalTable ? LocalTable.data() : m_globalTable;
}

bool TgfFrame::ReadFrame(TGifReader &reader, const uchar *globalTable, const TGifControl &control)
{
    m_globalTable = globalTable;
    if (reader.NeedByte() != 0x2C)
        return false;
    Left = reader.NeedWord();
    Top = reader.NeedWord();
    Width = reader.NeedWord();
    Height = reader.NeedWord();
    const int packed = reader.NeedByte();
    if (Width == 0 || Height == 0 || qint64(Width) * Height > MaxGifPixels)
        throw EGifRejected();
    if (packed & 0x80) {
        HasLocalTable = true;
        ColorBits = (packed & 7) + 1;
        const int bytes = 3 << ColorBits;
        if (Owner->HeaderOnly)
            reader.NeedSkip(bytes);
        else
            reader.Need(LocalTable.data(), bytes);
    } else
        ColorBits = 0;
    Interlaced = (packed & 0x40) != 0;
    Disposal = uchar((control.packed & 0x1C) >> 2);
    if (Disposal > 3)
        Disposal = 2;
    Delay = control.delay * 10;
    Transparent = (control.packed & 1) != 0;
    TransparentIndex = control.transparentIndex;

    // A frame far larger than its data could fill is not built: the picture
    // ends before it, as it does at truncated data.
    const int minCodeSize = reader.Peek();
    if (minCodeSize > 11)
        throw EGifRejected();
    const qint64 area = qint64(Width) * Height;
    if (area > MinCheckedGifPixels && area > LzwMaxPixels(reader.SubBlockBytes(1), qMax(minCodeSize, 0)))
        throw EGifTruncated();

    if (Owner->HeaderOnly) {
        reader.NeedByte(); // the minimum code size
        reader.SkipSubBlocks();
        while (reader.Peek() == 0)
            reader.Byte();
        return true;
    }

    // Colour table: as it stands when there is no screen palette or the frame is
    // dithered, else every colour mapped to its nearest screen palette entry.
    const uchar *table = ColorTable();
    const int colours = 1 << (HasLocalTable ? ColorBits : qMax(1, Owner->ColorBits));
    QRgb lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = i < colours ? qRgb(table[3 * i], table[3 * i + 1], table[3 * i + 2]) : qRgb(0, 0, 0);
    const TPalette &screen = ScreenPalette();
    if (!screen.isEmpty() && !Dither) {
        TFastColorLookup lookup(screen);
        int r, g, b;
        for (int i = 0; i < colours; ++i) {
            lookup.NearestColor(qRed(lut[i]), qGreen(lut[i]), qBlue(lut[i]), r, g, b);
            lut[i] = qRgb(r, g, b);
        }
    }
    if (Transparent) {
        TransparentColor = {table[3 * TransparentIndex], table[3 * TransparentIndex + 1], table[3 * TransparentIndex + 2]};
        lut[TransparentIndex] = qRgb(0, 0, 0); // transparent pixels are cleared to black
    }

    // Frames of an animation keep their indices (a quarter of the memory of
    // colour pixels) and composing looks them up; a still picture is decoded
    // straight into colour pixels.
    const bool direct = !Owner->Animated;
    QImage pixels(Width, Height, direct ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (pixels.isNull())
        throw EGifRejected();
    if (Interlaced) { // a straight picture clears only what its data does not reach
        if (direct)
            pixels.fill(lut[0]);
        else
            pixels.fill(0);
    }
    if (Transparent) {
        Mask = QImage(Width, Height, QImage::Format_Mono);
        if (Mask.isNull())
            throw EGifRejected();
        Mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        Mask.fill(0);
    }
    m_directLut = direct ? lut : nullptr;
    DecodePixels(reader, pixels.bits(), Transparent ? int(Mask.bytesPerLine()) : 0, int(pixels.bytesPerLine()),
                 Transparent ? Mask.bits() : nullptr);
    m_directLut = nullptr;
    if (!direct)
        pixels.setColorTable(QList<QRgb>(lut, lut + 256));
    Image = std::move(pixels);
    if (Dither) {
        QImage reduced = ReduceToDisplay(Image.convertToFormat(QImage::Format_BGR888));
        if (!reduced.isNull())
            Image = reduced.convertToFormat(QImage::Format_RGB32);
    }
    return true;
}

void TgfFrame::DecodePixels(TGifReader &reader, uchar *pixels, int maskRowSize, int pixelRowSize, uchar *mask)
{
    const int m = reader.Byte();
    if (m < 0)
        return; // nothing left: the frame stays at colour 0
    if (m > 11)
        throw EGifRejected();

    const int C = 1 << m;
    const int endCode = C + 1;
    int firstFree = C + 2;
    int codeSize = m + 1;
    int limit = 2 * C;
    std::vector<quint16> prefix(4096, 0), suffix(4096, 0);
    std::vector<int> stack(4096);
    int sp = 0;
    for (int i = 0; i < C && i < 4096; ++i)
        suffix[size_t(i)] = quint16(i);

    // Bit reader over the data sub-blocks.
    quint32 bitBuf = 0;
    int bitCount = 0;
    int blockLeft = 0;
    bool zeroBlock = false;
    auto readCode = [&]() -> int {
        while (bitCount < codeSize) {
            if (blockLeft == 0) {
                if (zeroBlock)
                    return -1;
                const int n = reader.Byte();
                if (n <= 0) {
                    zeroBlock = true;
                    return -1;
                }
                blockLeft = n;
            }
            const int b = reader.Byte();
            if (b < 0) {
                zeroBlock = true;
                return -1;
            }
            --blockLeft;
            bitBuf |= quint32(b) << bitCount;
            bitCount += 8;
        }
        const int code = int(bitBuf & ((1u << codeSize) - 1));
        bitBuf >>= codeSize;
        bitCount -= codeSize;
        return code;
    };

    int firstCode = 0, oldCode = 0;
    auto resetTables = [&]() {
        std::fill(prefix.begin(), prefix.end(), 0);
        std::fill(suffix.begin(), suffix.end(), 0);
        for (int i = 0; i < C; ++i)
            suffix[size_t(i)] = quint16(i);
        sp = 0;
        codeSize = m + 1;
        limit = 2 * C;
        firstFree = C + 2;
    };

    auto nextValue = [&]() -> int {
        if (sp > 0)
            return stack[size_t(--sp)];
        int code = readCode();
        if (code < 0)
            return code;
        if (code == C) {
            // Repeated clear codes are read past like one.
            resetTables();
            do
                code = readCode();
            while (code == C);
            if (code != endCode) {
                firstCode = oldCode = code;
                return code;
            }
        }
        if (code == endCode) {
            if (!zeroBlock) {
                // Skip what is left of this block and the blocks after it.
                reader.NeedSkip(qMin<qsizetype>(blockLeft, reader.Left()));
                blockLeft = 0;
                reader.SkipSubBlocks();
                zeroBlock = true;
            }
            return -2;
        }
        const int inCode = code;
        if (code >= firstFree) {
            stack[size_t(sp++)] = firstCode;
            code = oldCode;
        }
        while (code >= C) {
            if (sp >= 4096)
                throw GifCorrupt();
            stack[size_t(sp++)] = suffix[size_t(code)];
            code = prefix[size_t(code)];
        }
        if (sp >= 4096)
            throw GifCorrupt();
        firstCode = suffix[size_t(code)];
        stack[size_t(sp++)] = firstCode;
        if (firstFree < 4096) {
            prefix[size_t(firstFree)] = quint16(oldCode < 0 ? 0 : oldCode);
            suffix[size_t(firstFree)] = quint16(firstCode);
            ++firstFree;
            if (firstFree >= limit && limit < 4096) {
                limit *= 2;
                ++codeSize;
            }
        }
        oldCode = inCode;
        return stack[size_t(--sp)];
    };

    // The first pixel: the first code that is not a clear code.
    int v;
    do
        v = readCode();
    while (v == C);
    firstCode = oldCode = v;

    int row = 0, col = 0, pass = 0;
    uchar *pix = pixels;
    uchar *mk = mask;
    int maskBit = 0x80;
    const bool transparent = mask != nullptr;
    // Moves to the next row; false when the picture is complete.
    auto nextRow = [&]() -> bool {
        col = 0;
        maskBit = 0x80;
        if (Interlaced) {
            static const int step[4] = {8, 8, 4, 2};
            static const int start[4] = {0, 4, 2, 1};
            row += step[pass];
            while (row >= Height) {
                if (++pass > 3)
                    return false;
                row = start[pass];
            }
        } else if (++row >= Height)
            return false;
        pix = pixels + qsizetype(row) * pixelRowSize;
        if (transparent)
            mk = mask + qsizetype(row) * maskRowSize;
        return true;
    };
    bool complete = false;
    const QRgb *lut = m_directLut;
    auto put = [&](int at, int value) {
        if (lut)
            reinterpret_cast<QRgb *>(pix)[at] = lut[uchar(value)];
        else
            pix[at] = uchar(value);
    };
    while (v >= 0) {
        put(col, v);
        if (transparent) {
            if (v == TransparentIndex)
                mk[col >> 3] |= uchar(maskBit);
            maskBit = maskBit == 1 ? 0x80 : maskBit >> 1;
        }
        if (++col == Width && !nextRow()) {
            complete = true;
            break;
        }
        if (!transparent) {
            // The rest of the current code's string goes straight into the row.
            while (sp > 0) {
                const int n = qMin(sp, Width - col);
                const int *top = stack.data() + sp;
                if (lut) {
                    QRgb *out = reinterpret_cast<QRgb *>(pix) + col;
                    for (int k = 0; k < n; ++k)
                        out[k] = lut[uchar(top[-1 - k])];
                } else
                    for (int k = 0; k < n; ++k)
                        pix[col + k] = uchar(top[-1 - k]);
                sp -= n;
                col += n;
                if (col == Width && !nextRow()) {
                    complete = true;
                    break;
                }
            }
            if (complete)
                break;
        }
        v = nextValue();
    }
    if (!complete && row < Height) {
        // Data ended early: what was not decoded shows colour 0.
        if (!Interlaced) { // interlaced pictures were cleared before decoding
            for (int c = col; c < Width; ++c)
                put(c, 0);
            for (int r = row + 1; r < Height; ++r) {
                pix = pixels + qsizetype(r) * pixelRowSize;
                for (int c = 0; c < Width; ++c)
                    put(c, 0);
            }
        }
    }
    // Consume the rest of the image data and its terminator.
    while (v >= 0)
        v = nextValue();
    if (v == -1 && !zeroBlock)
        reader.SkipSubBlocks();
}

std::unique_ptr<TgfFrame> TgfFrame::Clone(TGIFImage *owner) const
{
    auto f = std::make_unique<TgfFrame>(*this);
    f->Owner = owner;
    if (!HasLocalTable)
        f->m_globalTable = owner->GlobalTable.data();
    return f;
}

// ---------------------------------------------------------------------------

void TGIFImage::SetClock(std::function<quint32()> clock) { Clock() = std::move(clock); }

quint32 TGIFImage::Now()
{
    if (Clock())
        return Clock()();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return quint32(timer.elapsed());
}

TGIFImage::TGIFImage() = default;
TGIFImage::~TGIFImage() = default;

void TGIFImage::FreeFrames()
{
    Empty = true;
    while (!m_frames.empty())
        m_frames.pop_back();
    FrameCount = 0;
    CurrentFrame = 1;
    LoopCount = 1;
    CurrentIteration = 1;
    SkipFirstStep = true;
    ColorBits = 0;
    Transparent = false;
    TotalPixels = 0;
}

void TGIFImage::ResetAll()
{
    FreeFrames();
    m_firstBitmap = m_firstImage = m_firstMask = QImage();
    m_imageSurface = m_maskSurface = m_bufferSurface = QImage();
}

bool TGIFImage::DecodeFile(const QString &Name)
{
    QFile f(Name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return Load(f.readAll(), false);
}

bool TGIFImage::ScanFile(const QString &Name)
{
    QFile f(Name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return Load(f.readAll(), true);
}

bool TGIFImage::DecodeStream(QIODevice &Stream) { return Load(Stream.readAll(), false); }
bool TGIFImage::ScanStream(QIODevice &Stream) { return Load(Stream.readAll(), true); }
bool TGIFImage::DecodeData(const QByteArray &data) { return Load(data, false); }
bool TGIFImage::ScanData(const QByteArray &data) { return Load(data, true); }

bool TGIFImage::Load(const QByteArray &data, bool headerOnly)
{
    m_data = data;
    HeaderOnly = headerOnly;
    bool ok = false;
    try {
        ok = ParseData();
    } catch (...) {
        ok = false;
    }
    m_data.clear();
    if (!ok)
        ResetAll();
    return ok;
}

bool TGIFImage::ParseData()
{
    TGifReader reader(reinterpret_cast<const uchar *>(m_data.constData()), m_data.size());
    bool ok = false;
    try {
        ok = Parse(reader);
    } catch (const EGifRejected &) {
        ok = false;
    }
    m_data.clear();
    return ok;
}

bool TGIFImage::Parse(TGifReader &reader)
{
    FreeFrames();
    TGifControl control;
    if (reader.Left() < 3 || std::memcmp(reader.Pos(), "GIF", 3) != 0)
        return false;
    int screenW = 0, screenH = 0;
    try {
        reader.NeedSkip(6);
        screenW = reader.NeedWord();
        screenH = reader.NeedWord();
        const int packed = reader.NeedByte();
        reader.NeedSkip(2); // background index, aspect
        GlobalTable.fill(0);
        if (packed & 0x80) {
            ColorBits = (packed & 7) + 1;
            reader.Need(GlobalTable.data(), 3 << ColorBits);
        }
    } catch (const EGifTruncated &) {
        return false;
    }

    QByteArray comment;
    for (;;) {
        const int b = reader.Peek();
        if (b == 0x21) {
            try {
                reader.NeedSkip(1);
                const int label = reader.NeedByte();
                if (label == 0xF9) {
                    uchar rec[6];
                    reader.Need(rec, 6);
                    control.blockSize = rec[0];
                    control.packed = rec[1];
                    control.delay = quint16(rec[2] | (rec[3] << 8));
                    control.transparentIndex = rec[4];
                    control.terminator = rec[5];
                } else if (label == 0xFE) {
                    for (;;) {
                        const int n = reader.NeedByte();
                        if (n == 0)
                            break;
                        const qsizetype take = qMin<qsizetype>(n, reader.Left());
                        comment.append(reinterpret_cast<const char *>(reader.Pos()), take);
                        reader.NeedSkip(n);
                    }
                } else if (label == 0xFF) {
                    if (reader.Left() >= 16 && std::memcmp(reader.Pos() + 1, "NETSCAPE", 8) == 0
                        && std::memcmp(reader.Pos() + 9, "2.0", 3) == 0) {
                        reader.NeedSkip(13);
                        reader.NeedSkip(1); // sub-block id
                        LoopCount = reader.NeedWord();
                        reader.NeedSkip(1);
                    } else
                        reader.SkipSubBlocks();
                } else if (label == 0x01) {
                    reader.SkipSubBlocks();
                } else
                    break; // unknown label: the picture ends here
            } catch (const EGifTruncated &) {
                break;
            }
        } else if (b == 0x2C) {
            if (FrameCount >= 256)
                break;
            auto frame = std::make_unique<TgfFrame>(this);
            frame->Dither = Dither;
            bool read = false;
            try {
                read = frame->ReadFrame(reader, GlobalTable.data(), control);
            } catch (const EGifTruncated &) {
                read = false;
            }
            if (!read)
                break;
            TotalPixels += qint64(frame->Width) * frame->Height * (frame->Disposal == 3 ? 5 : 1);
            if (TotalPixels > MaxGifTotalPixels)
                throw EGifRejected();
            ColorBits = qMax(ColorBits, frame->ColorBits);
            Transparent = Transparent || frame->Transparent;
            frame->Comment = comment;
            comment.clear();
            control = TGifControl();
            m_frames.push_back(std::move(frame));
            FrameCount = int(m_frames.size());
        } else
            break; // trailer, end of data or an unknown block
    }
    if (FrameCount == 0)
        return false;

    Width = screenW;
    Height = screenH;
    for (const auto &f : m_frames) {
        Width = qMax(Width, f->Left + f->Width);
        Height = qMax(Height, f->Top + f->Height);
    }
    if (qint64(Width) * Height > MaxGifPixels)
        throw EGifRejected();

    m_imageSurface = QImage();
    m_bufferSurface = QImage();
    if (!HeaderOnly) {
        const TgfFrame *first = Frame(1);
        m_maskSurface = QImage();
        // An opaque first frame over the whole picture saves the black start,
        // unless its disposal restores what lay under it; a frame of colour
        // pixels is then the surface itself until something draws on it.
        const bool covering = !first->Transparent && first->Disposal != 3 && first->Left == 0 && first->Top == 0
            && first->Width == Width && first->Height == Height;
        if (covering && first->Image.format() == QImage::Format_RGB32)
            m_imageSurface = first->Image;
        else {
            m_imageSurface = QImage(Width, Height, QImage::Format_RGB32);
            if (m_imageSurface.isNull())
                throw EGifRejected();
            if (!covering)
                m_imageSurface.fill(qRgb(0, 0, 0));
        }
        if (Transparent) {
            m_maskSurface = QImage(Width, Height, QImage::Format_Grayscale8);
            if (m_maskSurface.isNull())
                throw EGifRejected();
            m_maskSurface.fill(255);
        }
    }
    Animated = FrameCount > 1;
    Empty = false;
    ComposeFrame();
    return true;
}

// ---------------------------------------------------------------------------

static inline bool MaskBit(const QImage &mask, int x, int y)
{
    return (mask.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

void TGIFImage::ComposeFrame()
{
    if (HeaderOnly || Empty || m_imageSurface.isNull())
        return;
    TgfFrame *f = Frame(CurrentFrame);
    if (!f)
        return;
    NeedsBackground = Frame(1)->Disposal < 2 && CurrentFrame == 1;
    const QRect area(f->Left, f->Top, f->Width, f->Height);
    if (!f->Transparent && f->Disposal != 3 && area == m_imageSurface.rect()
        && f->Image.format() == QImage::Format_RGB32) {
        m_imageSurface = f->Image; // shared until something draws on it
        if (Transparent)
            m_maskSurface.fill(0);
        return;
    }
    if (f->Disposal == 3) {
        f->SavedArea = m_imageSurface.copy(area);
        if (Transparent)
            f->SavedMask = m_maskSurface.copy(area);
    }
    const bool indexed = f->Image.format() == QImage::Format_Indexed8;
    QRgb lut[256] = {};
    if (indexed) {
        const QList<QRgb> table = f->Image.colorTable();
        std::copy_n(table.constData(), qMin<qsizetype>(256, table.size()), lut);
    }
    for (int y = 0; y < f->Height; ++y) {
        QRgb *dst = reinterpret_cast<QRgb *>(m_imageSurface.scanLine(f->Top + y)) + f->Left;
        const uchar *row = f->Image.constScanLine(y);
        const QRgb *src = reinterpret_cast<const QRgb *>(row);
        uchar *m = Transparent ? m_maskSurface.scanLine(f->Top + y) + f->Left : nullptr;
        if (f->Transparent) {
            for (int x = 0; x < f->Width; ++x) {
                if (!MaskBit(f->Mask, x, y)) {
                    m[x] = 0;
                    dst[x] = indexed ? lut[row[x]] : src[x];
                }
            }
        } else {
            if (indexed)
                for (int x = 0; x < f->Width; ++x)
                    dst[x] = lut[row[x]];
            else
                std::memcpy(dst, src, size_t(f->Width) * 4);
            if (m)
                std::memset(m, 0, size_t(f->Width));
        }
    }
}

void TGIFImage::ApplyDisposal(int Index)
{
    if (HeaderOnly || m_imageSurface.isNull())
        return;
    TgfFrame *f = Frame(Index);
    if (!f)
        return;
    if (f->Disposal == 2) {
        for (int y = 0; y < f->Height; ++y) {
            QRgb *p = reinterpret_cast<QRgb *>(m_imageSurface.scanLine(f->Top + y)) + f->Left;
            std::fill(p, p + f->Width, qRgb(0, 0, 0));
            if (Transparent)
                std::memset(m_maskSurface.scanLine(f->Top + y) + f->Left, 255, size_t(f->Width));
        }
    } else if (f->Disposal == 3 && !f->SavedArea.isNull()) {
        for (int y = 0; y < f->Height; ++y) {
            std::memcpy(m_imageSurface.scanLine(f->Top + y) + 4 * f->Left, f->SavedArea.constScanLine(y), size_t(f->Width) * 4);
            if (Transparent && !f->SavedMask.isNull())
                std::memcpy(m_maskSurface.scanLine(f->Top + y) + f->Left, f->SavedMask.constScanLine(y), size_t(f->Width));
        }
    }
}

void TGIFImage::SetAnimating(bool Value)
{
    if (Animate == Value)
        return;
    Animate = Value;
    CurrentIteration = 1;
    if (Value && FrameCount > 1) {
        const TgfFrame *f = Frame(CurrentFrame);
        CurrentInterval = quint32(qMax(f ? f->Delay * 100 / qMax(1, Speed) : 0, 1));
        LastStepTime = Now();
    }
}

void TGIFImage::AnimationTick(QWidget *Window)
{
    if (!Animate || Empty || HeaderOnly || FrameCount == 0)
        return;
    const quint32 now = Now();
    if (now - LastStepTime < CurrentInterval)
        return;
    LastStepTime = now;
    if (LoopCount > 0 && CurrentFrame == FrameCount) {
        if (CurrentIteration >= LoopCount) {
            SetAnimating(false);
            return;
        }
        ++CurrentIteration;
    }
    if (SkipFirstStep)
        SkipFirstStep = false;
    else {
        ApplyDisposal(CurrentFrame);
        CurrentFrame = CurrentFrame >= FrameCount ? 1 : CurrentFrame + 1;
        ComposeFrame();
        if (Window)
            Window->update(DrawRect);
    }
    const TgfFrame *f = Frame(CurrentFrame);
    CurrentInterval = quint32(qMax(f ? f->Delay * 100 / qMax(1, Speed) : 0, 1));
}

void TGIFImage::GoToFrame(int N)
{
    if (N == CurrentFrame)
        return;
    ApplyDisposal(CurrentFrame);
    if (N >= 1 && N <= FrameCount)
        CurrentFrame = N;
    else if (N > FrameCount)
        CurrentFrame = 1;
    else
        CurrentFrame = FrameCount;
    ComposeFrame();
}

std::unique_ptr<TGIFImage> TGIFImage::Clone(const TGIFImage &Source)
{
    auto g = std::make_unique<TGIFImage>();
    g->Animated = Source.Animated;
    g->Empty = Source.Empty;
    g->Width = Source.Width;
    g->Height = Source.Height;
    g->FrameCount = Source.FrameCount;
    g->LoopCount = Source.LoopCount;
    g->Speed = Source.Speed;
    g->Transparent = Source.Transparent;
    g->Visible = Source.Visible;
    g->ColorBits = Source.ColorBits;
    g->GlobalTable = Source.GlobalTable;
    g->IsCopy = true;
    g->SkipFirstStep = false;
    if (!Source.Empty && !Source.HeaderOnly) {
        g->m_imageSurface = QImage(g->Width, g->Height, QImage::Format_RGB32);
        g->m_imageSurface.fill(qRgb(0, 0, 0));
        if (g->Transparent) {
            g->m_maskSurface = QImage(g->Width, g->Height, QImage::Format_Grayscale8);
            g->m_maskSurface.fill(255);
        }
    }
    for (const auto &f : Source.m_frames)
        g->m_frames.push_back(f->Clone(g.get()));
    g->CurrentFrame = 1;
    g->CurrentIteration = 1;
    g->ComposeFrame();
    return g;
}

// ---------------------------------------------------------------------------

QImage TGIFImage::Composite() const
{
    if (!Transparent)
        return m_imageSurface;
    QImage out(m_imageSurface.size(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(m_imageSurface.constScanLine(y));
        const uchar *m = m_maskSurface.constScanLine(y);
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            dst[x] = m[x] ? 0u : (src[x] | 0xFF000000u);
    }
    return out;
}

void TGIFImage::FillBackground(QImage &buffer, const TGifBackground &bg, int X, int Y, int W, int H) const
{
    QPainter p(&buffer);
    if (bg.CellColor.isValid() || bg.Bitmap.isNull()) {
        p.fillRect(buffer.rect(), bg.CellColor.isValid() ? bg.CellColor : bg.DocumentColor);
        return;
    }
    const int tw = bg.Bitmap.width(), th = bg.Bitmap.height();
    if (tw <= 0 || th <= 0)
        return;
    QImage tile = bg.Bitmap;
    if (!bg.BitmapMask.isNull()) {
        p.fillRect(buffer.rect(), bg.DocumentColor);
        tile = bg.Bitmap.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < th && y < bg.BitmapMask.height(); ++y)
            for (int x = 0; x < tw && x < bg.BitmapMask.width(); ++x)
                if (bg.BitmapMask.pixelColor(x, y) == Qt::white)
                    tile.setPixel(x, y, 0);
    }
    const int y0 = ((Y + bg.ScrollY) / th) * th - (Y + bg.ScrollY);
    const int x0 = (X / tw) * tw - X;
    for (int ty = y0; ty < H; ty += th)
        for (int tx = x0; tx < W; tx += tw)
            p.drawImage(tx, ty, tile);
}

void TGIFImage::Draw(QPainter &Canvas, const TGifBackground &Background, int X, int Y, int W, int H)
{
    DrawRect = QRect(X, Y, W, H);
    if (!Visible || Empty || HeaderOnly || FrameCount == 0 || m_imageSurface.isNull() || W <= 0 || H <= 0)
        return;
    const QRect target(X, Y, W, H);
    if (!Frame(1)->Transparent) {
        Canvas.drawImage(target, m_imageSurface);
        return;
    }
    const QImage picture = Composite();
    if (Frame(CurrentFrame)->Disposal < 2) {
        if (m_bufferSurface.size() != QSize(W, H)) {
            // A new drawn size needs a new buffer with its background.
            m_bufferSurface = QImage(W, H, QImage::Format_RGB32);
            m_bufferSurface.fill(qRgb(0, 0, 0));
            NeedsBackground = true;
        }
        if (NeedsBackground) {
            FillBackground(m_bufferSurface, Background, X, Y, W, H);
            NeedsBackground = false;
        }
        {
            QPainter p(&m_bufferSurface);
            p.drawImage(QRect(0, 0, W, H), picture);
        }
        Canvas.drawImage(X, Y, m_bufferSurface);
    } else
        Canvas.drawImage(target, picture);
}

const QImage &TGIFImage::FirstFrameBitmap()
{
    static const QImage none;
    if (Empty || HeaderOnly || FrameCount == 0)
        return none;
    if (m_firstBitmap.isNull()) {
        const TgfFrame *f = Frame(1);
        m_firstBitmap = QImage(f->Width, f->Height, QImage::Format_RGB32);
        if (f->Transparent) {
            const QRgb fill = qRgb(f->TransparentColor[0], f->TransparentColor[1], f->TransparentColor[2]);
            const QImage image = f->Image.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < f->Height; ++y) {
                QRgb *dst = reinterpret_cast<QRgb *>(m_firstBitmap.scanLine(y));
                const QRgb *src = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < f->Width; ++x)
                    dst[x] = MaskBit(f->Mask, x, y) ? fill : src[x];
            }
        } else
            m_firstBitmap = f->Image.convertToFormat(QImage::Format_RGB32);
    }
    return m_firstBitmap;
}

const QImage &TGIFImage::FirstFrameImage()
{
    static const QImage none;
    if (Empty || HeaderOnly || FrameCount == 0)
        return none;
    if (m_firstImage.isNull())
        m_firstImage = Frame(1)->Image.convertToFormat(QImage::Format_RGB32);
    return m_firstImage;
}

const QImage &TGIFImage::FirstFrameMask()
{
    static const QImage none;
    if (Empty || HeaderOnly || FrameCount == 0 || !Frame(1)->Transparent)
        return none;
    if (m_firstMask.isNull())
        m_firstMask = Frame(1)->Mask.copy();
    return m_firstMask;
}

// ---------------------------------------------------------------------------

std::unique_ptr<TGIFImage> GifFromData(bool &NonAnimated, const QByteArray &Data)
{
    NonAnimated = true;
    auto gif = std::make_unique<TGIFImage>();
    gif->SetAnimating(false);
    gif->SetShown(false);
    if (!gif->ScanData(Data))
        return nullptr;
    NonAnimated = !gif->Animated;
    if (ScreenDepthClass() == 8 && gif->ColorBits > 1)
        gif->Dither = NonAnimated;
    if (!gif->DecodeData(Data)) {
        ImageCache().DropUnused();
        return nullptr;
    }
    return gif;
}

std::unique_ptr<TGIFImage> GifFromStream(bool &NonAnimated, QIODevice &Stream)
{
    return GifFromData(NonAnimated, Stream.readAll());
}

std::unique_ptr<TGIFImage> GifFromFile(const QString &Name, bool &NonAnimated)
{
    NonAnimated = true;
    QFile f(Name);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    return GifFromData(NonAnimated, f.readAll());
}
