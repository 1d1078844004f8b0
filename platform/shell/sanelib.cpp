#include "platform/shell/sanelib.h"

#include <QHash>
#include <QMutex>

#include <dlfcn.h>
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
    void *lib = ::dlopen(saneName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return nullptr;
    auto api = std::make_unique<SaneApi>();
    bool all = true;
    const auto get = [&](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
        all = all && fn;
    };
    get(api->init, "sane_init");
    get(api->exit, "sane_exit");
    get(api->getDevices, "sane_get_devices");
    get(api->open, "sane_open");
    get(api->close, "sane_close");
    get(api->getOptionDescriptor, "sane_get_option_descriptor");
    get(api->controlOption, "sane_control_option");
    get(api->getParameters, "sane_get_parameters");
    get(api->start, "sane_start");
    get(api->read, "sane_read");
    get(api->cancel, "sane_cancel");
    if (!all) {
        ::dlclose(lib);
        return nullptr;
    }
    SaneApi *kept = api.release();
    bound.insert(saneName, kept);
    return kept;
}

} // namespace shell
