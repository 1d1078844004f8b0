// libFuzzer target: a journal of arbitrary bytes beside a table file, read for
// the super-journal it names (the end of a journal that another program, or a
// damaged disk, wrote), and the folder's super-journals left alone or removed.
#include "platform/db/superjournals.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = QStringLiteral("/tmp/qv-fuzz-superjournal-%1").arg(::getpid());
    static const bool made = QDir().mkpath(folder);
    if (!made)
        return 0;
    {
        QFile journal(folder + QStringLiteral("/DOCUMENT.DB-journal"));
        if (!journal.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        journal.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        QFile super(folder + QStringLiteral("/DOCUMENT.DB-mj0123456789"));
        if (!super.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
    }
    (void)superJournalsNamed(folder);
    (void)removeUnnamedSuperJournals(folder);
    return 0;
}
