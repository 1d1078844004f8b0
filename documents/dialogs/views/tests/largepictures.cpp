// Large pictures for the preview's tests (largepictures.h).
#include "largepictures.h"

#include <QFile>
#include <cstdio>
#include <vector>
#include <jpeglib.h>
#include <zlib.h>

namespace {

// A diagonal colour gradient: something for the encoders to work on.
void fillRow(std::vector<unsigned char> &row, int width, int y)
{
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 3] = static_cast<unsigned char>(x >> 5);
        row[size_t(x) * 3 + 1] = static_cast<unsigned char>(y >> 5);
        row[size_t(x) * 3 + 2] = static_cast<unsigned char>((x + y) >> 6);
    }
}

void putBigEndian(QByteArray &out, quint32 v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

bool writeChunk(QFile &file, const char *type, const QByteArray &data)
{
    QByteArray chunk;
    putBigEndian(chunk, quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    putBigEndian(chunk, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return file.write(chunk) == chunk.size();
}

} // namespace

bool writeLargeJpeg(const QString &fileName, int width, int height)
{
    FILE *out = std::fopen(QFile::encodeName(fileName).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 60, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        fillRow(row, width, y);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

bool writeLargePng(const QString &fileName, int width, int height)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write("\x89PNG\r\n\x1a\n", 8) != 8)
        return false;
    QByteArray header;
    putBigEndian(header, quint32(width));
    putBigEndian(header, quint32(height));
    header += char(8);   // bits per channel
    header += char(2);   // RGB
    header += QByteArray(3, '\0');
    if (!writeChunk(file, "IHDR", header))
        return false;
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return false;
    std::vector<unsigned char> row(size_t(width) * 3 + 1);
    std::vector<unsigned char> packed(1 << 20);
    bool ok = true;
    for (int y = 0; y <= height && ok; ++y) {
        const bool last = y == height;
        if (!last) {
            row[0] = 0;   // no filter
            std::vector<unsigned char> pixels(size_t(width) * 3);
            fillRow(pixels, width, y);
            std::copy(pixels.begin(), pixels.end(), row.begin() + 1);
        }
        z.next_in = last ? nullptr : row.data();
        z.avail_in = last ? 0 : uInt(row.size());
        int result = Z_OK;
        do {
            z.next_out = packed.data();
            z.avail_out = uInt(packed.size());
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const qsizetype made = qsizetype(packed.size() - z.avail_out);
            if (made > 0)
                ok = ok && writeChunk(file, "IDAT", QByteArray(reinterpret_cast<const char *>(packed.data()), made));
        } while (ok && (z.avail_out == 0 || (last && result != Z_STREAM_END)));
    }
    deflateEnd(&z);
    return ok && writeChunk(file, "IEND", {});
}
