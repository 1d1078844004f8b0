#pragma once
// Tests that change where icon themes are looked for: the environment and
// Qt's theme settings come back as they were when the scope ends.
#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QStringList>

class IconThemeScope
{
public:
    IconThemeScope() = default;
    IconThemeScope(const IconThemeScope &) = delete;
    IconThemeScope &operator=(const IconThemeScope &) = delete;
    ~IconThemeScope()
    {
        restore("XDG_DATA_DIRS", m_dataDirs);
        restore("XDG_DATA_HOME", m_dataHome);
        restore("HOME", m_home);
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
        QIcon::setFallbackThemeName(m_fallback);
    }

    // Neither the desktop's data folders nor the home hold an icon folder.
    static void HideMachineThemes()
    {
        qputenv("XDG_DATA_DIRS", "/gibt/es/nicht");
        qputenv("XDG_DATA_HOME", "/gibt/es/nicht");
        qputenv("HOME", "/gibt/es/nicht");
    }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    const QStringList m_paths = QIcon::themeSearchPaths();
    const QString m_theme = QIcon::themeName();
    const QString m_fallback = QIcon::fallbackThemeName();
    const QByteArray m_dataDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray m_dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray m_home = qgetenv("HOME");
};
