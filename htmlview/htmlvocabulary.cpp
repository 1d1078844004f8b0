#include "htmlview/htmlvocabulary.h"

#include <array>
#include <cstring>

namespace {

const char *const TagNames[TagCount] = {
    "HTML", "TITLE", "BODY", "HEAD", "B", "I", "H", "EM", "STRONG", "U", "CITE", "VAR", "TT", "CODE", "KBD", "SAMP",
    "OL", "UL", "DIR", "MENU", "DL", "A", "ADDRESS", "BLOCKQUOTE", "PRE", "CENTER", "TABLE", "TD", "TH", "CAPTION", "FORM", "TEXTAREA",
    "SELECT", "OPTION", "FONT", "SUB", "SUP", "BIG", "SMALL", "P", "MAP", "FRAMESET", "NOFRAMES", "SCRIPT", "DIV", "S", "STRIKE", "TR", "NOBR",
    "LI", "BR", "HR", "DD", "DT", "IMG", "BASE", "BUTTON", "INPUT", "SELECTED", "BASEFONT", "AREA", "FRAME", "BGSOUND", "WRAP", "META", "WBR"};

struct AttrName {
    const char *name;
    int symbol;
};

const AttrName AttrNames[] = {
    {"HREF", HrefSy}, {"NAME", NameSy}, {"SRC", SrcSy}, {"ALT", AltSy}, {"ALIGN", AlignSy}, {"TEXT", TextAttrSy},
    {"BGCOLOR", BGColorSy}, {"LINK", LinkSy}, {"BACKGROUND", BackgroundSy}, {"COLSPAN", ColSpanSy},
    {"ROWSPAN", RowSpanSy}, {"BORDER", BorderSy}, {"CELLPADDING", CellPaddingSy}, {"CELLSPACING", CellSpacingSy},
    {"VALIGN", VAlignSy}, {"WIDTH", WidthSy}, {"START", StartSy}, {"VALUE", ValueSy}, {"TYPE", TypeSy},
    {"CHECKBOX", CheckBoxSy}, {"RADIO", RadioSy}, {"METHOD", MethodSy}, {"ACTION", ActionSy}, {"CHECKED", CheckedSy},
    {"SIZE", SizeSy}, {"MAXLENGTH", MaxLengthSy}, {"COLS", ColsSy}, {"ROWS", RowsSy}, {"MULTIPLE", MultipleSy},
    {"VALUE", ValueSy}, {"SELECTED", SelectedAttrSy}, {"FACE", FaceSy}, {"COLOR", ColorSy}, {"TRANSP", TranspSy},
    {"CLEAR", ClearSy}, {"ISMAP", IsMapSy}, {"BORDERCOLOR", BorderColorSy}, {"USEMAP", UseMapSy}, {"SHAPE", ShapeSy},
    {"COORDS", CoordsSy}, {"NOHREF", NoHrefSy}, {"HEIGHT", HeightSy}, {"PLAIN", PlainSy}, {"TARGET", TargetSy},
    {"NORESIZE", NoResizeSy}, {"SCROLLING", ScrollingSy}, {"HSPACE", HSpaceSy}, {"LANGUAGE", LanguageSy},
    {"FRAMEBORDER", FrameBorderSy}, {"MARGINWIDTH", MarginWidthSy}, {"MARGINHEIGHT", MarginHeightSy},
    {"LOOP", LoopSy}, {"ONCLICK", OnClickSy}, {"WRAP", WrapAttrSy}, {"NOSHADE", NoShadeSy},
    {"HTTP-EQUIV", HttpEqSy}, {"CONTENT", ContentSy}, {"ENCTYPE", EncTypeSy}, {"VLINK", VLinkSy},
    {"OLINK", OLinkSy}, {"ACTIVE", ActiveSy}, {"VSPACE", VSpaceSy}, {"NOWRAP", NoWrapSy}};

struct Special {
    const char *name;
    int ch;
};

const Special SpecialEntities[8] = {{"amp", 38}, {"lt", 60}, {"gt", 62}, {"quot", 34}, {"rsquo", 39},
                                    {"ndash", 45}, {"trade", 153}, {"hellip", 46}};

const char *const Latin1Entities[96] = {"nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml"};

// Windows-1252 at 0x80..0x9F; 0 where the code page has no character.
const quint16 Cp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

struct NamedColour {
    const char *name;
    quint32 rgb; // 0xRRGGBB
};

const NamedColour Colours[16] = {
    {"BLACK", 0x000000}, {"MAROON", 0x800000}, {"GREEN", 0x008000}, {"OLIVE", 0x808000},
    {"NAVY", 0x000080},  {"PURPLE", 0x800080}, {"TEAL", 0x008080},  {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0xFF0000},   {"LIME", 0x00FF00},  {"YELLOW", 0xFFFF00},
    {"BLUE", 0x0000FF},  {"FUCHSIA", 0xFF00FF}, {"AQUA", 0x00FFFF}, {"WHITE", 0xFFFFFF}};

// Names looked up by hash: open addressing over a table at most a third full.
class NameTable
{
public:
    void Add(const char *name, int value)
    {
        const int len = int(std::strlen(name));
        for (quint32 i = Hash(name, len);; ++i) {
            Slot &s = m_slots[i & (Slots - 1)];
            if (!s.name) {
                s = {name, len, value};
                return;
            }
            if (s.len == len && std::memcmp(s.name, name, size_t(len)) == 0)
                return; // the first of two equal names holds
        }
    }
    int Find(const QByteArray &name, int missing) const
    {
        const int len = int(name.size());
        const char *p = name.constData();
        for (quint32 i = Hash(p, len);; ++i) {
            const Slot &s = m_slots[i & (Slots - 1)];
            if (!s.name)
                return missing;
            if (s.len == len && std::memcmp(s.name, p, size_t(len)) == 0)
                return s.value;
        }
    }

private:
    static constexpr quint32 Slots = 256;
    struct Slot {
        const char *name = nullptr;
        int len = 0;
        int value = 0;
    };
    static quint32 Hash(const char *p, int len)
    {
        quint32 h = 2166136261u;
        for (int i = 0; i < len; ++i)
            h = (h ^ uchar(p[i])) * 16777619u;
        return h ^ (h >> 15);
    }
    std::array<Slot, Slots> m_slots{};
};

} // namespace

Symb TagSymbolOf(const QByteArray &UpperName)
{
    static const NameTable tags = [] {
        NameTable t;
        for (int i = 0; i < TagCount; ++i)
            t.Add(TagNames[i], i + 1);
        return t;
    }();
    return Symb(tags.Find(UpperName, NoSy));
}

int AttributeSymbolOf(const QByteArray &UpperName)
{
    static const NameTable attributes = [] {
        NameTable t;
        for (const AttrName &a : AttrNames)
            t.Add(a.name, a.symbol);
        return t;
    }();
    return attributes.Find(UpperName, UnknownAttrSy);
}

int EntityCharOf(const QByteArray &Name)
{
    for (const Special &s : SpecialEntities)
        if (Name == s.name)
            return s.ch;
    for (int n = 0; n < 96; ++n)
        if (Name == Latin1Entities[n])
            return 160 + n;
    return -1;
}

int EntityRepeat(const QByteArray &Name) { return Name == "hellip" ? 3 : 1; }

uchar CodePageCharOf(quint16 Unit)
{
    if (Unit < 0x80 || (Unit >= 0xA0 && Unit <= 0xFF))
        return uchar(Unit);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == Unit)
            return uchar(0x80 + i);
    return '?';
}

QString CodePageToString(const char *Text, int Count)
{
    QString out(Count, Qt::Uninitialized);
    QChar *d = out.data();
    for (int i = 0; i < Count; ++i) {
        const uchar c = uchar(Text[i]);
        d[i] = QChar(c >= 0x80 && c < 0xA0 && Cp1252High[c - 0x80] ? Cp1252High[c - 0x80] : c);
    }
    return out;
}

bool ReadColor(const QByteArray &Value, TColor &Colour)
{
    const QByteArray v = Value.toUpper().left(10);
    for (const NamedColour &c : Colours)
        if (v == c.name) {
            Colour = RgbToColor(int(c.rgb >> 16), int((c.rgb >> 8) & 0xFF), int(c.rgb & 0xFF));
            return true;
        }
    QByteArray hex = v;
    const qsizetype hash = hex.indexOf('#');
    if (hash >= 0)
        hex.remove(hash, 1);
    if (hex.isEmpty())
        return false;
    while (hex.size() < 6)
        hex.append('0');
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16) & 0xFFFFFF;
    if (!ok)
        return false;
    Colour = RgbToColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    return true;
}
