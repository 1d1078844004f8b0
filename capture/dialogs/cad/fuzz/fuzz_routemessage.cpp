// libFuzzer target: the message file of the plot routine, arbitrary bytes
// read as an ini file. Every sheet it names is a plain file name: not
// empty, without a folder, so no plot is looked for outside the drawing's
// folder.
#include "capture/dialogs/cad/routeinfofiles.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList sheets = ParseRouteMessageFile(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &sheet : sheets)
        if (sheet.isEmpty() || sheet.contains(u'/') || sheet.contains(u'\\'))
            __builtin_trap();
    return 0;
}
