// libFuzzer target: any bytes as a node data file. A damaged file raises the
// read error; a sound one is written again and must read back the same.
#include "treelist/tree/tlnodefile.h"

#include "platform/runtime/formtext.h"

#include <vector>

namespace {

void write(QByteArray &out, const std::vector<TuxNodeRecord> &list)
{
    for (const TuxNodeRecord &r : list) {
        AppendNodeFileInt32(out, kNodeHeaderSize);
        AppendNodeFileInt32(out, r.imageIndex);
        AppendNodeFileInt32(out, r.selectedIndex);
        AppendNodeFileInt32(out, r.stateIndex);
        AppendNodeFileInt32(out, r.data);
        AppendNodeFileInt32(out, int32_t(r.children.size()));
        AppendNodeFileInt32(out, int32_t(r.strings.size()));
        for (const QString &s : r.strings)
            AppendNodeFileText(out, s);
        write(out, r.children);
    }
}

bool same(const std::vector<TuxNodeRecord> &a, const std::vector<TuxNodeRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].imageIndex != b[i].imageIndex || a[i].selectedIndex != b[i].selectedIndex
            || a[i].stateIndex != b[i].stateIndex || a[i].data != b[i].data || a[i].strings != b[i].strings
            || !same(a[i].children, b[i].children))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TuxNodeFile file;
    try {
        file = ReadNodeFile(bytes);
    } catch (const EReadError &) {
        return 0;
    }
    QByteArray again;
    AppendNodeFileInt32(again, -1);
    AppendNodeFileInt32(again, int32_t(file.Roots.size()));
    try {
        write(again, file.Roots);
    } catch (const Exception &) {
        __builtin_trap();     // every text read from the file can be written back
    }
    if (!same(ReadNodeFile(again).Roots, file.Roots))
        __builtin_trap();
    return 0;
}
