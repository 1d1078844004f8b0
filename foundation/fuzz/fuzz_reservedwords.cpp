// libFuzzer target: the reserved-word list "sqlres.txt" of arbitrary bytes,
// asked for the words the field dialog checks. A word standing alone on a
// line of the list must be found there, in any letter case.
#include "foundation/dmodul/dmshared.h"
#include "foundation/fuzz/fuzzsetup.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &folder = fuzzFolder();
    qputenv("QUARVO_SHARE_DIR", folder.toUtf8());
    const QString path = writeFuzzFile(QStringLiteral("sqlres.txt"), data, size);
    if (path.isEmpty())
        return 0;
    try {
        const QStringList lines = ReadTextFile(path).split(u'\n');
        const QString first = lines.isEmpty() ? QString() : lines.first().trimmed();
        for (const QString &word : {QStringLiteral("ORDER"), QStringLiteral("KUNDE"), QStringLiteral("QVTMPFIELD"), first}) {
            const bool reserved = IsSqlReservedWord(word, false);
            if (!reserved && !first.isEmpty() && word == first)
                __builtin_trap();   // the list's first word was not found
            if (word != first && reserved && !IsSqlReservedWord(word.toLower(), true))
                __builtin_trap();   // letter case or the extra words changed the answer
        }
    } catch (const Exception &) {
    }
    return 0;
}
