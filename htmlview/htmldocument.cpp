#include "htmlview/htmldocument.h"

#include "htmlview/htmlimage.h"
#include "htmlview/htmlsection.h"
#include "htmlview/imageloaders.h"

#include <QFile>

void IndentManager::PlaceFloat(int Y, TFloatingObj *Image)
{
    if (!Image || !Image->Floating())
        return;
    const int W = Image->ImageWidth + Image->HSpace;
    const int bottom = Y + 2 * Image->VSpace + Image->ImageHeight;
    Image->FloatY = Y;
    if (Image->ObjAlign == ALeft) {
        Image->Indent = LeftEdgeAt(Y) - LeftEdge;
        LeftIndents.Add(std::make_unique<IndentRec>(IndentRec{W + Image->Indent, Y, bottom, 0}));
    } else {
        const int R = RightEdgeAt(Y) - RightEdge - W;
        RightIndents.Add(std::make_unique<IndentRec>(IndentRec{R, Y, bottom, 0}));
        Image->Indent = RightEdge + R + Image->HSpace;
    }
}

int TSectionBase::LayOut(THtmlMetrics &, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr)
{
    YValue = Y;
    StartCurs = Curs;
    DrawHeight = SectionHeight;
    MaxWidth = IMgr.LayoutWidth;
    return SectionHeight;
}

int TSectionBase::Paint(QPainter &, const QRect &, IndentManager &, int, int Y)
{
    return Y + SectionHeight;
}

// ---------------------------------------------------------------------------

void TCell::AddBlock(std::unique_ptr<TSectionBase> Block)
{
    if (auto *s = dynamic_cast<TSection *>(Block.get()))
        s->Finish();
    Block->ParentSectionList = MasterList;
    Block->ParentChanged();
    Blocks.push_back(std::move(Block));
}

int TCell::LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, int Width)
{
    IMgr.ClearRecords();
    IMgr.StartBlock(0, Width);
    IMgr.LayoutWidth = Width;
    YValue = Y;
    StartCurs = Curs;
    int height = 0;
    MaxWidth = 0;
    for (size_t i = 0; i < Blocks.size();) {
        // Indents that ended above this block cannot touch it or anything
        // below: dropping them keeps each query short in long documents.
        const int y = Y + height;
        IMgr.LeftIndents.RemoveIf([y](const IndentRec &r) { return r.YB < y; });
        IMgr.RightIndents.RemoveIf([y](const IndentRec &r) { return r.YB < y; });
        int w = 0;
        try {
            height += Blocks[i]->LayOut(Metrics, Y + height, Curs, w, IMgr);
        } catch (const EProcessError &e) {
            if (MasterList && !MasterList->LayoutErrors.contains(e.message()))
                MasterList->LayoutErrors.append(e.message());
            Blocks.erase(Blocks.begin() + qsizetype(i));
            continue;
        }
        MaxWidth = qMax(MaxWidth, w);
        ++i;
    }
    Len = Curs - StartCurs;
    return qMax(height, IMgr.FloatsBottom() - Y);
}

int TCell::Paint(QPainter &Canvas, const QRect &Clip, int X, int Y, int Width)
{
    IMgr.StartBlock(X, X + Width);
    IMgr.DrawClipWidth = Clip.width();
    int y = Y;
    for (const auto &b : Blocks)
        y = b->Paint(Canvas, Clip, IMgr, X, y);
    return y;
}

void TCell::WidthRange(THtmlMetrics &Metrics, int &Min, int &Max)
{
    Min = Max = 0;
    for (const auto &b : Blocks) {
        int mn = 0, mx = 0;
        b->WidthRange(Metrics, mn, mx);
        Min = qMax(Min, mn);
        Max = qMax(Max, mx);
    }
}

bool TCell::HitLink(int X, int Y, TUrlTarget &Url)
{
    for (const auto &b : Blocks)
        if (Y >= b->YValue && Y < b->YValue + qMax(b->DrawHeight, b->SectionHeight) && b->HitLink(X, Y, Url))
            return true;
    return false;
}

bool TCell::HitImage(int X, int Y, int &IX, int &IY, TImageObj *&Obj)
{
    for (const auto &b : Blocks)
        if (Y >= b->YValue && Y < b->YValue + qMax(b->DrawHeight, b->SectionHeight) && b->HitImage(X, Y, IX, IY, Obj))
            return true;
    return false;
}

int TCell::CursorAtPoint(THtmlMetrics &Metrics, int X, int Y, TCaretInfo &Caret)
{
    for (const auto &b : Blocks)
        if (Y < b->YValue + b->SectionHeight) {
            const int r = b->CursorAtPoint(Metrics, X, Y, Caret);
            if (r >= 0 && !Caret.Cell)
                Caret.Cell = this;
            return r;
        }
    return -1;
}

int TCell::FindText(int From, const QString &Text, bool MatchCase)
{
    for (const auto &b : Blocks) {
        const int r = b->FindText(From, Text, MatchCase);
        if (r >= 0)
            return r;
    }
    return -1;
}

int TCell::DocToSourcePos(int DocPos)
{
    for (const auto &b : Blocks) {
        const int r = b->DocToSourcePos(DocPos);
        if (r >= 0)
            return r;
    }
    return -1;
}

int TCell::SourceToDocPos(int SourcePos, bool Prev)
{
    if (Prev) {
        for (auto it = Blocks.rbegin(); it != Blocks.rend(); ++it) {
            const int r = (*it)->SourceToDocPos(SourcePos, Prev);
            if (r >= 0)
                return r;
        }
        return -1;
    }
    for (const auto &b : Blocks) {
        const int r = b->SourceToDocPos(SourcePos, Prev);
        if (r >= 0)
            return r;
    }
    return -1;
}

bool TCell::CursorToPoint(THtmlMetrics &Metrics, int Cursor, int &X, int &Y)
{
    for (const auto &b : Blocks)
        if (b->CursorToPoint(Metrics, Cursor, X, Y))
            return true;
    return false;
}

bool TCell::CharAt(int Pos, char16_t &Ch)
{
    if (Pos < StartCurs || Pos >= StartCurs + Len)
        return false;
    for (const auto &b : Blocks)
        if (b->CharAt(Pos, Ch))
            return true;
    return false;
}

void TCell::CopySelection(QString &Out)
{
    if (!MasterList || MasterList->SelB >= MasterList->SelE)
        return;
    for (const auto &b : Blocks)
        if (b->StartCurs + qMax(b->Len, 1) > MasterList->SelB && b->StartCurs <= MasterList->SelE)
            b->CopySelection(Out);
}

void TCell::MoveBy(int dY, int dCurs)
{
    YValue += dY;
    StartCurs += dCurs;
    for (const auto &b : Blocks)
        b->MoveBy(dY, dCurs);
    for (const auto *list : {&IMgr.LeftIndents, &IMgr.RightIndents})
        for (const auto &r : *list) {
            r->YT += dY;
            if (r->YB < OpenIndentBottom)
                r->YB += dY;
        }
}

bool TCell::HasContent() const
{
    for (const auto &b : Blocks) {
        const auto *s = dynamic_cast<const TSection *>(b.get());
        if (!s || !s->Buff.isEmpty() || s->ClearAttr != 0)
            return true;
    }
    return false;
}

void TCell::RefreshFonts()
{
    for (const auto &b : Blocks)
        b->RefreshFonts();
}

// ---------------------------------------------------------------------------

TSectionList::TSectionList() : TCell(this) {}

TSectionList::~TSectionList()
{
    Blocks.clear(); // blocks unregister from the lists below
    HtmlFormList.Clear();
}

void TSectionList::HideControls()
{
    for (TFormControlObj *c : FormControlList)
        if (!c->ShowIt)
            c->Hide();
}

void TSectionList::Clear()
{
    Blocks.clear();
    if (!BackgroundBitmap.isNull() && !BackgroundName.isEmpty())
        ImageCache().ReleaseUse(ImageCacheKey(BackgroundName));
    BackgroundName.clear();
    BackgroundBitmap = BackgroundMask = QImage();
    BackgroundTried = false;
    MapList.Clear();
    HtmlFormList.Clear();
    FormControlList.clear();
    LinkList.clear();
    AnimList.clear();
    MissingImages.clear();
    ActiveLink = nullptr;
    ActiveImage = nullptr;
    SelB = SelE = 0;
    LayoutErrors.clear();
}

void TSectionList::SetDefaults(const QString &Font, const QString &PreFont, bool HoverActive, quint32 Bk, quint32 Over,
                               quint32 Visited, quint32 Link, quint32 Text, int Size)
{
    FontName = Font.left(32);
    PreFontName = PreFont.left(32);
    HoverOn = HoverActive;
    Background = Bk;
    HotSpotColor = Over;
    VisitedColor = Visited;
    LinkColor = Link;
    FontColor = Text;
    DefFontSize = Size;
    RefreshFonts();
}

void TSectionList::SetBackground(quint32 Colour)
{
    Background = Colour;
    if (OnBackgroundChange)
        OnBackgroundChange(Colour);
}

void TSectionList::SetBackgroundImage(const QString &Name)
{
    BackgroundName = Name;
    BackgroundTried = false;
}

void TSectionList::SetYOffset(int Y) { YOff = Y; }

void TSectionList::ClearHover()
{
    if (ActiveLink) {
        ActiveLink->SetHover(false);
        ActiveLink = nullptr;
    }
    if (ActiveImage) {
        ActiveImage->SetHover(false);
        ActiveImage = nullptr;
    }
}

TBitmapItem *TSectionList::GetImage(const QString &Name, TransparencyKind &Transparent, bool &Delayed, bool &FromCache)
{
    Delayed = false;
    FromCache = false;
    const QString key = ImageCacheKey(Name);
    if (key.isEmpty())
        return nullptr;
    TStringBitmapList &cache = ImageCache();
    int index = -1;
    if (cache.Find(key, index)) {
        TBitmapItem *item = cache.TakeImage(index);
        FromCache = true;
        if (item->Transp != NotTransp)
            Transparent = item->Transp;
        else if (Transparent == LLCorner && item->Mask.isNull() && !item->MImage.isNull()) {
            item->Mask = MakeImageMask(item->MImage, false, 0);
            item->Transp = LLCorner;
        }
        return item;
    }
    std::unique_ptr<TBitmapItem> item;
    auto fromGif = [&](std::unique_ptr<TGIFImage> gif, bool nonAnimated) {
        if (!gif) {
            cache.DropUnused();
            return;
        }
        if (nonAnimated) {
            QImage mask;
            TransparencyKind kind = Transparent;
            if (gif->Transparent) {
                mask = gif->FirstFrameMask().copy();
                kind = TGifTransp;
            }
            QImage picture = gif->FirstFrameBitmap().copy();
            if (mask.isNull() && Transparent == LLCorner)
                mask = MakeImageMask(picture, false, 0);
            item = std::make_unique<TBitmapItem>(picture, mask, kind);
        } else
            item = std::make_unique<TBitmapItem>(std::move(gif), Transparent);
    };
    if (OnImageRequest) {
        QIODevice *stream = OnImageRequest(Name);
        if (stream && stream == PendingImageStream()) {
            Delayed = true;
            return nullptr;
        }
        if (!stream)
            return nullptr;
        const QByteArray data = stream->readAll();
        if (data.isEmpty())
            return nullptr;
        if (ImageKindOf(data.left(16)) == ikGif87 || ImageKindOf(data.left(16)) == ikGif89) {
            bool nonAnimated = true;
            fromGif(GifFromData(nonAnimated, data), nonAnimated);
        } else {
            QBuffer buffer;
            buffer.setData(data);
            buffer.open(QIODevice::ReadOnly);
            QImage mask;
            TransparencyKind kind = Transparent;
            const QImage img = LoadImageAndMaskStream(&buffer, kind, mask);
            if (!img.isNull())
                item = std::make_unique<TBitmapItem>(img, mask, kind);
        }
    } else if (Name.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) {
        bool nonAnimated = true;
        fromGif(GifFromFile(Name, nonAnimated), nonAnimated);
    } else {
        QImage mask;
        TransparencyKind kind = Transparent;
        const QImage img = LoadImageAndMask(Name, kind, mask);
        if (!img.isNull())
            item = std::make_unique<TBitmapItem>(img, mask, kind);
    }
    if (!item)
        return nullptr;
    Transparent = item->Transp;
    const int at = cache.AddObject(key, std::move(item));
    return cache.Item(at);
}

const QImage &TSectionList::GetBackgroundBitmap()
{
    if (ShowImages && !BackgroundTried && !BackgroundName.isEmpty() && BackgroundBitmap.isNull()) {
        const QString name = ExpandName ? ExpandName(BackgroundName) : BackgroundName;
        TransparencyKind t = NotTransp;
        bool delayed = false, fromCache = false;
        TBitmapItem *item = GetImage(name, t, delayed, fromCache);
        if (item && !item->MImage.isNull()) {
            BackgroundBitmap = item->MImage;
            BackgroundMask = item->Mask;
            BackgroundName = name;
        } else if (delayed)
            MissingImages.emplace_back(name.toUpper(), this);
        BackgroundTried = true;
    }
    return BackgroundBitmap;
}

int TSectionList::HeightBefore(int N) const
{
    int h = 0;
    for (int i = 0; i < qMin(N, Count() - 1); ++i)
        h += Blocks[size_t(i)]->SectionHeight;
    return h;
}

QString TSectionList::SelectionText()
{
    QString out;
    CopySelection(out);
    return out;
}

int TSectionList::DoLayout(THtmlMetrics &Metrics, int Width, int &MaxWidth)
{
    LayoutErrors.clear();
    for (const auto &form : HtmlFormList)
        for (const auto &c : form->ControlList)
            c->FitToFont();
    int curs = 0;
    const int height = LayOut(Metrics, 0, curs, MaxWidth, Width);
    for (TImageObj *img : AnimList)
        if (img->Animation) {
            img->Animation->GoToFrame(1);
            img->Animation->SetAnimating(true);
        }
    if (OnLayoutError)
        for (const QString &msg : LayoutErrors)
            OnLayoutError(msg);
    return height;
}

int TSectionList::DoPaint(QPainter &Canvas, const QRect &Clip, int X, int Y, int Width)
{
    for (TImageObj *img : AnimList)
        img->Drawn = false;
    for (TFormControlObj *c : FormControlList)
        c->ShowIt = false;
    const int y = Paint(Canvas, Clip, X, Y, Width);
    HideControls();
    return y;
}
