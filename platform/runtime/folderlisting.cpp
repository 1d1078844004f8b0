#include "platform/runtime/folderlisting.h"

#include <QDirIterator>
#include <algorithm>

QStringList FileNamesWith(const QString &folder, QDir::Filters filters, QStringView text, bool atEnd)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    QDirIterator it(folder, filters);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        if (atEnd ? name.endsWith(text, Qt::CaseInsensitive) : name.contains(text, Qt::CaseInsensitive))
            names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}
