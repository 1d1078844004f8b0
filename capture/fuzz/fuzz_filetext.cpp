// libFuzzer target: the words of a document file of arbitrary bytes, read as
// plain text, as HTML or as an Outlook message (the formats read in process),
// with each read limit: the word list must stay a word list (".w1.w2."),
// every word of it at most 30 characters, none twice.
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftifiles.h"
#include "foundation/base/config.h"
#include "foundation/fuzz/fuzzsetup.h"
#include "platform/runtime/exception.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFolder();
    if (size < 2)
        return 0;
    static const char *const names[] = {"fuzz.txt", "fuzz.htm", "fuzz.msg"};
    const QString name = QString::fromLatin1(names[data[0] % 3]);
    FtiCfg.MaxFileSize = data[1] % 3;   // 0: the whole file
    FtiCfg.OleToTxt = true;             // .msg through its reader; no other extension starts a program
    FtiCfg.IgnoreDigits = data[1] & 4;
    SetWordChars(FtiCfg.IgnoreDigits);
    const QString path = writeFuzzFile(name, data + 2, size - 2);
    if (path.isEmpty())
        return 0;
    QString list = QStringLiteral(".anfang.");
    try {
        ExtractFileText(path, list);
    } catch (const Exception &) {
        return 0;
    }
    if (!list.startsWith(u'.') || !list.endsWith(u'.') || !list.startsWith(QStringLiteral(".anfang.")))
        __builtin_trap();
    QSet<QString> seen;
    ForEachListWord(list, [&seen](QStringView word) {
        if (word.isEmpty() || word.size() > 30 || seen.contains(word.toString()))
            __builtin_trap();
        seen.insert(word.toString());
    });
    return 0;
}
