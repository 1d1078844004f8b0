// libFuzzer target: the saved-query list "sqlmnu.itm" of arbitrary bytes, read
// as the window's menu reads it and as the list editor reads it. A line split
// at its first " | " must join to the same line; a line without the separator
// must come back whole as the file name.
#include "foundation/base/sqlguard.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/fuzz/fuzzsetup.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFolder();
    const QString path = writeFuzzFile(QStringLiteral("sqlmnu.itm"), data, size);
    if (path.isEmpty())
        return 0;
    try {
        for (const TListFileEntry &entry : ReadListFile(path, true))
            if (entry.Caption.contains(u'\n') || entry.Value.contains(u'\n'))
                __builtin_trap();   // an entry spans lines
        for (const QString &line : SqlTextLines(ReadTextFile(path))) {
            if (line.contains(u'\n'))
                __builtin_trap();
            const TSqlMenuLine split = SplitSqlMenuLine(line);
            if (line.contains(QStringLiteral(" | "))) {
                if (JoinSqlMenuLine(split.Caption, split.FileName) != line || split.Caption.contains(QStringLiteral(" | ")))
                    __builtin_trap();
            } else if (!split.Caption.isEmpty() || split.FileName != line) {
                __builtin_trap();   // a line without the separator lost something
            }
        }
    } catch (const Exception &) {
    }
    return 0;
}
