#include "foundation/base/qvfileutil.h"

#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/utf16.h"
#include "platform/shell/desktop.h"
#include "platform/shell/fileops.h"
#include "platform/shell/process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTextStream>


// ---- Names and their rules ----------------------------------------------------

namespace {

// NUL, line breaks, tabs and the other control characters never belong in a name.
bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

} // namespace

bool IsValidFileName(const QString &fileName)
{
    if (fileName.trimmed().isEmpty())
        return false;
    const QString name = ExtractFileName(fileName);
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    if (fileName.indexOf(QLatin1String("//"), 1) >= 0)
        return false;
    const QString folder = ExtractFilePath(fileName);
    const qsizetype colon = folder.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && colon != 1)
        return false;
    static const QString forbidden = QStringLiteral("\"*\\<>?|");
    for (QChar c : fileName)
        if (forbidden.contains(c) || isControl(c))
            return false;
    return true;
}

namespace {

// The characters MakeValidFileName always removes.
bool isRemovedFromNames(QChar c)
{
    switch (c.unicode()) {
    case u'\\': case u'[': case u']': case u'?': case u';': case u'"': case u'<': case u'>': case u'|': case u'*':
    case u'=':
        return true;
    default:
        return isControl(c);
    }
}

// What nameOnly removes besides.
bool isFolderCharacter(QChar c)
{
    return c == u'/' || c == u'.' || c == u':';
}

// The text is valid as it stands: nothing to remove, nothing to cut, no
// "//" to reduce. Most names are; they are taken without a copy.
bool isValidAlready(const QString &text, bool nameOnly)
{
    if (nameOnly && text.size() > 255)
        return false;
    QChar previous;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isRemovedFromNames(c) || (nameOnly && isFolderCharacter(c)))
            return false;
        if (!nameOnly && c == u'/' && previous == u'/' && i > 1)
            return false;   // a "//" that is not the leading one
        previous = c;
    }
    return true;
}

} // namespace

void MakeValidFileName(const QString &input, bool nameOnly, QString &result)
{
    // Half a surrogate pair would be a U+FFFD on the disk, but something
    // else in the database that names the file: it is U+FFFD in both.
    const QString text = ValidUtf16(input);
    if (isValidAlready(text, nameOnly)) {
        result = text;
        return;
    }
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isRemovedFromNames(c))
            out += c;
    if (nameOnly) {
        out = LeftCodePoints(out, 255);
        out.remove(QLatin1Char('/'));
        out.remove(QLatin1Char('.'));
        out.remove(QLatin1Char(':'));
    } else {
        const bool network = out.startsWith(QLatin1String("//"));
        QString body = network ? out.mid(2) : out;
        while (body.contains(QLatin1String("//")))
            body.replace(QLatin1String("//"), QLatin1String("/"));
        out = network ? QLatin1String("//") + body : body;
    }
    result = out;
}

void QuoteIfBlank(const QString &text, QString &result)
{
    if (text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('"')))
        result = QLatin1Char('"') + text + QLatin1Char('"');
    else
        result = text;
}

QStringList SplitCommandLine(const QString &commandLine, bool splitAll)
{
    QStringList items;
    QString rest = commandLine.trimmed();
    qsizetype end;
    if (rest.startsWith(QLatin1Char('"'))) {
        end = rest.indexOf(QLatin1Char('"'), 1);
        end = end < 0 ? rest.size() : end + 1;
    } else {
        end = rest.indexOf(QLatin1Char(' '));
        if (end < 0)
            end = rest.size();
    }
    items << rest.left(end);
    rest = rest.mid(end).trimmed();
    if (splitAll) {
        qsizetype blank;
        while ((blank = rest.indexOf(QLatin1Char(' '))) >= 0) {
            items << rest.left(blank).trimmed();
            rest = rest.mid(blank + 1).trimmed();
        }
    }
    items << rest;
    return items;
}

void ExtensionOfFilterIndex(const QString &filter, int filterIndex, QString &extension)
{
    extension.clear();
    QString mask;
    if (filterIndex <= 0) {
        mask = filter;
    } else {
        // Entry n's mask is the (2n)th part; everything after it follows on.
        qsizetype pos = 0;
        for (int bars = 0; bars < 2 * filterIndex - 1; ++bars) {
            pos = filter.indexOf(QLatin1Char('|'), pos);
            if (pos < 0)
                return;
            ++pos;
        }
        mask = filter.mid(pos);
    }
    mask = mask.mid(2);
    const qsizetype bar = mask.indexOf(QLatin1Char('|'));
    const qsizetype semi = mask.indexOf(QLatin1Char(';'));
    qsizetype cut = mask.size();
    if (bar >= 0)
        cut = std::min(cut, bar);
    if (semi >= 0)
        cut = std::min(cut, semi);
    extension = mask.left(cut);
}

bool IsHtmlFile(const QString &fileName)
{
    const QString ext = ExtractFileExt(fileName).toLower();
    return ext == QLatin1String(".htm") || ext == QLatin1String(".html");
}

// ---- Names of files on disk ------------------------------------------------------

void MakeUniqueFileName(QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    const QString ext = ExtractFileExt(fileName);
    const QString stem = fileName.left(fileName.size() - ext.size());
    for (int n = 1;; ++n) {
        const QString candidate = stem + QString::number(n) + ext;
        if (!QFileInfo::exists(candidate)) {
            fileName = candidate;
            return;
        }
    }
}

bool CreateBackupCopy(const QString &fileName)
{
    if (!FileExists(fileName))
        return false;
    const QString backup = ChangeFileExt(fileName, QLatin1String(".~") + ExtractFileExt(fileName).mid(1));
    return CopyFileChecked(fileName, backup, 1, true);
}

namespace {

QString firstFileCopyName(const QString &fileName)
{
    const QString ext = ExtractFileExt(fileName);
    return fileName.left(fileName.size() - ext.size()) + QLatin1String("_Copy") + ext;
}

} // namespace

void MakeFileCopy(const QString &fileName, QString &copyName)
{
    QString target = firstFileCopyName(fileName);
    MakeUniqueFileName(target);
    copyName = CopyFileChecked(fileName, target, 0, true) ? target : QString();
}

QString LatestFileCopyName(const QString &fileName)
{
    // The names MakeUniqueFileName goes through, up to the first one free.
    const QString first = firstFileCopyName(fileName);
    const QString ext = ExtractFileExt(first);
    const QString stem = first.left(first.size() - ext.size());
    QString latest;
    for (int n = 0;; ++n) {
        const QString candidate = n == 0 ? first : stem + QString::number(n) + ext;
        if (!QFileInfo::exists(candidate))
            return latest;
        latest = candidate;
    }
}

void FindProgramForExtension(const QString &extension, QString &program)
{
    program.clear();
    QString ext = extension;
    if (ext.startsWith(QLatin1Char('.')))
        ext = ext.mid(1);
    if (ext.isEmpty())
        return;
    QString temp;
    GetTempDir(temp);
    QString probe = temp + QLatin1String("tmpfile.") + ext;
    MakeUniqueFileName(probe);
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    f.close();
    FindAssociatedProgram(probe, program);
    QFile::remove(probe);
}

bool CreateEmptyFile(const QString &fileName)
{
    if (QFileInfo::exists(fileName))
        return false;
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        shell::setLastFileError(errno, fileName);
        ShowFileErrorMessage();
        return false;
    }
    return true;
}

void SetReadOnlyAttr(const QString &fileName, quint8 mode)
{
    if (!FileExists(fileName) || mode > 1)
        return;
    if (!shell::isFileReadOnly(fileName))
        return;
    if (!shell::setFileReadOnly(fileName, mode == 1))
        MessageDlg(QStringLiteral("Dateiattribut \"Schreibschutz\" konnte nicht geändert werden"), mtError, {mbOK}, 0);
}

namespace {

// Entries of a folder matching a classic mask ("*.*" matches every name).
QFileInfoList matchingEntries(const QString &mask)
{
    QString folder = ExtractFilePath(mask);
    QString pattern = ExtractFileName(mask);
    if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    QFileInfoList found;
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?'))) {
        QFileInfo fi(mask);
        if (fi.exists() || fi.isSymLink())
            found << fi;
        return found;
    }
    if (folder.isEmpty())
        folder = QStringLiteral("./");
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (WildcardMatch(name, pattern))
            found << it.fileInfo();
    }
    return found;
}

} // namespace

qint64 GetFileSizeByName(const QString &fileNameOrMask)
{
    const QFileInfoList found = matchingEntries(fileNameOrMask);
    if (found.isEmpty())
        return -1;
    return found.first().isDir() ? 0 : found.first().size();
}

void ListFiles(const QString &mask, int attributes, QStringList &list)
{
    for (const QFileInfo &fi : matchingEntries(mask)) {
        const QString name = fi.fileName();
        const bool dots = name == QLatin1String(".") || name == QLatin1String("..");
        if (fi.isDir() && !(attributes & faDirectory))
            continue;
        if (!dots && name.startsWith(QLatin1Char('.')) && !(attributes & faHidden))
            continue;
        list << name;
    }
}

// ---- Comparing names ------------------------------------------------------------

namespace {

// The name with ".", ".." and symbolic links resolved, without trailing "/".
QString expanded(const QString &name)
{
    QString clean = ExcludeTrailingPathDelimiter(name);
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? ExcludeTrailingPathDelimiter(ExpandFileName(clean)) : canonical;
}

QString withoutTrailingDigits(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isDigit())
        --n;
    return s.left(n);
}

} // namespace

bool IsSameFile(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (a.isEmpty() || b.isEmpty())
        return false;
    return expanded(a) == expanded(b);
}

bool IsSameFileNameLoose(const QString &a, const QString &b)
{
    const QString na = ExtractFileName(a).toUpper();
    const QString nb = ExtractFileName(b).toUpper();
    if (na == nb)
        return true;
    const QString ea = ExtractFileExt(na), eb = ExtractFileExt(nb);
    if (ea != eb)
        return false;
    return withoutTrailingDigits(na.left(na.size() - ea.size())) == withoutTrailingDigits(nb.left(nb.size() - eb.size()));
}

bool IsSameFileLoose(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString ea = expanded(a), eb = expanded(b);
    if (ea == eb)
        return true;
    return ExtractFilePath(ea) == ExtractFilePath(eb) && IsSameFileNameLoose(ea, eb);
}

bool WildcardMatch(const QString &text, const QString &pattern)
{
    qsizetype t = 0, p = 0;
    qsizetype starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// ---- Links, shortcuts and HTML ------------------------------------------------------

void GetShortcutTarget(const QString &linkFileName, QString &target)
{
    TShellLinkRec rec;
    rec.LinkFileName = linkFileName.left(260);
    target = ReadShellLink(rec) ? rec.Path : QString();
}

void ReadInternetShortcutUrl(const QString &fileName, QString &url)
{
    url.clear();
    QString name = fileName;
    if (ExtractFileExt(name).isEmpty())
        name += QLatin1String(".url");
    if (!FileExists(name))
        return;
    try {
        TMemIniFile ini(name);
        url = ini.ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), QString());
    } catch (const Exception &) {
        url.clear();
    }
}

void RemoveHtmlElement(const QString &html, const QString &tagName, QString &result)
{
    const QString tag = tagName.toUpper();
    const QString closing = QLatin1String("</") + tag;
    const qsizetype closingLength = closing.size() + 1;   // taken as "</TAG>"
    result = html;
    QString upper = result.toUpper();
    qsizetype start = upper.indexOf(QLatin1Char('<') + tag);
    while (start >= 0) {
        const qsizetype end = upper.indexOf(closing, start);
        if (end < 0) {
            result.truncate(start);
            return;
        }
        const qsizetype length = std::min(end + closingLength, result.size()) - start;
        result.remove(start, length);
        upper.remove(start, length);
        start = upper.indexOf(QLatin1Char('<') + tag + QLatin1Char('>'));
    }
}

void HtmlToPlainText(const QString &html, QString &text)
{
    QString s;
    RemoveHtmlElement(html, QStringLiteral("script"), s);
    RemoveHtmlElement(s, QStringLiteral("head"), s);
    QString plain;
    plain.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('<')) {
            const qsizetype close = s.indexOf(QLatin1Char('>'), i);
            if (close >= 0) {
                i = close;
                continue;
            }
        }
        plain += s[i];
    }
    text.clear();
    const QStringList lines = plain.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            text += line + QLatin1Char('\n');
}

// ---- Ini sections as lists --------------------------------------------------------

void ReadIniSectionValues(TCustomIniFile &ini, const QString &section, QStringList &list, bool sorted)
{
    try {
        list = ini.ReadSectionValues(section);
        for (QString &line : list) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? line : line.left(eq);
            line = ini.ReadString(section, name, QString());
        }
        if (sorted)
            list.sort();
    } catch (...) {
        list.clear();
    }
}

void WriteIniSectionList(TCustomIniFile &ini, const QString &section, const QStringList &list)
{
    if (ini.SectionExists(section))
        ini.EraseSection(section);
    for (qsizetype i = 0; i < list.size(); ++i)
        ini.WriteString(section, QString::number(i), list[i]);
}

// ---- Office files to text -----------------------------------------------------------

namespace {

// Runs a converter that writes the text to its standard output, with the
// time limit of the full-text settings and no more text than is read of a
// file.
bool convertWith(const QString &program, const QStringList &arguments, const QString &textFile)
{
    return shell::runBounded(program, arguments, textFile, ConverterTimeoutMs(), ConverterOutputLimit(),
                             ConverterMemoryLimit())
           == shell::BoundedRunResult::Finished;
}

} // namespace

int ConverterTimeoutMs()
{
    return qMax(1, FtiCfg.ConverterTimeout) * 1000;
}

qint64 ConverterOutputLimit()
{
    constexpr qint64 MegaByte = 1048576;
    return FtiCfg.MaxFileSize >= 1 ? qint64(FtiCfg.MaxFileSize) * MegaByte : 256 * MegaByte;
}

qint64 ConverterMemoryLimit()
{
    return qint64(512) * 1048576;
}

bool ConvertWordToText(const QString &documentFile, const QString &textFile)
{
    if (!FileExists(documentFile))
        return false;
    return convertWith(QStringLiteral("antiword"), {documentFile}, textFile)
        || convertWith(QStringLiteral("catdoc"), {QStringLiteral("-w"), documentFile}, textFile);
}

bool ConvertExcelToText(const QString &workbookFile, const QString &textFile)
{
    if (!FileExists(workbookFile))
        return false;
    return convertWith(QStringLiteral("xls2csv"), {workbookFile}, textFile);
}

bool ConvertMsgToText(const QString &, const QString &)
{
    // Mail messages are read by the capture subsystem's own reader; no
    // converter program exists for them here.
    return false;
}
