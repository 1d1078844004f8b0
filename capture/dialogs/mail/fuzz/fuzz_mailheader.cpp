// libFuzzer target: the mail viewer's reading of the header of a mail
// document's file of arbitrary bytes, as text and as HTML.
#include "capture/dialogs/mail/mailheader.h"
#include "platform/runtime/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const bool html : {false, true}) {
        const TMailHeaderValues v = ReadMailHeaderValues(text, html);
        // A value is one line of the header.
        for (const QString *value : {&v.From, &v.To, &v.Subject, &v.Date})
            if (value->contains(u'\n'))
                __builtin_trap();
    }
    return 0;
}
