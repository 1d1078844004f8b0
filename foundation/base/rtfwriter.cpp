// Writing paragraphs and runs as RTF (rtftext.h): 7-bit text, code page 1252
// for what it has and \uN for the rest, bullets the way WordPad writes them
// (a \pn group with the bullet's text in \pntext for readers without lists).
#include "foundation/base/rtftext.h"
#include "platform/runtime/textcodec.h"

#include <QHash>
#include <climits>

namespace {

// The Windows-1252 byte of each character beyond 7 bits that has one.
const QHash<ushort, uchar> &windows1252Bytes()
{
    static const QHash<ushort, uchar> table = [] {
        QHash<ushort, uchar> t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const QString s = DecodeWindows1252(QByteArray(1, char(b)));
            if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter && s.at(0).unicode() >= 0x80)
                t.insert(s.at(0).unicode(), uchar(b));
        }
        return t;
    }();
    return table;
}

void appendHexByte(QByteArray &out, uchar b)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[b >> 4];
    out += digits[b & 15];
}

void appendEscaped(QByteArray &out, const QString &text)
{
    const QHash<ushort, uchar> &cp1252 = windows1252Bytes();
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n' || u == '\v') {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (u < 0x20 || u == 0x7F) {
            continue;   // other control characters are no text
        } else if (const auto it = cp1252.constFind(u); it != cp1252.constEnd()) {
            appendHexByte(out, it.value());
        } else {
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
}

class RtfWriter
{
public:
    RtfWriter(const TRtfDocument &doc, const QString &defaultFont) : m_doc(doc)
    {
        m_fonts.append(defaultFont.isEmpty() ? QStringLiteral("Arial") : defaultFont);
        bool bullets = false;
        for (const TRtfParagraph &p : doc.Paragraphs) {
            bullets = bullets || p.Format.Bullet;
            for (const TRtfRun &r : p.Runs) {
                if (!r.Format.FontName.isEmpty() && !m_fonts.contains(r.Format.FontName))
                    m_fonts.append(r.Format.FontName);
                if (r.Format.HasColor && !m_colors.contains(r.Format.Color & 0xFFFFFF))
                    m_colors.append(r.Format.Color & 0xFFFFFF);
            }
        }
        if (bullets) {
            m_symbolFont = int(m_fonts.indexOf(QStringLiteral("Symbol")));
            if (m_symbolFont < 0) {
                m_symbolFont = int(m_fonts.size());
                m_fonts.append(QStringLiteral("Symbol"));
            }
        }
    }

    QByteArray Write()
    {
        m_out.reserve(1024);
        m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl";
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            const bool symbol = i == m_symbolFont;
            m_out += "{\\f" + QByteArray::number(i) + (symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ");
            appendEscaped(m_out, m_fonts.at(i));
            m_out += ";}";
        }
        m_out += "}\r\n";
        if (!m_colors.isEmpty()) {
            m_out += "{\\colortbl ;";
            for (quint32 c : m_colors)
                m_out += "\\red" + QByteArray::number((c >> 16) & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF)
                         + "\\blue" + QByteArray::number(c & 0xFF) + ';';
            m_out += "}\r\n";
        }
        m_out += "\\viewkind4\\uc1";
        m_current.FontName = m_fonts.first();
        for (const TRtfParagraph &p : m_doc.Paragraphs)
            paragraph(p);
        m_out += "}\r\n";
        return m_out;
    }

private:
    void paragraph(const TRtfParagraph &p)
    {
        const TRtfParagraphFormat &f = p.Format;
        m_out += "\\pard";
        m_separate = true;
        if (f.Bullet) {
            const QByteArray sym = QByteArray::number(m_symbolFont);
            m_out += "{\\pntext\\f" + sym + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + sym + "\\pnindent0{\\pntxtb\\'b7}}";
            m_separate = false;   // after a group's end a blank would be text
        }
        const auto word = [this](const char *w, int value) {
            m_out += w;
            if (value != INT_MIN)
                m_out += QByteArray::number(value);
            m_separate = true;
        };
        if (f.LeftIndent)
            word("\\li", f.LeftIndent);
        if (f.RightIndent)
            word("\\ri", f.RightIndent);
        if (f.FirstIndent)
            word("\\fi", f.FirstIndent);
        switch (f.Alignment) {
        case TRtfAlignment::Right: word("\\qr", INT_MIN); break;
        case TRtfAlignment::Center: word("\\qc", INT_MIN); break;
        case TRtfAlignment::Justify: word("\\qj", INT_MIN); break;
        case TRtfAlignment::Left: break;
        }
        for (const TRtfRun &r : p.Runs) {
            format(r.Format);
            if (r.Text.isEmpty())
                continue;
            if (m_separate)
                m_out += ' ';
            m_separate = false;
            appendEscaped(m_out, r.Text);
        }
        m_out += "\\par\r\n";
    }

    // The control words that turn the last written format into this one.
    void format(const TRtfCharFormat &want)
    {
        TRtfCharFormat wanted = want;
        if (wanted.FontName.isEmpty())
            wanted.FontName = m_fonts.first();
        if (wanted.HasColor)
            wanted.Color &= 0xFFFFFF;
        else
            wanted.Color = 0;
        const TRtfCharFormat &c = m_current;
        const auto word = [this](const char *w, int value = INT_MIN) {
            m_out += '\\';
            m_out += w;
            if (value != INT_MIN)
                m_out += QByteArray::number(value);
            m_separate = true;
        };
        if (wanted.FontName != c.FontName)
            word("f", int(m_fonts.indexOf(wanted.FontName)));
        if (wanted.HalfPoints != c.HalfPoints)
            word("fs", wanted.HalfPoints);
        if (wanted.Bold != c.Bold)
            word(wanted.Bold ? "b" : "b0");
        if (wanted.Italic != c.Italic)
            word(wanted.Italic ? "i" : "i0");
        if (wanted.Underline != c.Underline)
            word(wanted.Underline ? "ul" : "ulnone");
        if (wanted.HasColor != c.HasColor || wanted.Color != c.Color)
            word("cf", wanted.HasColor ? int(m_colors.indexOf(wanted.Color)) + 1 : 0);
        m_current = wanted;
    }

    const TRtfDocument &m_doc;
    QStringList m_fonts;
    QList<quint32> m_colors;
    int m_symbolFont = -1;
    QByteArray m_out;
    TRtfCharFormat m_current;
    bool m_separate = false;   // a control word was written: text needs the blank delimiter
};

} // namespace

QByteArray WriteRtf(const TRtfDocument &document, const QString &defaultFont)
{
    return RtfWriter(document, defaultFont).Write();
}
