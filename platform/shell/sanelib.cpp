#include "platform/shell/sanelib.h"

#include "platform/runtime/loadedlibrary.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace shell {

namespace {

QMutex saneMutex;
QString saneName = QStringLiteral("libsane.so.1");

} // namespace

QString saneLibraryName()
{
    QMutexLocker lock(&saneMutex);
    return saneName;
}

void setSaneLibraryName(const QString &name)
{
    QMutexLocker lock(&saneMutex);
    saneName = name;
}

const SaneApi *loadSane()
{
    QMutexLocker lock(&saneMutex);
    // One binding per library name, kept for the process's life.
    static QHash<QString, SaneApi *> bound;
    if (SaneApi *api = bound.value(saneName))
        return api;
    // The library stays open once bound (its back-ends load further
    // libraries that must not be pulled away under a running scan).
    const QByteArray fileName = saneName.toLocal8Bit();
    TLoadedLibrary library({fileName.constData()});
    auto api = std::make_unique<SaneApi>();
    library.bind(api->init, "sane_init");
    library.bind(api->exit, "sane_exit");
    library.bind(api->getDevices, "sane_get_devices");
    library.bind(api->open, "sane_open");
    library.bind(api->close, "sane_close");
    library.bind(api->getOptionDescriptor, "sane_get_option_descriptor");
    library.bind(api->controlOption, "sane_control_option");
    library.bind(api->getParameters, "sane_get_parameters");
    library.bind(api->start, "sane_start");
    library.bind(api->read, "sane_read");
    library.bind(api->cancel, "sane_cancel");
    if (!library.ok())
        return nullptr;
    SaneApi *kept = api.release();
    bound.insert(saneName, kept);
    return kept;
}

} // namespace shell
