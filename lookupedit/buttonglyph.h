#pragma once
// The glyph side of the speed button: TCeButtonGlyph turns each button state's
// image into a slot of a TGlyphList, shared per image size through the one
// process-wide TGlyphCache, and lays out and draws glyph, caption and the
// drop-down mark.
#include "platform/widgets/canvas.h"
#include "platform/widgets/imagelist.h"

#include <functional>
#include <memory>
#include <vector>

// Button states; bsInactive is a painting state only (a flat button with the
// mouse outside).
enum TCeButtonState : uint8_t { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3, bsInactive = 4 };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
enum TPopupAlignment { paLeft, paRight, paCenter };
enum TCeDropDownMenuPos { dmpBottom, dmpRight };

class TGlyphList : public TImageList
{
public:
    TGlyphList(int width, int height) : TImageList(width, height) {}
    int ReserveSlot();
    int StoreImage(const QImage &image, const QImage &mask);
    int AddKeyed(const QImage &image, TColor keyColor);
    void FreeSlot(int slot);
    int UsedCount() const { return m_usedCount; }

private:
    std::vector<bool> m_used;
    int m_usedCount = 0;
};

class TGlyphCache
{
public:
    TGlyphList *ListForSize(int width, int height);
    void ReleaseList(TGlyphList *list);
    bool HasNoLists() const { return m_lists.empty(); }
    int ListCount() const { return int(m_lists.size()); }

    // The one cache of the process (null while none exists).
    static TGlyphCache *Instance();

private:
    std::vector<std::unique_ptr<TGlyphList>> m_lists;
};

struct TGlyphLayout
{
    TPoint GlyphPos;
    TRect CaptionRect;
};

class TCeButtonGlyph
{
public:
    TCeButtonGlyph();
    ~TCeButtonGlyph();
    TCeButtonGlyph(const TCeButtonGlyph &) = delete;
    TCeButtonGlyph &operator=(const TCeButtonGlyph &) = delete;

    const QImage &Glyph() const { return m_source; }
    void SetGlyph(const QImage &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int n);
    TColor TransparentColor() const { return m_transparentColor; }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a) { m_alignment = a; changed(); }
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on) { m_wordWrap = on; changed(); }
    std::function<void()> OnChange;

    // The slot of a state's image, built on demand; -1 without a glyph.
    int CachedGlyphImage(TCeButtonState state);
    void ReleaseImages();
    TGlyphList *GlyphList() const { return m_glyphList; }
    // The grey of a colour for the inactive image.
    COLORREF GreyColour(COLORREF colour) const;

    TGlyphLayout ComputeLayout(const TCanvas &canvas, const TRect &client, unsigned textFlags, bool markDropDown,
                               int spacing, int margin, TButtonLayout layout, QString &caption) const;
    TRect Render(TCanvas &canvas, const TRect &client, TCeButtonState state, bool markDropDown, int spacing,
                 int margin, TButtonLayout layout, const QString &caption, unsigned textFlags);
    QString FitCaption(const TCanvas &canvas, const QString &caption, int maxWidth) const;

private:
    void changed() { if (OnChange) OnChange(); }
    TSize DrawOwnGlyph(TCanvas &canvas, int x, int y, TCeButtonState state);
    void DrawCaption(TCanvas &canvas, const QString &caption, unsigned textFlags, TCeButtonState state,
                     const TRect &r);
    void DrawMenuMark(TCanvas &canvas, int x, int y, TCeButtonState state);
    void SourceChanged();

    QImage m_source;
    TGlyphList *m_glyphList = nullptr;
    int m_slots[5] = {-1, -1, -1, -1, -1};
    TColor m_transparentColor = clFuchsia;
    int m_numGlyphs = 1;
    TAlignment m_alignment = taCenter;
    bool m_wordWrap = false;
};

// Seven pixels wide, four high: the drop-down mark with its top row at y - 1.
void DrawMenuMarkShape(TCanvas &canvas, int x, int y, TColor colour);
