#include "htmlview/imagecache.h"

#include "htmlview/htmlsupport.h"

#include <QFileInfo>
#include <algorithm>

TBitmapItem::TBitmapItem(QImage image, QImage mask, TransparencyKind transp)
    : Transp(transp), MImage(std::move(image)), Mask(std::move(mask))
{
}

TBitmapItem::TBitmapItem(std::unique_ptr<TGIFImage> gif, TransparencyKind transp)
    : Transp(transp), Gif(std::move(gif))
{
}

bool TStringBitmapList::Find(const QString &Key, int &Index) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Key,
                               [](const Entry &e, const QString &k) { return e.key < k; });
    Index = int(it - m_entries.begin());
    return it != m_entries.end() && it->key == Key;
}

int TStringBitmapList::IndexOf(const QString &Key) const
{
    int i;
    return Find(Key, i) ? i : -1;
}

int TStringBitmapList::AddObject(const QString &Key, std::unique_ptr<TBitmapItem> Item)
{
    int i;
    if (!Find(Key, i))
        m_entries.insert(m_entries.begin() + i, Entry{Key, std::move(Item)});
    if (TBitmapItem *item = m_entries[size_t(i)].item.get())
        ++item->UsageCount;
    return i;
}

void TStringBitmapList::ReleaseUse(const QString &Key)
{
    int i;
    if (Find(Key, i) && m_entries[size_t(i)].item)
        --m_entries[size_t(i)].item->UsageCount;
}

void TStringBitmapList::SetMaxAge(int N)
{
    for (int i = Count() - 1; i >= 0; --i) {
        const TBitmapItem *item = Item(i);
        if (item && item->AccessCount > N && item->UsageCount <= 0)
            Delete(i);
    }
    m_maxAge = N;
}

TBitmapItem *TStringBitmapList::TakeImage(int Index)
{
    TBitmapItem *item = Item(Index);
    item->AccessCount = 0;
    ++item->UsageCount;
    return item;
}

void TStringBitmapList::AgeEntries()
{
    for (int i = Count() - 1; i >= 0; --i) {
        TBitmapItem *item = Item(i);
        if (!item)
            continue;
        ++item->AccessCount;
        if (item->AccessCount > m_maxAge && item->UsageCount < 1)
            Delete(i);
    }
}

void TStringBitmapList::DropUnused()
{
    for (int i = Count() - 1; i >= 0; --i)
        if (Item(i) && Item(i)->UsageCount < 1)
            Delete(i);
}

void TStringBitmapList::Clear() { m_entries.clear(); }

QString ImageCacheKey(const QString &Name)
{
    const QString name = TrimSpaces(Name);
    const QFileInfo info(name);
    if (!name.isEmpty() && info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    return name;
}

TStringBitmapList &ImageCache()
{
    static TStringBitmapList cache;
    return cache;
}

QBuffer *PendingImageStream()
{
    static QBuffer stream;
    return &stream;
}

// The 16-colour stock palette of the small pictures.
static QList<QRgb> SixteenColours()
{
    return {qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// Draws a 16 x 16 picture from rows of palette digits (hex, "." for white).
static QImage FromRows(const char *const rows[16])
{
    QImage img(16, 16, QImage::Format_Indexed8);
    img.setColorTable(SixteenColours());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const char c = rows[y][x];
            img.setPixel(x, y, c == '.' ? 15 : (c <= '9' ? c - '0' : c - 'a' + 10));
        }
    return img;
}

static const char *const PictureFrame[16] = {
    "8888888888888888", "8..............0", "8..............0", "8...........a..0",
    "8..........aaa.0", "8...........a..0", "8..............0", "8....2.........0",
    "8...222........0", "8..22222....2..0", "8.2222222..222.0", "8222222222222220",
    "8222222222222220", "8222222222222220", "8..............0", "8000000000000000"};

static const char *const BrokenPicture[16] = {
    "8888888888......", "8........8......", "8..9....9.8.....", "8...9..9..8.....",
    "8....99...8.....", "8....99....8....", "8...9..9...8....", "8..9....9...8...",
    "8...........8888", "8..............0", "8..............0", "8...222........0",
    "8..22222....2..0", "822222222.22222.", "8222222222222220", "8000000000000000"};

const QImage &PlaceholderImage()
{
    static const QImage img = FromRows(PictureFrame);
    return img;
}

const QImage &BrokenImage()
{
    static const QImage img = FromRows(BrokenPicture);
    return img;
}

const QImage &BrokenImageMask()
{
    static const QImage mask = [] {
        QImage m(16, 16, QImage::Format_Mono);
        m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        m.fill(0);
        // The torn-off corner is transparent: white cells right of the outline.
        for (int y = 0; y < 16; ++y) {
            const char *row = BrokenPicture[y];
            int last = 15;
            while (last >= 0 && row[last] == '.')
                --last;
            for (int x = last + 1; x < 16; ++x)
                m.setPixel(x, y, 1);
        }
        return m;
    }();
    return mask;
}
