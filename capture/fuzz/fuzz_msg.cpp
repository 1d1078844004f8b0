// libFuzzer target: a message file (.msg) of arbitrary bytes read for its
// text. The reading must end within its budget (the run's time-out catches a
// reader that does not), and no part of the text may hold a NUL.
#include "capture/fulltext/ftimsg.h"
#include "foundation/fuzz/fuzzsetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFolder();
    const QString path = writeFuzzFile(QStringLiteral("fuzz.msg"), data, size);
    if (path.isEmpty())
        return 0;
    QString text;
    if (ReadMsgText(path, text)) {
        if (text.contains(QChar(u'\0')))
            __builtin_trap();
    } else if (!text.isEmpty()) {
        __builtin_trap();   // no message, no text
    }
    return 0;
}
