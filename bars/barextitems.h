#pragma once
// TuxBarStatic: a caption-only label that cannot be selected or clicked.
// TuxBarLargeButton: a button with a large image and its caption beside,
// above or below it on toolbars; an ordinary button in menus.
#include "bars/barbutton.h"

class TuxBarStatic : public TuxBarItem
{
public:
    using TuxBarItem::TuxBarItem;
    QString ClassName() const override { return QStringLiteral("TuxBarStatic"); }
    bool CanDirectClick() const override { return false; }
    bool CanSelect() const override { return false; }
    bool AcceptsAccelerator(const TuxBarItemLink *) const override { return false; }
};

class TuxBarLargeButton : public TuxBarButton
{
public:
    using TuxBarButton::TuxBarButton;
    QString ClassName() const override { return QStringLiteral("TuxBarLargeButton"); }

    bool AutoGrayScale() const { return m_autoGrayScale; }
    void SetAutoGrayScale(bool v);
    TuxBarGlyphLayout GlyphLayout() const { return m_glyphLayout; }
    void SetGlyphLayout(TuxBarGlyphLayout v);
    int Height() const { return m_height; }
    void SetHeight(int v);
    int Width() const { return m_width; }
    void SetWidth(int v);
    int HotImageIndex() const { return m_hotImageIndex; }
    void SetHotImageIndex(int v);
    int LargeImageIndex() const { return m_largeImageIndex; }
    void SetLargeImageIndex(int v);
    const QImage &LargeGlyph() const { return m_largeGlyph; }
    void SetLargeGlyph(const QImage &v);
    const QImage &HotGlyph() const { return m_hotGlyph; }
    void SetHotGlyph(const QImage &v);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool v);

    bool AcceptsAccelerator(const TuxBarItemLink *link) const override;
    bool HasHotImage() const override { return m_hotImageIndex >= 0; }
    bool HasLargeImage() const override { return m_largeImageIndex >= 0; }
    void HotGlyphChanged() override { layoutChanged(); }
    void LargeGlyphChanged() override { layoutChanged(); }

private:
    // Every notification of the large button rebuilds the bars it stands on.
    void layoutChanged();

    bool m_autoGrayScale = true;
    TuxBarGlyphLayout m_glyphLayout = glTop;
    int m_height = 0;
    int m_width = 0;
    int m_hotImageIndex = -1;
    int m_largeImageIndex = -1;
    QImage m_largeGlyph;
    QImage m_hotGlyph;
    bool m_showCaption = true;
};
