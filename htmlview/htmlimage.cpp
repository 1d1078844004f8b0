#include "htmlview/htmlimage.h"

#include "htmlview/drawhelpers.h"
#include "htmlview/imageloaders.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

QFont AltFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11); // 8 points at 96 dots per inch
    return f;
}

} // namespace

QSize AltTextSize(const QString &Alt)
{
    const QFontMetrics fm(AltFont());
    return QSize(fm.horizontalAdvance(Alt), fm.height());
}

TImageObj::TImageObj(int Position, const TAttributeList &Attributes)
{
    Pos = Position;
    ObjAlign = ABottom;
    for (const auto &a : Attributes) {
        switch (a->Which) {
        case SrcSy: Source = QString::fromUtf8(TrimSpaces(a->Name)); break;
        case AltSy: Alt = QString::fromUtf8(a->Name); break;
        case HeightSy: SpecHeight = qMax(1, a->Value); break;
        case WidthSy:
            if (a->Name.contains('%')) {
                if (a->Value >= 1 && a->Value <= 100) {
                    SpecWidth = a->Value;
                    PercentWidth = true;
                }
            } else
                SpecWidth = qMax(0, a->Value);
            break;
        case AlignSy: {
            const QByteArray v = TrimSpaces(a->Name).toUpper();
            if (v == "TOP")
                ObjAlign = ATop;
            else if (v == "MIDDLE" || v == "ABSMIDDLE" || v == "CENTER")
                ObjAlign = AMiddle;
            else if (v == "LEFT")
                ObjAlign = ALeft;
            else if (v == "RIGHT")
                ObjAlign = ARight;
            break;
        }
        case BorderSy: NoBorder = a->Value == 0; break;
        case TranspSy: Transparent = true; break;
        case IsMapSy: IsMap = true; break;
        case UseMapSy: {
            QString n = QString::fromUtf8(TrimSpaces(a->Name)).toUpper();
            if (n.size() > 1 && n.startsWith(QLatin1Char('#')))
                n.remove(0, 1);
            UsesMap = true;
            MapName = n;
            break;
        }
        case ActiveSy: HoverAnimated = true; break;
        default: break;
        }
    }
    HSpace = Floating() ? 5 : 0;
    VSpace = 0;
    TAttribute *a = nullptr;
    if (Attributes.FindSymbol(HSpaceSy, a))
        HSpace = qMin(40, qAbs(a->Value));
    if (Attributes.FindSymbol(VSpaceSy, a))
        VSpace = qMin(40, qAbs(a->Value));
}

TImageObj::~TImageObj()
{
    if (!CacheKey.isEmpty())
        ImageCache().ReleaseUse(CacheKey);
}

bool TImageObj::IsPlaceholder() const
{
    return (ParentSectionList && !ParentSectionList->ShowImages) || Broken || Delayed || (Image.isNull() && !Animation);
}

void TImageObj::Fetch(TSectionList *List)
{
    Fetched = true;
    if (Source.isEmpty()) {
        Broken = true;
        return;
    }
    if (List->ExpandName && !SourceIsFile)
        Source = List->ExpandName(Source);
    const QString upper = Source.toUpper();
    for (const auto &m : List->MissingImages)
        if (m.first == upper) {
            Delayed = true;
            List->MissingImages.emplace_back(upper, this);
            return;
        }
    TransparencyKind t = Transparent ? LLCorner : NotTransp;
    bool delayed = false, fromCache = false;
    TBitmapItem *item = List->GetImage(Source, t, delayed, fromCache);
    if (delayed) {
        Delayed = true;
        List->MissingImages.emplace_back(upper, this);
        return;
    }
    if (!item) {
        Broken = true;
        return;
    }
    CacheKey = ImageCacheKey(Source);
    Transp = t;
    if (item->Gif) {
        Animation = TGIFImage::Clone(*item->Gif);
        if (HoverAnimated)
            Animation->SetAnimating(false);
        else
            List->AnimList.push_back(this);
    } else {
        Image = item->MImage;
        Mask = item->Mask;
    }
}

void TImageObj::LayOut(TSectionList *List, THtmlMetrics &, int AvailableWidth, TFontObj *Font)
{
    ParentSectionList = List;
    if (List && List->ShowImages && !Fetched)
        Fetch(List);
    if (ImageKnown && !PercentWidth)
        return;
    const bool placeholder = IsPlaceholder();
    QSize natural;
    if (placeholder)
        natural = (Broken ? BrokenImage() : PlaceholderImage()).size();
    else if (Animation)
        natural = QSize(Animation->Width, Animation->Height);
    else
        natural = Image.size();
    int w = natural.width(), h = natural.height();
    bool known = true;
    if (placeholder) {
        if (SpecHeight > 0 && SpecWidth > 0 && !PercentWidth) {
            w = SpecWidth;
            h = SpecHeight;
        } else
            known = false;
        if (PercentWidth)
            w = int(qint64(AvailableWidth) * SpecWidth / 100);
    } else if (PercentWidth) {
        w = int(qint64(AvailableWidth) * SpecWidth / 100);
        h = SpecHeight > 0 ? SpecHeight : natural.height();
        known = false;
    } else if (SpecHeight > 0 && SpecWidth > 0) {
        w = SpecWidth;
        h = SpecHeight;
    } else if (SpecHeight > 0) {
        h = SpecHeight;
        w = natural.height() ? int(qint64(natural.width()) * SpecHeight / natural.height()) : natural.width();
    } else if (SpecWidth > 0) {
        w = SpecWidth;
        h = natural.width() ? int(qint64(natural.height()) * SpecWidth / natural.width()) : natural.height();
    }
    if (!known && placeholder) {
        if (!Alt.isEmpty()) {
            const QSize alt = AltTextSize(Alt);
            w = qMax(w, alt.width() + 2 + 24);
            h = qMax(qMax(h, 24), alt.height());
        } else {
            w = qMax(w, 24);
            h = qMax(h, 24);
        }
    }
    ImageKnown = known;
    HasLinkBorder = Font && !Font->UrlTarget.Url.isEmpty() && !NoBorder;
    ImageWidth = w + (HasLinkBorder ? 2 : 0);
    ImageHeight = h + (HasLinkBorder ? 2 : 0);
}

void TImageObj::Paint(QPainter &Canvas, int X, TFontObj *Font, int LineBaseline, int LineDescent, int TextHeight,
                      int LineTop)
{
    int y;
    switch (ObjAlign) {
    case ATop: y = LineTop; break;
    case AMiddle: y = LineBaseline + LineDescent - TextHeight / 2 - ImageHeight / 2; break;
    case ALeft:
    case ARight: y = LineTop; break;
    default: y = LineBaseline - ImageHeight; break;
    }
    const int yOff = ParentSectionList ? ParentSectionList->YOff : 0;
    DrawX = X;
    DrawY = y + yOff;
    const int b = HasLinkBorder ? 1 : 0;
    const int x = X + b, top = y + b;
    const int w = ImageWidth - 2 * b, h = ImageHeight - 2 * b;
    const bool placeholder = IsPlaceholder();
    const QImage &stock = Broken ? BrokenImage() : PlaceholderImage();
    if (placeholder) {
        if (w >= 24 && h >= 24) {
            if (Broken)
                DrawTransparentStretch(Canvas, stock, BrokenImageMask(), stock.width(), stock.height(), x + 4, top + 4);
            else
                Canvas.drawImage(x + 4, top + 4, stock);
        }
    } else if (Animation) {
        TGifBackground bg;
        if (MyCell && MyCell->HasBackground)
            bg.CellColor = QColor(ColorToRgb(MyCell->BkColor));
        if (ParentSectionList) {
            bg.DocumentColor = QColor(ColorToRgb(ParentSectionList->Background));
            bg.ScrollY = ParentSectionList->YOff;
        }
        Animation->SetShown(true);
        Animation->Draw(Canvas, bg, x, top, w, h);
        Drawn = true;
    } else if (!Mask.isNull())
        DrawTransparentStretch(Canvas, Image, Mask, w, h, x, top);
    else
        Canvas.drawImage(QRect(x, top, w, h), Image);
    const QColor linkColour(ColorToRgb(Font ? Font->TheFont.Color : 0));
    if (placeholder && !Alt.isEmpty()) {
        Canvas.save();
        Canvas.setFont(AltFont());
        Canvas.setPen(HasLinkBorder ? linkColour : QColor(Qt::black));
        WrapTextInRect(Canvas, x + 24, top + 2, x + w - 2, top + h - 2, Alt);
        Canvas.restore();
    }
    if (placeholder && !HasLinkBorder)
        Draw3DFrame(Canvas, QColor(ColorToRgb(ParentSectionList ? ParentSectionList->Background : 0xFFFFFF)), x, top,
                    x + w - 1, top + h - 1, false);
    if (HasLinkBorder) {
        Canvas.save();
        Canvas.setPen(linkColour);
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(QRect(X, y, ImageWidth - 1, ImageHeight - 1));
        Canvas.restore();
    }
}

void TImageObj::SetHover(bool Flag)
{
    if (!HoverAnimated || !Animation || Hovered == Flag)
        return;
    Hovered = Flag;
    auto &anims = ParentSectionList->AnimList;
    if (!Flag) {
        Animation->SetAnimating(false);
        Animation->GoToFrame(1);
        anims.erase(std::remove(anims.begin(), anims.end(), this), anims.end());
    } else if (Animation->FrameCount == 2)
        Animation->GoToFrame(2);
    else {
        Animation->SetAnimating(true);
        anims.push_back(this);
    }
}
