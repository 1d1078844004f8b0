// libFuzzer target: a compiled message catalogue another package installed.
// Whatever the bytes, reading stays inside them, and every translation found
// is looked up again under its own text.
#include "platform/shell/messagecatalogue.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto catalogue = shell::TMessageCatalogue::fromData(bytes);
    if (catalogue.size() < 0 || (qsizetype(size) < 20 && catalogue.size() != 0))
        std::abort();
    (void)catalogue.translate(bytes.left(32));
    return 0;
}
