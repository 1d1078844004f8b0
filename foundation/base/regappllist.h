#pragma once
// The programs the desktop knows, as a list of file types: one entry per
// extension of the shared MIME database that passes a filter, with its
// caption (the type's description), its class name (the MIME type), the
// extension and its icon; and for a chosen entry everything a document type
// needs: the program and parameters of its commands (the default desktop
// entry opens), its "New" entry (a file of the templates folder) and its icon.
// Only reads; never writes the desktop's files.
#include "platform/shell/desktopprograms.h"
#include <QImage>
#include <QStringList>
#include <memory>

class TRegApplicationInfo
{
public:
    // One command (verb) of a type. (Nested: the command being executed is
    // another TCommandRec, documents/placeholders/commandrec.h.)
    struct TCommandRec
    {
        bool Exists = false;
        bool Dde = false;            // no conversations on this desktop: always false
        QString Verb;
        QString Caption;
        QString Program;
        QString Parameters;
        QString DdeApplication, DdeTopic, DdeCommand;
    };

    bool Exists = false;
    QChar DocType = u'D';        // "W" for ".htm" and ".html"
    QString ProgId;              // the MIME type
    QString Caption;             // its description
    QString FileExt;             // with its point, as written
    QString ClsId;               // empty here
    QString ShellNewValue;       // "FileName" when the templates folder has a file of the type
    QString ShellNewData;        // that file
    QString IconFile;
    TCommandRec DefaultCommand, NewCommand, OpenCommand, EditCommand, PrintCommand, PrintToCommand;
    QImage SmallBitmap, LargeBitmap;   // 16 and 32 pixels; null when the type has no icon
    QString DesktopId;                 // the entry whose command opens the type

    // Fills the record for ext (with its point) from the desktop's files
    // (read now, or the list's snapshot); false when no type has the extension.
    bool LoadFromExtension(const QString &ext);
    bool LoadFromExtension(const QString &ext, const shell::TDesktopFileTypes &types);
    void Clear();
    // The file manager's properties of file, or of the open command's program.
    bool ShowProperties(const QString &file) const;
    // The text summary, appended line by line.
    void GetInfoText(QStringList &lines) const;
};

class TRegApplicationList
{
public:
    static constexpr int SmallIconSize = 16;
    static constexpr int LargeIconSize = 32;

    bool OnlyAppl = true;            // only types a program opens
    bool OnlyDefault = true;         // with OnlyAppl: only types with a "New" entry
    bool IgnoreDuplicates = true;    // one entry per MIME type, by its main extension
    QStringList IgnoreExtensions;    // with point, any case
    QStringList IncludeExtensions;   // listed whatever OnlyAppl and OnlyDefault say
    bool AutoUpdateItems = false;    // a combo box fills itself when it is first shown
    bool ShowIcons = true;
    bool SmallIcons = true;
    QImage DefaultSmallIcon, DefaultLargeIcon;

    // Entries put before the desktop's (a combo box's "Notiz", "Internet",
    // "EMail"): the extension without point, the large picture the default one.
    struct TSpecialEntry { QString Caption, Extension; QImage SmallIcon; };
    QList<TSpecialEntry> SpecialEntries;

    QStringList Captions, ProgIds, Extensions;   // one row per entry
    QList<QImage> SmallImages, LargeImages;      // parallel to them

    int RowHeight() const { return (ShowIcons && !SmallIcons ? LargeIconSize : SmallIconSize) + 4; }
    int RegApplIndex() const { return m_index; }
    void SetRegApplIndex(int index);
    const TRegApplicationInfo &RegApplInfo() const { return m_info; }
    QString FileExt() const { return m_info.FileExt; }
    // Selects the row whose extension is ext without one leading point (the
    // desktop's rows keep their point: only a special entry matches); a miss
    // clears the selected entry.
    void SetFileExt(const QString &ext);

    // Reads the desktop's files again and rebuilds the entries.
    void UpdateItems();
    void RefreshItems();
    void GetInfoText(QStringList &lines) const { m_info.GetInfoText(lines); }
    // The snapshot the entries were built from (empty before UpdateItems).
    const shell::TDesktopFileTypes &FileTypes() const { return *m_types; }

private:
    struct Filter;
    bool acceptExtension(const Filter &filter, const QString &ext, const QString &progId, const QString &caption) const;
    std::shared_ptr<shell::TDesktopFileTypes> m_types = std::make_shared<shell::TDesktopFileTypes>();
    TRegApplicationInfo m_info;
    int m_index = -1;
};
