// libFuzzer target: a claim of arbitrary bytes beside a watched file (what
// another program, or a damaged disk, wrote there), listed among the claims,
// withdrawn as an announcement, claimed and read for its steps, and removed
// once its file is gone.
#include "platform/shell/fileclaim.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {
bool writeTo(const QString &path, const char *data, size_t size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data, qint64(size)) == qint64(size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = QStringLiteral("/tmp/qv-fuzz-fileclaim-%1").arg(::getpid());
    static const bool made = QDir().mkpath(folder + QStringLiteral("/.quarvo"));
    if (!made)
        return 0;
    const QString file = folder + QStringLiteral("/scan.pdf");
    const QString claimPath = shell::FileClaim::claimPathFor(file, QString(), true);
    const char *bytes = reinterpret_cast<const char *>(data);
    if (!writeTo(file, "%PDF-1.4\n", 9) || !writeTo(claimPath, bytes, size))
        return 0;
    (void)shell::FileClaim::claimedFiles(folder, QString());
    shell::FileClaim::withdrawAnnouncement(file, QString());
    if (!writeTo(claimPath, bytes, size))
        return 0;
    {
        shell::FileClaim claim;
        if (claim.claim(file, QString()) != shell::FileClaim::State::None) {
            (void)claim.steps();
            (void)claim.step(QStringLiteral("reserved"));
        }
    }
    QFile::remove(file);
    shell::FileClaim::removeClaimOfGoneFile(file, QString());
    QFile::remove(claimPath);
    return 0;
}
