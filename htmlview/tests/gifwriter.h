#pragma once
// A small GIF writer for tests, the benchmark and the fuzzing corpus: LZW
// encoding, colour tables, graphic control and looping extensions, interlacing.
#include <QByteArray>
#include <QRgb>
#include <vector>

namespace gifwriter {

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width x height indices, rows top-down
    std::vector<QRgb> localTable;       // empty: the global table
    bool interlaced = false;            // rows are written in interlace order
    bool control = true;                // write a graphic control extension
    int disposal = 0;
    int delay = 0;                      // hundredths of a second
    int transparentIndex = -1;
    int minCodeSize = 0;                // 0: from the table size
    int leadingClears = 1;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<QRgb> globalTable;
    int loopCount = -1;                 // -1: no looping extension
    bool gif89 = true;
    std::vector<Frame> frames;
};

inline int TableBits(size_t n)
{
    int bits = 1;
    while ((size_t(1) << bits) < n && bits < 8)
        ++bits;
    return bits;
}

inline void Word(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

inline void Table(QByteArray &out, const std::vector<QRgb> &table, int bits)
{
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = i < int(table.size()) ? table[size_t(i)] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
}

// LZW code stream of the indices, packed into sub-blocks with the terminator.
inline QByteArray Lzw(const std::vector<unsigned char> &data, int m, int leadingClears = 1)
{
    const int clear = 1 << m, end = clear + 1;
    std::vector<short> dict(size_t(4096) * 256, -1);
    QByteArray bytes;
    unsigned bitBuf = 0;
    int bitCount = 0;
    int codeSize = m + 1, next = clear + 2;
    auto put = [&](int code) {
        bitBuf |= unsigned(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            bytes.append(char(bitBuf & 0xFF));
            bitBuf >>= 8;
            bitCount -= 8;
        }
    };
    auto reset = [&]() {
        std::fill(dict.begin(), dict.end(), short(-1));
        codeSize = m + 1;
        next = clear + 2;
    };
    for (int i = 0; i < leadingClears; ++i)
        put(clear);
    if (!data.empty()) {
        int prefix = data[0];
        for (size_t i = 1; i < data.size(); ++i) {
            const int k = data[i];
            const short found = dict[size_t(prefix) * 256 + size_t(k)];
            if (found >= 0) {
                prefix = found;
                continue;
            }
            put(prefix);
            if (next < 4096) {
                dict[size_t(prefix) * 256 + size_t(k)] = short(next++);
                if (next > (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            } else {
                put(clear);
                reset();
            }
            prefix = k;
        }
        put(prefix);
    }
    put(end);
    if (bitCount > 0)
        bytes.append(char(bitBuf & 0xFF));
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); i += 255) {
        const qsizetype n = qMin<qsizetype>(255, bytes.size() - i);
        out.append(char(n));
        out.append(bytes.mid(i, n));
    }
    out.append('\0');
    return out;
}

// Row order of an interlaced picture.
inline std::vector<int> InterlaceRows(int height)
{
    std::vector<int> rows;
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < height; y += step[p])
            rows.push_back(y);
    return rows;
}

inline QByteArray FrameBytes(const Frame &f, int globalBits)
{
    QByteArray out;
    if (f.control) {
        out.append("\x21\xF9\x04", 3);
        out.append(char((f.disposal << 2) | (f.transparentIndex >= 0 ? 1 : 0)));
        Word(out, f.delay);
        out.append(char(f.transparentIndex >= 0 ? f.transparentIndex : 0));
        out.append('\0');
    }
    out.append(char(0x2C));
    Word(out, f.left);
    Word(out, f.top);
    Word(out, f.width);
    Word(out, f.height);
    int bits = globalBits;
    unsigned char packed = f.interlaced ? 0x40 : 0;
    if (!f.localTable.empty()) {
        bits = TableBits(f.localTable.size());
        packed |= 0x80 | (bits - 1);
    }
    out.append(char(packed));
    if (!f.localTable.empty())
        Table(out, f.localTable, bits);
    const int m = f.minCodeSize ? f.minCodeSize : qMax(2, bits);
    out.append(char(m));
    std::vector<unsigned char> data;
    if (f.interlaced) {
        for (int y : InterlaceRows(f.height))
            data.insert(data.end(), f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
    } else
        data = f.pixels;
    out.append(Lzw(data, m, f.leadingClears));
    return out;
}

inline QByteArray Write(const Picture &p)
{
    QByteArray out(p.gif89 ? "GIF89a" : "GIF87a");
    Word(out, p.width);
    Word(out, p.height);
    const int bits = p.globalTable.empty() ? 0 : TableBits(p.globalTable.size());
    out.append(char(p.globalTable.empty() ? 0 : (0x80 | (bits - 1))));
    out.append('\0');
    out.append('\0');
    if (bits)
        Table(out, p.globalTable, bits);
    if (p.loopCount >= 0) {
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        Word(out, p.loopCount);
        out.append('\0');
    }
    for (const Frame &f : p.frames)
        out.append(FrameBytes(f, bits ? bits : 1));
    out.append(char(0x3B));
    return out;
}

// A one-frame picture of the given indices over the table.
inline QByteArray Still(int w, int h, const std::vector<unsigned char> &pixels, const std::vector<QRgb> &table)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.globalTable = table;
    Frame f;
    f.width = w;
    f.height = h;
    f.pixels = pixels;
    f.control = false;
    p.frames.push_back(f);
    return Write(p);
}

} // namespace gifwriter
