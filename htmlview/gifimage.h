#pragma once
// GIF87a/GIF89a decoding and animation.
//
// The whole file is held in memory and read through a bounded reader. A header
// pass reads every block but the pixel data; the full pass decodes every frame
// of an animation into an indexed picture with its colour table, and a still
// picture straight into colour pixels, with a monochrome mask for transparent
// frames, and composes the current frame on an off-screen colour surface
// (Format_RGB32).
// Hostile data (minimum code size above 11, frames of width or height 0, more
// pixels than MaxGifPixels) is rejected; truncated data, and a large frame with
// too little data to fill it, yield the frames read before.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QWidget;
class TGIFImage;

// Largest logical screen and largest frame, in pixels (4000 x 3000): the
// composed surface with its mask stays under 60 MB.
constexpr qint64 MaxGifPixels = 12 * 1000 * 1000;
// Largest sum of the frames of one picture, in pixels; a frame that saves what
// lies under it (disposal 3) counts five times, for its saved colour area.
constexpr qint64 MaxGifTotalPixels = 32 * 1000 * 1000;
// Frames above this size must have data enough to fill them.
constexpr qint64 MinCheckedGifPixels = 256 * 1024;

// Bounded reading over the file held in memory.
class TGifReader
{
public:
    TGifReader(const uchar *data, qsizetype size) : m_p(data), m_end(data + size) {}
    bool AtEnd() const { return m_p >= m_end; }
    qsizetype Left() const { return m_end - m_p; }
    const uchar *Pos() const { return m_p; }
    // The next byte, or -1 past the end.
    int Peek() const { return m_p < m_end ? *m_p : -1; }
    int Byte() { return m_p < m_end ? *m_p++ : -1; }
    // Throws EGifTruncated past the end.
    int NeedByte();
    int NeedWord();
    void Need(uchar *dst, qsizetype n);
    void NeedSkip(qsizetype n);
    // Skips sub-blocks up to and including the zero-length terminator (or the end).
    void SkipSubBlocks();
    // The bytes of data in the sub-blocks starting offset bytes ahead, without
    // moving.
    qsizetype SubBlockBytes(qsizetype offset) const;

private:
    const uchar *m_p;
    const uchar *m_end;
};

// The graphic control extension that applies to the next image.
struct TGifControl {
    uchar blockSize = 0, packed = 0;
    quint16 delay = 0;
    uchar transparentIndex = 0, terminator = 0;
};

class TgfFrame
{
public:
    explicit TgfFrame(TGIFImage *owner) : Owner(owner) {}
    virtual ~TgfFrame() = default;

    virtual void DecodePixels(TGifReader &reader, uchar *pixels, int maskRowSize, int pixelRowSize, uchar *mask);
    virtual bool ReadFrame(TGifReader &reader, const uchar *globalTable, const TGifControl &control);
    std::unique_ptr<TgfFrame> Clone(TGIFImage *owner) const;
    const uchar *ColorTable() const;

    int Left = 0, Top = 0, Width = 0, Height = 0;
    int ColorBits = 0;
    int Delay = 0;
    uchar Disposal = 0;
    bool HasLocalTable = false, Interlaced = false, Transparent = false;
    uchar TransparentIndex = 0;
    std::array<uchar, 3> TransparentColor{};
    std::array<uchar, 768> LocalTable{};
    QImage Image;      // Format_Indexed8 in animations, else Format_RGB32; black where transparent
    QImage Mask;       // Format_Mono, 1 (white) where transparent
    QImage SavedArea;  // disposal 3: what lay under the frame
    QImage SavedMask;
    TGIFImage *Owner;
    QByteArray Comment;
    bool Dither = false;

private:
    const uchar *m_globalTable = nullptr;
    const QRgb *m_directLut = nullptr; // decoding straight into colour pixels
};

// What lies behind a transparent animation when it is drawn through the buffer.
struct TGifBackground {
    QColor CellColor;     // a table cell's own colour; invalid for none
    QColor DocumentColor = Qt::white;
    QImage Bitmap;        // the document's background picture, if any
    QImage BitmapMask;    // its transparency (white = transparent), if any
    int ScrollY = 0;      // the document's vertical scroll position
};

class TGIFImage
{
public:
    TGIFImage();
    ~TGIFImage();

    static std::unique_ptr<TGIFImage> Clone(const TGIFImage &Source);

    bool DecodeFile(const QString &Name);
    bool DecodeStream(QIODevice &Stream);
    bool ScanFile(const QString &Name);
    bool ScanStream(QIODevice &Stream);
    bool DecodeData(const QByteArray &data); // full pass over bytes in memory
    bool ScanData(const QByteArray &data);   // header pass over bytes in memory
    virtual bool ParseData();

    void Draw(QPainter &Canvas, const TGifBackground &Background, int X, int Y, int W, int H);
    void AnimationTick(QWidget *Window);
    void SetAnimating(bool Value);
    void GoToFrame(int N);
    void SetShown(bool Value) { Visible = Value; }

    const QImage &FirstFrameBitmap();
    const QImage &FirstFrameImage();
    const QImage &FirstFrameMask();

    // The composed picture and its transparency (white = transparent).
    const QImage &ImageSurface() const { return m_imageSurface; }
    const QImage &MaskSurface() const { return m_maskSurface; }
    TgfFrame *Frame(int n) const { return n >= 1 && n <= FrameCount ? m_frames[size_t(n - 1)].get() : nullptr; }

    // The millisecond clock of the animation; tests set their own.
    static void SetClock(std::function<quint32()> clock);
    static quint32 Now();

    bool Animated = false;
    int CurrentFrame = 1;
    bool Empty = true;
    int Width = 0, Height = 0;
    int FrameCount = 0;
    int LoopCount = 1;
    int Speed = 100;
    bool Transparent = false;
    bool Visible = true;
    int ColorBits = 0;
    std::array<uchar, 768> GlobalTable{};
    bool NeedsBackground = false;
    bool Animate = false;
    bool Dither = false;
    QRect DrawRect;
    int CurrentIteration = 1;
    bool SkipFirstStep = true;
    bool HeaderOnly = false;
    quint32 LastStepTime = 0;
    quint32 CurrentInterval = 0;
    bool IsCopy = false;
    qint64 TotalPixels = 0; // pixels of the frames read so far

private:
    void FreeFrames();
    void ResetAll();
    bool Load(const QByteArray &data, bool headerOnly);
    bool Parse(TGifReader &reader);
    void ComposeFrame();
    void ApplyDisposal(int Index);
    QImage Composite() const;
    void FillBackground(QImage &buffer, const TGifBackground &bg, int X, int Y, int W, int H) const;

    std::vector<std::unique_ptr<TgfFrame>> m_frames;
    QByteArray m_data;
    QImage m_imageSurface;  // RGB32
    QImage m_maskSurface;   // Grayscale8: 255 transparent, 0 opaque
    QImage m_bufferSurface; // RGB32 of the drawn size
    QImage m_firstBitmap, m_firstImage, m_firstMask;
};

// The entry points of the picture loaders: header pass, then the full pass
// (dithered for 8-bit screens when the picture does not animate). Null when the
// data is rejected.
std::unique_ptr<TGIFImage> GifFromStream(bool &NonAnimated, QIODevice &Stream);
std::unique_ptr<TGIFImage> GifFromData(bool &NonAnimated, const QByteArray &Data);
std::unique_ptr<TGIFImage> GifFromFile(const QString &Name, bool &NonAnimated);
