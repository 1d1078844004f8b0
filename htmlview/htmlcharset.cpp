#include "htmlview/htmlcharset.h"

#include "htmlview/htmlvocabulary.h"
#include "platform/runtime/textcodec.h"

#include <QStringDecoder>
#include <cstring>

namespace {

// How far into a page META tags are looked for.
constexpr qsizetype CharsetScanLength = 4096;

// Decodes strict UTF-8 into Out, which has room for Data.size() units; the
// count written, or -1 at the first malformed sequence (overlong forms,
// surrogates, code points beyond U+10FFFF, a cut-off end). ASCII goes through a
// plain widening loop, the common case by far.
qsizetype DecodeUtf8Units(QByteArrayView Data, char16_t *d)
{
    char16_t *const start = d;
    const auto *p = reinterpret_cast<const uchar *>(Data.data());
    const auto *end = p + Data.size();
    while (p < end) {
        // runs of ASCII, eight at a time
        while (end - p >= 8) {
            quint64 chunk;
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ull)
                break;
            for (int i = 0; i < 8; ++i)
                d[i] = p[i];
            d += 8;
            p += 8;
        }
        if (p >= end)
            break;
        const uchar c = *p;
        if (c < 0x80) {
            *d++ = c;
            ++p;
            continue;
        }
        char32_t cp;
        const int length = Utf8SequenceAt(p, end, cp);
        if (length == 0)
            return -1;
        p += length;
        if (cp > 0xFFFF) {
            *d++ = QChar::highSurrogate(cp);
            *d++ = QChar::lowSurrogate(cp);
        } else {
            *d++ = char16_t(cp);
        }
    }
    return d - start;
}

bool DecodeUtf8Strict(QByteArrayView Data, QString &Out)
{
    Out.resize(Data.size());
    const qsizetype n = DecodeUtf8Units(Data, reinterpret_cast<char16_t *>(Out.data()));
    if (n < 0)
        return false;
    Out.resize(n);
    return true;
}

} // namespace

namespace {

// The canonical name of a charset label, empty when it is unknown. Latin-1 and
// ASCII labels read as Windows-1252, a superset that browsers use for them.
QByteArray CanonicalCharset(QByteArray Label, bool FromPage)
{
    Label = Label.trimmed().toLower();
    if (Label.isEmpty() || Label.size() > 40)
        return {};
    if (Label == "utf-8" || Label == "utf8" || Label == "unicode-1-1-utf-8")
        return "utf-8";
    if (Label == "windows-1252" || Label == "cp1252" || Label == "x-cp1252" || Label == "iso-8859-1"
        || Label == "iso8859-1" || Label == "iso_8859-1" || Label == "latin1" || Label == "l1" || Label == "us-ascii"
        || Label == "ascii" || Label == "ansi_x3.4-1968" || Label == "cp819")
        return "windows-1252";
    if (Label == "utf-16" || Label == "utf-16le" || Label == "utf-16be" || Label == "unicode") {
        // A page that is read as bytes up to its META tag cannot be UTF-16.
        if (FromPage)
            return {};
        return Label == "utf-16be" ? "utf-16be" : "utf-16le";
    }
    for (char c : Label)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':'))
            return {};
    QStringDecoder probe(Label.constData());
    return probe.isValid() ? Label : QByteArray();
}

} // namespace

qsizetype DecodeUnitsInto(QByteArrayView Bytes, bool Utf8, char16_t *Out)
{
    if (Utf8)
        return DecodeUtf8Units(Bytes, Out);
    const QString text = CodePageToString(Bytes.data(), int(Bytes.size()));
    std::memcpy(Out, text.constData(), size_t(text.size()) * sizeof(char16_t));
    return text.size();
}

QByteArray CharsetFromContentType(const QByteArray &Content)
{
    const QByteArray lower = Content.toLower();
    qsizetype at = lower.indexOf("charset");
    while (at >= 0) {
        qsizetype i = at + 7;
        while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t'))
            ++i;
        if (i < lower.size() && lower[i] == '=') {
            ++i;
            while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t'))
                ++i;
            char quote = 0;
            if (i < lower.size() && (lower[i] == '"' || lower[i] == '\''))
                quote = lower[i++];
            qsizetype e = i;
            while (e < lower.size() && lower[e] != quote && lower[e] != ';' && lower[e] != ' ' && lower[e] != '"'
                   && lower[e] != '\'' && lower[e] != '>' && lower[e] != '/' && lower[e] != '\t')
                ++e;
            if (e > i)
                return lower.mid(i, e - i);
        }
        at = lower.indexOf("charset", at + 7);
    }
    return {};
}

QByteArray DeclaredHtmlCharset(const QByteArray &Data)
{
    const QByteArray head = Data.left(CharsetScanLength);
    qsizetype i = 0;
    while (i < head.size()) {
        const qsizetype lt = head.indexOf('<', i);
        if (lt < 0)
            break;
        if (head.mid(lt, 4) == "<!--") {
            const qsizetype close = head.indexOf("-->", lt + 4);
            if (close < 0)
                break;
            i = close + 3;
            continue;
        }
        const qsizetype gt = head.indexOf('>', lt);
        const QByteArray tag = head.mid(lt, gt < 0 ? -1 : gt - lt);
        if (tag.size() > 5 && tag.left(5).toLower() == "<meta"
            && (tag[5] == ' ' || tag[5] == '\t' || tag[5] == '\n' || tag[5] == '\r' || tag[5] == '/')) {
            const QByteArray name = CharsetFromContentType(tag.mid(5));
            if (!name.isEmpty())
                return name;
        }
        if (gt < 0)
            break;
        i = gt + 1;
    }
    return {};
}

THtmlCharset DetectCharset(const QByteArray &Data, const QString &CallerCharset, bool Html, bool LeaveGuess)
{
    THtmlCharset r;
    if (Data.startsWith("\xEF\xBB\xBF"))
        return {"utf-8", THtmlCharsetSource::ByteOrderMark, 3};
    if (Data.startsWith("\xFF\xFE"))
        return {"utf-16le", THtmlCharsetSource::ByteOrderMark, 2};
    if (Data.startsWith("\xFE\xFF"))
        return {"utf-16be", THtmlCharsetSource::ByteOrderMark, 2};
    if (!CallerCharset.isEmpty()) {
        r.Name = CanonicalCharset(CallerCharset.toLatin1(), false);
        if (!r.Name.isEmpty()) {
            r.Source = THtmlCharsetSource::Caller;
            return r;
        }
    }
    if (Html) {
        r.Name = CanonicalCharset(DeclaredHtmlCharset(Data), true);
        if (!r.Name.isEmpty()) {
            r.Source = THtmlCharsetSource::Meta;
            return r;
        }
    }
    r.Source = THtmlCharsetSource::Guess;
    if (!LeaveGuess)
        r.Name = IsValidUtf8(Data) ? "utf-8" : "windows-1252";
    return r;
}

QString DecodeWithCharset(const QByteArray &Data, const THtmlCharset &Charset)
{
    const QByteArrayView bytes = QByteArrayView(Data).sliced(qMin<qsizetype>(Charset.BomLength, Data.size()));
    if (Charset.Name == "windows-1252")
        return CodePageToString(bytes.data(), int(bytes.size()));
    if (Charset.Name == "utf-8") {
        QString text;
        if (DecodeUtf8Strict(bytes, text))
            return text;
    }
    // The mark was left out above; one in the middle of the text is kept.
    QStringDecoder decoder(Charset.Name.constData(), QStringDecoder::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        return CodePageToString(bytes.data(), int(bytes.size()));
    QString text = decoder.decode(bytes);
    return text;
}

QString DecodeHtmlBytes(const QByteArray &Data, const QString &CallerCharset, bool Html)
{
    return DecodeWithCharset(Data, DetectCharset(Data, CallerCharset, Html));
}
