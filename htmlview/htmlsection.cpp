#include "htmlview/htmlsection.h"

#include "htmlview/htmlforms.h"
#include "htmlview/htmlvocabulary.h"

#include <QPainter>
#include <algorithm>
#include <climits>

namespace {

bool IsBreakPlaceholder(char16_t c) { return c == FormPlaceholder || c == ImagePlaceholder; }
bool IsImageChar(char16_t c) { return c == ImagePlaceholder || c == NoBreakImagePlaceholder; }
bool IsFormChar(char16_t c) { return c == FormPlaceholder || c == NoBreakFormPlaceholder; }
bool IsSpecial(char16_t c) { return IsImageChar(c) || IsFormChar(c); }

// Chinese, Japanese and Korean ideographs and kana: a line may end after any of
// them, as their text has no spaces between words.
bool IsIdeographic(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6);
}

QColor ToQColor(quint32 c) { return QColor(ColorToRgb(c)); }

// The text of a piece as it is painted: the no-break space as a space.
QString PaintText(const QChar *p, int n)
{
    QString s(p, n);
    s.replace(QChar(0xA0), QChar(u' '));
    return s;
}

} // namespace

TSection::TSection(TCell *Cell, int Level, const TMyFont &Font, const TUrlTarget *Url, int justify,
                   const TSectionStyle &Style)
    : TSectionBase(Cell->MasterList), ListLevel(Level), FirstFont(Font), Justify(justify), OwnerCell(Cell)
{
    TMyFont f = Font;
    f.Style |= Style.Style;
    auto *run = Fonts.Add(std::make_unique<TFontObj>(this, f, 0));
    run->SScript = Style.SScript;
    if (Url && !Url->Url.isEmpty()) {
        run->UrlTarget = *Url;
        if (ParentSectionList)
            ParentSectionList->LinkList.push_back(run);
    }
}

TSection::~TSection()
{
    if (!ParentSectionList)
        return;
    auto &links = ParentSectionList->LinkList;
    for (const auto &f : Fonts)
        links.erase(std::remove(links.begin(), links.end(), f.get()), links.end());
    auto &anims = ParentSectionList->AnimList;
    for (const auto &img : Images) {
        anims.erase(std::remove(anims.begin(), anims.end(), img.get()), anims.end());
        if (ParentSectionList->ActiveImage == img.get())
            ParentSectionList->ActiveImage = nullptr;
    }
    for (const auto &f : Fonts)
        if (ParentSectionList->ActiveLink == f.get())
            ParentSectionList->ActiveLink = nullptr;
}

void TSection::AppendRaw(const char16_t *Text, const int *Positions, int Count)
{
    Buff.append(reinterpret_cast<const QChar *>(Text), Count);
    SIndexList.insert(SIndexList.end(), Positions, Positions + Count);
}

void TSection::AppendToken(const TokenObj &T)
{
    if (T.S.isEmpty())
        return;
    std::vector<char16_t> c(T.S.size());
    std::copy_n(reinterpret_cast<const char16_t *>(T.S.constData()), T.S.size(), c.begin());
    std::vector<int> p;
    p.reserve(c.size());
    for (int i = 0; i < int(c.size()); ++i)
        p.push_back(i < int(T.I.size()) ? T.I[size_t(i)] : -1);
    auto erase = [&](size_t i) {
        c.erase(c.begin() + qsizetype(i));
        p.erase(p.begin() + qsizetype(i));
    };
    const char16_t last = Buff.isEmpty() ? 0 : Buff.back().unicode();
    if (std::find(c.begin(), c.end(), NoBreakMarker) != c.end()) {
        if (c.front() == NoBreakMarker
            && (Buff.isEmpty() || last == NoBreakMarker || last == ' ' || last == NoBreakSpace))
            erase(0);
        for (size_t i = 1; i < c.size();) {
            if (c[i] == NoBreakMarker && (c[i - 1] == ' ' || c[i - 1] == NoBreakMarker))
                erase(i);
            else
                ++i;
        }
        for (size_t i = 0; i + 1 < c.size();) {
            if (c[i] == NoBreakMarker && c[i + 1] == ' ')
                erase(i);
            else
                ++i;
        }
        for (char16_t &ch : c)
            if (ch == NoBreakMarker)
                ch = NoBreakSpace;
    } else if (c.front() == ' ' && (Buff.isEmpty() || last == ' '))
        erase(0);
    if (c.empty())
        return;
    // Nothing but floating images so far: no leading space after them.
    if (!Buff.isEmpty() && (c.front() == ' ' || c.front() == NoBreakSpace)) {
        bool onlyFloats = true;
        for (int i = 0; i < Leng() && onlyFloats; ++i) {
            const TImageObj *img = IsImageChar(Unit(i)) ? ImageAt(i) : nullptr;
            onlyFloats = img && img->Floating();
        }
        if (onlyFloats)
            erase(0);
    }
    if (!c.empty())
        AppendRaw(c.data(), p.data(), int(c.size()));
}

void TSection::AppendChar(char16_t Ch, int SourcePos)
{
    TokenObj t;
    t.AppendChar(Ch, SourcePos);
    AppendToken(t);
}

void TSection::SetRunFont(const TMyFont &Font, const TSectionStyle &Style)
{
    TFontObj *lastRun = Fonts[Fonts.Count() - 1];
    TMyFont f = Font;
    f.Style |= Style.Style;
    if (Style.SScript != 0) {
        const int def = ParentSectionList ? ParentSectionList->DefFontSize : 12;
        f.SetNominalSize(def, int((qint64(f.NominalSize) * 3 + 2) / 4));
    }
    if (lastRun->Pos == Leng()) {
        lastRun->TheFont = f;
        lastRun->SScript = Style.SScript;
        return;
    }
    auto run = std::make_unique<TFontObj>(this, f, Leng());
    run->SScript = Style.SScript;
    run->UrlTarget = lastRun->UrlTarget;
    TFontObj *added = Fonts.Add(std::move(run));
    if (!added->UrlTarget.Url.isEmpty() && ParentSectionList)
        ParentSectionList->LinkList.push_back(added);
}

void TSection::SetRunLink(const TMyFont &Font, const TSectionStyle &Style, const TUrlTarget *Target)
{
    SetRunFont(Font, Style);
    TFontObj *run = Fonts[Fonts.Count() - 1];
    if (ParentSectionList && !run->UrlTarget.Url.isEmpty()) {
        auto &links = ParentSectionList->LinkList;
        links.erase(std::remove(links.begin(), links.end(), run), links.end());
    }
    run->UrlTarget.ClearLink();
    if (Target && !Target->Url.isEmpty()) {
        run->UrlTarget = *Target;
        if (ParentSectionList)
            ParentSectionList->LinkList.push_back(run);
    }
}

TImageObj *TSection::AppendImage(const TAttributeList &Attributes, TCell *Cell, int TagPos, bool NoBreak)
{
    auto img = std::make_unique<TImageObj>(Leng(), Attributes);
    img->MyCell = Cell;
    img->ParentSectionList = ParentSectionList;
    TImageObj *raw = img.get();
    Images.push_back(std::move(img));
    const char16_t ch = NoBreak ? NoBreakImagePlaceholder : ImagePlaceholder;
    AppendRaw(&ch, &TagPos, 1);
    return raw;
}

TFormControlObj *TSection::AppendControl(Symb Sy, const TAttributeList &Attributes, int TagPos, ThtmlForm *Form,
                                         bool NoBreak)
{
    std::unique_ptr<TFormControlObj> made = MakeFormControl(Sy, ParentSectionList, Form, Attributes, Leng());
    TFormControlObj *control = Form->RegisterControl(std::move(made));
    if (control->Kind() == fcHidden)
        return control;
    if (control->Kind() == fcImage) {
        TImageObj *img = AppendImage(Attributes, OwnerCell, TagPos, NoBreak);
        img->FormControl = static_cast<TImageFormControlObj *>(control);
        static_cast<TImageFormControlObj *>(control)->Image = img;
        return control;
    }
    FormControls.push_back(control);
    const char16_t ch = NoBreak ? NoBreakFormPlaceholder : FormPlaceholder;
    AppendRaw(&ch, &TagPos, 1);
    return control;
}

TFormControlObj *TSection::ControlAt(int I) const
{
    for (TFormControlObj *c : FormControls)
        if (c->Pos == I)
            return c;
    return nullptr;
}

int TSection::EnsureLine(int TagPos)
{
    if (Buff.isEmpty()) {
        const char16_t sp = ' ';
        AppendRaw(&sp, &TagPos, 1);
    }
    return Justify;
}

void TSection::ReadClear(const TAttributeList &Attributes)
{
    TAttribute *a = nullptr;
    if (!Attributes.FindSymbol(ClearSy, a))
        return;
    const QByteArray v = TrimSpaces(a->Name).toLower();
    ClearAttr = v == "left" ? 1 : v == "right" ? 2 : 3;
}

void TSection::Finish()
{
    if (Finished)
        return;
    Finished = true;
    Index.clear();
    for (int i = 0; i < int(SIndexList.size()); ++i)
        if (i == 0 || SIndexList[size_t(i)] != SIndexList[size_t(i - 1)] + 1)
            Index.push_back({i, SIndexList[size_t(i)]});
    SIndexList.clear();
    SIndexList.shrink_to_fit();
    Len = Leng();
}

TImageObj *TSection::ImageAt(int I) const
{
    for (const auto &img : Images)
        if (img->Pos == I)
            return img.get();
    return nullptr;
}

int TSection::SourcePosOf(int TextIndex) const
{
    const IndexObj *best = nullptr;
    for (const IndexObj &r : Index) {
        if (r.Pos > TextIndex)
            break;
        best = &r;
    }
    return best ? best->Index + (TextIndex - best->Pos) : -1;
}

void TSection::ParentChanged()
{
    for (const auto &f : Fonts)
        f->Refresh();
}

void TSection::RefreshFonts()
{
    ParentChanged();
    if (ParentSectionList) {
        FirstFont.Name = FirstFont.Fixed ? ParentSectionList->PreFontName : ParentSectionList->FontName;
        FirstFont.SetNominalSize(ParentSectionList->DefFontSize, FirstFont.NominalSize);
        FirstFont.Color = ParentSectionList->FontColor;
    }
}

// ---------------------------------------------------------------------------
// Layout

int TSection::AvailableWidth(IndentManager &IMgr, int Y) const { return IMgr.RightEdgeAt(Y) - IMgr.LeftEdgeAt(Y); }

int TSection::ClearSpace(IndentManager &IMgr, int Y) const
{
    if (ClearAttr == 0)
        return 0;
    int L, R;
    IMgr.ClearBelowFloats(L, R);
    const int l = qMax(0, L - Y - 1), r = qMax(0, R - Y - 1);
    return ClearAttr == 1 ? l : ClearAttr == 2 ? r : qMax(l, r);
}

int TSection::NextSpecial(int From, int To) const
{
    for (int i = From; i < To; ++i)
        if (IsSpecial(Unit(i)))
            return i;
    return To;
}

int TSection::PieceWidth(THtmlMetrics &Metrics, int From, int To)
{
    int w = 0;
    int i = From;
    while (i < To) {
        const char16_t c = Unit(i);
        if (IsImageChar(c)) {
            const TImageObj *img = ImageAt(i);
            if (img && !img->Floating())
                w += img->ImageWidth + 2 * img->HSpace;
            ++i;
            continue;
        }
        if (IsFormChar(c)) {
            if (const TFormControlObj *fc = ControlAt(i))
                w += fc->Width();
            ++i;
            continue;
        }
        const TFontObj *run = Fonts.GetFontObjAt(i);
        const int end = qMin(NextSpecial(i, To), i + Fonts.GetFontCountAt(i, Leng()));
        w += Metrics.TextWidth(run->TheFont, Buff.constData() + i, end - i) - Metrics.Info(run->TheFont).Overhang;
        i = end;
    }
    return w;
}

int TSection::FindCountThatFits(THtmlMetrics &Metrics, int Width, int Start, int Y, IndentManager &IMgr, LineRec &Line)
{
    int sum = 0;
    int i = Start;
    bool onlyFloats = true;
    while (i < Leng()) {
        const char16_t c = Unit(i);
        if (IsImageChar(c)) {
            TImageObj *img = ImageAt(i);
            if (img && img->Floating()) {
                if (onlyFloats) {
                    IMgr.PlaceFloat(Y, img);
                    Line.StartFloats.push_back(img);
                    sum += img->ImageWidth + img->HSpace;
                }
                // floats met later are placed after the line; they take no width
            } else if (img) {
                onlyFloats = false;
                sum += img->ImageWidth + 2 * img->HSpace;
                if (sum > Width)
                    return i - Start;
            }
            ++i;
            continue;
        }
        if (IsFormChar(c)) {
            onlyFloats = false;
            if (const TFormControlObj *fc = ControlAt(i)) {
                sum += fc->Width();
                if (sum > Width)
                    return i - Start;
            }
            ++i;
            continue;
        }
        onlyFloats = false;
        const TFontObj *run = Fonts.GetFontObjAt(i);
        const int end = qMin(NextSpecial(i, Leng()), i + Fonts.GetFontCountAt(i, Leng()));
        const int overhang = Metrics.Info(run->TheFont).Overhang;
        const int room = Width - sum;
        const QChar *p = Buff.constData() + i;
        const int whole = Metrics.TextWidth(run->TheFont, p, end - i) - overhang;
        if (whole <= room) {
            sum += whole;
            i = end;
            continue;
        }
        // Largest count that fits, by bisection.
        int lo = 0, hi = end - i;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (Metrics.TextWidth(run->TheFont, p, mid) - overhang <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        return CharStart(i + lo) - Start;
    }
    return Leng() - Start;
}

void TSection::FinishLine(THtmlMetrics &Metrics, LineRec &Line, int &Y, IndentManager &IMgr)
{
    const int end = Line.Start + Line.Ln;
    int lh = 0, desc = 0;
    for (int i = Line.Start; i < end;) {
        const TFontObj *run = Fonts.GetFontObjAt(i);
        const THtmlFontInfo info = Metrics.Info(run->TheFont);
        lh = qMax(lh, info.LineHeight);
        desc = qMax(desc, info.Descent);
        i += qMax(1, Fonts.GetFontCountAt(i, Leng()));
    }
    if (lh == 0) {
        const THtmlFontInfo info = Metrics.Info(FirstFont);
        lh = info.LineHeight;
        desc = info.Descent;
    }
    int sb = 0, sa = 0;
    for (int i = Line.Start; i < end; ++i) {
        if (!IsImageChar(Unit(i)))
            continue;
        const TImageObj *img = ImageAt(i);
        if (!img || img->Floating())
            continue;
        const int d = img->ImageHeight - lh;
        switch (img->ObjAlign) {
        case ATop: sa = qMax(sa, d); break;
        case AMiddle: sa = qMax(sa, d / 2); sb = qMax(sb, d - d / 2); break;
        default: sb = qMax(sb, img->ImageHeight + desc - lh); break;
        }
    }
    for (int i = Line.Start; i < end; ++i) {
        TFormControlObj *fc = IsFormChar(Unit(i)) ? ControlAt(i) : nullptr;
        if (!fc)
            continue;
        sb = qMax(sb, fc->BaseLine ? fc->Height() + desc - lh : fc->Height() - lh);
        fc->YValue = Y;
    }
    Line.LineHt = lh;
    Line.Descent = desc;
    Line.SpaceBefore = sb;
    Line.SpaceAfter = sa;

    int textEnd = end;
    while (textEnd > Line.Start && (Buff[textEnd - 1] == ' '))
        --textEnd;
    const int w = PieceWidth(Metrics, Line.Start, textEnd);
    const int L = IMgr.LeftEdgeAt(Y), R = IMgr.RightEdgeAt(Y);
    switch (Justify) {
    case 2: Line.LineIndent = qMax(L, (L + R - w) / 2); break;
    case 3: Line.LineIndent = R - w - 1; break;
    default: Line.LineIndent = L; break;
    }
    const int total = sb + lh + sa;
    Line.FloatTop = Y;
    Line.DrawHeight = total;
    for (const TImageObj *img : Line.StartFloats)
        Line.DrawHeight = qMax(Line.DrawHeight, img->ImageHeight + 2 * img->VSpace);
    Y += total;
    for (int i = Line.Start; i < end; ++i) {
        TImageObj *img = IsImageChar(Unit(i)) ? ImageAt(i) : nullptr;
        if (!img || !img->Floating()
            || std::find(Line.StartFloats.begin(), Line.StartFloats.end(), img) != Line.StartFloats.end())
            continue;
        IMgr.PlaceFloat(Y, img);
        Line.LaterFloats.push_back(img);
        Line.DrawHeight = qMax(Line.DrawHeight, total + img->ImageHeight + 2 * img->VSpace);
    }
}

int TSection::LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr)
{
    YValue = Y;
    StartCurs = Curs;
    Len = Leng();
    Lines.clear();
    if (IndentStep == 15)
        IMgr.SetDefListLevel(Y, ListLevel);
    else
        IMgr.SetListLevel(Y, ListLevel);
    const int clear = ClearSpace(IMgr, Y);
    if (Buff.isEmpty()) {
        SectionHeight = DrawHeight = clear;
        MaxWidth = 0;
        return SectionHeight;
    }
    FirstLineIndent = IMgr.LeftEdgeAt(Y);
    MaxWidth = IMgr.LayoutWidth;
    const int indent = IMgr.LeftEdgeAt(Y) - IMgr.LeftEdge;
    for (const auto &img : Images) {
        img->LayOut(ParentSectionList, Metrics, AvailableWidth(IMgr, Y), Fonts.GetFontObjAt(img->Pos));
        MaxWidth = qMax(MaxWidth, img->ImageWidth + indent);
    }
    int y = Y;
    int height = 0;
    int drawBottom = Y;
    if (clear > 0) {
        LineRec empty;
        empty.Start = 0;
        empty.LineHt = clear;
        empty.DrawHeight = clear;
        empty.FloatTop = y;
        Lines.push_back(empty);
        y += clear;
        height += clear;
    }
    int start = 0;
    while (start < Leng()) {
        LineRec line;
        line.Start = start;
        const int width = AvailableWidth(IMgr, y);
        int n = qMax(1, FindCountThatFits(Metrics, width, start, y, IMgr, line));
        const int remaining = Leng() - start;
        if (n >= remaining)
            n = remaining;
        else {
            const int last = start + n - 1;
            if (Buff[last] == ' ') {
                while (start + n < Leng() && Buff[start + n] == ' ')
                    ++n;
            } else if (IsBreakPlaceholder(Unit(start + n))) {
                // the line ends before the control or image
            } else {
                int k = last;
                while (k > start && Buff[k] != ' ' && !IsBreakPlaceholder(Unit(k)) && !IsIdeographic(Unit(k))
                       && !(k + 1 < Leng() && IsIdeographic(Unit(k + 1)) && !Buff.at(k).isHighSurrogate()))
                    --k;
                if (k > start)
                    n = k - start + 1;
                else {
                    // A word longer than the line stays whole and widens the document.
                    int e = start + n;
                    while (e < Leng() && Buff[e] != ' ' && !IsBreakPlaceholder(Unit(e)))
                        ++e;
                    while (e < Leng() && Buff[e] == ' ')
                        ++e;
                    n = e - start;
                    MaxWidth = qMax(MaxWidth, PieceWidth(Metrics, start, e) + IMgr.LeftEdgeAt(y) - IMgr.LeftEdge);
                }
            }
        }
        line.Ln = n;
        const int top = y;
        FinishLine(Metrics, line, y, IMgr);
        height += y - top;
        drawBottom = qMax(drawBottom, top + line.DrawHeight);
        Lines.push_back(std::move(line));
        start += n;
    }
    Curs += Len;
    if (ListLevel > 0)
        height = qMax(height, IMgr.BelowWiderFloatsY() - Y);
    SectionHeight = height;
    DrawHeight = qMax(qMax(height, drawBottom - Y), IMgr.FloatsBottom() - Y);
    return SectionHeight;
}

void TSection::WidthRange(THtmlMetrics &Metrics, int &Min, int &Max)
{
    Min = Max = 0;
    if (Buff.isEmpty())
        return;
    int floats = 0;
    for (const auto &img : Images) {
        if (!img->ImageKnown)
            img->LayOut(ParentSectionList, Metrics, 0, Fonts.GetFontObjAt(img->Pos));
        if (img->PercentWidth)
            continue;
        if (img->Floating())
            floats += img->ImageWidth + img->HSpace;
        else
            Min = qMax(Min, img->ImageWidth + 2 * img->HSpace);
    }
    int i = 0;
    while (i < Leng()) {
        while (i < Leng() && (Buff[i] == ' ' || IsImageChar(Unit(i))))
            ++i;
        int e = i;
        while (e < Leng() && Buff[e] != ' ' && !IsImageChar(Unit(e))) {
            ++e;
            if (IsIdeographic(Unit(e - 1)) || (e < Leng() && IsIdeographic(Unit(e))))
                break; // a line may end here
        }
        if (e > i)
            Min = qMax(Min, PieceWidth(Metrics, i, e));
        i = e;
    }
    int whole = 0;
    for (int k = 0; k < Leng(); ++k)
        if (IsImageChar(Unit(k))) {
            const TImageObj *img = ImageAt(k);
            if (img && img->PercentWidth)
                continue;
        }
    whole = PieceWidth(Metrics, 0, Leng());
    for (const auto &img : Images)
        if (img->PercentWidth && !img->Floating())
            whole -= img->ImageWidth + 2 * img->HSpace;
    Min += floats + Indent();
    Max = qMax(Min, whole + floats + Indent());
}

void TSection::MoveBy(int dY, int dCurs)
{
    TSectionBase::MoveBy(dY, dCurs);
    for (LineRec &l : Lines)
        l.FloatTop += dY;
    for (const auto &img : Images)
        img->FloatY += dY;
    for (TFormControlObj *c : FormControls)
        c->YValue += dY;
}

// ---------------------------------------------------------------------------
// Painting

void TSection::PaintListMark(QPainter &, const LineRec &, int, int) {}

int TSection::Paint(QPainter &Canvas, const QRect &Clip, IndentManager &, int X, int Y)
{
    const int bottom = Y + qMax(SectionHeight, DrawHeight);
    if (Buff.isEmpty() || bottom < Clip.top() || Y > Clip.bottom())
        return Y + SectionHeight;
    THtmlMetrics &metrics = ScreenMetrics();
    const TSectionList *list = ParentSectionList;
    const int selB = list ? list->SelB : 0, selE = list ? list->SelE : 0;
    const bool first = true;
    (void)first;
    for (size_t li = 0; li < Lines.size(); ++li) {
        LineRec &line = Lines[li];
        const int top = Y + (line.FloatTop - YValue);
        line.DrawX = X + line.LineIndent;
        line.DrawY = line.FloatTop;
        if (top > Clip.bottom() || top + line.DrawHeight < Clip.top())
            continue;
        if (line.Ln == 0)
            continue;
        const int textTop = top + line.SpaceBefore;
        const int baseline = textTop + line.LineHt - line.Descent;
        int x = X + line.LineIndent;
        if (line.Start == 0)
            PaintListMark(Canvas, line, x, textTop);
        const int end = line.Start + line.Ln;
        int i = line.Start;
        while (i < end) {
            const char16_t c = Unit(i);
            if (IsImageChar(c)) {
                TImageObj *img = ImageAt(i);
                TFontObj *run = Fonts.GetFontObjAt(i);
                if (img && img->Floating()) {
                    img->Paint(Canvas, X + img->Indent, run, baseline, line.Descent, 0,
                               Y + (img->FloatY - YValue) + img->VSpace);
                } else if (img) {
                    const THtmlFontInfo info = metrics.Info(run->TheFont);
                    img->Paint(Canvas, x + img->HSpace, run, baseline, line.Descent, info.TextHeight, textTop);
                    x += img->ImageWidth + 2 * img->HSpace;
                }
                ++i;
                continue;
            }
            if (IsFormChar(c)) {
                if (TFormControlObj *fc = ControlAt(i)) {
                    const int bottom = fc->BaseLine ? baseline : baseline + line.Descent;
                    const QPoint at = list ? list->ControlOffset : QPoint();
                    fc->Place(at.x() + x, at.y() + bottom - fc->Height());
                    x += fc->Width();
                }
                ++i;
                continue;
            }
            TFontObj *run = Fonts.GetFontObjAt(i);
            int pieceEnd = qMin(NextSpecial(i, end), i + Fonts.GetFontCountAt(i, Leng()));
            const int docPos = StartCurs + i;
            const bool selected = selB < selE && docPos >= selB && docPos < selE;
            if (selB < selE) {
                if (!selected && selB > docPos && selB - StartCurs < pieceEnd)
                    pieceEnd = selB - StartCurs;
                if (selected && selE - StartCurs < pieceEnd)
                    pieceEnd = selE - StartCurs;
            }
            const THtmlFontInfo info = metrics.Info(run->TheFont);
            const int w = metrics.TextWidth(run->TheFont, Buff.constData() + i, pieceEnd - i) - info.Overhang;
            int y = baseline;
            if (run->SScript == 2)
                y -= line.LineHt / 3;
            else if (run->SScript == 1)
                y += (info.Descent + 1) / 2;
            QFont qf = run->TheFont.ToQFont();
            Canvas.setFont(qf);
            const QString text = PaintText(Buff.constData() + i, pieceEnd - i);
            if (selected) {
                Canvas.fillRect(QRect(x, textTop, w, line.LineHt), ToQColor(run->TheFont.Color));
                Canvas.setPen(ToQColor(list ? list->Background : 0xFFFFFF));
            } else
                Canvas.setPen(ToQColor(run->TheFont.Color));
            Canvas.drawText(x - info.Overhang / 2, y, text);
            x += w;
            i = pieceEnd;
        }
    }
    return Y + SectionHeight;
}

// ---------------------------------------------------------------------------
// Hit tests and positions

bool TSection::HitImage(int X, int Y, int &IX, int &IY, TImageObj *&Obj)
{
    for (const auto &img : Images) {
        const int bx = img->HasLinkBorder ? 1 : 0;
        const QRect r(img->DrawX + bx, img->DrawY + bx, img->ImageWidth - 2 * bx, img->ImageHeight - 2 * bx);
        if (r.contains(X, Y)) {
            IX = X - r.left();
            IY = Y - r.top();
            Obj = img.get();
            return true;
        }
    }
    return false;
}

bool TSection::HitLink(int X, int Y, TUrlTarget &Url)
{
    int ix, iy;
    TImageObj *img = nullptr;
    if (HitImage(X, Y, ix, iy, img)) {
        TFontObj *run = Fonts.GetFontObjAt(img->Pos);
        if (img->UsesMap && ParentSectionList) {
            for (const auto &map : ParentSectionList->MapList)
                if (QString::fromUtf8(map->MapIdent) == img->MapName) {
                    std::unique_ptr<TUrlTarget> t;
                    if (map->LinkAtPoint(ix, iy, t) && t) {
                        Url = *t;
                        return true;
                    }
                    return false;
                }
        }
        if (run && !run->UrlTarget.Url.isEmpty()) {
            Url = run->UrlTarget;
            if (img->IsMap)
                Url.Url += "?" + QByteArray::number(ix) + "," + QByteArray::number(iy);
            if (ParentSectionList) {
                ParentSectionList->ActiveImage = img;
                ParentSectionList->ActiveLink = run;
            }
            return true;
        }
        return false;
    }
    for (const LineRec &line : Lines) {
        if (Y < line.FloatTop || Y >= line.FloatTop + line.SpaceBefore + line.LineHt + line.SpaceAfter || line.Ln == 0)
            continue;
        if (X < line.DrawX)
            return false;
        THtmlMetrics &m = ScreenMetrics();
        int i = line.Start;
        const int end = line.Start + line.Ln;
        while (i < end && line.DrawX + PieceWidth(m, line.Start, i + 1) <= X)
            ++i;
        if (i >= end || IsSpecial(Unit(i)))
            return false;
        TFontObj *run = Fonts.GetFontObjAt(i);
        if (run->UrlTarget.Url.isEmpty())
            return false;
        Url = run->UrlTarget;
        if (ParentSectionList)
            ParentSectionList->ActiveLink = run;
        return true;
    }
    return false;
}

int TSection::CursorAtPoint(THtmlMetrics &Metrics, int X, int Y, TCaretInfo &Caret)
{
    for (const LineRec &line : Lines) {
        const int h = line.SpaceBefore + line.LineHt + line.SpaceAfter;
        if (Y < line.FloatTop || Y >= line.FloatTop + h)
            continue;
        Caret.Y = line.FloatTop;
        Caret.Height = line.LineHt;
        const int x0 = line.DrawX ? line.DrawX : line.LineIndent;
        if (X < x0) {
            Caret.X = x0;
            Caret.InText = false;
            return StartCurs + line.Start;
        }
        const int end = line.Start + line.Ln;
        int n = line.Start;
        while (n < end && x0 + PieceWidth(Metrics, line.Start, n + 1) <= X)
            ++n;
        n = CharStart(n);
        if (n >= end) {
            Caret.X = x0 + PieceWidth(Metrics, line.Start, end);
            Caret.InText = false;
            return StartCurs + end;
        }
        const int left = PieceWidth(Metrics, line.Start, n);
        const int next = n + 1 < end && Buff.at(n).isHighSurrogate() ? n + 2 : n + 1;
        const int right = PieceWidth(Metrics, line.Start, next);
        if (X - x0 > (left + right) / 2)
            n = next;
        Caret.X = x0 + PieceWidth(Metrics, line.Start, n);
        Caret.InText = true;
        return StartCurs + n;
    }
    return -1;
}

bool TSection::CursorToPoint(THtmlMetrics &Metrics, int Cursor, int &X, int &Y)
{
    const int off = Cursor - StartCurs;
    if (off < 0 || off > Leng())
        return false;
    for (const LineRec &line : Lines) {
        if (off >= line.Start && (off < line.Start + line.Ln || (off == Leng() && off == line.Start + line.Ln))) {
            X = (line.DrawX ? line.DrawX : line.LineIndent) + PieceWidth(Metrics, line.Start, off);
            Y = line.FloatTop;
            return true;
        }
    }
    return false;
}

bool TSection::CharAt(int Pos, char16_t &Ch)
{
    const int off = Pos - StartCurs;
    if (off < 0 || off >= Leng())
        return false;
    Ch = Unit(off);
    return true;
}

int TSection::FindText(int From, const QString &Text, bool MatchCase)
{
    if (Text.isEmpty())
        return -1;
    const int start = qMax(0, From - StartCurs);
    if (start >= Leng())
        return -1;
    qsizetype at;
    if (MatchCase)
        at = Buff.indexOf(Text, start);
    else
        at = Buff.indexOf(Text.left(255), start, Qt::CaseInsensitive);
    return at < 0 ? -1 : StartCurs + int(at);
}

int TSection::DocToSourcePos(int DocPos)
{
    const int off = DocPos - StartCurs;
    if (off < 0 || off >= Leng())
        return -1;
    return SourcePosOf(off);
}

int TSection::SourceToDocPos(int SourcePos, bool Prev)
{
    if (Index.empty())
        return -1;
    for (size_t k = 0; k < Index.size(); ++k) {
        const int firstPos = Index[k].Pos;
        const int lastPos = k + 1 < Index.size() ? Index[k + 1].Pos - 1 : Leng() - 1;
        const int firstSrc = Index[k].Index;
        const int lastSrc = firstSrc + (lastPos - firstPos);
        if (SourcePos < firstSrc) {
            // inside the markup before this run of characters
            if (!Prev)
                return StartCurs + firstPos;
            return k == 0 ? -1 : StartCurs + firstPos - 1;
        }
        if (SourcePos <= lastSrc)
            return StartCurs + firstPos + (SourcePos - firstSrc);
    }
    return Prev ? StartCurs + Leng() - 1 : -1;
}

void TSection::CopySelection(QString &Out)
{
    const TSectionList *list = ParentSectionList;
    if (!list || list->SelB >= list->SelE)
        return;
    for (const LineRec &line : Lines) {
        if (line.Ln == 0)
            continue;
        const int ls = StartCurs + line.Start, le = ls + line.Ln;
        if (le <= list->SelB || ls >= list->SelE)
            continue;
        if (list->SelB <= ls)
            Out += QString(3 * ((line.LineIndent - FirstLineIndent + Indent()) / 35), QChar(u' '));
        const int a = qMax(ls, list->SelB), b = qMin(le, list->SelE);
        for (int p = a; p < b; ++p) {
            const char16_t c = Unit(p - StartCurs);
            if (IsSpecial(c))
                continue;
            Out += QChar(c == NoBreakSpace ? u' ' : c);
        }
        if (list->SelE >= le)
            Out += QStringLiteral("\r\n");
    }
}

// ---------------------------------------------------------------------------

int TPreFormated::AvailableWidth(IndentManager &, int) const { return INT_MAX / 4; }

void TPreFormated::AppendPre(const TokenObj &T)
{
    if (T.S.isEmpty())
        return;
    std::vector<int> p(size_t(T.S.size()), -1);
    for (size_t i = 0; i < p.size() && i < T.I.size(); ++i)
        p[i] = T.I[i];
    AppendRaw(reinterpret_cast<const char16_t *>(T.S.constData()), p.data(), int(T.S.size()));
}

int TPreFormated::LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr)
{
    if (!Buff.isEmpty()) {
        const int h = TSection::LayOut(Metrics, Y, Curs, MaxWidth, IMgr);
        // The line is never wrapped: the document is as wide as it is.
        MaxWidth = qMax(MaxWidth, PieceWidth(Metrics, 0, Leng()) + IMgr.LeftEdgeAt(Y) - IMgr.LeftEdge);
        return h;
    }
    // An empty line takes the height of its font's point size.
    YValue = Y;
    StartCurs = Curs;
    Len = 0;
    Lines.clear();
    IMgr.SetListLevel(Y, ListLevel);
    MaxWidth = 0;
    SectionHeight = DrawHeight = FirstFont.Size;
    return SectionHeight;
}

void TPreFormated::WidthRange(THtmlMetrics &Metrics, int &Min, int &Max)
{
    if (Buff.isEmpty()) {
        Min = Max = Indent();
        return;
    }
    const int w = PieceWidth(Metrics, 0, Leng()) + Indent();
    Min = qMin(2000, w);
    Max = w;
}

// ---------------------------------------------------------------------------

TUListItem::TUListItem(TCell *Cell, int Level, const TMyFont &Font, const TUrlTarget *Url, bool plain, int Step)
    : TSection(Cell, Level, Font, Url, 1), Plain(plain)
{
    ListType = ltBulleted;
    IndentStep = Step;
}

void TUListItem::PaintListMark(QPainter &Canvas, const LineRec &Line, int X, int Y)
{
    if (Plain)
        return;
    const int cx = X - 8;
    const int cy = Y + Line.LineHt - Line.LineHt / 2;
    const QRect r(cx - 2, cy - 2, 5, 5);
    const quint32 bk = ParentSectionList ? ParentSectionList->Background : 0xFFFFFF;
    const QRgb bkRgb = ColorToRgb(bk);
    const bool plainBackground =
        bkRgb == qRgb(255, 255, 255) || bkRgb == qRgb(192, 192, 192) || bkRgb == qRgb(240, 240, 240);
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    if (plainBackground) {
        static const QRgb byLevel[3] = {qRgb(0, 0, 128), qRgb(128, 0, 0), qRgb(255, 0, 0)};
        const QColor c(byLevel[(qMax(1, ListLevel) - 1) % 3]);
        Canvas.setPen(c);
        Canvas.setBrush(c);
    } else {
        Canvas.setPen(QColor(ColorToRgb(FirstFont.Color)));
        Canvas.setBrush(Qt::NoBrush);
    }
    Canvas.drawEllipse(r.adjusted(0, 0, -1, -1));
    Canvas.restore();
}

TOListItem::TOListItem(TCell *Cell, int Level, const TMyFont &Font, const TUrlTarget *Url, int Number, char Type)
    : TSection(Cell, Level, Font, Url, 1), ItemNumber(Number), NumType(Type)
{
    ListType = ltOrdered;
}

QByteArray ListNumberText(int Number, char Type)
{
    if (Number < 1)
        return QByteArray::number(Number);
    if (Type == 'A' || Type == 'a') {
        const char c = char('A' + qMin(Number, 26) - 1);
        return QByteArray(1, Type == 'a' ? char(c + ('a' - 'A')) : c);
    }
    if (Type == 'I' || Type == 'i') {
        static const char *const Roman[20] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X",
                                              "XI", "XII", "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX", "XX"};
        QByteArray r = Roman[qMin(Number, 20) - 1];
        return Type == 'i' ? r.toLower() : r;
    }
    return QByteArray::number(Number);
}

void TOListItem::PaintListMark(QPainter &Canvas, const LineRec &Line, int X, int Y)
{
    const QString text = QString::fromLatin1(ListNumberText(ItemNumber, NumType) + ".");
    THtmlMetrics &m = ScreenMetrics();
    const int w = m.TextWidth(FirstFont, text.constData(), int(text.size()));
    Canvas.setFont(FirstFont.ToQFont());
    Canvas.setPen(QColor(ColorToRgb(FirstFont.Color)));
    Canvas.drawText(X - 5 - w, Y + Line.LineHt - Line.Descent, text);
}

TDListItem::TDListItem(TCell *Cell, int Level, const TMyFont &Font, const TUrlTarget *Url)
    : TSection(Cell, Level, Font, Url, 1)
{
    ListType = ltDefinition;
}
