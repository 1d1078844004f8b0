// libFuzzer target: an SQL file of arbitrary bytes, read as the query window
// loads it and checked as it is checked before it runs. A line end added at
// the end changes neither answer; a text that is one SELECT stops being one
// when a second statement follows it on a line of its own.
#include "foundation/base/sqlguard.h"
#include "foundation/fuzz/fuzzsetup.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFolder();
    const QString path = writeFuzzFile(QStringLiteral("abfrage.sql"), data, size);
    if (path.isEmpty())
        return 0;
    try {
        const QString text = SqlTextLines(ReadTextFile(path)).join(u'\n');
        const bool deletes = SqlDeletesData(text);
        const bool single = IsSingleSelectStatement(text);
        if (SqlDeletesData(text + u'\n') != deletes || IsSingleSelectStatement(text + u'\n') != single)
            __builtin_trap();
        if (single && !text.contains(u'\'') && !text.contains(u'"') && !text.contains(QStringLiteral("/*"))
            && IsSingleSelectStatement(text + QStringLiteral("\n;\nUPDATE DOCUMENT SET NAME = NAME")))
            __builtin_trap();   // a second statement went unseen
    } catch (const Exception &) {
    }
    return 0;
}
