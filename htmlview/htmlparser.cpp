#include "htmlview/htmlparser.h"

#include "htmlview/htmlblocks.h"
#include "htmlview/htmlforms.h"
#include "htmlview/htmlsection.h"
#include "htmlview/htmltable.h"
#include "htmlview/htmlvocabulary.h"
#include "platform/runtime/scopeguard.h"

#include <QFile>
#include <initializer_list>
#include <set>

namespace {

constexpr int FontStackSize = 25;
const int PropSizes[7] = {8, 10, 12, 14, 18, 24, 36};
const int PreSizes[7] = {7, 8, 10, 12, 15, 20, 30};
const int HeadingSizes[7] = {12, 24, 18, 14, 12, 10, 8};

using StopSet = std::set<int>;

bool IsInline(int sy)
{
    switch (sy) {
    case PSy: case BSy: case ISy: case EmSy: case StrongSy: case USy: case CiteSy: case VarSy: case SSy: case StrikeSy:
    case SubSy: case SupSy: case BRSy: case HeadingSy: case TTSy: case CodeSy: case KbdSy: case SampSy: case BigSy:
    case SmallSy: case FontSy: case BaseFontSy: case AddressSy: case ASy: case TextSy: case ImageSy: case InputSy:
    case SelectSy: case TextAreaSy: case FormSy: case MapSy: case ScriptSy: case PreSy: case NoBrSy: case WbrSy:
        return true;
    default:
        break;
    }
    switch (sy - EndSymOffset) {
    case PSy: case BSy: case ISy: case EmSy: case StrongSy: case USy: case CiteSy: case VarSy: case SSy: case StrikeSy:
    case SubSy: case SupSy: case HeadingSy: case TTSy: case CodeSy: case KbdSy: case SampSy: case BigSy: case SmallSy:
    case FontSy: case AddressSy: case ASy: case TextAreaSy: case FormSy: case NoBrSy:
        return true;
    default:
        return false;
    }
}

bool IsListEnd(int sy)
{
    return sy == EndSym(OLSy) || sy == EndSym(ULSy) || sy == EndSym(DirSy) || sy == EndSym(MenuSy) || sy == EndSym(DLSy)
        || sy == EndSym(BlockQuoteSy);
}

class THtmlParser
{
public:
    THtmlParser(TSectionList &List, TAnchorList &Anchors, const QByteArray &Data, const TParseEvents &Events,
                const QString &CallerCharset, bool Html)
        : T(Data, CallerCharset, Html), L(List), Anchors(Anchors), Ev(Events)
    {
        T.OnInclude = Events.OnInclude;
        T.Sender = Events.Sender;
        TMyFont base;
        base.Name = L.FontName;
        base.Color = L.FontColor;
        base.Charset = L.Charset;
        base.SetNominalSize(L.DefFontSize, 12);
        Fonts.push_back(base);
        CurrentCell = &L;
    }

    ~THtmlParser() { SectionClose(); }

    TParseResult RunHtml()
    {
        try {
            NewSection();
            T.ReadChar();
            Next();
            DoBody({}, 0);
        } catch (const EParseError &) {
            // an unterminated comment at the end: keep what was built
        }
        SectionClose();
        return Result;
    }

    TParseResult RunText()
    {
        TMyFont f = Fonts.back();
        f.Name = L.PreFontName;
        f.Fixed = true;
        f.SetNominalSize(L.DefFontSize, 10);
        Fonts.push_back(f);
        T.InPre = true;
        try {
            T.ReadChar();
            auto pre = std::make_unique<TPreFormated>(&L, 0, Fonts.back(), nullptr, 1);
            TokenObj text;
            auto flush = [&]() {
                pre->AppendPre(text);
                text.ResetText();
            };
            while (!T.AtEof) {
                if (T.Ch == THtmlTokenizer::EolChar) {
                    flush();
                    L.AddBlock(std::move(pre));
                    pre = std::make_unique<TPreFormated>(&L, 0, Fonts.back(), nullptr, 1);
                } else {
                    text.AppendChar(T.Ch == '\t' ? ' ' : T.Ch, T.Position);
                    if (text.Leng() >= 200)
                        flush();
                }
                T.ReadChar();
            }
            flush();
            L.AddBlock(std::move(pre));
        } catch (const EParseError &) {
        }
        return Result;
    }

private:
    THtmlTokenizer T;
    TSectionList &L;
    TAnchorList &Anchors;
    TParseEvents Ev;
    TParseResult Result;
    std::vector<TMyFont> Fonts;
    TUrlTarget CurrentUrl;
    bool LinkOpen = false;
    TCell *CurrentCell;
    std::unique_ptr<TSection> Section;
    int Justify = 1;
    uchar Style = 0;
    int SScript = 0;
    int BaseFontSize = 3;
    int TableDepth = 0;
    ThtmlForm *CurrentForm = nullptr;
    int ListDepth = 0;
    int Level = 0;

    void Next() { T.ReadToken(); }
    int Sy() const { return T.Sy; }
    TSectionStyle CurStyle() const { return {Style, SScript}; }
    const TMyFont &Top() const { return Fonts.back(); }

    bool IsSpaceToken() const
    {
        if (Sy() != TextSy)
            return false;
        for (QChar c : T.LCToken.S)
            if (c != u' ' && c != NoBreakMarker)
                return false;
        return true;
    }
    void SkipWhiteSpace()
    {
        while (IsSpaceToken())
            Next();
    }

    QByteArray Attr(int sym) const
    {
        TAttribute *a = nullptr;
        return T.Attributes.FindSymbol(sym, a) ? a->Name : QByteArray();
    }
    bool HasAttr(int sym) const
    {
        TAttribute *a = nullptr;
        return T.Attributes.FindSymbol(sym, a);
    }
    int AttrValue(int sym, int def) const
    {
        TAttribute *a = nullptr;
        return T.Attributes.FindSymbol(sym, a) ? a->Value : def;
    }
    int AlignOf(int def) const
    {
        const QByteArray v = TrimSpaces(Attr(AlignSy)).toLower();
        if (v == "left")
            return 1;
        if (v == "center")
            return 2;
        if (v == "right")
            return 3;
        return def;
    }

    // ---- fonts ----
    bool PushFont()
    {
        if (int(Fonts.size()) >= FontStackSize)
            return false;
        Fonts.push_back(Fonts.back());
        return true;
    }
    void PopFont()
    {
        if (Fonts.size() > 1)
            Fonts.pop_back();
    }
    void PopTo(size_t n)
    {
        while (Fonts.size() > n && Fonts.size() > 1)
            Fonts.pop_back();
    }
    void SetRunFont()
    {
        if (Section)
            Section->SetRunFont(Top(), CurStyle());
    }

    // ---- sections ----
    void NewSection(int just = -1)
    {
        SectionClose();
        SScript = 0;
        Section = std::make_unique<TSection>(CurrentCell, Level, Top(), LinkOpen ? &CurrentUrl : nullptr,
                                             just < 0 ? Justify : just, CurStyle());
    }
    void SectionClose()
    {
        if (Section)
            CurrentCell->AddBlock(std::move(Section));
        Section.reset();
    }
    void AddBlock(std::unique_ptr<TSectionBase> b) { CurrentCell->AddBlock(std::move(b)); }

    void CloseLink()
    {
        if (!LinkOpen)
            return;
        CurrentUrl.ClearLink();
        LinkOpen = false;
        PopFont();
        if (Section)
            Section->SetRunLink(Top(), CurStyle(), nullptr);
    }

    // ---- the block loop ----
    void DoBody(const StopSet &Stop, int level)
    {
        const int savedLevel = Level;
        Level = level;
        while (Sy() != EofSy) {
            if (Stop.count(Sy()))
                break;
            switch (Sy()) {
            case TitleSy:
                Next();
                Result.Title.clear();
                while (Sy() == TextSy) {
                    Result.Title += T.LCToken.S;
                    Next();
                }
                break;
            case BodySy: DoBodyTag(); break;
            case BaseSy:
                Result.Base = QString::fromUtf8(Attr(HrefSy));
                Result.BaseTarget = QString::fromUtf8(Attr(TargetSy));
                Next();
                break;
            case HRSy:
                SectionClose();
                AddBlock(std::make_unique<THorzLine>(&L, T.Attributes));
                Next();
                break;
            case OLSy: case ULSy: case DirSy: case MenuSy: case DLSy:
                DoLists(Sy(), level + 1, Stop);
                break;
            case BlockQuoteSy:
                SectionClose();
                DoLists(Sy(), level + 1, Stop);
                break;
            case LISy:
                if (level == 0)
                    DoLooseItem();
                else
                    Next();
                break;
            case CenterSy: case DivSy: DoCenterDiv(Stop, level); break;
            case BgSoundSy:
                if (Ev.OnSoundRequest && HasAttr(SrcSy))
                    Ev.OnSoundRequest(Ev.Sender, QString::fromUtf8(Attr(SrcSy)), AttrValue(LoopSy, 1), false);
                Next();
                break;
            case MetaSy: DoMeta(); break;
            case TableSy: DoTable(level); break;
            default:
                if (IsInline(Sy()))
                    DoInline(level);
                else
                    Next();
                break;
            }
        }
        Level = savedLevel;
    }

    void DoBodyTag()
    {
        if (CurrentCell->Count() != 0) {
            Next();
            return;
        }
        Section.reset(); // text before BODY is dropped
        TColor c;
        if (ReadColor(Attr(TextAttrSy), c) && HasAttr(TextAttrSy)) {
            Fonts[0].Color = c;
            Fonts.back().Color = c;
            L.FontColor = c;
        }
        if (HasAttr(LinkSy) && ReadColor(Attr(LinkSy), c))
            L.LinkColor = c;
        if (HasAttr(VLinkSy) && ReadColor(Attr(VLinkSy), c))
            L.VisitedColor = c;
        if (HasAttr(OLinkSy) && ReadColor(Attr(OLinkSy), c)) {
            L.HotSpotColor = c;
            L.HoverOn = true;
        }
        if (HasAttr(BGColorSy) && ReadColor(Attr(BGColorSy), c))
            L.SetBackground(c);
        if (HasAttr(BackgroundSy))
            L.SetBackgroundImage(QString::fromUtf8(TrimSpaces(Attr(BackgroundSy))));
        if (HasAttr(MarginWidthSy))
            Result.MarginWidth = qBound(0, AttrValue(MarginWidthSy, 0), 200);
        if (HasAttr(MarginHeightSy))
            Result.MarginHeight = qBound(0, AttrValue(MarginHeightSy, 0), 200);
        Fonts.resize(1);
        NewSection();
        Next();
    }

    void DoMeta()
    {
        const QString httpEq = QString::fromUtf8(Attr(HttpEqSy));
        const QString name = QString::fromUtf8(Attr(NameSy));
        const QString content = QString::fromUtf8(Attr(ContentSy));
        if (httpEq.compare(QLatin1String("content-type"), Qt::CaseInsensitive) == 0) {
            const QString lc = content.toLower();
            struct Set {
                const char *key;
                int charset;
            } sets[] = {{"1252", 0}, {"8859-1", 0}, {"1253", 161}, {"8859-7", 161}, {"1250", 238},
                        {"8859-2", 238}, {"1251", 204}, {"8859-5", 204}, {"koi8-r", 204}, {"1254", 162},
                        {"8859-3", 162}, {"8859-9", 162}, {"1257", 186}, {"8859-4", 186}};
            int cs = L.Charset;
            for (const Set &s : sets)
                if (lc.contains(QLatin1String(s.key))) {
                    cs = s.charset;
                    break;
                }
            Fonts.back().Charset = cs;
        }
        if (Ev.OnMeta)
            Ev.OnMeta(Ev.Sender, httpEq, name, content);
        Next();
    }

    void DoLooseItem()
    {
        SectionClose();
        Section = std::make_unique<TUListItem>(CurrentCell, 1, Top(), LinkOpen ? &CurrentUrl : nullptr, false, 15);
        SScript = 0;
        Next();
        SkipWhiteSpace();
        for (;;) {
            const int s = Sy();
            const int base = s > EndSymOffset ? s - EndSymOffset : s;
            const bool inlineSym = s == TextSy || s == WbrSy || s == EndSym(FontSy)
                || (base == BSy || base == ISy || base == EmSy || base == StrongSy || base == USy || base == CiteSy
                    || base == VarSy || base == TTSy || base == CodeSy || base == KbdSy || base == SampSy
                    || base == ASy || base == SSy || base == StrikeSy || base == SubSy || base == SupSy
                    || base == BigSy || base == SmallSy || base == NoBrSy);
            if (!inlineSym)
                break;
            DoInline(1);
        }
        SectionClose();
    }

    void DoCenterDiv(const StopSet &Stop, int level)
    {
        SectionClose();
        const int saved = Justify;
        if (Sy() == CenterSy)
            Justify = 2;
        else
            Justify = AlignOf(Justify);
        NewSection();
        Next();
        StopSet inner = Stop;
        inner.insert(EndSym(CenterSy));
        inner.insert(EndSym(DivSy));
        DoBody(inner, level);
        SectionClose();
        Justify = saved;
        NewSection();
        if (Sy() == EndSym(CenterSy) || Sy() == EndSym(DivSy))
            Next();
    }

    // ---- lists ----
    void DoLists(int Sym, int level, const StopSet &Stop)
    {
        if (ListDepth >= MaxListNesting) {
            level = qMin(level, MaxListNesting);
            Next();
            return;
        }
        ++ListDepth;
        int number = 1;
        char type = '1';
        bool plain = false;
        if (Sym == OLSy) {
            const int start = AttrValue(StartSy, 1);
            if (HasAttr(StartSy) && start >= 0)
                number = start;
            const QByteArray t = Attr(TypeSy);
            if (!t.isEmpty())
                type = t[0];
        } else if (Sym == ULSy)
            plain = HasAttr(PlainSy);
        SectionClose();
        Next();
        if (IsListEnd(Sy())) {
            Next();
            --ListDepth;
            return;
        }
        StopSet listStop = Stop;
        for (int s : {int(EndSym(OLSy)), int(EndSym(ULSy)), int(EndSym(DirSy)), int(EndSym(MenuSy)), int(EndSym(DLSy)),
                      int(EndSym(BlockQuoteSy)), int(EofSy)})
            listStop.insert(s);
        while (Sy() != EofSy && !IsListEnd(Sy())) {
            if (Stop.count(Sy())) {
                SectionClose();
                --ListDepth;
                return;
            }
            switch (Sy()) {
            case LISy:
                SectionClose();
                SScript = 0;
                if (Sym == OLSy)
                    Section = std::make_unique<TOListItem>(CurrentCell, level, Top(), LinkOpen ? &CurrentUrl : nullptr,
                                                           number++, type);
                else
                    Section = std::make_unique<TUListItem>(CurrentCell, level, Top(), LinkOpen ? &CurrentUrl : nullptr,
                                                           plain);
                Next();
                SkipWhiteSpace();
                if (Sy() == PSy)
                    Next();
                break;
            case DTSy: case DDSy: {
                const int lv = Sy() == DTSy ? level - 1 : level;
                SectionClose();
                SScript = 0;
                Section = std::make_unique<TDListItem>(CurrentCell, lv, Top(), LinkOpen ? &CurrentUrl : nullptr);
                Next();
                break;
            }
            case OLSy: case ULSy: case DirSy: case MenuSy: case DLSy: case BlockQuoteSy:
                DoLists(Sy(), level + 1, Stop);
                break;
            case HRSy:
                SectionClose();
                AddBlock(std::make_unique<THorzLine>(&L, T.Attributes));
                Next();
                break;
            case CenterSy: case DivSy: DoCenterDiv(listStop, level); break;
            case TableSy:
                if (Section)
                    Section->EnsureLine(T.TagPos);
                DoTable(level);
                break;
            default:
                if (IsInline(Sy())) {
                    const int saved = Level;
                    Level = level;
                    DoInline(level);
                    Level = saved;
                } else
                    Next();
                break;
            }
        }
        SectionClose();
        if (IsListEnd(Sy()))
            Next();
        --ListDepth;
    }

    // ---- inline content ----
    void SetStyle(uchar bit, bool on)
    {
        Style = on ? uchar(Style | bit) : uchar(Style & ~bit);
        SetRunFont();
        Next();
    }

    void DoInline(int level)
    {
        const int sy = Sy();
        switch (sy) {
        case PSy: case EndSym(PSy): {
            SectionClose();
            if (!T.SuppressParaSpace)
                AddBlock(std::make_unique<TParagraphSpace>(&L));
            int just = sy == PSy ? AlignOf(Justify) : Justify;
            T.SuppressParaSpace = true;
            Next();
            SkipWhiteSpace();
            while (Sy() == PSy || Sy() == EndSym(PSy)) {
                just = Sy() == PSy ? AlignOf(Justify) : Justify;
                Next();
                SkipWhiteSpace();
            }
            NewSection(just);
            return;
        }
        case BSy: case StrongSy: SetStyle(hfsBold, true); return;
        case EndSym(BSy): case EndSym(StrongSy): SetStyle(hfsBold, false); return;
        case ISy: case EmSy: case CiteSy: case VarSy: SetStyle(hfsItalic, true); return;
        case EndSym(ISy): case EndSym(EmSy): case EndSym(CiteSy): case EndSym(VarSy): SetStyle(hfsItalic, false); return;
        case USy: SetStyle(hfsUnderline, true); return;
        case EndSym(USy): SetStyle(hfsUnderline, false); return;
        case SSy: case StrikeSy: SetStyle(hfsStrikeOut, true); return;
        case EndSym(SSy): case EndSym(StrikeSy): SetStyle(hfsStrikeOut, false); return;
        case SubSy: case SupSy:
            if (!Section)
                NewSection();
            SScript = sy == SubSy ? 1 : 2;
            SetRunFont();
            Next();
            return;
        case EndSym(SubSy): case EndSym(SupSy):
            SScript = 0;
            SetRunFont();
            Next();
            return;
        case BRSy: {
            const int just = Section ? Section->Justify : Justify;
            if (!Section)
                NewSection(just);
            Section->EnsureLine(T.TagPos);
            SectionClose();
            NewSection(just);
            Section->ReadClear(T.Attributes);
            Next();
            return;
        }
        case HeadingSy: {
            if (int(Fonts.size()) >= FontStackSize) {
                Next();
                return;
            }
            const int lv = T.HeadingLevel;
            SectionClose();
            PushFont();
            Fonts.back().SetNominalSize(L.DefFontSize, HeadingSizes[qBound(0, lv, 6)]);
            if (lv >= 1 && lv <= 6)
                Fonts.back().Style |= hfsBold;
            else
                Fonts.back().Style &= uchar(~hfsBold);
            AddBlock(std::make_unique<THeadingSpace>(&L, lv));
            NewSection(AlignOf(Justify));
            Next();
            return;
        }
        case EndSym(HeadingSy):
            if (Fonts.size() > 1) {
                SectionClose();
                AddBlock(std::make_unique<THeadingSpace>(&L, T.HeadingLevel));
                PopFont();
            }
            Next();
            return;
        case TTSy: case CodeSy: case KbdSy: case SampSy:
            if (PushFont()) {
                Fonts.back().Name = L.PreFontName;
                Fonts.back().OwnName = false;
                Fonts.back().Fixed = true;
                Fonts.back().SetNominalSize(L.DefFontSize, 10);
                SetRunFont();
            }
            Next();
            return;
        case EndSym(TTSy): case EndSym(CodeSy): case EndSym(KbdSy): case EndSym(SampSy): case EndSym(FontSy):
        case EndSym(BigSy): case EndSym(SmallSy):
            PopFont();
            SetRunFont();
            Next();
            return;
        case BigSy: case SmallSy: {
            int step = 2;
            for (int i = 0; i < 7; ++i)
                if (PropSizes[i] == Top().NominalSize)
                    step = i;
            step = qBound(0, step + (sy == BigSy ? 1 : -1), 6);
            if (PushFont()) {
                Fonts.back().SetNominalSize(L.DefFontSize, PropSizes[step]);
                SetRunFont();
            }
            Next();
            return;
        }
        case FontSy: DoFont(false); return;
        case BaseFontSy: {
            const QByteArray size = TrimSpaces(Attr(SizeSy));
            if (!size.isEmpty()) {
                int v = AttrValue(SizeSy, BaseFontSize);
                if (size.startsWith('+') || size.startsWith('-'))
                    v = BaseFontSize + v;
                BaseFontSize = qBound(1, v, 7);
                if (CurrentCell == &L && L.Count() == 0 && PushFont()) {
                    Fonts.back().SetNominalSize(L.DefFontSize, PropSizes[BaseFontSize - 1]);
                    SetRunFont();
                }
            }
            Next();
            return;
        }
        case AddressSy:
            SectionClose();
            PushFont();
            Fonts.back().Style |= hfsItalic;
            NewSection();
            Next();
            return;
        case EndSym(AddressSy):
            SectionClose();
            PopFont();
            Next();
            return;
        case ASy: DoAnchor(); return;
        case EndSym(ASy):
            CloseLink();
            Next();
            return;
        case TextSy:
            if (!Section)
                NewSection();
            Section->AppendToken(T.LCToken);
            Next();
            return;
        case ImageSy:
            if (!Section)
                NewSection();
            Section->AppendImage(T.Attributes, CurrentCell, T.TagPos, T.NoBreak);
            Next();
            return;
        case InputSy: case SelectSy: case TextAreaSy: DoControl(); return;
        case FormSy:
            CurrentForm = L.HtmlFormList.Add(std::make_unique<ThtmlForm>(&L, T.Attributes));
            Next();
            return;
        case EndSym(FormSy):
            CurrentForm = nullptr;
            Next();
            return;
        case MapSy: DoMap(); return;
        case ScriptSy: DoScript(); return;
        case PreSy: DoPre(level); return;
        case NoBrSy:
            T.NoBreak = true;
            Next();
            return;
        case EndSym(NoBrSy):
            T.NoBreak = false;
            Next();
            return;
        case WbrSy:
            if (T.NoBreak && Section)
                Section->AppendChar(' ', T.TagPos);
            Next();
            return;
        default:
            Next();
            return;
        }
    }

    void DoFont(bool pre)
    {
        const QByteArray size = TrimSpaces(Attr(SizeSy));
        const bool hasColor = HasAttr(ColorSy), hasFace = HasAttr(FaceSy);
        if (!PushFont()) {
            Next();
            return;
        }
        bool any = false;
        if (!size.isEmpty()) {
            int v = AttrValue(SizeSy, 3);
            if (size.startsWith('+') || size.startsWith('-'))
                v = BaseFontSize + v;
            v = qBound(1, v, 7);
            Fonts.back().SetNominalSize(L.DefFontSize, pre ? PreSizes[v - 1] : PropSizes[v - 1]);
            any = true;
        }
        TColor c;
        if (hasColor && ReadColor(Attr(ColorSy), c)) {
            Fonts.back().Color = c;
            Fonts.back().OwnColor = true;
            any = true;
        }
        if (hasFace) {
            QByteArray face = Attr(FaceSy);
            const qsizetype comma = face.indexOf(',');
            if (comma >= 0)
                face.truncate(comma);
            face = TrimSpaces(face).left(50);
            if (!face.isEmpty()) {
                Fonts.back().Name = QString::fromUtf8(face);
                Fonts.back().OwnName = true;
                any = true;
            }
        }
        if (any)
            SetRunFont();
        Next();
    }

    void DoAnchor()
    {
        if (HasAttr(HrefSy)) {
            CloseLink();
            const QByteArray href = Attr(HrefSy), target = Attr(TargetSy);
            CurrentUrl.SetLink(&href, &target);
            LinkOpen = true;
            PushFont();
            Fonts.back().Color = L.LinkColor;
            if (L.LinkUnderline)
                Fonts.back().Style |= hfsUnderline;
            if (Section)
                Section->SetRunLink(Top(), CurStyle(), &CurrentUrl);
        }
        if (HasAttr(NameSy)) {
            if (!Section)
                NewSection();
            QString name = QString::fromUtf8(TrimSpaces(Attr(NameSy))).toUpper();
            if (name.startsWith(QLatin1Char('#')))
                name.remove(0, 1);
            Anchors.push_back({name, Section.get()});
        }
        Next();
    }

    void DoControl()
    {
        const int sy = Sy();
        if (!Section)
            NewSection();
        if (!CurrentForm)
            CurrentForm = L.HtmlFormList.Add(std::make_unique<ThtmlForm>(&L, TAttributeList()));
        TFormControlObj *c = Section->AppendControl(Symb(sy), T.Attributes, T.TagPos, CurrentForm, T.NoBreak);
        if (sy == SelectSy)
            DoOptions(static_cast<TOptionsFormControlObj *>(c));
        else if (sy == TextAreaSy)
            DoTextArea(static_cast<TTextAreaFormControlObj *>(c));
        else
            Next();
    }

    // The options of a SELECT, up to /SELECT or the end.
    void DoOptions(TOptionsFormControlObj *c)
    {
        const bool nb = T.NoBreak;
        T.NoBreak = false;
        QString caption, value;
        bool selected = false;
        auto add = [&]() {
            const QString cap = caption.trimmed();
            if (!cap.isEmpty())
                c->AppendOption(cap, value, selected);
            caption.clear();
            value.clear();
            selected = false;
        };
        Next();
        while (Sy() != EofSy && Sy() != EndSym(SelectSy)) {
            if (Sy() == OptionSy || Sy() == EndSym(OptionSy)) {
                add();
                if (Sy() == OptionSy) {
                    value = QString::fromUtf8(Attr(ValueSy)).left(255);
                    selected = HasAttr(SelectedSy) || HasAttr(SelectedAttrSy);
                }
            } else if (Sy() == TextSy)
                caption = (caption + T.LCToken.S).left(255);
            Next();
        }
        add();
        T.NoBreak = nb;
        c->RestoreInitial();
        if (Sy() == EndSym(SelectSy))
            Next();
    }

    // The content of a TEXTAREA, line by line, up to </textarea> in any case.
    void DoTextArea(TTextAreaFormControlObj *c)
    {
        QString line;
        bool any = false;
        while (!T.AtEof) {
            const char16_t ch = T.Ch;
            if (ch == THtmlTokenizer::EolChar) {
                c->AppendLine(line);
                line.clear();
                any = false;
                T.ReadChar();
            } else if (ch == '&') {
                T.ReadToken();
                line += T.LCToken.S;
                any = true;
                continue;
            } else if (ch == '<') {
                QString tag;
                tag += QChar(ch);
                T.ReadChar();
                while (!T.AtEof && T.Ch != ' ' && T.Ch != '>' && T.Ch != THtmlTokenizer::EolChar && tag.size() < 20) {
                    tag += QChar(T.Ch);
                    T.ReadChar();
                }
                if (tag.toLower() == u"</textarea") {
                    while (!T.AtEof && T.Ch != '>')
                        T.ReadChar();
                    if (!T.AtEof)
                        T.ReadChar();
                    break;
                }
                line += tag;
                any = true;
            } else {
                line += QChar(ch);
                any = true;
                T.ReadChar();
            }
        }
        if (any && !line.isEmpty())
            c->AppendLine(line);
        c->RestoreInitial();
        Next();
    }

    void DoMap()
    {
        auto map = std::make_unique<TMapItem>();
        map->MapIdent = TrimSpaces(Attr(NameSy)).toUpper();
        Next();
        int others = 0;
        while (Sy() != EofSy && Sy() != EndSym(MapSy) && others < 3) {
            if (Sy() == AreaSy)
                map->AddShape(T.Attributes);
            else if (Sy() != TextSy && ++others == 3)
                break; // the third stray token ends the map unregistered
            Next();
        }
        if (Sy() == EndSym(MapSy)) {
            L.MapList.Add(std::move(map));
            Next();
        }
    }

    void DoScript()
    {
        const QString language = QString::fromUtf8(Attr(LanguageSy));
        const QString name = QString::fromUtf8(Attr(NameSy));
        QString script;
        // Everything up to </script> in any case is the script.
        T.InScript = true;
        {
            const auto leaveScript = onScopeExit([this] { T.InScript = false; });
            while (!T.AtEof) {
                if (T.Ch == '<') {
                    QString tag;
                    tag += QChar(T.Ch);
                    T.ReadChar();
                    while (!T.AtEof && tag.size() < 9 && (IsLetterChar(T.Ch) || T.Ch == '/')) {
                        tag += QChar(T.Ch);
                        T.ReadChar();
                    }
                    if (tag.toLower() == u"</script") {
                        while (!T.AtEof && T.Ch != '>')
                            T.ReadChar();
                        if (!T.AtEof)
                            T.ReadChar();
                        break;
                    }
                    script += tag;
                    continue;
                }
                if (T.Ch == THtmlTokenizer::EolChar)
                    script += QStringLiteral("\r\n");
                else
                    script += QChar(T.Ch);
                T.ReadChar();
            }
        }
        if (Ev.OnScript)
            Ev.OnScript(Ev.Sender, name, language, script.toUtf8());
        Next();
    }

    static bool IsLetterChar(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // ---- PRE ----
    void DoPre(int level)
    {
        SectionClose();
        const size_t fontTop = Fonts.size();
        if (PushFont()) {
            Fonts.back().Name = L.PreFontName;
            Fonts.back().OwnName = false;
            Fonts.back().Fixed = true;
            Fonts.back().SetNominalSize(L.DefFontSize, 10);
        }
        auto open = [&]() {
            SScript = 0;
            Section = std::make_unique<TPreFormated>(CurrentCell, level, Top(), LinkOpen ? &CurrentUrl : nullptr, 1,
                                                     CurStyle());
        };
        open();
        auto pre = [&]() { return static_cast<TPreFormated *>(Section.get()); };
        T.InPre = true;
        TokenObj text;
        auto flush = [&]() {
            if (Section)
                pre()->AppendPre(text);
            text.ResetText();
        };
        auto endLine = [&]() {
            flush();
            SectionClose();
            open();
        };
        Next();
        bool swallowEol = false;
        while (Sy() != EofSy) {
            const int sy = Sy();
            if (sy == EndSym(PreSy) || sy == EndSym(TDSy) || sy == EndSym(THSy))
                break;
            if (sy == TextSy || sy == OtherChar) {
                const QString &s = T.LCToken.S;
                for (int i = 0; i < int(s.size()); ++i) {
                    const char16_t c = s[i].unicode();
                    if (c == THtmlTokenizer::EolChar) {
                        if (swallowEol)
                            swallowEol = false;
                        else
                            endLine();
                        continue;
                    }
                    swallowEol = false;
                    if (c == '\t') {
                        const int col = (Section ? Section->Leng() : 0) + text.Leng();
                        for (int k = 0; k < 8 - col % 8; ++k)
                            text.AppendChar(' ', T.LCToken.Position(i));
                    } else if (c >= 32 || c == 10)
                        text.AppendChar(c == 10 ? u' ' : c, T.LCToken.Position(i));
                    if (text.Leng() > 200)
                        flush();
                }
                Next();
                continue;
            }
            swallowEol = false;
            switch (sy) {
            case PSy: case BRSy:
                endLine();
                swallowEol = true;
                Next();
                break;
            case BSy: case ISy: case EmSy: case StrongSy: case USy: case CiteSy: case VarSy: case SSy: case StrikeSy:
            case EndSym(BSy): case EndSym(ISy): case EndSym(EmSy): case EndSym(StrongSy): case EndSym(USy):
            case EndSym(CiteSy): case EndSym(VarSy): case EndSym(SSy): case EndSym(StrikeSy):
                flush();
                DoInline(level);
                break;
            case ImageSy: case ASy: case EndSym(ASy): case MapSy: case ScriptSy: case InputSy: case SelectSy:
            case TextAreaSy:
                flush();
                DoInline(level);
                if (!Section)
                    open();
                break;
            case FontSy:
                flush();
                DoFont(true);
                break;
            case EndSym(FontSy):
                flush();
                if (Fonts.size() > fontTop + 1)
                    PopFont();
                SetRunFont();
                Next();
                break;
            default:
                Next();
                break;
            }
        }
        flush();
        SectionClose();
        T.InPre = false;
        PopTo(fontTop);
        if (Sy() == EndSym(PreSy))
            Next();
    }

    // ---- tables ----
    void DoTable(int level)
    {
        if (TableDepth >= MaxTableNesting) {
            Next();
            return;
        }
        ++TableDepth;
        CloseLink();
        const size_t fontTop = Fonts.size();
        SectionClose();
        TCell *savedCell = CurrentCell;
        const int savedJustify = Justify;
        const uchar savedStyle = Style;
        const bool savedNoBreak = T.NoBreak;
        auto table = std::make_unique<ThtmlTable>(&L, level, CurrentCell, Justify, T.Attributes);
        const StopSet cellStop = {EndSym(TableSy), TDSy, EndSym(TDSy), TRSy, EndSym(TRSy), THSy, EndSym(THSy),
                                  CaptionSy, EndSym(CaptionSy)};
        std::unique_ptr<TCellList> row;
        int rowAlign = 0, rowVAlign = 1;
        std::unique_ptr<TCellObj> cell;
        bool inCaption = false;
        auto finishCell = [&]() {
            if (!cell && !inCaption)
                return;
            SectionClose();
            if (inCaption) {
                inCaption = false;
            } else if (cell) {
                if (!row)
                    row = std::make_unique<TCellList>();
                row->Cells.push_back(std::move(cell));
            }
            CurrentCell = savedCell;
        };
        auto addRow = [&]() {
            if (row)
                table->Rows.push_back(std::move(row));
            row.reset();
        };
        // An unterminated comment ends the document in the middle of the
        // table: keep what was read of it and leave no cell pointer behind.
        // Once the table is in its cell, nothing is left to unwind.
        auto unwind = onScopeFailure([&] {
            SectionClose();
            finishCell();
            addRow();
            CurrentCell = savedCell;
            CurrentCell->AddBlock(std::move(table));
            --TableDepth;
        });
        Next();
        while (Sy() != EofSy && Sy() != EndSym(TableSy)) {
            switch (Sy()) {
            case TDSy: case THSy: {
                const bool th = Sy() == THSy;
                CloseLink();
                PopTo(fontTop);
                Style = savedStyle;
                T.NoBreak = HasAttr(NoWrapSy) && !HasAttr(WidthSy);
                finishCell();
                if (!row) {
                    row = std::make_unique<TCellList>();
                    rowAlign = 0;
                    rowVAlign = 1;
                }
                int just = rowAlign ? rowAlign : (th ? 2 : 1);
                if (th)
                    Style |= hfsBold;
                else
                    Style &= uchar(~hfsBold);
                just = AlignOf(just);
                const QByteArray va = TrimSpaces(Attr(VAlignSy)).toLower();
                const int valign = va == "top" || va == "baseline" ? 0 : va == "middle" ? 1 : va == "bottom" ? 2 : rowVAlign;
                cell = std::make_unique<TCellObj>(&L, T.Attributes, valign);
                CurrentCell = cell->Cell.get();
                Justify = just;
                Next();
                SkipWhiteSpace();
                T.SuppressParaSpace = true;
                NewSection();
                DoBody(cellStop, level);
                break;
            }
            case EndSym(TDSy): case EndSym(THSy):
                finishCell();
                Next();
                break;
            case TRSy: {
                CloseLink();
                finishCell();
                addRow();
                row = std::make_unique<TCellList>();
                TColor c;
                if (HasAttr(BGColorSy) && ReadColor(Attr(BGColorSy), c)) {
                    row->BkGnd = true;
                    row->BkColor = c;
                }
                rowAlign = AlignOf(0);
                const QByteArray va = TrimSpaces(Attr(VAlignSy)).toLower();
                rowVAlign = va == "top" || va == "baseline" ? 0 : va == "bottom" ? 2 : 1;
                Next();
                break;
            }
            case EndSym(TRSy):
                CloseLink();
                finishCell();
                addRow();
                Next();
                break;
            case CaptionSy: {
                CloseLink();
                PopTo(fontTop);
                Style = savedStyle;
                T.NoBreak = false;
                finishCell();
                table->Caption = std::make_unique<TCellObj>(&L, TAttributeList(), 1);
                table->TopCaption = TrimSpaces(Attr(AlignSy)).toLower() != "bottom";
                inCaption = true;
                CurrentCell = table->Caption->Cell.get();
                Justify = 2;
                Next();
                NewSection();
                DoBody(cellStop, level);
                SectionClose();
                CurrentCell = savedCell;
                inCaption = false;
                if (Sy() == EndSym(CaptionSy))
                    Next();
                break;
            }
            default:
                if (!cell && (Sy() == TextSy || IsInline(Sy()) || Sy() == TableSy || Sy() == HRSy)) {
                    // Content outside any cell comes before the table.
                    if (IsSpaceToken()) {
                        Next();
                        break;
                    }
                    CurrentCell = savedCell;
                    const int j = Justify;
                    Justify = savedJustify;
                    NewSection();
                    DoBody(cellStop, level);
                    SectionClose();
                    Justify = j;
                } else
                    Next();
                break;
            }
        }
        CloseLink();
        PopTo(fontTop);
        finishCell();
        addRow();
        CurrentCell = savedCell;
        CurrentCell->AddBlock(std::move(table));
        unwind.dismiss();
        Style = savedStyle;
        T.NoBreak = savedNoBreak;
        Justify = savedJustify;
        --TableDepth;
        if (Sy() == EndSym(TableSy))
            Next();
    }
};

QByteArray ReadWholeFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Die Datei \u201E%1\u201C kann nicht gelesen werden.").arg(FileName));
    return f.readAll();
}

} // namespace

TParseResult ParseHtmlBuffer(TSectionList &SectionList, TAnchorList &AnchorList, const QByteArray &Buffer,
                             const TParseEvents &Events, const QString &Charset)
{
    THtmlParser parser(SectionList, AnchorList, Buffer, Events, Charset, true);
    return parser.RunHtml();
}

TParseResult ParseHtmlFile(TSectionList &SectionList, TAnchorList &AnchorList, const QString &FileName,
                           const TParseEvents &Events, const QString &Charset)
{
    return ParseHtmlBuffer(SectionList, AnchorList, ReadWholeFile(FileName), Events, Charset);
}

TParseResult ParseTextBuffer(TSectionList &SectionList, TAnchorList &AnchorList, const QByteArray &Buffer,
                             const QString &Charset)
{
    THtmlParser parser(SectionList, AnchorList, Buffer, {}, Charset, false);
    return parser.RunText();
}

TParseResult ParseTextFile(TSectionList &SectionList, TAnchorList &AnchorList, const QString &FileName,
                           const QString &Charset)
{
    return ParseTextBuffer(SectionList, AnchorList, ReadWholeFile(FileName), Charset);
}
