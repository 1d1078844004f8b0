// libFuzzer target: the RTF reader of internal texts (RTFTEXT rows someone
// else wrote) on arbitrary bytes, as bytes and as a text field's value; what
// it read is written and read again, which must give the same text.
#include "foundation/base/rtftext.h"

#include <cstdint>

namespace {

// What the writer cannot keep: control characters other than tab and line breaks.
QString writableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\v')
            out += u'\n';
        else if ((c.unicode() >= 0x20 && c.unicode() != 0x7F) || c == u'\t' || c == u'\n')
            out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TRtfDocument doc = ReadRtf(bytes);
    const TRtfDocument again = ReadRtf(WriteRtf(doc));
    if (again.Paragraphs.size() != doc.Paragraphs.size())
        __builtin_trap();   // every paragraph must survive writing
    if (again.PlainText() != writableText(doc.PlainText()))
        __builtin_trap();
    (void)ReadRtf(QString::fromUtf8(bytes)).PlainText();
    return 0;
}
