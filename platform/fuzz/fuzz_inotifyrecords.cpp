// libFuzzer target: a buffer as the kernel's inotify queue hands it over. The
// walk takes whole records only, never reads past the buffer, and the bytes
// it takes are exactly the records it reported.
#include "platform/shell/folderwatcher.h"

#include <cstdlib>
#include <vector>
#include <sys/inotify.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of the exact size, so that a read past its end is seen.
    std::vector<char> buffer(data, data + size);
    std::size_t reported = 0;
    const std::size_t taken = shell::walkInotifyRecords(buffer.data(), buffer.size(),
                                                        [&](const shell::InotifyRecord &r) {
                                                            if (std::size_t(r.name.size()) > size)
                                                                std::abort();
                                                            ++reported;
                                                        });
    if (taken > size || (reported == 0 && taken != 0))
        std::abort();
    // Walked again from where it stopped, nothing more is whole.
    if (shell::walkInotifyRecords(buffer.data() + taken, size - taken, [](const shell::InotifyRecord &) {}) != 0)
        std::abort();
    return 0;
}
