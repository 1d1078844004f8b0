#include "capture/fulltext/ftimsg.h"
#include "platform/runtime/exception.h"
#include "foundation/base/globals.h"
#include "platform/runtime/loadedlibrary.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/regularfile.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

namespace {

// libgsf, opened when the first message file is read: it would cost every
// start of the program about 4 ms.
struct TGsfApi
{
    decltype(::gsf_input_stdio_new) *inputStdioNew = nullptr;
    decltype(::gsf_infile_msole_new) *infileMsoleNew = nullptr;
    decltype(::gsf_infile_child_by_name) *infileChildByName = nullptr;
    decltype(::gsf_infile_get_type) *infileGetType = nullptr;
    decltype(::gsf_input_read) *inputRead = nullptr;
    decltype(::gsf_input_size) *inputSize = nullptr;
    bool ok = false;
};

const TGsfApi &gsf()
{
    static const TGsfApi api = [] {
        TLoadedLibrary library({"libgsf-1.so.114"});
        TGsfApi a;
        library.bind(a.inputStdioNew, "gsf_input_stdio_new");
        library.bind(a.infileMsoleNew, "gsf_infile_msole_new");
        library.bind(a.infileChildByName, "gsf_infile_child_by_name");
        library.bind(a.infileGetType, "gsf_infile_get_type");
        library.bind(a.inputRead, "gsf_input_read");
        library.bind(a.inputSize, "gsf_input_size");
        a.ok = library.ok();
        if (!a.ok)
            writeErrorLogQuietly(QStringLiteral("Outlook MSG-Dateien können nicht gelesen werden: ") + library.error());
        return a;
    }();
    return api;
}

// The storage of a message, its recipients and attachments; nullptr for a stream.
GsfInfile *asStorage(GsfInput *input)
{
    if (!input || !g_type_check_instance_is_a(reinterpret_cast<GTypeInstance *>(input), gsf().infileGetType()))
        return nullptr;
    return reinterpret_cast<GsfInfile *>(input);
}

// Releases a GLib object on every way out.
template <typename T>
struct TGObject
{
    T *p = nullptr;
    explicit TGObject(T *object) : p(object) {}
    TGObject(const TGObject &) = delete;
    TGObject &operator=(const TGObject &) = delete;
    ~TGObject()
    {
        if (p)
            g_object_unref(p);
    }
};

constexpr int MaxRecipients = 1000;
// The first bytes of a stream that tell it from the others of its size: one
// sector, and they count against the budget too.
constexpr gsf_off_t HeadBytes = 512;
constexpr gsf_off_t ReadStep = 65536;

// What the reading of one message may still spend, and the streams it read.
class TMsgBudget
{
public:
    TMsgBudget(qint64 bytes, int milliseconds) : m_bytesLeft(bytes), m_milliseconds(milliseconds) { m_timer.start(); }

    bool Exhausted() const { return m_exhausted; }
    // Reads size bytes of the stream (at most what is left) into bytes;
    // false when nothing could be read.
    bool Read(GsfInput *stream, gsf_off_t size, QByteArray &bytes)
    {
        bytes.clear();
        while (bytes.size() < size) {
            if (m_bytesLeft <= 0 || m_timer.elapsed() > m_milliseconds) {
                m_exhausted = true;
                break;
            }
            const gsf_off_t step = std::min<gsf_off_t>({ReadStep, size - bytes.size(), m_bytesLeft});
            const qsizetype at = bytes.size();
            bytes.resize(at + qsizetype(step));
            if (!gsf().inputRead(stream, size_t(step), reinterpret_cast<guint8 *>(bytes.data() + at))) {
                bytes.resize(at);
                return at > 0;
            }
            m_bytesLeft -= step;
        }
        return true;
    }
    // The value of a stream read before with the same size and first bytes.
    const QString *Known(const QByteArray &key) const
    {
        const auto it = m_known.constFind(key);
        return it == m_known.cend() ? nullptr : &it.value();
    }
    void Remember(const QByteArray &key, const QString &value) { m_known.insert(key, value); }

private:
    qint64 m_bytesLeft;
    int m_milliseconds;
    QElapsedTimer m_timer;
    bool m_exhausted = false;
    QHash<QByteArray, QString> m_known;
};

QString decodeProperty(const QByteArray &bytes, bool wide, const QByteArray &charset)
{
    QString value;
    if (wide) {
        value = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    } else if (charset.isEmpty() || charset == "windows-1252") {
        value = DecodeWindows1252(bytes);
    } else {
        QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
        value = decoder.isValid() ? decoder.decode(bytes) : DecodeWindows1252(bytes);
    }
    const qsizetype end = value.indexOf(QChar(u'\0'));
    if (end >= 0)
        value.truncate(end);
    return value.trimmed();
}

// A string property of a storage: "__substg1.0_" + id + "001F" (UTF-16) or
// "001E" (8-bit, in the message's charset). Empty when neither is there.
QString stringProperty(GsfInfile *storage, const char *id, TMsgBudget &budget, const QByteArray &charset = QByteArray())
{
    for (const bool wide : {true, false}) {
        if (budget.Exhausted())
            return QString();
        const QByteArray name = QByteArray("__substg1.0_") + id + (wide ? "001F" : "001E");
        TGObject<GsfInput> stream(gsf().infileChildByName(storage, name.constData()));
        if (!stream.p)
            continue;
        const gsf_off_t size = gsf().inputSize(stream.p);
        if (size <= 0)
            continue;
        // Streams sharing a chain have the same size and bytes: read once.
        QByteArray bytes;
        if (!budget.Read(stream.p, std::min(size, HeadBytes), bytes))
            continue;
        const QByteArray key = QByteArray::number(qint64(size)) + (wide ? 'W' : 'A') + charset + '/' + bytes;
        if (const QString *known = budget.Known(key))
            return *known;
        if (size > HeadBytes) {
            QByteArray rest;
            budget.Read(stream.p, size - HeadBytes, rest);
            bytes += rest;
        }
        const QString value = decodeProperty(bytes, wide, charset);
        if (!budget.Exhausted())
            budget.Remember(key, value);
        return value;
    }
    return QString();
}

// The fixed-size properties of a storage ("__properties_version1.0": a
// header of headerSize bytes, then 16 bytes a property: tag, flags, value).
// The 8 value bytes by tag (type in the low, id in the high 16 bits).
QHash<quint32, quint64> fixedProperties(GsfInfile *storage, int headerSize, TMsgBudget &budget)
{
    QHash<quint32, quint64> values;
    TGObject<GsfInput> stream(gsf().infileChildByName(storage, "__properties_version1.0"));
    if (!stream.p)
        return values;
    const gsf_off_t size = std::min<gsf_off_t>(gsf().inputSize(stream.p), 65536);
    QByteArray bytes;
    if (size <= headerSize || !budget.Read(stream.p, size, bytes))
        return values;
    const auto le = [&bytes](qsizetype at, int n) {
        quint64 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | uchar(bytes.at(at + i));
        return v;
    };
    for (qsizetype at = headerSize; at + 16 <= bytes.size(); at += 16)
        values.insert(quint32(le(at, 4)), le(at + 8, 8));
    return values;
}

QByteArray storageName(const char *prefix, int index)
{
    return QByteArray(prefix) + QByteArray::number(index, 16).toUpper().rightJustified(8, '0');
}

} // namespace

QByteArray MsgCodePageCharset(int codePage)
{
    static const struct
    {
        int codePage;
        const char *charset;
    } known[] = {{65001, "UTF-8"},     {20127, "US-ASCII"},   {20866, "KOI8-R"},      {21866, "KOI8-U"},
                 {932, "Shift_JIS"},   {936, "GBK"},          {949, "windows-949"},   {950, "Big5"},
                 {874, "windows-874"}, {866, "IBM866"},       {850, "IBM850"},        {437, "IBM437"},
                 {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"}, {51932, "EUC-JP"},
                 {51949, "EUC-KR"},    {54936, "GB18030"},    {52936, "HZ-GB-2312"},  {28605, "ISO-8859-15"}};
    for (const auto &k : known)
        if (k.codePage == codePage)
            return k.charset;
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    return QByteArray();
}

bool ReadMsgMessage(const QString &messageFile, TMsgMessage &message, const TMsgReadLimits &limits)
{
    message = TMsgMessage();
    // libgsf would open a FIFO or a device and wait on it.
    shell::TRegularFile file;
    if (file.open(messageFile) != shell::TFileKind::Regular)
        return false;
    TMsgBudget budget(2 * file.size() + limits.ExtraBytes, limits.Milliseconds);
    file.close();
    if (!gsf().ok)
        return false;
    GError *error = nullptr;
    TGObject<GsfInput> input(gsf().inputStdioNew(QFile::encodeName(messageFile).constData(), &error));
    if (error)
        g_error_free(error);
    if (!input.p)
        return false;
    error = nullptr;
    TGObject<GsfInfile> root(gsf().infileMsoleNew(input.p, &error));
    if (error)
        g_error_free(error);
    if (!root.p)
        return false;

    // The top-level message has a property header of 32 bytes.
    const QHash<quint32, quint64> fixed = fixedProperties(root.p, 32, budget);
    message.CodePage = int(qint32(fixed.value(0x3FFD0003, fixed.value(0x3FDE0003, 0))));
    const QByteArray charset = MsgCodePageCharset(message.CodePage);
    if (fixed.contains(0x0E060040)) {
        // FILETIME: 100 ns steps since 1601-01-01 UTC
        const quint64 ticks = fixed.value(0x0E060040);
        const qint64 ms = qint64(ticks / 10000) - 11644473600000LL;
        if (ticks != 0 && ms > -62135596800000LL && ms < 253402300800000LL)
            message.DeliveryTime = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    GsfInfile *m = root.p;
    message.Subject = stringProperty(m, "0037", budget, charset);
    message.SenderName = stringProperty(m, "0C1A", budget, charset);
    message.SenderAddress = stringProperty(m, "0C1F", budget, charset);
    message.DisplayTo = stringProperty(m, "0E04", budget, charset);
    message.DisplayCc = stringProperty(m, "0E03", budget, charset);
    message.Body = stringProperty(m, "1000", budget, charset);
    for (int i = 0; i < MaxRecipients && !budget.Exhausted(); ++i) {
        TGObject<GsfInput> recipient(gsf().infileChildByName(m, storageName("__recip_version1.0_#", i).constData()));
        GsfInfile *storage = asStorage(recipient.p);
        if (!storage)
            break;
        for (const char *id : {"3001", "39FE", "3003"}) {
            const QString value = stringProperty(storage, id, budget, charset);
            if (!value.isEmpty())
                message.Recipients << value;
        }
    }
    for (int i = 0; i < MaxRecipients && !budget.Exhausted(); ++i) {
        TGObject<GsfInput> attachment(gsf().infileChildByName(m, storageName("__attach_version1.0_#", i).constData()));
        GsfInfile *storage = asStorage(attachment.p);
        if (!storage)
            break;
        ++message.AttachmentCount;
        QString name;
        for (const char *id : {"3707", "3704", "3001"})
            if (name.isEmpty())
                name = stringProperty(storage, id, budget, charset);
        if (!name.isEmpty())
            message.AttachmentNames << name;
    }
    if (budget.Exhausted())
        writeErrorLogQuietly(QStringLiteral("Outlook MSG-Datei: nur ein Teil gelesen (zu viele oder zu große Eigenschaften): ")
                             + messageFile);
    return !message.Subject.isEmpty() || !message.SenderName.isEmpty() || !message.SenderAddress.isEmpty()
        || !message.DisplayTo.isEmpty() || !message.DisplayCc.isEmpty() || !message.Body.isEmpty() || !message.Recipients.isEmpty();
}

bool ReadMsgText(const QString &messageFile, QString &text, const TMsgReadLimits &limits)
{
    text.clear();
    TMsgMessage message;
    if (!ReadMsgMessage(messageFile, message, limits))
        return false;
    QStringList parts;
    const auto add = [&parts](const QString &value) {
        if (!value.isEmpty() && !parts.contains(value))
            parts << value;
    };
    add(message.Subject);
    add(message.SenderName);
    add(message.SenderAddress);
    add(message.DisplayTo);
    add(message.DisplayCc);
    for (const QString &r : std::as_const(message.Recipients))
        add(r);
    if (parts.isEmpty() && message.Body.isEmpty())
        return false;
    parts << message.Body;
    text = parts.join(u'\n');
    return true;
}

bool ConvertMsgFileToText(const QString &messageFile, const QString &textFile)
{
    QString text;
    if (!ReadMsgText(messageFile, text))
        return false;
    try {
        WriteTextFile(textFile, text);
    } catch (const Exception &) {
        return false;
    }
    return true;
}
