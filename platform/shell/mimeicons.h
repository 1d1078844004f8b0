#pragma once
// The icon names of MIME types as Qt's MIME database gives them, kept from
// one run to the next in a file of the user's cache folder while the
// database's files stand as they were (the same device, inode, size and
// times). The database's first use in a run reads its whole list of types,
// which cost more than the rest of the picture of a document's type.
#include <QString>

namespace shell {

struct MimeIconNames
{
    bool known = false;   // the database knows the type
    QString icon;         // QMimeType::iconName()
    QString generic;      // QMimeType::genericIconName()
};

// The icon names of the type named typeName, from the kept file
// where it holds them for the database as it stands, else from the database
// (and then kept, unless the database's files changed within the last
// second). The file is storeFile, or the one in the user's cache folder
// when it is empty.
MimeIconNames mimeIconNames(const QString &typeName, const QString &storeFile = QString());

} // namespace shell
