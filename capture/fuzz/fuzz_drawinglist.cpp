// libFuzzer target: a drawing list (".tks") an outside database wrote, read
// record by record with the shift a user may type after an error (the first
// two bytes). Every read must move on, so the reading ends, and each record
// gives one line per column.
#include "capture/tools/drawinglist.h"
#include "platform/runtime/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int shift = int(int16_t(uint16_t(data[0]) | uint16_t(data[1]) << 8));
    TDrawingListReader reader(DecodeText(QByteArray(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2))));
    qsizetype reads = 0;
    while (!reader.AtEnd()) {
        const QString record = reader.NextRecord(shift);
        if (DrawingListFieldValues(record).size() != DrawingListColumns().size())
            __builtin_trap();
        if (++reads > qsizetype(size) + 1)
            __builtin_trap();   // a read that took nothing
    }
    return 0;
}
