#pragma once
// The process-wide cache of decoded pictures, keyed by the picture's exact
// canonical path (so "a.gif" and "A.GIF" are two pictures), and the stock
// pictures shown for pending, switched-off and broken images.
#include "htmlview/gifimage.h"

#include <QBuffer>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

enum TransparencyKind : uchar {
    NotTransp = 0,   // none
    LLCorner = 1,    // the colour of the lower-left pixel
    TGifTransp = 2,  // from a GIF89 graphic control extension
    TPngTransp = 3,  // from a PNG tRNS chunk
};

class TBitmapItem
{
public:
    TBitmapItem(QImage image, QImage mask, TransparencyKind transp);
    TBitmapItem(std::unique_ptr<TGIFImage> gif, TransparencyKind transp);

    int AccessCount = 0;
    int UsageCount = 0;
    TransparencyKind Transp = NotTransp;
    QImage MImage;                   // a still picture ...
    std::unique_ptr<TGIFImage> Gif;  // ... or an animation
    QImage Mask;                     // Format_Mono, white = transparent; null for none
};

class TStringBitmapList
{
public:
    // Inserts in key order; the item's usage count goes up by one. A key already
    // present keeps its entry (whose usage count goes up) and the new item is freed.
    int AddObject(const QString &Key, std::unique_ptr<TBitmapItem> Item);
    bool Find(const QString &Key, int &Index) const;
    int IndexOf(const QString &Key) const;
    void ReleaseUse(const QString &Key);
    void SetMaxAge(int N);
    TBitmapItem *TakeImage(int Index);
    void AgeEntries();
    void DropUnused();
    void Clear();

    int Count() const { return int(m_entries.size()); }
    const QString &Key(int i) const { return m_entries[size_t(i)].key; }
    TBitmapItem *Item(int i) const { return m_entries[size_t(i)].item.get(); }
    int MaxAge() const { return m_maxAge; }

private:
    struct Entry {
        QString key;
        std::unique_ptr<TBitmapItem> item;
    };
    void Delete(int i) { m_entries.erase(m_entries.begin() + i); }
    std::vector<Entry> m_entries;
    int m_maxAge = 4;
};

// The cache key of a picture: the trimmed name, resolved to the canonical path
// when it names an existing file. Case is kept.
QString ImageCacheKey(const QString &Name);

TStringBitmapList &ImageCache();
// The marker stream an image request hands back for a picture that comes later.
QBuffer *PendingImageStream();
// 16 x 16 pictures of 16 colours.
const QImage &PlaceholderImage();
const QImage &BrokenImage();
const QImage &BrokenImageMask(); // Format_Mono, white = transparent
