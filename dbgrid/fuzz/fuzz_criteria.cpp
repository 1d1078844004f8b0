// libFuzzer target: the grid filter's stored value. The first byte chooses
// between the framed value and a bare criteria stream; a tree that reads
// must write again and then read back to the same bytes, and a failed read
// must leave the tree as it was.
#include "dbgrid/criteria.h"
#include "dbgrid/filterlayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QByteArray stream = bytes;
    if (data[0] & 1) {
        try {
            const TuxFilterLayout layout = ReadFilterLayout(bytes);
            if (WriteFilterLayout(layout) != bytes)
                __builtin_trap();
            stream = layout.Criteria;
        } catch (const EReadError &) {
            return 0;
        }
    }
    TuxCriteria criteria;
    criteria.Root()->AddItem(QStringLiteral("Vorher"), ocEqual, QStringLiteral("1"), Variant(1));
    const QByteArray before = criteria.SaveToBytes();
    try {
        criteria.LoadFromBytes(stream);
    } catch (const EReadError &) {
        if (criteria.SaveToBytes() != before)
            __builtin_trap();   // a damaged stream changed the tree
        return 0;
    }
    try {
        // Writing normalises (a NaN loses its payload); after that a tree
        // must read and write to the same bytes.
        TuxCriteria copy;
        copy.LoadFromBytes(criteria.SaveToBytes());
        const QByteArray again = copy.SaveToBytes();
        TuxCriteria second;
        second.LoadFromBytes(again);
        if (second.SaveToBytes() != again)
            __builtin_trap();
        (void)criteria.GetFilterText();
        (void)criteria.GetDisplayText();
    } catch (const EWriteError &) {
    }
    return 0;
}
