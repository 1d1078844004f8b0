#include "htmlview/colorreduce.h"

#include <cstring>
#include <cstdlib>

TPixelFormat PixelFormatOf(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32: return TPixelFormat::pfDevice;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return TPixelFormat::pf1bit;
    case QImage::Format_Indexed8: return image.colorCount() <= 16 && image.colorCount() > 2 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit;
    case QImage::Format_RGB555: return TPixelFormat::pf15bit;
    case QImage::Format_RGB16: return TPixelFormat::pf16bit;
    case QImage::Format_BGR888:
    case QImage::Format_RGB888: return TPixelFormat::pf24bit;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return TPixelFormat::pf32bit;
    default: return TPixelFormat::pfCustom;
    }
}

static QImage::Format QtFormatOf(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pfDevice: return QImage::Format_RGB32;
    case TPixelFormat::pf1bit: return QImage::Format_Mono;
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit: return QImage::Format_Indexed8;
    case TPixelFormat::pf15bit: return QImage::Format_RGB555;
    case TPixelFormat::pf16bit: return QImage::Format_RGB16;
    case TPixelFormat::pf24bit: return QImage::Format_BGR888;
    case TPixelFormat::pf32bit: return QImage::Format_ARGB32;
    default: return QImage::Format_Invalid;
    }
}

void SetPixelFormat(QImage &image, TPixelFormat format)
{
    const QImage::Format f = QtFormatOf(format);
    if (image.isNull() || f == QImage::Format_Invalid || image.format() == f)
        return;
    image.convertTo(f);
}

// ---------------------------------------------------------------------------

TDIBReader::TDIBReader(QImage &bitmap, TPixelFormat format) : TDIB(bitmap, format)
{
    SetPixelFormat(m_bitmap, format);
}

uchar *TDIBReader::RowPointer(int row)
{
    if (row < 0 || row >= m_bitmap.height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return m_bitmap.scanLine(row);
}

TDIBWriter::TDIBWriter(QImage &bitmap, TPixelFormat format) : TDIB(bitmap, format)
{
    switch (format) {
    case TPixelFormat::pf1bit: m_bits = 1; break;
    case TPixelFormat::pf4bit: m_bits = 4; break;
    case TPixelFormat::pf8bit: m_bits = 8; break;
    case TPixelFormat::pf24bit: m_bits = 24; break;
    default: throw GIFException(QStringLiteral("Invalid pixel format"));
    }
}

int TDIBWriter::RowSize() const
{
    return ((m_bitmap.width() * m_bits + 31) & ~31) / 8;
}

uchar *TDIBWriter::RowPointer(int row)
{
    if (m_bitmap.isNull())
        throw GIFException(QStringLiteral("Bitmap image is not valid"));
    if (m_bitmap.format() != QtFormatOf(m_format))
        throw GIFException(QStringLiteral("Image has no DIB"));
    if (row < 0 || row >= m_bitmap.height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return m_bitmap.scanLine(row);
}

// ---------------------------------------------------------------------------

TFastColorLookup::TFastColorLookup(const TPalette &palette)
    : m_palette(palette.mid(0, 256)), m_inverse(32768, -1)
{
    ColorCount = int(m_palette.size());
    for (int i = 0; i < ColorCount; ++i) {
        const QRgb c = m_palette[i];
        const int cell = ((qBlue(c) & 0xF8) << 7) | ((qGreen(c) >> 3) << 5) | (qRed(c) >> 3);
        if (m_inverse[cell] < 0)
            m_inverse[cell] = qint16(i);
    }
}

int TFastColorLookup::NearestColor(int R, int G, int B, int &outR, int &outG, int &outB)
{
    const int cell = ((B & 0xF8) << 7) | ((G >> 3) << 5) | (R >> 3);
    int index = m_inverse[cell];
    if (index < 0) {
        int best = 196608;
        index = 0;
        for (int i = 0; i < ColorCount; ++i) {
            const QRgb c = m_palette[i];
            const int d = std::abs(qRed(c) - R) + std::abs(qGreen(c) - G) + std::abs(qBlue(c) - B);
            if (d < best) {
                best = d;
                index = i;
            }
        }
        m_inverse[cell] = qint16(index);
    }
    const QRgb c = m_palette.value(index);
    outR = qRed(c);
    outG = qGreen(c);
    outB = qBlue(c);
    return index;
}

int TNetscapeColorLookup::NearestColor(int R, int G, int B, int &outR, int &outG, int &outB)
{
    const int r = (R + 3) / 51, g = (G + 3) / 51, b = (B + 3) / 51;
    outR = 51 * r;
    outG = 51 * g;
    outB = 51 * b;
    return 36 * r + 6 * g + b;
}

TPalette CubePalette()
{
    TPalette pal;
    pal.reserve(216);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k)
                pal.append(qRgb(51 * i, 51 * j, 51 * k));
    return pal;
}

// ---------------------------------------------------------------------------

int TDitherEngine::DitherPixel(int R, int G, int B, int &outR, int &outG, int &outB)
{
    const int index = m_lookup->NearestColor(R, G, B, outR, outG, outB);
    m_column += m_direction;
    return index;
}

void TDitherEngine::NextRow()
{
    m_direction = -m_direction;
    m_column = m_direction == 1 ? 0 : m_width - 1;
}

TFloydSteinbergEngine::TFloydSteinbergEngine(int width, TColorLookup *lookup) : TDitherEngine(width, lookup)
{
    for (Channel &c : m_ch)
        c.row.assign(size_t(width) + 2, 0);
}

int TFloydSteinbergEngine::DitherPixel(int R, int G, int B, int &outR, int &outG, int &outB)
{
    const int in[3] = {R, G, B};
    int target[3];
    for (int i = 0; i < 3; ++i) {
        Channel &c = m_ch[i];
        // Truncating division, as the error may be negative.
        int t = in[i] + (c.row[size_t(m_pos + m_direction)] + c.current + 8) / 16;
        target[i] = t < 0 ? 0 : t > 255 ? 255 : t;
    }
    const int index = TDitherEngine::DitherPixel(target[0], target[1], target[2], outR, outG, outB);
    const int chosen[3] = {outR, outG, outB};
    for (int i = 0; i < 3; ++i) {
        Channel &c = m_ch[i];
        const int e = target[i] - chosen[i];
        c.row[size_t(m_pos)] = c.behind + 3 * e;
        c.behind = c.below + 5 * e;
        c.below = e;
        c.current = 7 * e;
    }
    m_pos += m_direction;
    return index;
}

void TFloydSteinbergEngine::NextRow()
{
    for (Channel &c : m_ch) {
        c.row[size_t(m_pos)] = c.behind;
        c.current = c.below = c.behind = 0;
    }
    TDitherEngine::NextRow();
    m_pos = m_direction == 1 ? 0 : m_width + 1;
}

// ---------------------------------------------------------------------------

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits)
    : m_maxColors(maxColors), m_colorBits(qBound(1, colorBits, 8))
{
}

std::unique_ptr<TOctreeNode> TColorQuantizer::NewNode(int level)
{
    auto node = std::make_unique<TOctreeNode>();
    if (level == m_colorBits) {
        node->leaf = true;
        ++m_leafCount;
    } else {
        node->nextReducible = m_reducible[size_t(level)];
        m_reducible[size_t(level)] = node.get();
    }
    return node;
}

void TColorQuantizer::InsertColor(int R, int G, int B)
{
    std::unique_ptr<TOctreeNode> *slot = &m_root;
    for (int level = 0;; ++level) {
        if (!*slot)
            *slot = NewNode(level);
        TOctreeNode *node = slot->get();
        if (node->leaf) {
            ++node->pixelCount;
            node->redSum += R;
            node->greenSum += G;
            node->blueSum += B;
            return;
        }
        const int shift = 7 - level;
        const int child = (((R >> shift) & 1) << 2) | (((G >> shift) & 1) << 1) | ((B >> shift) & 1);
        slot = &node->children[size_t(child)];
    }
}

void TColorQuantizer::MergeDeepest()
{
    int level = m_colorBits - 1;
    while (!m_reducible[size_t(level)] && level > 0)
        --level;
    TOctreeNode *node = m_reducible[size_t(level)];
    if (!node)
        return;
    m_reducible[size_t(level)] = node->nextReducible;
    int children = 0;
    for (auto &child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        child.reset();
        ++children;
    }
    node->leaf = true;
    m_leafCount = m_leafCount - children + 1;
}

void TColorQuantizer::AddImage(TDIBReader &reader, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const uchar *p = reader.RowPointer(y);
        for (int x = 0; x < width; ++x, p += 3) {
            InsertColor(p[2], p[1], p[0]);
            while (m_leafCount > m_maxColors)
                MergeDeepest();
        }
    }
}

std::vector<std::array<uchar, 4>> TColorQuantizer::FillColorTable() const
{
    std::vector<std::array<uchar, 4>> table;
    std::vector<const TOctreeNode *> stack;
    if (m_root)
        stack.push_back(m_root.get());
    while (!stack.empty()) {
        const TOctreeNode *node = stack.back();
        stack.pop_back();
        if (node->leaf) {
            const int n = node->pixelCount;
            table.push_back({uchar(n ? node->blueSum / n : 0), uchar(n ? node->greenSum / n : 0),
                             uchar(n ? node->redSum / n : 0), 0});
            continue;
        }
        for (int i = 7; i >= 0; --i) // pushed backwards so child 0 is visited first
            if (node->children[size_t(i)])
                stack.push_back(node->children[size_t(i)].get());
    }
    return table;
}

TPalette OptimizedPalette(QImage &bitmap, int colorCount, int colorBits, bool keepSystemColors)
{
    TDIBReader reader(bitmap, TPixelFormat::pf24bit);
    const int count = keepSystemColors ? 256 : qBound(0, colorCount, 256);
    TPalette pal(count, qRgb(0, 0, 0));
    int first = 0;
    int maxColors = count;
    if (keepSystemColors) {
        const TPalette &sys = DefaultSystemPalette();
        for (int i = 0; i < 10; ++i) {
            pal[i] = sys[i];
            pal[246 + i] = sys[10 + i];
        }
        first = 10;
        maxColors = 236;
    }
    if (maxColors <= 0)
        return pal;
    TColorQuantizer quantizer(maxColors, colorBits);
    quantizer.AddImage(reader, bitmap.width(), bitmap.height());
    const auto table = quantizer.FillColorTable();
    for (size_t i = 0; i < table.size() && first + int(i) < count; ++i)
        pal[first + int(i)] = qRgb(table[i][2], table[i][1], table[i][0]);
    return pal;
}

// ---------------------------------------------------------------------------

QImage QuantizeBitmap(QImage &bitmap, int reduction, int ditherMode)
{
    if (bitmap.isNull())
        return QImage();
    if (reduction == rkNone)
        return bitmap.convertToFormat(QImage::Format_BGR888);
    QImage result(bitmap.size(), QImage::Format_Indexed8);
    if (result.isNull())
        return result;
    result.fill(0);
    TDIBReader reader(bitmap, TPixelFormat::pf24bit);
    TPalette pal;
    switch (reduction) {
    case rkSystem: pal = DefaultSystemPalette(); break;
    case rkCube: pal = CubePalette(); break;
    case rkScreen: pal = DuplicatePalette(ScreenPalette()); break;
    case rkOptimized: pal = OptimizedPalette(bitmap, 256, 8, true); break;
    default: return result;
    }
    result.setColorTable(pal);
    std::unique_ptr<TColorLookup> lookup;
    if (reduction == rkCube)
        lookup = std::make_unique<TNetscapeColorLookup>();
    else
        lookup = std::make_unique<TFastColorLookup>(pal);
    if (lookup->ColorCount == 0)
        return result;
    const int width = bitmap.width();
    std::unique_ptr<TDitherEngine> engine;
    if (ditherMode == 0)
        engine = std::make_unique<TDitherEngine>(width, lookup.get());
    else if (ditherMode == 1)
        engine = std::make_unique<TFloydSteinbergEngine>(width, lookup.get());
    else
        return result;
    TDIBWriter writer(result, TPixelFormat::pf8bit);
    int r, g, b;
    for (int y = 0; y < bitmap.height(); ++y) {
        const uchar *src = reader.RowPointer(y);
        uchar *dst = writer.RowPointer(y);
        int x = engine->Column();
        while (x >= 0 && x < width) {
            const uchar *p = src + 3 * x;
            dst[x] = uchar(engine->DitherPixel(p[2], p[1], p[0], r, g, b));
            x = engine->Column();
        }
        engine->NextRow();
    }
    return result;
}

QImage ReduceToDisplay(const QImage &bitmap)
{
    if (bitmap.isNull())
        return QImage();
    if (bitmap.format() == QImage::Format_RGB32)
        return bitmap.copy();
    QImage source = bitmap;
    return QuantizeBitmap(source, ScreenDepthClass() < 8 ? rkSystem : rkScreen, 1);
}
