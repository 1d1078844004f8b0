#include "htmlview/htmlfonts.h"

#include "htmlview/htmldocument.h"
#include "htmlview/htmlsection.h"
#include "htmlview/htmlvocabulary.h"

#include <QFontMetrics>
#include <QHash>
#include <unordered_map>

void TMyFont::SetNominalSize(int DefFontSize, int NominalPoints)
{
    NominalSize = NominalPoints;
    Size = int((qint64(DefFontSize) * NominalPoints + 6) / 12);
}

QFont TMyFont::ToQFont() const
{
    QFont f(Name);
    f.setPixelSize(qMax(1, (Size * 96 + 36) / 72));
    f.setBold(Style & hfsBold);
    f.setItalic(Style & hfsItalic);
    f.setUnderline(Style & hfsUnderline);
    f.setStrikeOut(Style & hfsStrikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    if (Fixed)
        f.setStyleHint(QFont::Monospace);
    return f;
}

bool TMyFont::operator==(const TMyFont &o) const
{
    return Name == o.Name && Size == o.Size && NominalSize == o.NominalSize && Style == o.Style && Color == o.Color
        && Fixed == o.Fixed && Charset == o.Charset && OwnColor == o.OwnColor && OwnName == o.OwnName;
}

struct TQtHtmlMetrics::Entry {
    explicit Entry(const QFont &f) : fm(f) {}
    QFontMetrics fm;
    THtmlFontInfo info;
    int latin1[256] = {};                   // U+0000..U+00FF
    std::unordered_map<char32_t, int> more; // other characters, as met
    QHash<QString, int> shaped;             // words measured shaped, as met
};

namespace {

// Characters whose width depends on their neighbours (combining marks, scripts
// that join or reorder, joiners, variation selectors, and everything outside
// the BMP, emoji sequences among it): text holding one is measured shaped.
bool NeedsShaping(char16_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x08FF)
        || (c >= 0x0900 && c <= 0x109F) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x1780 && c <= 0x18AF)
        || (c >= 0x1A00 && c <= 0x1CFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xA800 && c <= 0xABFF)
        || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE00 && c <= 0xFE2F)
        || (c >= 0xFE70 && c <= 0xFEFF);
}

} // namespace

TQtHtmlMetrics::Entry &TQtHtmlMetrics::Of(const TMyFont &Font)
{
    // Runs mostly ask for the font asked for last.
    if (m_last && m_lastSize == Font.Size && m_lastStyle == Font.Style && m_lastName == Font.Name)
        return *m_last;
    const QString key = Font.Name + QChar(u'|') + QString::number(Font.Size) + QChar(u'|') + QString::number(Font.Style);
    m_lastName = Font.Name;
    m_lastSize = Font.Size;
    m_lastStyle = Font.Style;
    auto it = m_cache.find(key);
    if (it != m_cache.end())
        return *(m_last = it->second.get());
    auto e = std::make_unique<Entry>(Font.ToQFont());
    e->info.TextHeight = e->fm.height();
    e->info.LineHeight = e->fm.height() + qMax(0, e->fm.leading());
    e->info.Descent = e->fm.descent();
    e->info.Overhang = 0;
    for (int c = 0; c < 256; ++c)
        e->latin1[c] = e->fm.horizontalAdvance(QChar(char16_t(c)));
    m_last = e.get();
    m_cache.emplace(key, std::move(e));
    return *m_last;
}

THtmlFontInfo TQtHtmlMetrics::Info(const TMyFont &Font) { return Of(Font).info; }

int TQtHtmlMetrics::TextWidth(const TMyFont &Font, const QChar *Text, int Count)
{
    // Kerning is off, so the width of simple text is the sum of the advances. A
    // word that needs shaping is measured whole (shaping does not cross spaces)
    // and remembered, as layout measures the same words again and again.
    Entry &e = Of(Font);
    int w = 0;
    int i = 0;
    while (i < Count) {
        const int start = i;
        int sum = 0;
        bool shape = false;
        for (; i < Count && Text[i] != u' '; ++i) {
            const char16_t c = Text[i].unicode();
            if (c < 256) {
                sum += e.latin1[c];
            } else if (NeedsShaping(c)) {
                shape = true;
            } else {
                auto it = e.more.find(c);
                if (it == e.more.end())
                    it = e.more.emplace(c, e.fm.horizontalAdvance(QChar(c))).first;
                sum += it->second;
            }
        }
        if (shape) {
            const QString word(Text + start, i - start);
            auto it = e.shaped.constFind(word);
            if (it == e.shaped.constEnd()) {
                if (e.shaped.size() > 20000)
                    e.shaped.clear();
                it = e.shaped.insert(word, e.fm.horizontalAdvance(word));
            }
            sum = *it;
        }
        w += sum;
        if (i < Count) {
            w += e.latin1[' '];
            ++i;
        }
    }
    return w;
}

THtmlMetrics &ScreenMetrics()
{
    static TQtHtmlMetrics metrics;
    return metrics;
}

// ---------------------------------------------------------------------------

TFontObj::TFontObj(TSection *section, const TMyFont &Font, int pos) : Section(section), Pos(pos), TheFont(Font) {}

quint32 TFontObj::LinkColor() const
{
    const TSectionList *list = Section ? Section->ParentSectionList : nullptr;
    if (!list)
        return TheFont.Color;
    if (Hover && list->HoverOn)
        return list->HotSpotColor;
    return Visited ? list->VisitedColor : list->LinkColor;
}

void TFontObj::SetVisited(bool Flag)
{
    if (Visited == Flag)
        return;
    Visited = Flag;
    TheFont.Color = LinkColor();
}

void TFontObj::SetHover(bool Flag)
{
    if (Hover == Flag)
        return;
    Hover = Flag;
    TheFont.Color = LinkColor();
}

void TFontObj::Refresh()
{
    const TSectionList *list = Section ? Section->ParentSectionList : nullptr;
    if (!list)
        return;
    if (!TheFont.OwnName)
        TheFont.Name = TheFont.Fixed ? list->PreFontName : list->FontName;
    TheFont.Charset = list->Charset;
    TheFont.SetNominalSize(list->DefFontSize, TheFont.NominalSize);
    if (!UrlTarget.Url.isEmpty())
        TheFont.Color = LinkColor();
    else if (!TheFont.OwnColor)
        TheFont.Color = list->FontColor;
}

TFontObj *TFontList::GetFontObjAt(int Index) const
{
    TFontObj *found = Count() ? (*this)[0] : nullptr;
    for (const auto &f : *this) {
        if (f->Pos > Index)
            break;
        found = f.get();
    }
    return found;
}

int TFontList::GetFontCountAt(int Index, int Leng) const
{
    for (const auto &f : *this)
        if (f->Pos > Index)
            return f->Pos - Index;
    return Leng - Index > 0 ? Leng - Index : 9999;
}
