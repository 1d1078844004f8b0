#include "htmlview/htmltokenizer.h"

#include "htmlview/htmlvocabulary.h"
#include "platform/runtime/textcodec.h"

#include <cstring>
#include <utility>

namespace {

bool IsLetter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
char16_t Upper(char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 32) : c; }

// The bytes decoded at a time.
constexpr qsizetype PieceBytes = 64 * 1024;

// Attribute values keep at most this many characters.
constexpr qsizetype MaxAttributeLength = 255;

// Appends code point Code to Into: the code page's character for 128..159 (as
// pages written in it mean), a surrogate pair beyond the BMP.
void AppendCodePoint(TokenObj &Into, char32_t Code, int Pos)
{
    if (Code >= 0x80 && Code < 0xA0) {
        const char byte = char(Code);
        Into.AppendChar(CodePageToString(&byte, 1).at(0).unicode(), Pos);
    } else if (Code > 0xFFFF) {
        Into.AppendChar(QChar::highSurrogate(Code), Pos);
        Into.AppendChar(QChar::lowSurrogate(Code), Pos);
    } else {
        Into.AppendChar(char16_t(Code), Pos);
    }
}

bool TakesAttributes(Symb s)
{
    switch (s) {
    case BodySy: case PSy: case BRSy: case HeadingSy: case HRSy: case BaseSy: case OLSy: case ULSy:
    case ImageSy: case ASy: case TableSy: case TDSy: case TRSy: case THSy: case CaptionSy: case InputSy:
    case FormSy: case TextAreaSy: case SelectSy: case OptionSy: case FontSy: case BaseFontSy: case MapSy:
    case AreaSy: case FrameSetSy: case FrameSy: case ScriptSy: case DivSy: case BgSoundSy: case WrapSy:
    case MetaSy:
        return true;
    default:
        return false;
    }
}

const QString OpenComment = QStringLiteral("Open Comment at End of HTML File");

} // namespace

THtmlTokenizer::THtmlTokenizer(const QByteArray &Data, const QString &CallerCharset, bool Html)
    : Charset(DetectCharset(Data, CallerCharset, Html, true)), m_chars(nullptr)
{
    const QByteArrayView bytes = QByteArrayView(Data).sliced(qMin<qsizetype>(Charset.BomLength, Data.size()));
    if (Charset.Name.isEmpty())
        Charset.Name = IsValidUtf8(bytes) ? "utf-8" : "windows-1252";
    // Other charsets, and UTF-8 declared for bytes that are not, are decoded at once.
    const bool piecewise = Charset.Name == "windows-1252"
        || (Charset.Name == "utf-8" && (Charset.Source == THtmlCharsetSource::Guess || IsValidUtf8(bytes)));
    if (!piecewise) {
        m_text = DecodeWithCharset(Data, Charset);
        m_chars = reinterpret_cast<const char16_t *>(m_text.constData());
        m_end = m_text.size();
        // A DOS end-of-file mark ends the input only as the very last character.
        if (m_end > 0 && m_chars[m_end - 1] == EofChar)
            --m_end;
        return;
    }
    m_bytes = Data;
    m_bytePos = Charset.BomLength;
    m_byteEnd = Data.size();
    if (m_byteEnd > m_bytePos && Data[m_byteEnd - 1] == char(EofChar))
        --m_byteEnd;
    m_utf8 = Charset.Name == "utf-8";
    m_text.resize(PieceBytes + 8);
    m_chars = reinterpret_cast<const char16_t *>(m_text.constData());
}

void THtmlTokenizer::Refill()
{
    // The units not read yet move to the front; a piece of UTF-8 ends before a
    // character that it would cut.
    auto *buffer = reinterpret_cast<char16_t *>(m_text.data());
    m_chars = buffer;
    const qsizetype keep = m_end - m_pos;
    std::memmove(buffer, buffer + m_pos, size_t(keep) * sizeof(char16_t));
    m_pos = 0;
    m_end = keep;
    qsizetype stop = qMin(m_byteEnd, m_bytePos + PieceBytes);
    if (m_utf8 && stop < m_byteEnd)
        while (stop > m_bytePos && (uchar(m_bytes.at(stop)) & 0xC0) == 0x80)
            --stop;
    const qsizetype n =
        DecodeUnitsInto(QByteArrayView(std::as_const(m_bytes)).sliced(m_bytePos, stop - m_bytePos), m_utf8, buffer + keep);
    m_end += qMax<qsizetype>(0, n);
    m_bytePos = stop;
}

THtmlTokenizer::THtmlTokenizer(const QString &Text)
    : m_text(Text), m_chars(reinterpret_cast<const char16_t *>(m_text.constData())), m_end(m_text.size())
{
    Charset.Name = "utf-8";
    if (m_end > 0 && m_chars[m_end - 1] == EofChar)
        --m_end;
}

int THtmlTokenizer::RawByte()
{
    NeedUnits(1);
    if (!m_inInclude && m_pos < m_end) {
        ++Position;
        return m_chars[m_pos++];
    }
    if (m_inInclude) {
        if (m_incPos < m_include.size())
            return m_include[m_incPos++].unicode();
        m_inInclude = false;
        m_include.clear();
    }
    if (m_pos >= m_end)
        return -1;
    ++Position;
    return m_chars[m_pos++];
}

int THtmlTokenizer::PeekRaw()
{
    NeedUnits(1);
    if (m_inInclude && m_incPos < m_include.size())
        return m_include[m_incPos].unicode();
    return m_pos < m_end ? m_chars[m_pos] : -1;
}

int THtmlTokenizer::PeekRaw2()
{
    NeedUnits(2);
    if (m_inInclude && m_incPos + 1 < m_include.size())
        return m_include[m_incPos + 1].unicode();
    if (m_inInclude && m_incPos < m_include.size())
        return m_pos < m_end ? m_chars[m_pos] : -1;
    return m_pos + 1 < m_end ? m_chars[m_pos + 1] : -1;
}

void THtmlTokenizer::ReadRawChar()
{
    for (;;) {
        const int b = RawByte();
        if (b < 0) {
            Ch = EofChar;
            AtEof = true;
            m_lastEnd = leNone;
            return;
        }
        AtEof = false;
        if (b == 10 || b == 13) {
            const LineEnd kind = b == 13 ? leCR : leLF;
            if (m_lastEnd != leNone && m_lastEnd != kind) {
                m_lastEnd = leNone; // the second half of CR LF or LF CR
                continue;
            }
            m_lastEnd = kind;
            Ch = EolChar;
            return;
        }
        m_lastEnd = leNone;
        Ch = b == 9 ? u' ' : char16_t(b);
        return;
    }
}

void THtmlTokenizer::ReadCharSlow()
{
    for (;;) {
        ReadRawChar();
        if (Ch == '<' && !AtEof && !InScript && PeekRaw() == '!') {
            RawByte(); // "!"
            const bool comment = PeekRaw() == '-' && PeekRaw2() == '-';
            if (comment) {
                RawByte();
                RawByte();
            }
            SkipComment(comment);
            m_lastEnd = leNone;
            continue;
        }
        break;
    }
    UpCh = Upper(Ch);
}

void THtmlTokenizer::SkipComment(bool comment)
{
    if (comment && OnInclude && !m_inInclude && PeekRaw() == '#') {
        RunInclude();
        return;
    }
    for (;;) {
        const int b = RawByte();
        if (b < 0)
            throw EParseError(OpenComment);
        if (!comment) {
            if (b == '>')
                return;
            continue;
        }
        if (b == '-' && PeekRaw() == '-') {
            RawByte();
            int c = PeekRaw();
            while (c == '-' || c == ' ' || c == 9 || c == 10 || c == 13) {
                RawByte();
                c = PeekRaw();
            }
            if (c == '>') {
                RawByte();
                return;
            }
            if (c < 0)
                throw EParseError(OpenComment);
        }
    }
}

void THtmlTokenizer::RunInclude()
{
    RawByte(); // "#"
    QString command;
    while (PeekRaw() >= 0 && IsLetter(char16_t(PeekRaw())))
        command += QChar(char16_t(RawByte()));
    QStringList params;
    auto skipBlanks = [&]() {
        int c = PeekRaw();
        while (c == ' ' || c == 9 || c == 10 || c == 13) {
            RawByte();
            c = PeekRaw();
        }
    };
    for (;;) {
        skipBlanks();
        if (PeekRaw() < 0 || !IsLetter(char16_t(PeekRaw())))
            break;
        QString name;
        while (PeekRaw() >= 0 && (IsLetter(char16_t(PeekRaw())) || PeekRaw() == '-'))
            name += QChar(Upper(char16_t(RawByte())));
        skipBlanks();
        QString value;
        if (PeekRaw() == '=') {
            RawByte();
            skipBlanks();
            const int q = PeekRaw();
            if (q == '"' || q == '\'') {
                RawByte();
                while (PeekRaw() >= 0 && PeekRaw() != q) {
                    const int c = RawByte();
                    if (c != 10 && c != 13)
                        value += QChar(char16_t(c));
                }
                RawByte();
            } else {
                while (PeekRaw() >= 0 && PeekRaw() != ' ' && PeekRaw() != '>' && PeekRaw() != 9 && PeekRaw() != 10
                       && PeekRaw() != 13 && !(PeekRaw() == '-' && PeekRaw2() == '-'))
                    value += QChar(char16_t(RawByte()));
            }
        }
        params << name + QStringLiteral("=\"") + value + QChar(u'"');
    }
    SkipComment(true);
    QByteArray buffer;
    OnInclude(Sender, command, params, buffer);
    if (!buffer.isEmpty()) {
        m_include = DecodeWithCharset(buffer, DetectCharset(buffer, QString::fromLatin1(Charset.Name), false));
        m_incPos = 0;
        m_inInclude = true;
    }
}

void THtmlTokenizer::SkipSpaces()
{
    while (!AtEof && (Ch == ' ' || Ch == EolChar))
        ReadChar();
}

// ---------------------------------------------------------------------------

void THtmlTokenizer::ReadQuoted(char16_t quote, QString &text)
{
    ReadChar();
    while (!AtEof && Ch != quote) {
        if (Ch == EolChar) {
            ReadChar();
        } else if (Ch == '&') {
            TokenObj entity;
            ReadEntity(entity);
            text += entity.S;
        } else {
            text += QChar(Ch);
            ReadChar();
        }
    }
    if (!AtEof)
        ReadChar(); // the closing quote
}

void THtmlTokenizer::ReadAttribute(bool keep)
{
    SkipSpaces();
    QByteArray name;
    while (!AtEof && (IsLetter(Ch) || Ch == '-')) {
        name += char(UpCh);
        ReadChar();
    }
    const int sym = AttributeSymbolOf(name);
    SkipSpaces();
    QString text;
    int value = 0;
    if (Ch != '=') {
        value = sym == BorderSy ? 1 : 0;
    } else {
        ReadChar();
        SkipSpaces();
        if (!AtEof && (Ch == '"' || Ch == '\'')) {
            ReadQuoted(Ch, text);
            QByteArray n = TrimSpaces(text.toUtf8());
            if (n.endsWith('%'))
                n.chop(1);
            bool ok = false;
            value = n.toInt(&ok);
            if (!ok)
                value = 0;
        } else if (!AtEof && (Ch == '+' || Ch == '-' || IsDigit(Ch))) {
            while (!AtEof && Ch != ' ' && Ch != EolChar && Ch != '%' && Ch != '>') {
                text += QChar(Ch);
                ReadChar();
            }
            bool ok = false;
            value = text.toUtf8().toInt(&ok);
            if (!ok)
                value = 0;
            SkipSpaces();
            if (!AtEof && Ch == '%') {
                text += QChar(u'%');
                ReadChar();
            }
        } else {
            while (!AtEof && Ch != ' ' && Ch != EolChar && Ch != '>') {
                text += QChar(Ch);
                ReadChar();
            }
        }
    }
    if (keep)
        Attributes.Add(std::make_unique<TAttribute>(sym, text.left(MaxAttributeLength).toUtf8(), value));
    SkipSpaces();
}

void THtmlTokenizer::ReadTag()
{
    TagPos = Position;
    ReadChar();
    bool end = false;
    if (!AtEof && Ch == '/') {
        end = true;
        ReadChar();
        if (AtEof || !IsLetter(Ch)) {
            Sy = CommandSy;
            while (!AtEof && Ch != '>')
                ReadChar();
            if (!AtEof)
                ReadChar();
            return;
        }
    } else if (AtEof || !IsLetter(Ch)) {
        LCToken.AppendChar('<', TagPos);
        Sy = TextSy;
        return;
    }
    QByteArray name;
    while (!AtEof && IsLetter(Ch)) {
        if (name.size() < 255)
            name += char(UpCh);
        ReadChar();
    }
    const Symb start = TagSymbolOf(name);
    if (start == NoSy || (end && start > TagsWithEnd))
        Sy = CommandSy;
    else
        Sy = end ? EndSym(start) : start;
    SkipSpaces();
    if (start == HeadingSy) {
        if (!AtEof && Ch >= '1' && Ch <= '6') {
            HeadingLevel = Ch - '0';
            ReadChar();
        } else
            HeadingLevel = 0;
    }
    const bool keep = !end && TakesAttributes(start);
    if (keep)
        Attributes.Clear();
    SkipSpaces();
    while (!AtEof && IsLetter(Ch))
        ReadAttribute(keep);
    while (!AtEof && Ch != '>')
        ReadChar();
    if (!AtEof)
        ReadChar();
}

bool THtmlTokenizer::ReadEntity(TokenObj &into)
{
    const int amp = Position;
    TokenObj literal;
    literal.AppendChar('&', amp);
    auto take = [&]() {
        literal.AppendChar(Ch, Position);
        ReadChar();
    };
    auto emitChar = [&](char32_t ch, int times) {
        for (int i = 0; i < times; ++i)
            AppendCodePoint(into, ch, amp);
    };
    ReadChar();
    if (!AtEof && Ch == '#') {
        take();
        // up to seven digits: every code point up to U+10FFFF
        int value = 0, digits = 0;
        while (!AtEof && IsDigit(Ch) && digits < 7) {
            value = value * 10 + (Ch - '0');
            ++digits;
            take();
        }
        bool literalRun = digits == 0;
        if (!AtEof && IsDigit(Ch)) {
            take();
            literalRun = true;
        } else if (!literalRun && !AtEof && Ch == ';')
            take();
        if (!literalRun) {
            int ch = value;
            if (ch == 9)
                ch = ' ';
            if (ch == 10 || (ch >= 32 && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF))) {
                emitChar(char32_t(ch), 1);
                return true;
            }
        }
        into.AppendToken(literal);
        return true;
    }
    QByteArray name;
    while (!AtEof && (IsLetter(Ch) || IsDigit(Ch)) && name.size() < 6) {
        name += char(Ch);
        take();
    }
    if (!AtEof && (IsLetter(Ch) || IsDigit(Ch))) {
        take();
        into.AppendToken(literal);
        return true;
    }
    if (!name.isEmpty() && !AtEof && Ch == ';')
        take();
    const int ch = name.isEmpty() ? -1 : EntityCharOf(name);
    if (ch < 0) {
        into.AppendToken(literal);
        return true;
    }
    emitChar(char32_t(ch), EntityRepeat(name));
    return true;
}

void THtmlTokenizer::ReadToken()
{
    LCToken.ResetText();
    Sy = NoSy;
    if (AtEof) {
        Sy = EofSy;
    } else if (Ch == '<') {
        ReadTag();
    } else if (Ch == '&') {
        ReadEntity(LCToken);
        Sy = TextSy;
    } else {
        while (LCToken.Leng() < 100 && !AtEof) {
            const char16_t c = Ch;
            if (c == '&' || c == '<' || (c < 32 && c != EolChar))
                break;
            if (!InPre && (c == ' ' || c == EolChar)) {
                LCToken.AppendChar(NoBreak ? u'\x05' : u' ', Position);
                ReadChar();
                while (!AtEof && (Ch == ' ' || Ch == EolChar))
                    ReadChar();
                continue;
            }
            LCToken.AppendChar(c, Position);
            // The plain characters that follow in the main text go in one piece.
            if (!m_inInclude) {
                qsizetype n = 0;
                const qsizetype room = qMin<qsizetype>(100 - LCToken.Leng(), m_end - m_pos);
                while (n < room) {
                    const char16_t b = m_chars[m_pos + n];
                    if (b < 32 || b == '<' || b == '&' || (b == ' ' && !InPre))
                        break;
                    ++n;
                }
                if (n > 0) {
                    LCToken.AppendRun(m_chars + m_pos, int(n), Position + 1);
                    m_pos += n;
                    Position += int(n);
                }
            }
            ReadChar();
        }
        if (LCToken.Leng() > 0)
            Sy = TextSy;
        else {
            LCToken.AppendChar(Ch, Position);
            Sy = OtherChar;
            ReadChar();
        }
    }
    switch (Sy) {
    case BRSy: case HeadingSy: case HRSy: case ImageSy: case TextSy: case TableSy: case InputSy:
    case TextAreaSy: case SelectSy:
        SuppressParaSpace = false;
        break;
    default:
        break;
    }
}
