#include "capture/fulltext/ftimsg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

#include <QFile>
#include <QStringList>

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

constexpr gsf_off_t MaxPropertyBytes = 64 * 1024 * 1024;   // a body larger than this is not read
constexpr int MaxRecipients = 1000;

// A string property of a storage: "__substg1.0_" + id + "001F" (UTF-16) or
// "001E" (8-bit). Empty when neither is there.
QString stringProperty(GsfInfile *storage, const char *id)
{
    for (const bool wide : {true, false}) {
        const QByteArray name = QByteArray("__substg1.0_") + id + (wide ? "001F" : "001E");
        TGObject<GsfInput> stream(gsf_infile_child_by_name(storage, name.constData()));
        if (!stream.p)
            continue;
        const gsf_off_t size = std::min(gsf_input_size(stream.p), MaxPropertyBytes);
        QByteArray bytes(qsizetype(size), '\0');
        if (size > 0 && !gsf_input_read(stream.p, size_t(size), reinterpret_cast<guint8 *>(bytes.data())))
            continue;
        QString value = wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), size / 2)
                             : DecodeWindows1252(bytes);
        const qsizetype end = value.indexOf(QChar(u'\0'));
        if (end >= 0)
            value.truncate(end);
        return value.trimmed();
    }
    return QString();
}

} // namespace

bool ReadMsgText(const QString &messageFile, QString &text)
{
    text.clear();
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
    add(stringProperty(message.p, "0037"));   // subject
    add(stringProperty(message.p, "0C1A"));   // sender's name
    add(stringProperty(message.p, "0C1F"));   // sender's address
    add(stringProperty(message.p, "0E04"));   // "To" as displayed
    add(stringProperty(message.p, "0E03"));   // "Cc" as displayed
    for (int i = 0; i < MaxRecipients; ++i) {
        const QByteArray name = QByteArray("__recip_version1.0_#") + QByteArray::number(i, 16).toUpper().rightJustified(8, '0');
        TGObject<GsfInput> recipient(gsf_infile_child_by_name(message.p, name.constData()));
        if (!recipient.p || !GSF_IS_INFILE(recipient.p))
            break;
        add(stringProperty(GSF_INFILE(recipient.p), "3001"));   // display name
        add(stringProperty(GSF_INFILE(recipient.p), "39FE"));   // SMTP address
        add(stringProperty(GSF_INFILE(recipient.p), "3003"));   // address
    }
    const QString body = stringProperty(message.p, "1000");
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
