#include "foundation/base/regappllist.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <limits>
#include <utility>

namespace {

void clearCommand(TRegApplicationInfo::TCommandRec &cmd, const QString &verb)
{
    cmd = TRegApplicationInfo::TCommandRec();
    cmd.Verb = verb;
    cmd.Caption = verb;
}

QString iconFileOf(const shell::TDesktopFileTypes &types, const QString &mimeType, const shell::DesktopEntry *entry,
                   int size)
{
    QString file = types.IconFile(types.MimeIconName(mimeType), size);
    if (file.isEmpty() && entry)
        file = types.IconFile(entry->Icon, size);
    return file;
}

} // namespace

// ---------------------------------------------------------------------------
// TRegApplicationInfo

void TRegApplicationInfo::Clear()
{
    Exists = false;
    DocType = u'D';
    ProgId.clear();
    Caption.clear();
    FileExt.clear();
    ClsId.clear();
    ShellNewValue.clear();
    ShellNewData.clear();
    IconFile.clear();
    DesktopId.clear();
    clearCommand(DefaultCommand, QStringLiteral("Open"));
    clearCommand(NewCommand, QStringLiteral("New"));
    clearCommand(OpenCommand, QStringLiteral("Open"));
    clearCommand(EditCommand, QStringLiteral("Edit"));
    clearCommand(PrintCommand, QStringLiteral("Print"));
    clearCommand(PrintToCommand, QStringLiteral("PrintTo"));
    SmallBitmap = QImage();
    LargeBitmap = QImage();
}

bool TRegApplicationInfo::LoadFromExtension(const QString &ext)
{
    if (ext.isEmpty())
        return false;
    shell::TDesktopFileTypes types;
    types.Load();
    return LoadFromExtension(ext, types);
}

bool TRegApplicationInfo::LoadFromExtension(const QString &ext, const shell::TDesktopFileTypes &types)
{
    Clear();
    if (ext.isEmpty())
        return false;
    FileExt = ext;
    ProgId = types.MimeTypeOf(ext);
    Exists = !ProgId.isEmpty();
    if (!Exists)
        return false;
    Caption = types.Comment(ProgId);
    const QString lower = ext.toLower();
    DocType = lower == QLatin1String(".htm") || lower == QLatin1String(".html") ? u'W' : u'D';
    ShellNewData = types.TemplateFile(ext);
    if (!ShellNewData.isEmpty())
        ShellNewValue = QStringLiteral("FileName");

    DesktopId = types.DefaultDesktopId(ProgId);
    const shell::DesktopEntry *entry = DesktopId.isEmpty() ? nullptr : types.Entry(DesktopId);
    if (entry) {
        const shell::DesktopCommandLine line = shell::SplitDesktopExec(entry->Exec);
        OpenCommand.Exists = !line.Program.isEmpty();
        // A verb without a caption of its own is named by the verb.
        if (entry->NameGiven)
            OpenCommand.Caption = entry->Name;
        OpenCommand.Program = line.Program;
        OpenCommand.Parameters = line.Parameters;
    }
    DefaultCommand = OpenCommand;

    IconFile = iconFileOf(types, ProgId, entry, TRegApplicationList::SmallIconSize);
    const QString largeFile = iconFileOf(types, ProgId, entry, TRegApplicationList::LargeIconSize);
    SmallBitmap = shell::TDesktopFileTypes::LoadIcon(IconFile, TRegApplicationList::SmallIconSize);
    LargeBitmap = shell::TDesktopFileTypes::LoadIcon(largeFile, TRegApplicationList::LargeIconSize);
    return true;
}

bool TRegApplicationInfo::ShowProperties(const QString &file) const
{
    return shell::ShowFileProperties(file.isEmpty() ? OpenCommand.Program : file);
}

void TRegApplicationInfo::GetInfoText(QStringList &lines) const
{
    if (!Exists) {
        lines << QStringLiteral("(Key \"") + FileExt + QStringLiteral("\" is undefined)");
        return;
    }
    lines << QStringLiteral("Caption       : ") + Caption << QStringLiteral("Name          : ") + ProgId
          << QStringLiteral("Fileextension : ") + FileExt << QStringLiteral("CLSID         : ") + ClsId
          << QStringLiteral("Iconfile      : ") + IconFile;
    lines << QStringLiteral("ShellNew      : ") + ShellNewValue
                 + (ShellNewData.isEmpty() ? QString() : QStringLiteral(" = ") + ShellNewData);
    lines << QString() << QStringLiteral("Deafult Cmd   : ") + DefaultCommand.Verb;
    const auto block = [&](const TCommandRec &cmd) {
        if (!cmd.Exists)
            return;
        lines << QString() << QStringLiteral("Command ") + QString(cmd.Caption).remove(u'&') + QStringLiteral(" (") + cmd.Verb + u')'
              << QStringLiteral("Application   : ") + cmd.Program << QStringLiteral("Parameter     : ") + cmd.Parameters;
        if (cmd.Dde)
            lines << QStringLiteral("DDE           : Yes")
                  << QStringLiteral("  Application : ") + cmd.DdeApplication + QStringLiteral(", ") + cmd.DdeTopic
                  << QStringLiteral("  Command     : ") + cmd.DdeCommand;
        else
            lines << QStringLiteral("DDE           : No");
    };
    static const QStringList fixed{QStringLiteral("new"), QStringLiteral("open"), QStringLiteral("edit"),
                                   QStringLiteral("print"), QStringLiteral("printto")};
    if (!fixed.contains(DefaultCommand.Verb.toLower()))
        block(DefaultCommand);
    for (const TCommandRec *cmd : {&NewCommand, &OpenCommand, &EditCommand, &PrintCommand, &PrintToCommand})
        block(*cmd);
}

// ---------------------------------------------------------------------------
// TRegApplicationList

void TRegApplicationList::SetRegApplIndex(int index)
{
    if (index == m_index || index >= Extensions.size())
        return;
    m_index = index;
    if (index < 0)
        m_info.Clear();
    else
        m_info.LoadFromExtension(Extensions[index], *m_types);
}

void TRegApplicationList::SetFileExt(const QString &ext)
{
    const QString plain = ext.startsWith(u'.') ? ext.mid(1) : ext;
    SetRegApplIndex(int(Extensions.indexOf(plain)));
}

void TRegApplicationList::RefreshItems()
{
    SetRegApplIndex(-1);
    UpdateItems();
}

// The filters in lower case, looked up once per extension of the desktop
// (which has thousands).
struct TRegApplicationList::Filter
{
    QSet<QString> ignore, include, listedTypes;
    static QSet<QString> lowerSet(const QStringList &list)
    {
        QSet<QString> set;
        set.reserve(list.size());
        for (const QString &s : list)
            set.insert(s.toLower());
        return set;
    }
};

bool TRegApplicationList::acceptExtension(const Filter &filter, const QString &ext, const QString &progId,
                                          const QString &caption) const
{
    const QString key = ext.toLower();
    bool yes;
    if (filter.ignore.contains(key))
        return false;
    if (filter.include.contains(key))
        yes = true;
    else if (!OnlyAppl)
        yes = true;
    else if (!OnlyDefault)
        yes = !caption.isEmpty() && !m_types->DefaultDesktopId(progId).isEmpty();
    else
        yes = !caption.isEmpty() && !m_types->TemplateFile(ext).isEmpty();
    return yes && !(IgnoreDuplicates && filter.listedTypes.contains(progId.toLower()));
}

void TRegApplicationList::UpdateItems()
{
    m_index = -1;
    Captions.clear();
    ProgIds.clear();
    Extensions.clear();
    SmallImages.clear();
    LargeImages.clear();
    // a fresh snapshot: the entries of the last one may be looked at still
    for (const TSpecialEntry &e : std::as_const(SpecialEntries)) {
        if (e.SmallIcon.isNull())
            continue;
        Captions << e.Caption;
        ProgIds << e.Extension;
        Extensions << e.Extension;
        SmallImages << e.SmallIcon;
        LargeImages << DefaultLargeIcon;
    }
    Filter filter{Filter::lowerSet(IgnoreExtensions), Filter::lowerSet(IncludeExtensions), Filter::lowerSet(ProgIds)};
    auto types = std::make_shared<shell::TDesktopFileTypes>();
    types->Load();
    m_types = types;
    // the description is read only for extensions that may pass
    const auto mayPass = [&](const QString &ext, const QString &progId) {
        const QString key = ext.toLower();
        return !filter.ignore.contains(key)
               && (!OnlyAppl || filter.include.contains(key)
                   || !(OnlyDefault ? types->TemplateFile(ext).isEmpty() : types->DefaultDesktopId(progId).isEmpty()));
    };
    // Listed once, a type shows its main extension of those that may pass:
    // the first its MIME file lists (".txt", not ".asc"), else the first by name.
    QHash<QString, std::pair<qsizetype, QString>> mainExtension;   // type -> rank, extension
    if (IgnoreDuplicates)
        for (const QString &ext : types->Extensions()) {
            const QString progId = types->MimeTypeOf(ext);
            if (!mayPass(ext, progId))
                continue;
            qsizetype rank = types->ExtensionsOf(progId).indexOf(ext);
            if (rank < 0)
                rank = std::numeric_limits<qsizetype>::max();
            const auto it = mainExtension.constFind(progId);
            if (it == mainExtension.cend() || rank < it->first)
                mainExtension.insert(progId, {rank, ext});
        }
    for (const QString &ext : types->Extensions()) {
        const QString progId = types->MimeTypeOf(ext);
        if (!mayPass(ext, progId) || (IgnoreDuplicates && mainExtension.value(progId).second != ext))
            continue;
        const QString caption = types->Comment(progId);
        if (!acceptExtension(filter, ext, progId, caption))
            continue;
        Captions << (caption.isEmpty() ? u'(' + ext + QStringLiteral(": ") + progId + u')' : caption);
        ProgIds << progId;
        filter.listedTypes.insert(progId.toLower());
        Extensions << ext;
        QImage small, large;
        {   // loaded also while icons are not shown: showing them only repaints
            const QString id = types->DefaultDesktopId(progId);
            const shell::DesktopEntry *entry = id.isEmpty() ? nullptr : types->Entry(id);
            small = shell::TDesktopFileTypes::LoadIcon(iconFileOf(*types, progId, entry, SmallIconSize), SmallIconSize);
            // the large pictures only while they are drawn
            if (!SmallIcons)
                large = shell::TDesktopFileTypes::LoadIcon(iconFileOf(*types, progId, entry, LargeIconSize), LargeIconSize);
        }
        if ((SmallIcons ? small : large).isNull()) {
            small = DefaultSmallIcon;
            large = DefaultLargeIcon;
        }
        SmallImages << small;
        LargeImages << large;
    }
}
