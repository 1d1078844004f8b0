// libFuzzer target: a choice list (*.itm: the field choice lists, the task
// lists, the required fields and the user list) of arbitrary bytes decoded and
// split into lines the way the data module hands them to the forms, merged as
// the "add the field's values" command does, written back and decoded again:
// the list written must give the same entries.
#include "foundation/fuzz/fuzzsetup.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFolder();
    const QString path = writeFuzzFile(QStringLiteral("fuzz.itm"), data, size);
    if (path.isEmpty())
        return 0;
    try {
        const QByteArray stream = ReadBinaryFile(path);
        TStringList current;
        current.SetText(DecodeText(stream));
        (void)current.toQStringList();

        TStringList merged;
        merged.SetCaseSensitive(false);
        merged.SetDuplicates(dupIgnore);
        merged.SetSorted(true);
        for (int i = 0; i < current.Count(); ++i)
            if (!current[i].isEmpty())
                merged.Add(current[i]);
        merged.Add(QStringLiteral("Neuer Eintrag"));
        const QByteArray written = merged.Text().toUtf8();
        WriteBinaryFile(path, written);

        TStringList reread;
        reread.SetText(DecodeText(ReadBinaryFile(path)));
        if (reread.Count() != merged.Count())
            __builtin_trap(); // every entry must survive writing
        for (int i = 0; i < merged.Count(); ++i)
            if (reread[i] != merged[i])
                __builtin_trap();
    } catch (const Exception &) {
    }
    return 0;
}
