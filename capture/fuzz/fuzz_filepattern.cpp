// libFuzzer target: the file-name patterns of a field-value file someone
// wrote, on a file path: the first line is the path, the rest the value.
// The expansion must end, and text without "{" must come back unchanged.
#include "capture/tools/filepattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nl = input.indexOf(u'\n');
    const QString file = nl < 0 ? QStringLiteral("/a/b/c.txt") : input.left(nl);
    const QString text = nl < 0 ? input : input.mid(nl + 1);
    int errors = 0;
    const QString result = EvalFileNamePattern(text, file, [&errors](const QString &) { ++errors; });
    if (!text.contains(u'{') && result != text)
        __builtin_trap();
    // Each token is replaced by at most the file's path: the text stays bounded.
    if (result.size() > text.size() * (file.size() + 1) + 1)
        __builtin_trap();
    return 0;
}
