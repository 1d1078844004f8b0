#pragma once
// DataFolder() for code that needs it very often (once for every posted
// document): the folder is made again only when something it is made of has
// changed since the last look (the variables XDG_DATA_HOME and HOME, the test
// mode of the standard folders); the look itself reads two variables.
#include <QByteArray>
#include <QString>

class TDataFolderWatch
{
public:
    // The current DataFolder(). changed (when given) is set when it differs
    // from the folder the previous call gave (always on the first call).
    const QString &folder(bool *changed = nullptr);

private:
    bool m_known = false;
    bool m_testMode = false;
    bool m_dataHomeSet = false;
    bool m_homeSet = false;
    QByteArray m_dataHome;
    QByteArray m_home;
    QString m_folder;
};
