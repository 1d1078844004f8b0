#include "platform/runtime/loadedlibrary.h"

TLoadedLibrary::TLoadedLibrary(std::initializer_list<const char *> fileNames)
{
    for (const char *name : fileNames) {
        if (m_fileName.isEmpty())
            m_fileName = QString::fromLocal8Bit(name);
        // Bound now: an entry point missing shows here, not as a crash at
        // its first call.
        if ((m_handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) {
            m_fileName = QString::fromLocal8Bit(name);
            return;
        }
        if (m_openError.isEmpty())
            if (const char *why = ::dlerror())
                m_openError = QString::fromLocal8Bit(why);
    }
}

TLoadedLibrary::~TLoadedLibrary()
{
    if (m_handle && !ok())
        ::dlclose(m_handle);
}

QString TLoadedLibrary::error() const
{
    if (!m_handle)
        return QStringLiteral("Die Bibliothek %1 lässt sich nicht laden (%2).").arg(m_fileName, m_openError);
    if (!m_missing.isEmpty())
        return QStringLiteral("Der Bibliothek %1 fehlen die Funktionen %2.").arg(m_fileName, m_missing);
    return {};
}

void TLoadedLibrary::noteMissing(const char *name)
{
    if (!m_missing.isEmpty())
        m_missing += QStringLiteral(", ");
    m_missing += QString::fromLatin1(name);
}
