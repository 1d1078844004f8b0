#pragma once
// The desktop's file types and the programs that open them, read in one go
// from the freedesktop files: the globs and descriptions of the shared MIME
// database, the desktop entries of the applications folders, the defaults of
// mimeapps.list, the templates folder and the icon themes. Only reads.
//
// Every file here may come from anyone: a line longer than kMaxLineBytes, a
// file larger than kMaxFileBytes or an icon file larger than kMaxIconBytes is
// passed over, bytes that are no UTF-8 are read as replacement characters.
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace shell {

namespace desktopcache {
class StampMemo;
}

// One desktop entry (Type=Application) of an applications folder.
struct DesktopEntry
{
    QString Id;          // "org.example.Writer.desktop"
    QString FilePath;
    QString Name;        // in the user's language when the entry has it
    QString Exec;        // as written, field codes and all
    QString Icon;        // icon name or absolute file
    QStringList MimeTypes;
    bool NoDisplay = false;
    bool Terminal = false;    // runs in a terminal window
    bool NameGiven = false;   // false: Name is the file's base name, the entry has none
};

// A command line of a desktop entry as a program and its parameters: the
// Exec line split by the desktop entry's quoting rules; the file field codes
// %f %F %u %U become "%1", %i %c %k and the deprecated codes are dropped, "%%"
// is a percent sign; the program is made absolute when it is found on the
// PATH. A parameter holding a blank is written in double quotes.
struct DesktopCommandLine
{
    QString Program;
    QString Parameters;
};
DesktopCommandLine SplitDesktopExec(const QString &exec);

class TDesktopFileTypes
{
public:
    static constexpr qint64 kMaxFileBytes = 1 << 20;
    static constexpr qint64 kMaxLineBytes = 64 * 1024;
    static constexpr qint64 kMaxIconBytes = 4 << 20;

    // What is read of a MIME type's own file.
    struct TypeFile
    {
        QString comment;
        QStringList extensions;   // of the simple globs, by weight, then as listed
    };

    // The desktop as the folders of the XDG data and config variables hold
    // it now. What was read before is used again for files and folders that
    // have not changed since (desktopcache.h): an unchanged desktop costs a
    // look at each file, not a reading.
    void Load();

    // The extensions of the simple globs ("*.odt" gives ".odt", as written),
    // each once, sorted without regard to case; the MIME type of each (the
    // glob of the highest weight, the user's folders first).
    const QStringList &Extensions() const { return m_extensions; }
    QString MimeTypeOf(const QString &extension) const;   // any case; empty when unknown
    bool HasExtension(const QString &extension) const { return !MimeTypeOf(extension).isEmpty(); }

    // The type's description in the user's language (its MIME file), empty
    // when none can be read. Read on first use and kept.
    QString Comment(const QString &mimeType) const;
    // The extensions of the type's simple globs as its file lists them, the
    // main one first ("*.txt" before "*.asc"): by weight, then in their order.
    // Read with the description.
    QStringList ExtensionsOf(const QString &mimeType) const;

    // The id of the entry that opens the type (mimeapps.list, defaults.list,
    // mimeinfo.cache, then the first entry naming the type); empty when none.
    // An entry that runs in a terminal is passed over: started from here it
    // would have no window.
    QString DefaultDesktopId(const QString &mimeType) const;
    const DesktopEntry *Entry(const QString &desktopId) const;
    int EntryCount() const { return int(m_entries.size()); }

    // The file of the templates folder with this extension (any case; an
    // exact match first), empty when none.
    QString TemplateFile(const QString &extension) const;

    // The icon file of a name (an absolute file, or looked for in the user's
    // icon theme, "hicolor" and the pixmaps folder at the size, else any size);
    // empty when none.
    QString IconFile(const QString &iconName, int size) const;
    // The name of the type's icon (its MIME icon, else the generic one, else
    // the type with "/" turned into "-").
    QString MimeIconName(const QString &mimeType) const;
    // The picture of an icon file drawn at size x size on a clear ground; a
    // null image when it cannot be read or is too large.
    static QImage LoadIcon(const QString &file, int size);

private:
    void readDefaults(const QString &file, bool mimeappsList);
    void readIconNames(const QString &file, QHash<QString, QString> &names);

    QStringList m_dataDirs;
    QStringList m_extensions;
    QHash<QString, QString> m_typeOfExt;          // lower-case ".ext" -> type
    QHash<QString, int> m_weightOfExt;
    QHash<QString, DesktopEntry> m_entries;
    QHash<QString, QStringList> m_entriesOfType;  // type -> ids in folder order
    QHash<QString, QStringList> m_defaults;       // type -> ids of the defaults in order
    QHash<QString, QStringList> m_removed;        // type -> ids removed by mimeapps.list
    QHash<QString, QString> m_templates;          // lower-case ".ext" -> file
    QHash<QString, QString> m_icons, m_genericIcons;
    QStringList m_themes;
    void buildIconIndex() const;
    struct IconFileEntry { int theme; int size; QString path; };   // size 0: scalable
    mutable QHash<QString, QList<IconFileEntry>> m_iconIndex;      // icon name -> files of the themes
    mutable bool m_iconIndexBuilt = false;
    const TypeFile &typeFile(const QString &mimeType) const;
    mutable QHash<QString, TypeFile> m_typeFiles;
    std::shared_ptr<desktopcache::StampMemo> m_stampMemo;   // the folders' stamps at this reading
    mutable QHash<QString, QString> m_iconFiles;
    mutable QList<QSet<QString>> m_pixmapNames;   // the files of each data folder's "pixmaps"
    mutable bool m_pixmapsListed = false;
};

} // namespace shell

namespace shell {
// The file manager's properties window of a file (the freedesktop file
// manager interface on the session bus); false when none answered.
bool ShowFileProperties(const QString &file);
} // namespace shell
