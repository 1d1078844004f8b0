// Reading RTF into paragraphs and runs (rtftext.h): one pass over the bytes
// with an explicit stack of group states, so that hostile nesting costs
// memory in proportion to RtfMaxGroupDepth and no recursion at all.
#include "foundation/base/rtftext.h"
#include "platform/runtime/textcodec.h"

#include <QHash>
#include <QStringDecoder>
#include <climits>
#include <vector>

namespace {

enum class Dest { Text, Skip, FontTable, ColorTable, Bullet };

struct FontEntry
{
    QString Name;
    int CodePage = 0;   // 0: the document's
};

struct GroupState
{
    Dest Destination = Dest::Text;
    TRtfCharFormat Char;
    TRtfParagraphFormat Paragraph;
    int FontNumber = -1;   // -1: the default font
    int UnicodeSkip = 1;   // \ucN: replacement characters after \uN
    bool BulletSeen = false;   // inside a \pn group
};

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 850;
    default: return 0;   // ANSI, default and symbol: the document's code page
    }
}

QString decodeCodePage(const QByteArray &bytes, int codePage)
{
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    QByteArray name;
    if (codePage == 874 || (codePage >= 1250 && codePage <= 1258 && codePage != 1252))
        name = "windows-" + QByteArray::number(codePage);
    else if (codePage == 437 || codePage == 850 || codePage == 852 || codePage == 866)
        name = "IBM" + QByteArray::number(codePage);
    else if (codePage == 932)
        name = "Shift_JIS";
    else if (codePage == 936)
        name = "GBK";
    else if (codePage == 949)
        name = "windows-949";
    else if (codePage == 950)
        name = "Big5";
    else if (codePage == 10000)
        name = "macintosh";
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return DecodeWindows1252(bytes);   // 1252 and every code page we do not know
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is no text of the document.
bool isSkippedDestination(const QByteArray &word)
{
    static const QList<QByteArray> skipped = {
        "info", "stylesheet", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "annotation", "xe", "tc", "txe", "nonshppict", "pntext", "listtext",
        "fldinst", "themedata", "colorschememapping", "listtable", "listoverridetable", "revtbl", "rsidtbl",
        "latentstyles", "datastore", "xmlnstbl", "filetbl", "bkmkstart", "bkmkend", "atnauthor", "atndate", "atnid",
        "template", "private", "userprops", "docvar", "generator", "shp", "pgdsctbl", "pntxta", "pntxtb", "falt",
        "panose", "fname", "objdata", "result"};
    return skipped.contains(word);
}

class RtfReader
{
public:
    RtfReader(const QByteArray &input, bool rawIsUtf8) : m_in(input), m_rawIsUtf8(rawIsUtf8) {}

    TRtfDocument Read()
    {
        const qsizetype n = m_in.size();
        qsizetype i = 0;
        while (i < n && m_in.at(i) != '{')
            ++i;
        while (i < n && !m_done) {
            const char c = m_in.at(i);
            if (c == '{') {
                openGroup();
                ++i;
            } else if (c == '}') {
                closeGroup();
                ++i;
            } else if (c == '\\') {
                i = controlAt(i + 1);
            } else {
                if (c == '\t')
                    special(QStringLiteral("\t"));
                else if (uchar(c) >= 0x20)
                    rawByte(c);
                ++i;
            }
        }
        endParagraph(false);
        return std::move(m_doc);
    }

private:
    GroupState &top() { return m_stack.back(); }

    void openGroup()
    {
        m_unicodePending = 0;
        if (m_overflow > 0 || m_stack.size() >= size_t(RtfMaxGroupDepth)) {
            ++m_overflow;
            return;
        }
        flush();
        GroupState inner = m_stack.empty() ? GroupState{} : top();
        m_stack.push_back(std::move(inner));
        m_pendingStar = false;
    }

    void closeGroup()
    {
        m_unicodePending = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.empty())
            return;
        flush();
        if (m_stack.size() == 1) {
            endParagraph(false);   // the last paragraph keeps its format without a mark
            m_stack.pop_back();
            m_done = true;   // the document's group ends; what follows is not RTF
            return;
        }
        const GroupState closed = top();
        if (closed.Destination == Dest::FontTable)
            commitFont();
        else if (closed.Destination == Dest::ColorTable)
            m_colorPending = false;
        m_stack.pop_back();
        if (closed.Destination == Dest::Bullet && closed.BulletSeen)
            top().Paragraph.Bullet = true;
        if (closed.Destination == Dest::FontTable && top().Destination != Dest::FontTable)
            resolveFonts();
    }

    // One control word or symbol from position i (after the backslash);
    // returns the position after it.
    qsizetype controlAt(qsizetype i)
    {
        const qsizetype n = m_in.size();
        if (i >= n)
            return n;
        const char c = m_in.at(i);
        if (!isLetter(c))
            return symbolAt(i);
        const qsizetype start = i;
        while (i < n && isLetter(m_in.at(i)))
            ++i;
        const QByteArray word = i - start <= 32 ? m_in.mid(start, i - start) : QByteArray("?");
        bool hasParam = false;
        bool negative = false;
        qint64 value = 0;
        if (i < n && m_in.at(i) == '-' && i + 1 < n && isDigit(m_in.at(i + 1))) {
            negative = true;
            ++i;
        }
        while (i < n && isDigit(m_in.at(i))) {
            hasParam = true;
            if (value < 1000000000)
                value = value * 10 + (m_in.at(i) - '0');
            ++i;
        }
        if (i < n && m_in.at(i) == ' ')
            ++i;
        const int param = int(qMin<qint64>(value, INT_MAX)) * (negative ? -1 : 1);
        if (word == "bin") {
            flush();
            const qsizetype skip = hasParam && param > 0 ? qMin<qsizetype>(param, n - i) : 0;
            return i + skip;
        }
        if (m_overflow == 0 && !m_stack.empty())
            word_(word, hasParam, param);
        return i;
    }

    qsizetype symbolAt(qsizetype i)
    {
        const char c = m_in.at(i);
        if (m_overflow > 0 || m_stack.empty())
            return c == '\'' ? qMin(i + 3, m_in.size()) : i + 1;
        switch (c) {
        case '\'': {
            const int hi = i + 1 < m_in.size() ? hexValue(m_in.at(i + 1)) : -1;
            const int lo = i + 2 < m_in.size() ? hexValue(m_in.at(i + 2)) : -1;
            if (hi < 0 || lo < 0)
                return qMin(i + 1 + (hi >= 0 ? 1 : 0), m_in.size());
            hexByte(char(hi * 16 + lo));
            return i + 3;
        }
        case '\\': case '{': case '}':
            text(QString(QLatin1Char(c)));
            break;
        case '~': special(QString(QChar(0x00A0))); break;
        case '_': special(QString(QChar(0x2011))); break;
        case '*': m_pendingStar = true; break;
        case '\r': case '\n':
            if (top().Destination == Dest::Text)
                endParagraph(true);
            break;
        default: break;   // \- optional hyphen, \| \: and the unknown
        }
        return i + 1;
    }

    void word_(const QByteArray &word, bool hasParam, int param)
    {
        GroupState &s = top();
        const bool star = m_pendingStar;
        m_pendingStar = false;
        if (s.Destination == Dest::Skip)
            return;
        const bool on = !hasParam || param != 0;
        // Destinations first: they decide what the rest of the group is.
        if (word == "fonttbl") {
            flush();
            s.Destination = Dest::FontTable;
            return;
        }
        if (word == "colortbl") {
            flush();
            s.Destination = Dest::ColorTable;
            m_colorPending = false;
            return;
        }
        if (word == "pn" && s.Destination == Dest::Text) {
            flush();
            s.Destination = Dest::Bullet;
            return;
        }
        if (star || isSkippedDestination(word)) {
            flush();
            s.Destination = Dest::Skip;
            return;
        }
        switch (s.Destination) {
        case Dest::FontTable:
            fontTableWord(word, hasParam, param);
            return;
        case Dest::ColorTable:
            if (word == "red" || word == "green" || word == "blue") {
                const int shift = word == "red" ? 16 : word == "green" ? 8 : 0;
                m_color = (m_color & ~(0xFFu << shift)) | (quint32(qBound(0, param, 255)) << shift);
                m_colorPending = true;
            }
            return;
        case Dest::Bullet:
            if (word == "pnlvlblt" || word == "pnlvlbody")
                s.BulletSeen = true;
            return;
        default: break;
        }
        // Document settings.
        if (word == "ansicpg" && hasParam) {
            m_codePage = param;
        } else if (word == "ansi") {
            m_codePage = 1252;
        } else if (word == "mac") {
            m_codePage = 10000;
        } else if (word == "pc") {
            m_codePage = 437;
        } else if (word == "pca") {
            m_codePage = 850;
        } else if (word == "deff" && hasParam) {
            m_defaultFont = param;
        } else if (word == "uc" && hasParam) {
            s.UnicodeSkip = qBound(0, param, 10);
        } else if (word == "u" && hasParam && param >= -32768 && param <= 65535) {
            m_unicodePending = 0;
            text(QString(QChar(ushort(param < 0 ? param + 65536 : param))));
            m_unicodePending = s.UnicodeSkip;
        }
        // Characters.
        else if (word == "plain") {
            flush();
            s.Char = TRtfCharFormat();
            s.FontNumber = -1;
            s.Char.FontName = fontName(-1);
        } else if (word == "b") {
            flushIf(s.Char.Bold != on);
            s.Char.Bold = on;
        } else if (word == "i") {
            flushIf(s.Char.Italic != on);
            s.Char.Italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "ulth" || word == "uldash"
                   || word == "ulwave") {
            flushIf(s.Char.Underline != on);
            s.Char.Underline = on;
        } else if (word == "ulnone") {
            flushIf(s.Char.Underline);
            s.Char.Underline = false;
        } else if (word == "fs") {
            flush();
            s.Char.HalfPoints = hasParam ? qBound(2, param, 3276) : 24;
        } else if (word == "f" && hasParam) {
            flush();
            s.FontNumber = param;
            s.Char.FontName = fontName(param);
        } else if (word == "cf") {
            flush();
            const int index = hasParam ? param : 0;
            s.Char.HasColor = index > 0 && index < m_colors.size() && m_colors.at(index) >= 0;
            s.Char.Color = s.Char.HasColor ? quint32(m_colors.at(index)) : 0;
        }
        // Paragraphs.
        else if (word == "pard") {
            s.Paragraph = TRtfParagraphFormat();
        } else if (word == "ql") {
            s.Paragraph.Alignment = TRtfAlignment::Left;
        } else if (word == "qr") {
            s.Paragraph.Alignment = TRtfAlignment::Right;
        } else if (word == "qc") {
            s.Paragraph.Alignment = TRtfAlignment::Center;
        } else if (word == "qj" || word == "qd") {
            s.Paragraph.Alignment = TRtfAlignment::Justify;
        } else if (word == "li") {
            s.Paragraph.LeftIndent = qBound(-31680, param, 31680);
        } else if (word == "ri") {
            s.Paragraph.RightIndent = qBound(-31680, param, 31680);
        } else if (word == "fi") {
            s.Paragraph.FirstIndent = qBound(-31680, param, 31680);
        } else if (word == "ls") {
            s.Paragraph.Bullet = hasParam && param > 0;
        }
        // Special characters.
        else if (word == "par" || word == "sect" || word == "page" || word == "row") {
            endParagraph(true);
        } else if (word == "line") {
            special(QString(QChar(0x2028)));
        } else if (word == "tab" || word == "cell" || word == "nestcell") {
            special(QStringLiteral("\t"));
        } else {
            static const QHash<QByteArray, ushort> symbols = {
                {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022},    {"lquote", 0x2018},
                {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
                {"enspace", 0x2002}, {"qmspace", 0x2005}};
            const auto it = symbols.constFind(word);
            if (it != symbols.constEnd())
                text(QString(QChar(it.value())));
        }
    }

    void fontTableWord(const QByteArray &word, bool hasParam, int param)
    {
        if (word == "f" && hasParam) {
            commitFont();
            m_fontNumber = param;
            m_fontName.clear();
            m_fontCharset = 0;
            m_fontOpen = true;
        } else if (word == "fcharset" && hasParam) {
            m_fontCharset = param;
        } else if (word == "u" && hasParam) {
            if (m_fontOpen && m_fontName.size() < 256)
                m_fontName += QChar(ushort(param < 0 ? param + 65536 : param));
        }
    }

    void commitFont()
    {
        if (!m_fontOpen)
            return;
        m_fontOpen = false;
        QString name = m_fontName.trimmed();
        if (name.endsWith(u';'))
            name.chop(1);
        if (m_fonts.size() < 4096 || m_fonts.contains(m_fontNumber))
            m_fonts.insert(m_fontNumber, FontEntry{name, codePageOfCharset(m_fontCharset)});
    }

    QString fontName(int number) const
    {
        return m_fonts.value(number < 0 ? m_defaultFont : number).Name;
    }

    // The font table is read: the formats on the stack name their fonts.
    void resolveFonts()
    {
        for (GroupState &s : m_stack)
            s.Char.FontName = fontName(s.FontNumber);
    }

    int currentCodePage() const
    {
        const int number = m_stack.empty() || top_().FontNumber < 0 ? m_defaultFont : top_().FontNumber;
        const auto it = m_fonts.constFind(number);
        return it != m_fonts.constEnd() && it->CodePage ? it->CodePage : m_codePage;
    }
    const GroupState &top_() const { return m_stack.back(); }

    bool consumesReplacement()
    {
        if (m_unicodePending <= 0)
            return false;
        --m_unicodePending;
        return true;
    }

    void hexByte(char byte)
    {
        if (consumesReplacement())
            return;
        const Dest d = top().Destination;
        if (d == Dest::FontTable) {
            if (m_fontOpen && m_fontName.size() < 256)
                m_fontName += DecodeWindows1252(QByteArray(1, byte));
            return;
        }
        if (d != Dest::Text)
            return;
        if (m_pendingKind != 1)
            flush();
        m_pendingKind = 1;
        m_pending += byte;
    }

    void rawByte(char c)
    {
        if (m_stack.empty() || m_overflow > 0)
            return;
        const Dest d = top().Destination;
        if (d == Dest::FontTable) {
            if (c == ';')
                commitFont();
            else if (m_fontOpen && m_fontName.size() < 256)
                m_fontName += QLatin1Char(c);
            return;
        }
        if (d == Dest::ColorTable) {
            if (c == ';') {
                m_colors.append(m_colorPending ? qint64(m_color) : qint64(-1));
                m_color = 0;
                m_colorPending = false;
            }
            return;
        }
        if (d != Dest::Text || consumesReplacement())
            return;
        if (uchar(c) < 0x80) {
            text(QString(QLatin1Char(c)));
            return;
        }
        const int kind = m_rawIsUtf8 ? 2 : 1;
        if (m_pendingKind != kind)
            flush();
        m_pendingKind = kind;
        m_pending += c;
    }

    void special(const QString &s)
    {
        if (!m_stack.empty() && m_overflow == 0 && top().Destination == Dest::Text)
            text(s);
    }

    void flushIf(bool changes)
    {
        if (changes)
            flush();
    }

    // Bytes of \'hh or beyond 7 bits become text in the format they came in.
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        const QByteArray bytes = m_pending;
        const int kind = m_pendingKind;
        m_pending.clear();
        m_pendingKind = 0;
        append(kind == 2 ? QString::fromUtf8(bytes) : decodeCodePage(bytes, currentCodePage()));
    }

    void text(const QString &s)
    {
        if (m_stack.empty() || top().Destination != Dest::Text)
            return;
        flush();
        append(s);
    }

    void append(const QString &s)
    {
        if (m_stack.empty())
            return;
        TRtfParagraph &p = m_paragraph;
        const TRtfCharFormat &format = top().Char;
        if (p.Runs.isEmpty() || !(p.Runs.last().Format == format))
            p.Runs.append(TRtfRun{QString(), format});
        p.Runs.last().Text += s;
    }

    void endParagraph(bool explicitEnd)
    {
        flush();
        if (!explicitEnd && m_paragraph.Runs.isEmpty())
            return;   // nothing after the last paragraph mark
        m_paragraph.Format = m_stack.empty() ? m_lastParagraphFormat : top().Paragraph;
        if (!m_stack.empty())
            m_lastParagraphFormat = top().Paragraph;
        m_doc.Paragraphs.append(std::move(m_paragraph));
        m_paragraph = TRtfParagraph();
    }

    const QByteArray &m_in;
    const bool m_rawIsUtf8;
    std::vector<GroupState> m_stack;
    int m_overflow = 0;   // groups beyond RtfMaxGroupDepth, skipped
    bool m_done = false;
    bool m_pendingStar = false;
    int m_unicodePending = 0;
    int m_codePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontNumber = 0;
    QString m_fontName;
    int m_fontCharset = 0;
    bool m_fontOpen = false;
    QList<qint64> m_colors;   // -1: automatic
    quint32 m_color = 0;
    bool m_colorPending = false;
    QByteArray m_pending;
    int m_pendingKind = 0;   // 1: code page bytes, 2: UTF-8
    TRtfParagraph m_paragraph;
    TRtfParagraphFormat m_lastParagraphFormat;
    TRtfDocument m_doc;
};

TRtfDocument plainDocument(const QString &text)
{
    TRtfDocument doc;
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    if (normal.endsWith(u'\n'))
        normal.chop(1);
    if (!normal.isEmpty())
        doc.AddText(normal);
    return doc;
}

bool startsWithRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

// A lone surrogate of a broken \uN pair would make invalid text.
void replaceLoneSurrogates(TRtfDocument &doc)
{
    for (TRtfParagraph &p : doc.Paragraphs)
        for (TRtfRun &r : p.Runs) {
            QString &t = r.Text;
            for (qsizetype i = 0; i < t.size(); ++i) {
                const QChar c = t.at(i);
                if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate())
                    ++i;
                else if (c.isSurrogate())
                    t[i] = QChar::ReplacementCharacter;
            }
        }
}

} // namespace

QString TRtfParagraph::Text() const
{
    QString s;
    for (const TRtfRun &r : Runs)
        s += r.Text;
    return s;
}

QString TRtfDocument::PlainText() const
{
    QString s;
    for (const TRtfParagraph &p : Paragraphs) {
        if (!s.isEmpty() || &p != &Paragraphs.first())
            s += u'\n';
        s += p.Text();
    }
    s.replace(QChar(0x2028), u'\n');
    return s;
}

void TRtfDocument::AddText(const QString &text, const TRtfCharFormat &format, const TRtfParagraphFormat &paragraphFormat)
{
    if (Paragraphs.isEmpty())
        Paragraphs.append(TRtfParagraph{paragraphFormat, {}});
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            Paragraphs.append(TRtfParagraph{paragraphFormat, {}});
        if (lines.at(i).isEmpty())
            continue;
        QList<TRtfRun> &runs = Paragraphs.last().Runs;
        if (!runs.isEmpty() && runs.last().Format == format)
            runs.last().Text += lines.at(i);
        else
            runs.append(TRtfRun{lines.at(i), format});
    }
}

bool IsRtfText(const QByteArray &bytes)
{
    return startsWithRtf(bytes);
}

bool IsRtfText(const QString &text)
{
    return startsWithRtf(text.left(64).toLatin1());
}

TRtfDocument ReadRtf(const QByteArray &bytes)
{
    if (!startsWithRtf(bytes))
        return plainDocument(DecodeText(bytes));
    TRtfDocument doc = RtfReader(bytes, false).Read();
    replaceLoneSurrogates(doc);
    return doc;
}

TRtfDocument ReadRtf(const QString &text)
{
    if (!IsRtfText(text))
        return plainDocument(text);
    const QByteArray bytes = text.toUtf8();
    TRtfDocument doc = RtfReader(bytes, true).Read();
    replaceLoneSurrogates(doc);
    return doc;
}

QString RtfToPlainText(const QByteArray &bytes)
{
    return ReadRtf(bytes).PlainText();
}

QString RtfToPlainText(const QString &text)
{
    return ReadRtf(text).PlainText();
}
