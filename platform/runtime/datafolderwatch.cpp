#include "platform/runtime/datafolderwatch.h"
#include "platform/runtime/paths.h"

#include <QStandardPaths>
#include <cstdlib>
#include <cstring>

namespace {

// The variable is (un)set as it was; its value is taken when it is not.
bool sameVariable(const char *name, bool &wasSet, QByteArray &value)
{
    const char *now = std::getenv(name);
    if (now ? (wasSet && std::strcmp(now, value.constData()) == 0) : !wasSet)
        return true;
    wasSet = now != nullptr;
    value = now ? QByteArray(now) : QByteArray();
    return false;
}

} // namespace

const QString &TDataFolderWatch::folder(bool *changed)
{
    // Every variable is looked at (and its new value taken) before the
    // folder is made again.
    const bool testMode = QStandardPaths::isTestModeEnabled();
    bool same = m_known && testMode == m_testMode;
    same = sameVariable("XDG_DATA_HOME", m_dataHomeSet, m_dataHome) && same;
    same = sameVariable("HOME", m_homeSet, m_home) && same;
    m_testMode = testMode;
    QString now = same ? m_folder : DataFolder();
    if (changed)
        *changed = !m_known || now != m_folder;
    m_known = true;
    m_folder = std::move(now);
    return m_folder;
}
