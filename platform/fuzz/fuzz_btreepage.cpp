// libFuzzer target: a SQLite b-tree page of arbitrary bytes, its child pages
// read as the page-ahead reader reads them; the first byte chooses whether the
// page is the file's first one (its b-tree header after the file header).
#include "platform/db/sqlitewarm.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65537)
        return 0;
    const int headerAt = data[0] & 1 ? 100 : 0;
    // The page in a buffer of its own size, so that a read past it is seen.
    std::vector<unsigned char> page(data + 1, data + size);
    bool leaf = false;
    std::vector<quint32> children;
    const bool ok = sqliteBtreeChildren(page.empty() ? nullptr : page.data(), int(page.size()), headerAt, leaf, children);
    if (ok && !leaf) {
        const size_t cells = size_t(page[size_t(headerAt) + 3]) << 8 | page[size_t(headerAt) + 4];
        if (children.size() != cells + 1)
            std::abort();
    }
    if (ok && leaf && !children.empty())
        std::abort();
    return 0;
}
