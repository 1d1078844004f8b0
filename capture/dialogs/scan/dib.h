#pragma once
// Device-independent bitmaps: a memory block holding a bitmap info header
// (the 40-byte one, or the 12-byte core header and the longer ones of files),
// the colour table and the bottom-up rows, each padded to 32 bits; and the
// ".bmp" files that are the same block behind a 14-byte file header.
#include <QImage>
#include <QString>
#include <QVector>

using HDIB = unsigned char *;

// A zero-filled block of that many bytes; nullptr when it cannot be had.
HDIB DibAlloc(qint64 bytes);
// A block with a 40-byte header for an uncompressed bitmap of that size and
// depth (1, 8 or 24 bits); 1 bit gets white and black, 8 bits the grey ramp.
HDIB DibCreate(int width, int height, int bitsPerPixel);
void DibFree(HDIB dib);
// The block's size in bytes (0 for nullptr).
qint64 DibSize(HDIB dib);

// Whether the header, the colour table and the rows fit into the block and
// describe a bitmap this unit can draw or write.
bool DibValid(HDIB dib);

int DibHeaderSize(HDIB dib);
int DibWidth(HDIB dib);
int DibHeight(HDIB dib);   // rows, also of a top-down bitmap
int DibDepth(HDIB dib);
int DibNumColors(HDIB dib);
qint64 DibRowBytes(int width, int bitsPerPixel);
// The first byte of the rows (after the header and the colour table).
unsigned char *DibBits(HDIB dib);
// The colour table, or 256 entries of a built-in table when it has none.
QVector<QRgb> DibCreatePalette(HDIB dib);

// The bitmap as a picture of its size (a null image when it cannot be drawn).
QImage DibToImage(HDIB dib);

// Writes a ".bmp" file (empty name: the save dialog asks; ".bmp" is added to
// a name without extension). The file appears whole or not at all. 0 written,
// -1 dialog cancelled, -2 file not created, -3 bitmap not readable, -4 write failed.
int DibWriteToFile(HDIB dib, const QString &fileName);
// The bytes of the ".bmp" file of a bitmap: 0, or -3 when it is not readable.
int DibFileBytes(HDIB dib, QByteArray &bytes);
// Reads a ".bmp" file (empty name: the open dialog asks) into a new block;
// nullptr when it is missing, unreadable or no bitmap this unit can draw.
HDIB DibReadFromFile(const QString &fileName);
// The same on the bytes of a file.
HDIB DibFromFileBytes(const QByteArray &bytes);
