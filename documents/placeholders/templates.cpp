// Templates and document files. Only the administrator's patterns are
// expanded; the document's own values enter the name as data.
#include "documents/placeholders/templates.h"
#include "platform/dialogs/dialoghook.h"
#include <QFileInfo>
#include <QFileDialog>
#include <QApplication>
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/base/regtool.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/utf16.h"
#include "platform/shell/smallfile.h"
#include <QDir>
#include <QFile>
#include <QSet>
#include <array>

namespace {

// Names handed out by ResolveAutoFileName: created empty and exclusively, so no
// other document can take them; filled by CreateFileFromTemplate.
QSet<QString> &reservedFiles()
{
    static QSet<QString> files;
    return files;
}

TDataSet *currentRow(const QString &object)
{
    TDataSet *ds = MacroDataSet(object);
    return ds && ds->Active() && !ds->IsEmpty() ? ds : nullptr;
}

QString fieldOf(const QString &object, const QString &field)
{
    TDataSet *ds = currentRow(object);
    TField *f = ds ? ds->FindField(field) : nullptr;
    return f ? f->AsString() : QString();
}

void showAdminError(const QString &message)
{
    MessageDlg(message + u'\n' + AdminCfg.ErrorMessage, mtError, TMsgDlgButtons{mbOK}, 0);
}

} // namespace

QString GetTemplateFile()
{
    const QString documentTemplate = fieldOf(QStringLiteral("doc"), QStringLiteral("TEMPLATE"));
    const QString applName = fieldOf(QStringLiteral("appl"), QStringLiteral("APPLNAME"));
    if (!documentTemplate.isEmpty() && FileExists(documentTemplate))
        return documentTemplate;

    QString result;
    if (!documentTemplate.isEmpty()) {
        TDataSet *templates = MacroDataSet(QStringLiteral("template"));
        if (!templates || !templates->Active()
            || !templates->Locate(QStringLiteral("TEMPLATENAME"), Variant(documentTemplate), loCaseInsensitive))
            return QString();
        const QString file = templates->FieldByName(QStringLiteral("TEMPLATEFILE"))->AsString();
        if (!FileExists(file)) {
            WriteErrorLog(QStringLiteral("Vorlagedatei ") + file + QStringLiteral(" nicht gefunden. Dokumenttyp ") + applName);
            showAdminError(QStringLiteral("Vorlagedatei ") + file + QStringLiteral(" nicht gefunden."));
            return QString();
        }
        return file;
    }

    const QString kind = fieldOf(QStringLiteral("appl"), QStringLiteral("SHELLNEWVALUE"));
    if (kind.compare(NullFileTemplate, Qt::CaseInsensitive) == 0)
        result = NullFileTemplate;
    else if (kind.compare(QStringLiteral("FileName"), Qt::CaseInsensitive) == 0)
        result = fieldOf(QStringLiteral("appl"), QStringLiteral("SHELLNEWDATA"));
    if (!result.isEmpty() && result != NullFileTemplate && !FileExists(result)) {
        // The type's template is gone: the desktop's "New" entry of the
        // extension stands in for it.
        QString shellKind, shellValue;
        const QString ext = fieldOf(QStringLiteral("appl"), QStringLiteral("FILEEXT")).trimmed();
        if (ext.isEmpty() || !GetShellNewEntry(u'.' + ext, shellKind, shellValue)) {
            ShowErrorMessage(QStringLiteral("Die Vorlage-Datei: ") + result + QStringLiteral(" konnte nicht kopiert werden."));
            return QString();
        }
        WriteErrorLog(QStringLiteral("Vorlagedatei ") + result + QStringLiteral(" nicht gefunden. Dokumenttyp ") + applName
                      + QStringLiteral(". Standard-Vorlage aus Registry gelesen: ") + shellKind + QStringLiteral(", ")
                      + shellValue);
        if (shellKind.compare(NullFileTemplate, Qt::CaseInsensitive) == 0)
            result = NullFileTemplate;
        else if (shellKind.compare(QStringLiteral("FileName"), Qt::CaseInsensitive) == 0)
            result = shellValue;
    }
    return result;
}

namespace {

// The part of a document-folder pattern before its first placeholder that
// is not one of the program's folders ("/srv/dok/" of "/srv/dok/{Doc:Project}/"),
// unexpanded; the whole pattern when it has no other placeholder, empty when
// it begins with one.
QString patternRootText(const QString &pattern)
{
    qsizetype from = 0;
    qsizetype end = pattern.size();
    for (;;) {
        const qsizetype open = pattern.indexOf(u'{', from);
        if (open < 0)
            break;
        const qsizetype close = pattern.indexOf(u'}', open);
        const QString object = pattern.mid(open + 1, close < 0 ? -1 : close - open - 1).section(u':', 0, 0).trimmed().toLower();
        if (close < 0 || (object != u"self" && object != u"os")) {
            end = open;
            break;
        }
        from = close + 1;
    }
    QString prefix = pattern.left(end);
    if (end < pattern.size()) {
        const qsizetype slash = std::max(prefix.lastIndexOf(u'/'), prefix.lastIndexOf(u'\\'));
        prefix.truncate(slash + 1);
    }
    return prefix;
}

// The pattern's root folder, expanded: the folder every expansion of the
// pattern must lie in.
QString expandedRoot(const QString &rootText)
{
    QString root;
    MakeValidFileName(ExpandPathMacroString(rootText), false, root);
    return root;
}

// A text the expander gives back unchanged and without a message.
bool isPlainText(const QString &text)
{
    return !text.contains(u'{') && !text.contains(u'}') && !text.contains(MacroTokenPrefix);
}

// What of a document-folder pattern does not change from post to post: its
// root, when that holds no placeholder, and the whole folder, when the
// pattern holds none. Kept for the patterns used last, looked up by their
// text, so a changed setting is seen at once.
struct TFolderPattern
{
    bool used = false;
    QString pattern;
    QString rootText;
    bool rootFixed = false;   // the root holds no placeholder: root is its expansion
    QString root;
    bool folderFixed = false; // the pattern holds no placeholder: folder is the result
    QString folder;
};

const TFolderPattern &folderPatternOf(const QString &pattern)
{
    static std::array<TFolderPattern, 4> recent;
    static std::size_t nextSlot = 0;
    for (const TFolderPattern &p : recent)
        if (p.used && p.pattern == pattern)
            return p;
    TFolderPattern &p = recent[nextSlot];
    nextSlot = (nextSlot + 1) % recent.size();
    p = TFolderPattern();
    p.used = true;
    p.pattern = pattern;
    p.rootText = patternRootText(pattern);
    p.rootFixed = isPlainText(p.rootText);
    if (p.rootFixed)
        p.root = expandedRoot(p.rootText);
    p.folderFixed = isPlainText(pattern);
    if (p.folderFixed) {
        // Root and folder are the same text: it lies inside itself.
        MakeValidFileName(pattern, false, p.folder);
        p.folder = IncludeTrailingPathDelimiter(p.folder);
    }
    return p;
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString p = QDir::cleanPath(path);
    QString f = QDir::cleanPath(folder);
    if (p == f)
        return true;
    if (!f.endsWith(u'/'))
        f += u'/';
    return p.startsWith(f);
}

} // namespace

QString GetDocumentFolder()
{
    QString folder = fieldOf(QStringLiteral("appl"), QStringLiteral("DOCPATH")).trimmed();
    if (folder.isEmpty() || folder.startsWith(AutoFileNameTag)) {
        folder = AdminCfg.DefaultFilePath;
        if (folder.isEmpty()) {
            static bool logged = false;
            if (!logged)
                WriteErrorLog(QStringLiteral("Admin-Einstellungen: Dokumentenverzeichnis ist nicht definiert"));
            logged = true;
            folder = ProgramDocPath;
        }
    }
    const TFolderPattern &pattern = folderPatternOf(folder);
    if (pattern.folderFixed)
        return pattern.folder;
    // Copied: a placeholder of the pattern may look at other patterns.
    const bool rootFixed = pattern.rootFixed;
    QString root = rootFixed ? pattern.root : pattern.rootText;
    QString expanded;
    ExpandPathPattern(folder, expanded);
    MakeValidFileName(expanded, false, expanded);
    if (!rootFixed)
        root = expandedRoot(root);
    if (!root.isEmpty() && !expanded.isEmpty() && !isInsideFolder(expanded, root))
        throw Exception(QStringLiteral("Der Dokumentordner \"") + expanded
                        + QStringLiteral("\" liegt außerhalb des Dokumentverzeichnisses \"") + root
                        + QStringLiteral("\". Das Dokument wird dort nicht abgelegt."));
    return IncludeTrailingPathDelimiter(expanded);
}

QString GetAutoFileName()
{
    QString name;
    ExpandPathPattern(AdminCfg.DefaultFileName, name);
    MakeValidFileName(name, true, name);
    name = name.trimmed();
    if (name.isEmpty())
        name = fieldOf(QStringLiteral("doc"), QStringLiteral("DOCID"));
    const QString ext = fieldOf(QStringLiteral("appl"), QStringLiteral("FILEEXT")).trimmed();
    const QString folder = GetDocumentFolder();   // after the name: both may draw counters
    QString fileName;
    fileName.reserve(folder.size() + name.size() + 1 + ext.size());
    fileName += folder;
    fileName += name;
    if (!ext.isEmpty()) {
        fileName += u'.';
        fileName += ext;
    }
    return fileName;
}

namespace {

// The save dialog "Dokumentdatei erstellen" proposing f's name; empty when cancelled.
QString chooseDocumentFile(const QString &f)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QString();
    const QString ext = QFileInfo(f).suffix();
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Dokumentdatei erstellen"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ext.isEmpty() ? QStringLiteral("*") : QStringLiteral("*.") + ext);
    dialog.selectFile(QFileInfo(f).fileName());
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

void ResolveAutoFileName()
{
    TDataSet *doc = currentRow(QStringLiteral("doc"));
    TField *fileField = doc ? doc->FindField(QStringLiteral("FILENAME")) : nullptr;
    if (!fileField)
        return;
    const QString current = fileField->AsString();
    if (!current.startsWith(AutoFileNameTag))
        return;

    QString f = GetAutoFileName();
    const QString ext = current.mid(AutoFileNameTag.size()).trimmed();
    if (!ext.isEmpty())
        f = ChangeFileExt(f, ext.startsWith(u'.') ? ext : u'.' + ext);

    // Taken exclusively: a name another document (or program) holds already is
    // never given out twice. The name is tried at once; the folder is looked
    // at (and made) only when the file cannot be made, another name is
    // looked for only when this one is taken.
    // A name is taken by any entry of that name: a file, a folder, also a
    // link that points nowhere (made, the file would land where the link
    // points). The next names are numbered as MakeUniqueFileName numbers.
    // Whole characters only: the database and the file system must name the
    // same file.
    f = ValidUtf16(f);
    const QString folder = ExtractFilePath(f);
    const QString extension = ExtractFileExt(f);
    const QString stem = f.left(f.size() - extension.size());
    // A name longer than the field holds would be cut there, and the record
    // would name another file than the one made: the document's own part of
    // the name is shortened instead (the folder and extension stay).
    const qsizetype room = fileField->Size();
    const auto named = [&](const QString &suffix) {
        const QString whole = stem + suffix + extension;
        if (room <= 0 || CodePointCount(whole) <= room)
            return whole;
        const qsizetype keep = room - CodePointCount(folder) - suffix.size() - CodePointCount(extension);
        if (keep < 1)
            return whole;   // the folder alone fills the field
        return folder + LeftCodePoints(stem.mid(folder.size()), keep) + suffix + extension;
    };
    f = named(QString());
    int number = 0;
    bool folderLookedAt = false;
    for (;;) {
        if (OnReservingDocumentFile)
            OnReservingDocumentFile(f);
        const shell::TExclusiveCreate made = shell::createFileExclusively(f);
        if (made == shell::TExclusiveCreate::Created)
            break;
        if (made == shell::TExclusiveCreate::Exists) {
            f = named(QString::number(++number));
            continue;
        }
        if (!folderLookedAt && !DirectoryExists(folder)) {
            folderLookedAt = true;
            if (ForceDirectories(folder))
                continue;
            showAdminError(QStringLiteral("Das Verzeichnis ") + folder
                           + QStringLiteral(" konnte nicht erstellt werden. Wählen Sie bitte einen Dateinamen für das Dokument."));
            const QString chosen = chooseDocumentFile(f);
            if (chosen.isEmpty())
                MacroStopped = true;   // cancelled: the name stays as it was built
            fileField->setAsString(chosen.isEmpty() ? f : chosen);
            return;
        }
        // Not a name clash: the file cannot be made here.
        fileField->setAsString(f);
        return;
    }
    reservedFiles().insert(f);
    fileField->setAsString(f);
}

std::function<void(const QString &fileName)> OnReservingDocumentFile;

bool ReleaseReservedFile(const QString &fileName)
{
    if (!reservedFiles().contains(fileName))
        return false;
    reservedFiles().remove(fileName);
    const QFileInfo info(fileName);
    return info.isFile() && info.size() == 0 && QFile::remove(fileName);
}

bool CreateFileFromTemplate(const QString &templateFile, const QString &fileName)
{
    if (templateFile.isEmpty())
        return true;
    const bool reserved = reservedFiles().remove(fileName);
    if (!reserved && FileExists(fileName)) {
        SetReadOnlyAttr(fileName, 0);
        return true;
    }
    QFile target(fileName);
    if (!target.open(reserved ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    if (templateFile != NullFileTemplate) {
        QFile source(templateFile);
        if (!source.open(QIODevice::ReadOnly)) {
            target.close();
            target.remove();
            return false;
        }
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(1 << 16);
            if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
                target.close();
                target.remove();
                return false;
            }
        }
    }
    target.close();
    SetReadOnlyAttr(fileName, 0);
    return true;
}

bool ContainsCounterMacro(const QString &pattern)
{
    // The ID counter, and the counters of a list file or an ini value that
    // go up or down with each expansion.
    const QString lower = pattern.toLower();
    for (const char *counter : {"{readidentno", "{readlnfile,+", "{readlnfile,-", "{readadminini,+", "{readadminini,-"})
        if (lower.contains(QLatin1String(counter)))
            return true;
    return false;
}
