// libFuzzer target: form text of arbitrary bytes read; what reads is written and
// must read back to the same text.
#include "platform/runtime/formtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString written;
    try {
        written = FormatFormText(ParseFormText(text));
    } catch (const EReadError &) {
        return 0;
    }
    try {
        if (FormatFormText(ParseFormText(written)) != written)
            __builtin_trap(); // writing and reading again changed the object
    } catch (const EReadError &) {
        __builtin_trap(); // the writer made a text the reader refuses
    }
    return 0;
}
