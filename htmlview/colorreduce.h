#pragma once
// Colour reduction: a true-colour picture to an 8-bit palette picture, with the
// nearest colour or with Floyd-Steinberg error diffusion, over the stock system
// palette, a 216-colour cube, the screen palette or an octree-optimised palette.
//
// Pictures are QImages. Format_RGB32 stands for the screen's own (device) format;
// Format_BGR888 is the 24-bit format (rows of blue, green, red bytes) and
// Format_Indexed8 the 8-bit palette format.
#include "htmlview/screenpalette.h"
#include "platform/runtime/exception.h"

#include <QImage>
#include <array>
#include <memory>
#include <vector>

class GIFException : public Exception
{
public:
    using Exception::Exception;
};

// The platform's invalid-graphic-operation error.
class EInvalidGraphicOperation : public Exception
{
public:
    using Exception::Exception;
};

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

TPixelFormat PixelFormatOf(const QImage &image);
// Converts the picture in place to the given pixel format.
void SetPixelFormat(QImage &image, TPixelFormat format);

// Row access to a picture in a chosen pixel format.
class TDIB
{
public:
    TDIB(QImage &bitmap, TPixelFormat format) : m_bitmap(bitmap), m_format(format) {}
    virtual ~TDIB() = default;
    virtual uchar *RowPointer(int row) = 0;

protected:
    QImage &m_bitmap;
    TPixelFormat m_format;
};

// Converts the picture itself to the format, then hands out its rows.
class TDIBReader : public TDIB
{
public:
    TDIBReader(QImage &bitmap, TPixelFormat format);
    uchar *RowPointer(int row) override;
};

// Hands out the rows of the picture in the format; the picture must be valid and
// already be in that format.
class TDIBWriter : public TDIB
{
public:
    TDIBWriter(QImage &bitmap, TPixelFormat format);
    uchar *RowPointer(int row) override;
    // Bytes per row: ((width x bits + 31) and not 31) div 8.
    int RowSize() const;

private:
    int m_bits = 8;
};

class TColorLookup
{
public:
    virtual ~TColorLookup() = default;
    // The palette index nearest to (R, G, B); the chosen colour comes back in the
    // out-parameters.
    virtual int NearestColor(int R, int G, int B, int &outR, int &outG, int &outB) = 0;
    int ColorCount = 0;
};

// Nearest colour by the smallest |dR| + |dG| + |dB|, remembered per 15-bit cell.
class TFastColorLookup : public TColorLookup
{
public:
    explicit TFastColorLookup(const TPalette &palette);
    int NearestColor(int R, int G, int B, int &outR, int &outG, int &outB) override;

private:
    TPalette m_palette;
    std::vector<qint16> m_inverse;
};

// The 6 x 6 x 6 colour cube of CubePalette.
class TNetscapeColorLookup : public TColorLookup
{
public:
    TNetscapeColorLookup() { ColorCount = 216; }
    int NearestColor(int R, int G, int B, int &outR, int &outG, int &outB) override;
};

// Nearest colour without error diffusion; scans rows serpentine.
class TDitherEngine
{
public:
    TDitherEngine(int width, TColorLookup *lookup) : m_width(width), m_lookup(lookup) {}
    virtual ~TDitherEngine() = default;
    virtual int DitherPixel(int R, int G, int B, int &outR, int &outG, int &outB);
    virtual void NextRow();
    int Direction() const { return m_direction; }
    int Column() const { return m_column; }

protected:
    int m_direction = 1;
    int m_column = 0;
    int m_width;
    TColorLookup *m_lookup;
};

class TFloydSteinbergEngine : public TDitherEngine
{
public:
    TFloydSteinbergEngine(int width, TColorLookup *lookup);
    int DitherPixel(int R, int G, int B, int &outR, int &outG, int &outB) override;
    void NextRow() override;

private:
    struct Channel {
        std::vector<int> row; // width + 2 entries
        int current = 0, below = 0, behind = 0;
    };
    std::array<Channel, 3> m_ch; // red, green, blue
    int m_pos = 0;
};

struct TOctreeNode {
    bool leaf = false;
    int pixelCount = 0;
    int redSum = 0, greenSum = 0, blueSum = 0;
    TOctreeNode *nextReducible = nullptr;
    std::array<std::unique_ptr<TOctreeNode>, 8> children;
};

class TColorQuantizer
{
public:
    TColorQuantizer(int maxColors, int colorBits);
    void AddImage(TDIBReader &reader, int width, int height);
    void InsertColor(int R, int G, int B);
    // One BGR0 entry per leaf, depth first.
    std::vector<std::array<uchar, 4>> FillColorTable() const;
    int LeafCount() const { return m_leafCount; }

private:
    std::unique_ptr<TOctreeNode> NewNode(int level);
    void MergeDeepest();

    std::unique_ptr<TOctreeNode> m_root;
    int m_leafCount = 0;
    std::array<TOctreeNode *, 8> m_reducible{};
    int m_maxColors;
    int m_colorBits;
};

enum ReductionKind : uchar { rkNone = 0, rkSystem = 1, rkCube = 3, rkScreen = 4, rkOptimized = 5 };

// A new picture: reduction 0 gives a 24-bit copy; otherwise an 8-bit picture of
// the same size with the reduction's palette, pixels mapped by dither mode 0
// (nearest) or 1 (Floyd-Steinberg). The source is converted to 24 bits in place.
QImage QuantizeBitmap(QImage &bitmap, int reduction, int ditherMode);
// The picture made presentable on the current screen: a device-format picture is
// copied; any other is quantized with Floyd-Steinberg to the system palette (4-bit
// screens) or the screen palette. Null for a null picture.
QImage ReduceToDisplay(const QImage &bitmap);
TPalette CubePalette();
TPalette OptimizedPalette(QImage &bitmap, int colorCount, int colorBits, bool keepSystemColors);
