// libFuzzer target: the index file of a plot, arbitrary bytes read as the
// plot routine's text lines. The values are name=value lines with a name
// free of "=", and the word list keeps its frame of points.
#include "capture/dialogs/cad/routeinfofiles.h"
#include "capture/fulltext/fti.h"
#include "platform/runtime/textcodec.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetWordChars(size > 0 && (data[0] & 1));
    QString text = DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TStringList values;
    QString words = QStringLiteral(".");
    ParseDrawingIndexLines(text.split(u'\n'), values, words);
    if (!words.startsWith(u'.') || !words.endsWith(u'.'))
        __builtin_trap();
    for (int i = 0; i < values.Count(); ++i)
        if (values.Names(i).isEmpty() || values.ValueFromIndex(i).isEmpty())
            __builtin_trap();
    return 0;
}
