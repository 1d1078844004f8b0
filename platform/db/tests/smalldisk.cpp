#include "smalldisk.h"
#include <QFile>
#include <QProcess>
#include <unistd.h>

TSmallDisk::TSmallDisk(int kilobytes)
{
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("a full file system needs root to mount a small tmpfs");
        return;
    }
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder");
        return;
    }
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_dir.path()});
    m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    if (!m_mounted)
        m_reason = QStringLiteral("mount -t tmpfs failed: ") + QString::fromLocal8Bit(mount.readAllStandardError());
}

TSmallDisk::~TSmallDisk()
{
    if (!m_mounted)
        return;
    QProcess umount;
    umount.start(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    umount.waitForFinished(10000);
}

void TSmallDisk::fill(const QString &fileName)
{
    QFile f(m_dir.path() + u'/' + fileName);
    if (!f.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    f.close();
}

bool TSmallDisk::setReadOnly()
{
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_dir.path()});
    return mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
}
