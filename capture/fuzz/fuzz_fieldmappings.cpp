// libFuzzer target: a field-mapping file (".map") someone wrote. Every line
// read has a destination and a source, and writing the lines and reading them
// again gives the same lines.
#include "capture/tools/fieldmappings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = ReadFieldMappings(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || eq == line.size() - 1)
            __builtin_trap();
    }
    if (ReadFieldMappings(WriteFieldMappings(lines)) != lines)
        __builtin_trap();
    return 0;
}
