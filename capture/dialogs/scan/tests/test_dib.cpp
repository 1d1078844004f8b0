// Bitmaps in memory and as ".bmp" files: offsets from the real header,
// impossible headers refused, files read back by ImageMagick, a full disk.
#include "capture/dialogs/scan/dib.h"
#include "capture/dialogs/scan/tests/scantestdevice.h"
#include "platform/db/tests/smalldisk.h"
#include "tests/testfiles.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A block with the given header size (12 or 40), depth, used colours and
// compression, filled with a pattern.
HDIB makeDib(int headerSize, int width, int height, int bits, int used = 0, quint32 compression = 0)
{
    const int colours = bits <= 8 ? (used ? used : 1 << bits) : used;
    const int entry = headerSize == 12 ? 3 : 4;
    const int masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const qint64 image = DibRowBytes(width, bits) * height;
    HDIB dib = DibAlloc(headerSize + masks + qint64(colours) * entry + image);
    qToLittleEndian<quint32>(quint32(headerSize), dib);
    if (headerSize == 12) {
        qToLittleEndian<quint16>(quint16(width), dib + 4);
        qToLittleEndian<quint16>(quint16(height), dib + 6);
        qToLittleEndian<quint16>(1, dib + 8);
        qToLittleEndian<quint16>(quint16(bits), dib + 10);
    } else {
        qToLittleEndian<qint32>(width, dib + 4);
        qToLittleEndian<qint32>(height, dib + 8);
        qToLittleEndian<quint16>(1, dib + 12);
        qToLittleEndian<quint16>(quint16(bits), dib + 14);
        qToLittleEndian<quint32>(compression, dib + 16);
        qToLittleEndian<quint32>(quint32(used), dib + 32);
        if (masks) {
            qToLittleEndian<quint32>(0xFF0000, dib + 40);
            qToLittleEndian<quint32>(0x00FF00, dib + 44);
            qToLittleEndian<quint32>(0x0000FF, dib + 48);
        }
    }
    unsigned char *table = dib + headerSize + masks;
    for (int i = 0; i < colours; ++i)
        for (int c = 0; c < 3; ++c)
            table[i * entry + c] = quint8(i * 255 / qMax(1, colours - 1));
    unsigned char *bits0 = table + colours * entry;
    for (qint64 i = 0; i < image; ++i)
        bits0[i] = quint8(bits == 8 ? (i * 7) % colours : i * 7);
    return dib;
}

QByteArray bmpFile(const QByteArray &dibBytes, quint32 offset)
{
    QByteArray f(14, '\0');
    f[0] = 'B';
    f[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + dibBytes.size()), f.data() + 2);
    qToLittleEndian<quint32>(offset, f.data() + 10);
    return f + dibBytes;
}

} // namespace

TEST(DibFiles, TheRowsStandWhereTheRealHeaderEndsAndImageMagickReadsTheFile)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        int headerSize, bits, used;
        quint32 compression;
        quint32 offset;
    } cases[] = {
        {"24 bits", 40, 24, 0, 0, 54},
        {"8 bits without a used-colours count", 40, 8, 0, 0, 1078},
        {"8 bits with 16 used colours", 40, 8, 16, 0, 118},
        {"1 bit", 40, 1, 0, 0, 62},
        {"core header, 8 bits", 12, 8, 0, 0, 14 + 12 + 768},
        {"32 bits with colour masks", 40, 32, 0, 3, 14 + 40 + 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HDIB dib = makeDib(c.headerSize, 5, 3, c.bits, c.used, c.compression);
        const QString file = dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'_'));
        ASSERT_EQ(DibWriteToFile(dib, file), 0);
        const QByteArray bytes = readFile(file + QStringLiteral(".bmp"));   // the extension is added
        ASSERT_GE(bytes.size(), 14);
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 10), c.offset);
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(bytes.size()));
        EXPECT_EQ(bytes.mid(14), QByteArray(reinterpret_cast<const char *>(dib), bytes.size() - 14));
        // ImageMagick reads the file as a picture of that size.
        const QString seen = identifyPicture(file + QStringLiteral(".bmp"));
        EXPECT_TRUE(seen.startsWith(QStringLiteral("5x3 "))) << seen.toStdString();
        // Read back, the same block.
        HDIB back = DibReadFromFile(file + QStringLiteral(".bmp"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(back), DibSize(back)),
                  QByteArray(reinterpret_cast<const char *>(dib), DibSize(back)));
        EXPECT_EQ(DibToImage(back), DibToImage(dib));
        DibFree(back);
        DibFree(dib);
    }
}

TEST(DibFiles, RowsBehindAGapAfterTheColourTableAreReadFromTheFilesOffset)
{
    HDIB dib = makeDib(40, 4, 2, 24);
    const QByteArray block(reinterpret_cast<const char *>(dib), DibSize(dib));
    // 6 bytes of another writer's padding between the header and the rows.
    const QByteArray gapped = block.left(40) + QByteArray(6, '\x55') + block.mid(40);
    HDIB back = DibFromFileBytes(bmpFile(gapped, 14 + 40 + 6));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(DibToImage(back), DibToImage(dib));
    DibFree(back);
    DibFree(dib);
}

TEST(DibFiles, ImpossibleHeadersAreRefused)
{
    HDIB good = makeDib(40, 4, 2, 8);
    const QByteArray block(reinterpret_cast<const char *>(good), DibSize(good));
    DibFree(good);
    const auto patched = [&](int at, quint32 value, int width = 4) {
        QByteArray b = block;
        if (width == 4)
            qToLittleEndian<quint32>(value, b.data() + at);
        else
            qToLittleEndian<quint16>(quint16(value), b.data() + at);
        return bmpFile(b, 14 + 40 + 1024);
    };
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"no BM", QByteArray("XY") + bmpFile(block, 1078).mid(2)},
        {"empty", QByteArray()},
        {"file header only", bmpFile(QByteArray(), 14)},
        {"header size 1,000,000", patched(0, 1000000)},
        {"header size 20", patched(0, 20)},
        {"width 0", patched(4, 0)},
        {"negative width", patched(4, quint32(-4))},
        {"height 0", patched(8, 0)},
        {"height of 2^31", patched(8, 0x80000000u)},
        {"7 bits per pixel", patched(14, 7, 2)},
        {"2 planes", patched(12, 2, 2)},
        {"300 used colours at 8 bits", patched(32, 300)},
        {"run-length compressed", patched(16, 1)},
        {"rows past the end", patched(8, 5000)},
        {"offset before the colour table", bmpFile(block, 14 + 40)},
        {"offset past the end", bmpFile(block, 100000)},
        {"rows cut off", bmpFile(block.left(block.size() - 1), 1078)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HDIB dib = DibFromFileBytes(c.file);
        EXPECT_EQ(dib, nullptr);
        DibFree(dib);
    }
    EXPECT_EQ(DibReadFromFile(QStringLiteral("/nonexistent/page.bmp")), nullptr);
    // A block whose header lies about its rows is not written either.
    HDIB liar = makeDib(40, 4, 2, 24);
    qToLittleEndian<qint32>(4000, liar + 8);
    QTemporaryDir dir;
    EXPECT_EQ(DibWriteToFile(liar, dir.filePath(QStringLiteral("liar.bmp"))), -3);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("liar.bmp"))));
    DibFree(liar);
    EXPECT_EQ(DibWriteToFile(nullptr, dir.filePath(QStringLiteral("none.bmp"))), -3);
}

TEST(DibFiles, AFullDiskOrAMissingFolderLeavesNoPartFile)
{
    HDIB dib = makeDib(40, 300, 300, 24);   // 270 KB
    EXPECT_EQ(DibWriteToFile(dib, QStringLiteral("/nonexistent/folder/page.bmp")), -2);
    TSmallDisk disk(128);
    if (!disk.ok()) {
        DibFree(dib);
        GTEST_SKIP() << disk.skipReason().toStdString();
    }
    EXPECT_EQ(DibWriteToFile(dib, disk.path() + QStringLiteral("/page.bmp")), -4);
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    DibFree(dib);
}

TEST(DibFiles, APageOfManyMegabytesIsHeldWritableAndReadBack)
{
    // 1500 x 1000 colour pixels: 4.5 MB, held in a block of the system's own.
    HDIB dib = DibCreate(1500, 1000, 24);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DibSize(dib), 40 + DibRowBytes(1500, 24) * 1000);
    unsigned char *top = DibBits(dib) + DibRowBytes(1500, 24) * 999;   // the top row comes last
    top[3 * 1499] = 0xFF;                                             // blue of the top right pixel
    const QImage image = DibToImage(dib);
    EXPECT_EQ(image.pixel(1499, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 999), qRgb(0, 0, 0));
    QTemporaryDir dir;
    ASSERT_EQ(DibWriteToFile(dib, dir.filePath(QStringLiteral("large.bmp"))), 0);
    HDIB back = DibReadFromFile(dir.filePath(QStringLiteral("large.bmp")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(DibToImage(back), image);
    DibFree(back);
    DibFree(dib);
}

TEST(DibFiles, AStatedImageSizeThatIsWrongDoesNotDecideWhatIsWritten)
{
    QTemporaryDir dir;
    for (const quint32 stated : {0u, 5u, 0x40000008u}) {
        SCOPED_TRACE(stated);
        HDIB dib = makeDib(40, 3, 2, 8);
        qToLittleEndian<quint32>(stated, dib + 20);
        const QString file = dir.filePath(QStringLiteral("stated%1.bmp").arg(stated));
        ASSERT_EQ(DibWriteToFile(dib, file), 0);
        EXPECT_EQ(QFileInfo(file).size(), 1078 + 2 * 4);
        HDIB back = DibReadFromFile(file);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(DibToImage(back), DibToImage(dib));
        DibFree(back);
        DibFree(dib);
    }
}
