#include "capture/fulltext/ftimsg.h"
#include "platform/runtime/exception.h"
#include "foundation/base/globals.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/regularfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

namespace {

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
            if (!gsf_input_read(stream, size_t(step), reinterpret_cast<guint8 *>(bytes.data() + at))) {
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

QString decodeProperty(const QByteArray &bytes, bool wide)
{
    QString value = wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
                         : DecodeWindows1252(bytes);
    const qsizetype end = value.indexOf(QChar(u'\0'));
    if (end >= 0)
        value.truncate(end);
    return value.trimmed();
}

// A string property of a storage: "__substg1.0_" + id + "001F" (UTF-16) or
// "001E" (8-bit). Empty when neither is there.
QString stringProperty(GsfInfile *storage, const char *id, TMsgBudget &budget)
{
    for (const bool wide : {true, false}) {
        if (budget.Exhausted())
            return QString();
        const QByteArray name = QByteArray("__substg1.0_") + id + (wide ? "001F" : "001E");
        TGObject<GsfInput> stream(gsf_infile_child_by_name(storage, name.constData()));
        if (!stream.p)
            continue;
        const gsf_off_t size = gsf_input_size(stream.p);
        if (size <= 0)
            continue;
        // Streams sharing a chain have the same size and bytes: read once.
        QByteArray bytes;
        if (!budget.Read(stream.p, std::min(size, HeadBytes), bytes))
            continue;
        const QByteArray key = QByteArray::number(qint64(size)) + (wide ? 'W' : 'A') + bytes;
        if (const QString *known = budget.Known(key))
            return *known;
        if (size > HeadBytes) {
            QByteArray rest;
            budget.Read(stream.p, size - HeadBytes, rest);
            bytes += rest;
        }
        const QString value = decodeProperty(bytes, wide);
        if (!budget.Exhausted())
            budget.Remember(key, value);
        return value;
    }
    return QString();
}

} // namespace

bool ReadMsgText(const QString &messageFile, QString &text, const TMsgReadLimits &limits)
{
    text.clear();
    // libgsf would open a FIFO or a device and wait on it.
    shell::TRegularFile file;
    if (file.open(messageFile) != shell::TFileKind::Regular)
        return false;
    TMsgBudget budget(2 * file.size() + limits.ExtraBytes, limits.Milliseconds);
    file.close();
    GError *error = nullptr;
    TGObject<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(messageFile).constData(), &error));
    if (error)
        g_error_free(error);
    if (!input.p)
        return false;
    error = nullptr;
    TGObject<GsfInfile> message(gsf_infile_msole_new(input.p, &error));
    if (error)
        g_error_free(error);
    if (!message.p)
        return false;

    QStringList parts;
    const auto add = [&parts](const QString &value) {
        if (!value.isEmpty() && !parts.contains(value))
            parts << value;
    };
    add(stringProperty(message.p, "0037", budget));   // subject
    add(stringProperty(message.p, "0C1A", budget));   // sender's name
    add(stringProperty(message.p, "0C1F", budget));   // sender's address
    add(stringProperty(message.p, "0E04", budget));   // "To" as displayed
    add(stringProperty(message.p, "0E03", budget));   // "Cc" as displayed
    // The body before the recipients: it is what a message is indexed for.
    const QString body = stringProperty(message.p, "1000", budget);
    for (int i = 0; i < MaxRecipients && !budget.Exhausted(); ++i) {
        const QByteArray name = QByteArray("__recip_version1.0_#") + QByteArray::number(i, 16).toUpper().rightJustified(8, '0');
        TGObject<GsfInput> recipient(gsf_infile_child_by_name(message.p, name.constData()));
        if (!recipient.p || !GSF_IS_INFILE(recipient.p))
            break;
        add(stringProperty(GSF_INFILE(recipient.p), "3001", budget));   // display name
        add(stringProperty(GSF_INFILE(recipient.p), "39FE", budget));   // SMTP address
        add(stringProperty(GSF_INFILE(recipient.p), "3003", budget));   // address
    }
    if (budget.Exhausted())
        writeErrorLogQuietly(QStringLiteral("Outlook MSG-Datei: nur ein Teil gelesen (zu viele oder zu große Eigenschaften): ")
                             + messageFile);
    if (parts.isEmpty() && body.isEmpty())
        return false;
    parts << body;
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
