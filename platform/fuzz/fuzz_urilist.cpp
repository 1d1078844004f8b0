// libFuzzer target: a URI list another program put on the clipboard. The
// files read from it, written as our own list and read again, are the same.
#include "platform/shell/clipboardfiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray list(reinterpret_cast<const char *>(data), qsizetype(size));
    int skipped = 0;
    const QStringList files = shell::filesOfUriList(list, &skipped);
    if (skipped < 0)
        std::abort();
    if (shell::filesOfUriList(shell::uriListOfFiles(files)) != files)
        std::abort();
    return 0;
}
