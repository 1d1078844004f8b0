#include "capture/dialogs/mail/mailmime.h"
#include "platform/runtime/textcodec.h"

int MailHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {

bool mimeBlank(char c) { return c == ' ' || c == '\t'; }

// "name:" with the name of printable characters but blanks (or the "From "
// line of a mailbox file).
bool mimeHeaderLine(QByteArrayView line)
{
    if (line.startsWith("From "))
        return true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const uchar c = uchar(line.at(i));
        if (c == ':')
            return i > 0;
        if (c <= 32 || c >= 127)
            return false;
    }
    return false;
}


QByteArray mimePercentDecoded(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int hi = text.at(i) == '%' && i + 2 < text.size() ? MailHexDigit(text.at(i + 1)) : -1;
        const int lo = hi >= 0 ? MailHexDigit(text.at(i + 2)) : -1;
        if (lo >= 0) {
            out.append(char(hi << 4 | lo));
            i += 2;
        } else {
            out.append(text.at(i));
        }
    }
    return out;
}

// The parameters "a=b" after the first ";", quoted strings unquoted.
QList<QPair<QByteArray, QByteArray>> mimeSplitParams(const QByteArray &value, QByteArray &first)
{
    QList<QPair<QByteArray, QByteArray>> params;
    QByteArray token;
    QByteArray name;
    bool inName = true;
    bool isFirst = true;
    bool quoted = false;
    const auto finish = [&] {
        if (isFirst)
            first = token.trimmed();
        else if (!name.trimmed().isEmpty())
            params.append({name.trimmed().toLower(), inName ? QByteArray() : token});
        token.clear();
        name.clear();
        inName = true;
        isFirst = false;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (quoted) {
            if (c == '\\' && i + 1 < value.size())
                token.append(value.at(++i));
            else if (c == '"')
                quoted = false;
            else
                token.append(c);
        } else if (c == ';') {
            finish();
        } else if (c == '"') {
            quoted = true;
        } else if (c == '=' && inName && !isFirst) {
            name = token;
            token.clear();
            inName = false;
        } else if (mimeBlank(c) || c == '\r' || c == '\n') {
            if (isFirst)
                token.append(c);
            // blanks around unquoted tokens are dropped
        } else {
            token.append(c);
        }
    }
    finish();
    for (auto &p : params)
        if (p.second.isEmpty())
            p.second = QByteArray();
    return params;
}

struct TMimeWalk
{
    TMimeContent &content;
    bool textFound = false;
    bool htmlFound = false;
    int parts = 0;
};

QByteArray mimeField(const QList<TMailHeaderField> &fields, const char *name)
{
    for (const TMailHeaderField &f : fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return f.Value;
    return QByteArray();
}

void mimeWalk(TMimeWalk &walk, const QList<TMailHeaderField> &fields, QByteArrayView body, int depth);

void mimeWalkMultipart(TMimeWalk &walk, QByteArrayView body, const QByteArray &boundary, int depth)
{
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = 0;
    qsizetype partStart = -1;
    while (pos <= body.size()) {
        const qsizetype at = body.indexOf(delimiter, pos);
        if (at < 0)
            break;
        if (at > 0 && body.at(at - 1) != '\n') {
            pos = at + 1;
            continue;
        }
        qsizetype k = at + delimiter.size();
        const bool closing = body.sliced(k).startsWith("--");
        if (closing)
            k += 2;
        while (k < body.size() && mimeBlank(body.at(k)))
            ++k;
        qsizetype next = -1;
        if (k == body.size())
            next = k;
        else if (body.at(k) == '\n')
            next = k + 1;
        else if (body.at(k) == '\r' && k + 1 < body.size() && body.at(k + 1) == '\n')
            next = k + 2;
        if (next < 0) {
            pos = at + 1;
            continue;
        }
        if (partStart >= 0) {
            // the line break before the delimiter belongs to it
            qsizetype end = at;
            if (end > partStart && body.at(end - 1) == '\n')
                --end;
            if (end > partStart && body.at(end - 1) == '\r')
                --end;
            const QByteArrayView part = body.sliced(partStart, std::max<qsizetype>(0, end - partStart));
            const TMailSplit split = SplitMailHeader(part);
            mimeWalk(walk, ParseMailHeaderFields(split.Header.toByteArray()), split.Body, depth + 1);
        }
        if (closing || walk.parts >= MaxMimeParts)
            return;
        partStart = next;
        pos = next;
    }
    if (partStart >= 0 && partStart <= body.size()) {
        // no closing delimiter: the last part runs to the end
        const TMailSplit split = SplitMailHeader(body.sliced(partStart));
        mimeWalk(walk, ParseMailHeaderFields(split.Header.toByteArray()), split.Body, depth + 1);
    }
}

void mimeWalk(TMimeWalk &walk, const QList<TMailHeaderField> &fields, QByteArrayView body, int depth)
{
    if (++walk.parts > MaxMimeParts)
        return;
    TMimeHeaderValue type = ParseMimeHeaderValue(mimeField(fields, "Content-Type"));
    if (!type.Value.contains('/'))
        type.Value = "text/plain";
    if (type.Value.startsWith("multipart/") && depth < MaxMimeDepth) {
        const QString boundary = type.Params.value("boundary");
        if (!boundary.isEmpty()) {
            mimeWalkMultipart(walk, body, boundary.toUtf8(), depth);
            return;
        }
    }
    const TMimeHeaderValue disposition = ParseMimeHeaderValue(mimeField(fields, "Content-Disposition"));
    QString name = disposition.Params.value("filename");
    if (name.isNull())
        name = type.Params.value("name");
    if (!name.isNull())
        walk.content.AttachmentNames << name;
    if (!name.isNull() || disposition.Value == "attachment")
        return;
    const bool text = type.Value == "text/plain";
    const bool html = type.Value == "text/html";
    if ((text && walk.textFound) || (html && walk.htmlFound) || (!text && !html))
        return;
    const QByteArray bytes = DecodeTransferEncoding(body, mimeField(fields, "Content-Transfer-Encoding").trimmed().toLower());
    const QString decoded = DecodeCharset(bytes, type.Params.value("charset").toLatin1());
    if (text) {
        walk.textFound = true;
        walk.content.TextBody = decoded;
    } else {
        walk.htmlFound = true;
        walk.content.HtmlBody = decoded;
    }
}

} // namespace

TMailSplit SplitMailHeader(QByteArrayView raw)
{
    TMailSplit split;
    qsizetype pos = 0;
    while (pos < raw.size()) {
        qsizetype eol = raw.indexOf('\n', pos);
        const qsizetype next = eol < 0 ? raw.size() : eol + 1;
        qsizetype end = eol < 0 ? raw.size() : eol;
        if (end > pos && raw.at(end - 1) == '\r')
            --end;
        const QByteArrayView line = raw.sliced(pos, end - pos);
        if (line.isEmpty()) {
            split.Header = raw.first(pos);
            split.Body = raw.sliced(next);
            split.HasBody = true;
            return split;
        }
        const bool continuation = pos > 0 && mimeBlank(line.at(0));
        if (!continuation && !mimeHeaderLine(line)) {
            split.Header = raw.first(pos);
            split.Body = raw.sliced(pos);
            split.HasBody = true;
            return split;
        }
        pos = next;
    }
    split.Header = raw;
    return split;
}

TMimeHeaderValue ParseMimeHeaderValue(const QByteArray &value)
{
    TMimeHeaderValue result;
    QByteArray first;
    const auto params = mimeSplitParams(value, first);
    QByteArray lower = first.toLower();
    lower.replace(' ', "").replace('\t', "").replace('\r', "").replace('\n', "");
    result.Value = lower;
    // RFC 2231: name*=charset'lang'value, name*0*=..., name*1=...
    struct TSegment
    {
        QByteArray text;
        bool encoded = false;
    };
    QMap<QByteArray, QMap<int, TSegment>> extended;
    for (const auto &[name, raw] : params) {
        const qsizetype star = name.indexOf('*');
        if (star < 0) {
            if (!result.Params.contains(name))
                result.Params.insert(name, DecodeEncodedWords(DecodeText(raw)));
            continue;
        }
        const QByteArray base = name.first(star);
        QByteArray rest = name.sliced(star + 1);
        TSegment segment;
        segment.text = raw;
        segment.encoded = rest.endsWith('*') || rest.isEmpty();
        if (rest.endsWith('*'))
            rest.chop(1);
        bool ok = true;
        const int index = rest.isEmpty() ? 0 : rest.toInt(&ok);
        if (!ok || index < 0 || index > 10000)
            continue;
        extended[base].insert(index, segment);
    }
    for (auto it = extended.cbegin(); it != extended.cend(); ++it) {
        QByteArray charset;
        QByteArray bytes;
        bool firstSegment = true;
        for (const TSegment &s : it.value()) {
            QByteArray text = s.text;
            if (s.encoded && firstSegment) {
                const qsizetype q1 = text.indexOf('\'');
                const qsizetype q2 = q1 < 0 ? -1 : text.indexOf('\'', q1 + 1);
                if (q2 >= 0) {
                    charset = text.first(q1);
                    text = text.sliced(q2 + 1);
                }
            }
            bytes += s.encoded ? mimePercentDecoded(text) : text;
            firstSegment = false;
        }
        result.Params.insert(it.key(), charset.isEmpty() ? DecodeText(bytes) : DecodeCharset(bytes, charset));
    }
    return result;
}

QByteArray DecodeTransferEncoding(QByteArrayView body, const QByteArray &encoding)
{
    if (encoding == "base64") {
        QByteArray out;
        out.reserve(body.size() / 4 * 3);
        quint32 bits = 0;
        int count = 0;
        for (const char c : body) {
            int v;
            if (c >= 'A' && c <= 'Z')
                v = c - 'A';
            else if (c >= 'a' && c <= 'z')
                v = c - 'a' + 26;
            else if (c >= '0' && c <= '9')
                v = c - '0' + 52;
            else if (c == '+')
                v = 62;
            else if (c == '/')
                v = 63;
            else if (c == '=')
                break;
            else
                continue;
            bits = bits << 6 | quint32(v);
            if (++count == 4) {
                out.append(char(bits >> 16)).append(char(bits >> 8 & 0xFF)).append(char(bits & 0xFF));
                bits = 0;
                count = 0;
            }
        }
        if (count == 2)
            out.append(char(bits >> 4));
        else if (count == 3)
            out.append(char(bits >> 10)).append(char(bits >> 2 & 0xFF));
        return out;
    }
    if (encoding == "quoted-printable") {
        QByteArray out;
        out.reserve(body.size());
        for (qsizetype i = 0; i < body.size(); ++i) {
            const char c = body.at(i);
            if (c != '=') {
                out.append(c);
                continue;
            }
            if (i + 1 < body.size() && body.at(i + 1) == '\n') {
                ++i;   // soft line break
                continue;
            }
            if (i + 2 < body.size() && body.at(i + 1) == '\r' && body.at(i + 2) == '\n') {
                i += 2;
                continue;
            }
            const int hi = i + 2 < body.size() ? MailHexDigit(body.at(i + 1)) : -1;
            const int lo = hi >= 0 ? MailHexDigit(body.at(i + 2)) : -1;
            if (lo >= 0) {
                out.append(char(hi << 4 | lo));
                i += 2;
            } else {
                out.append(c);   // kept as written
            }
        }
        return out;
    }
    return body.toByteArray();
}

void ReadMimeContent(const QList<TMailHeaderField> &fields, QByteArrayView body, TMimeContent &content)
{
    TMimeWalk walk{content};
    mimeWalk(walk, fields, body, 0);
}
