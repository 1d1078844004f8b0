#pragma once
// TImageList: images of one size with transparency, taken from bitmaps with a
// mask colour (or a mask bitmap), drawn with the classic styles: normal over a
// background colour, transparent, blended 25 % / 50 % with a colour (focus /
// selected), as the mask only, or greyed for disabled items.
#include "platform/widgets/canvas.h"
#include <QImage>
#include <functional>
#include <vector>

// A colour for the image-list calls: clNone gives CLR_NONE, clDefault CLR_DEFAULT,
// any other colour its RGB value.
COLORREF ColorToImageListColor(TColor color);

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

class TImageList;

// A watcher of one image list: told when its images change and when the list
// goes away. A link registered with a list unregisters itself when it is
// destroyed first; a list being destroyed tells its links and lets go of them.
class TChangeLink
{
public:
    TChangeLink() = default;
    ~TChangeLink();
    TChangeLink(const TChangeLink &) = delete;
    TChangeLink &operator=(const TChangeLink &) = delete;

    // The list the link is registered with, or none.
    TImageList *Sender() const { return m_sender; }
    std::function<void(TImageList &Sender)> OnChange;
    // The list is being destroyed; Sender() is already none when this runs.
    std::function<void(TImageList &Sender)> OnFree;

private:
    friend class TImageList;
    TImageList *m_sender = nullptr;
};

class TImageList
{
public:
    explicit TImageList(int width = 16, int height = 16);
    ~TImageList();
    TImageList(const TImageList &) = delete;
    TImageList &operator=(const TImageList &) = delete;

    // Change links: a link is on at most one list; registering it here takes
    // it off its former list. Every change of size or images tells the links.
    void RegisterChanges(TChangeLink *link);
    void UnRegisterChanges(TChangeLink *link);
    // Tells the links now (unless inside BeginUpdate / EndUpdate, which tells
    // them once at the end when something changed).
    void Change();
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Changing the size clears the list.
    void SetSize(int width, int height);
    int Count() const { return int(m_images.size()); }
    // The list has no images to draw from until it was given a size.
    bool HandleAllocated() const { return m_width > 0 && m_height > 0; }

    // Adds a bitmap; one wider than the list is split into several images. A
    // mask marks transparent pixels in white; without one, the image's alpha
    // counts. Returns the index of the first image added, -1 on failure.
    int Add(const QImage &image, const QImage &mask = QImage());
    // Pixels of the mask colour become transparent; clDefault takes the colour of
    // the bottom-left pixel.
    int AddMasked(const QImage &image, TColor maskColor);
    // Adds one image that is made on its first use (drawn, or asked for by
    // Image or Mask), so that a list of many pictures decodes only those
    // shown. The made image is fitted as Add fits the first part of a bitmap;
    // a null one becomes a transparent image. Returns the index; -1 when the
    // list has no size.
    int AddLater(std::function<QImage()> make);
    void Replace(int index, const QImage &image, const QImage &mask = QImage());
    void Delete(int index);
    void Clear();
    // The image with transparency (ARGB32); a null image for a bad index.
    QImage Image(int index) const;
    // The mask: black where the image is, white where it is transparent.
    QImage Mask(int index) const;

    TColor BkColor() const { return m_bkColor; }
    void SetBkColor(TColor c) { m_bkColor = c; }
    TColor BlendColor() const { return m_blendColor; }
    void SetBlendColor(TColor c) { m_blendColor = c; }
    TDrawingStyle DrawingStyle() const { return m_drawingStyle; }
    void SetDrawingStyle(TDrawingStyle s) { m_drawingStyle = s; }
    TImageType ImageType() const { return m_imageType; }
    void SetImageType(TImageType t) { m_imageType = t; }

    // Draws with the list's own style, background and blend colours; greyed when
    // not enabled. Nothing for a bad index.
    void Draw(TCanvas &canvas, int x, int y, int index, bool enabled = true) const;
    // The classic ImageList_DrawEx: bk is a colour, CLR_NONE (transparent) or
    // CLR_DEFAULT (the list's BkColor); fg the blend colour, CLR_NONE (no blend)
    // or CLR_DEFAULT (the highlight colour); style ILD_xxx.
    void DrawEx(TCanvas &canvas, int x, int y, int index, COLORREF bk, COLORREF fg, unsigned style) const;

private:
    int m_width, m_height;
    std::vector<TChangeLink *> m_links;
    int m_updateCount = 0;
    bool m_changed = false;
    // The image at an index, made now when it was added for later.
    const QImage &imageAt(int index) const;

    mutable std::vector<QImage> m_images;   // ARGB32, m_width x m_height
    // Beside each image, what makes it when it was added for later (empty
    // once made, and for images added at once).
    mutable std::vector<std::function<QImage()>> m_makers;
    TColor m_bkColor = clNone;
    TColor m_blendColor = clNone;
    TDrawingStyle m_drawingStyle = dsNormal;
    TImageType m_imageType = itImage;
};
