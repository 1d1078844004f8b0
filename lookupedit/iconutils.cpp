#include "lookupedit/iconutils.h"
#include "platform/widgets/metrics.h"

#include <QBitmap>
#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtEndian>

namespace {

quint16 word(const QByteArray &d, qsizetype at) { return qFromLittleEndian<quint16>(d.constData() + at); }
quint32 dword(const QByteArray &d, qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); }

// A 32 x 32 monochrome cursor from a list of filled rectangles.
QCursor monoCursor(const std::vector<QRect> &parts, int hotX, int hotY)
{
    QBitmap shape(32, 32), mask(32, 32);
    shape.fill(Qt::color0);
    mask.fill(Qt::color0);
    QPainter ps(&shape), pm(&mask);
    for (const QRect &r : parts) {
        pm.fillRect(r.adjusted(-1, -1, 1, 1), Qt::color1);   // white outline
        ps.fillRect(r, Qt::color1);                          // black inside
    }
    ps.end();
    pm.end();
    return QCursor(shape, mask, hotX, hotY);
}

} // namespace

void RegisterCeCursors()
{
    if (HasScreenCursor(crCeHand) && HasScreenCursor(crCeDrag))
        return;
    // A hand pointing upwards, the fingertip at (6, 16).
    SetScreenCursor(crCeHand, monoCursor({QRect(5, 16, 3, 8), QRect(8, 20, 3, 4), QRect(11, 21, 3, 3),
                                          QRect(14, 22, 3, 2), QRect(5, 24, 12, 6)},
                                         6, 16));
    // A closed, grabbing hand around (15, 16).
    SetScreenCursor(crCeDrag, monoCursor({QRect(9, 12, 3, 3), QRect(12, 11, 3, 3), QRect(15, 11, 3, 3),
                                          QRect(18, 12, 3, 3), QRect(8, 14, 14, 10), QRect(10, 24, 10, 3)},
                                         15, 16));
}

QString IconClipboardFormat() { return QStringLiteral("image/x-icon"); }

int RowBytes(int bits) { return ((bits + 31) / 32) * 4; }

int PaletteEntryCount(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

TSize QueryIconSize(const QImage &icon)
{
    if (icon.isNull())
        return TSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    return TSize(icon.width(), icon.height());
}

int IconScreenColors(int planesTimesBits)
{
    if (planesTimesBits == 24)
        return 0;
    return int((1u << (unsigned(planesTimesBits) % 32u)) & 0xFFFFu);
}

int ChooseIconEntry(const QList<TIconDirEntry> &entries, int screenColors)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].ColorCount == screenColors)
            return i;
    int candidate = -1, remembered = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (candidate < 0) {
            if (entries[i].ColorCount <= screenColors) {
                candidate = i;
                remembered = entries[i].ColorCount;
            }
        } else if (entries[i].ColorCount > remembered) {
            candidate = i;
            remembered = entries[i].ColorCount;
        }
    }
    return candidate < 0 ? 0 : candidate;
}

QImage StandardApplicationIcon()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(QRect(2, 4, 28, 24), QColor(0, 0, 0));
    p.fillRect(QRect(3, 5, 26, 22), QColor(255, 255, 255));
    p.fillRect(QRect(3, 5, 26, 5), QColor(0, 0, 128));
    p.end();
    return img;
}

QImage IconAtNaturalSize(const QByteArray &iconFile, int screenBits)
{
    if (iconFile.size() < 6)
        return StandardApplicationIcon();
    const int type = word(iconFile, 2), count = word(iconFile, 4);
    if (type == 0)
        return StandardApplicationIcon();
    if (type != 1) {
        const QImage whole = QImage::fromData(iconFile);
        return whole.isNull() ? StandardApplicationIcon() : whole;
    }
    // The directory must lie inside the data, each image too.
    if (count < 1 || 6 + qsizetype(count) * 16 > iconFile.size())
        return StandardApplicationIcon();
    QList<TIconDirEntry> entries;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + qsizetype(i) * 16;
        TIconDirEntry e;
        e.Width = quint8(iconFile[at]);
        e.Height = quint8(iconFile[at + 1]);
        e.ColorCount = word(iconFile, at + 2);
        e.Planes = word(iconFile, at + 4);
        e.BitCount = word(iconFile, at + 6);
        e.BytesInRes = dword(iconFile, at + 8);
        e.ImageOffset = dword(iconFile, at + 12);
        entries << e;
    }
    if (screenBits < 0) {
        const QScreen *s = QGuiApplication::primaryScreen();
        screenBits = s ? s->depth() : 24;
    }
    const int chosen = ChooseIconEntry(entries, IconScreenColors(screenBits));
    const TIconDirEntry &e = entries[chosen];
    if (e.BytesInRes < 40 || e.ImageOffset < 6 + quint32(count) * 16
        || quint64(e.ImageOffset) + e.BytesInRes > quint64(iconFile.size()))
        return StandardApplicationIcon();
    // The chosen entry alone as a one-image icon file, decoded by Qt.
    QByteArray one(22, '\0');
    qToLittleEndian<quint16>(1, one.data() + 2);
    qToLittleEndian<quint16>(1, one.data() + 4);
    one.replace(6, 16, iconFile.mid(6 + qsizetype(chosen) * 16, 16));
    qToLittleEndian<quint32>(22, one.data() + 18);
    one += iconFile.mid(e.ImageOffset, e.BytesInRes);
    QImage img = QImage::fromData(one, "ICO");
    if (img.isNull())
        img = QImage::fromData(iconFile.mid(e.ImageOffset, e.BytesInRes));   // PNG entries
    return img.isNull() ? StandardApplicationIcon() : img;
}
