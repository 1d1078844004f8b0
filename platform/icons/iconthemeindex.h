#pragma once
// Whether an icon theme has a picture of a name, told from the themes' own
// caches (icon-theme.cache, as gtk-update-icon-cache writes it) before Qt is
// asked. Qt's lookup of a name a theme lacks goes on through every inherited
// theme and at last through "hicolor", whose index of several hundred folders
// it reads first: a few names missing from the theme cost more than all the
// pictures found. A name the caches rule out need not be asked for.
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

enum class TThemeIconPresence
{
    Found,     // a theme of the chain has the name (or a shorter form of it)
    Absent,    // every theme of the chain has a valid cache, none has the name
    Unknown,   // a theme without a valid cache: only Qt's lookup can tell
};

struct TThemeIconMatch
{
    TThemeIconPresence Presence = TThemeIconPresence::Absent;
    QString Name;   // found: the form of the name the chain has
};

// Where a theme keeps a name, as its caches tell: the theme's index file,
// and per theme folder (in the order of the search paths) the subfolders
// the cache lists the name in, in the cache's order.
struct TThemeIconPlaces
{
    QString Name;        // the form of the name
    QString IndexFile;   // empty: the places are not known
    struct TFolder
    {
        QString Folder;
        QStringList SubFolders;
    };
    QList<TFolder> Folders;
};

class TThemeIconIndex
{
public:
    // The themes are looked for in the folders searchPaths (Qt's theme search
    // paths); each theme's folders and caches are read once.
    explicit TThemeIconIndex(QStringList searchPaths);
    ~TThemeIconIndex();
    TThemeIconIndex(const TThemeIconIndex &) = delete;
    TThemeIconIndex &operator=(const TThemeIconIndex &) = delete;

    // The presence of an icon name in the theme and the themes it inherits,
    // "hicolor" aside. As Qt does, a name the whole chain lacks is looked for
    // again without its last part ("system-run", then "system"); a match
    // names the form found, which Qt then finds in the first theme it asks.
    // A theme found in no folder counts as absent: Qt takes its fallback
    // theme in its place.
    TThemeIconMatch Match(const QString &theme, const QString &name);

    // The places of a name (in the form Match gave) in the theme itself,
    // not one it inherits: none where the theme lacks the name or has a
    // folder without a valid cache.
    TThemeIconPlaces Places(const QString &theme, const QString &name);

    struct TTheme;

private:
    const TTheme &themeNamed(const QString &name);
    TThemeIconPresence presenceIn(const QString &theme, const QByteArray &name, QStringList &visited);

    QStringList m_searchPaths;
    std::map<QString, std::unique_ptr<TTheme>> m_themes;
};
