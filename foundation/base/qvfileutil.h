#pragma once
// File-name rules and file helpers used all over the program: valid, unique,
// backup and copy names, comparing names, wildcards, command lines, links and
// internet shortcuts, HTML to plain text, ini sections as lists, and the
// conversion of office files to text for the full-text index.
//
// Paths use "/" as separator. Where the classic rules name the backslash as the
// separator, these use "/", and the backslash takes the place of the slash
// among the characters a file name must not hold.
#include "platform/runtime/datetime.h"
#include <QString>
#include <QStringList>

class TCustomIniFile;

// ---- Names and their rules ------------------------------------------------

// True when: not blank after trimming; the file-name part holds no "\" and no
// ":"; "//" occurs only at the very start; the last ":" of the folder part, if
// any, is the second character; none of " * \ < > ? | and no control
// character (NUL, line breaks, tabs ...) occurs.
bool IsValidFileName(const QString &fileName);

// Removes \ [ ] ? ; " < > | * = and control characters and makes a lone half
// of a surrogate pair U+FFFD; with nameOnly the text is first cut to 255
// characters (whole ones) and "/", "." and ":" go too; without it every "//" is reduced to
// "/" except a leading one.
void MakeValidFileName(const QString &text, bool nameOnly, QString &result);

// The text in double quotes when it holds a blank and no double quote.
void QuoteIfBlank(const QString &text, QString &result);

// The trimmed command line split into the program (a leading quoted part with
// its quotes) and blank-separated items; the rest is always the last item,
// also when empty. With splitAll false: at most the program and the rest.
QStringList SplitCommandLine(const QString &commandLine, bool splitAll);

// Extension (without "*.") of entry filterIndex (1-based; 0 for a filter that
// is one bare mask) of a dialog filter "Text|*.txt;*.asc|Alle|*.*".
void ExtensionOfFilterIndex(const QString &filter, int filterIndex, QString &extension);

bool IsHtmlFile(const QString &fileName);

// ---- Names of files on disk -------------------------------------------------

// Appends 1, 2, 3 ... before the extension while the name exists.
void MakeUniqueFileName(QString &fileName);
// Copies an existing file to the same name with extension ".~" + old extension,
// replacing an older backup; a failed copy shows the file error.
bool CreateBackupCopy(const QString &fileName);
// Copies the file to name + "_Copy" + extension (made unique); copyName is the
// new name, or empty after a failure (the file error is shown).
void MakeFileCopy(const QString &fileName, QString &copyName);
// The newest of the copies MakeFileCopy made of the file (the highest of
// "_Copy", "_Copy1", "_Copy2" ...), or empty when there is none.
QString LatestFileCopyName(const QString &fileName);
// The program associated with files of an extension (with or without point).
void FindProgramForExtension(const QString &extension, QString &program);
// False when the file exists; creates it empty otherwise (shows the file error
// when that fails).
bool CreateEmptyFile(const QString &fileName);
// Mode 0 removes the read-only state (gives the owner write access), mode 1
// makes an existing writable file read-only for everyone; other modes do nothing.
void SetReadOnlyAttr(const QString &fileName, quint8 mode);
// Size of the first entry matching a name or a mask; -1 when none.
qint64 GetFileSizeByName(const QString &fileNameOrMask);

// Attribute bits of ListFiles (the classic values).
enum : int {
    faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faVolumeID = 0x08,
    faDirectory = 0x10, faArchive = 0x20, faAnyFile = 0x3F,
};
// Appends the names (without folder) of the entries matching mask: plain files
// always, hidden entries (names starting with ".") only with faHidden, folders
// only with faDirectory. In the order the file system gives them.
void ListFiles(const QString &mask, int attributes, QStringList &list);

// ---- Comparing names ----------------------------------------------------------

// The same file: equal texts, or equal after resolving ".", "..", symbolic
// links and a trailing "/". Names compare case-sensitively.
bool IsSameFile(const QString &a, const QString &b);
// File-name parts only, without regard to case: equal, or same extension and
// equal after dropping trailing digits ("Brief.doc" and "Brief3.doc").
bool IsSameFileNameLoose(const QString &a, const QString &b);
// IsSameFile, or both in the same folder with IsSameFileNameLoose.
bool IsSameFileLoose(const QString &a, const QString &b);
// "*" any run, "?" exactly one character, case-sensitive, whole text.
bool WildcardMatch(const QString &text, const QString &pattern);

// ---- Links, shortcuts and HTML -----------------------------------------------

// A link file's contents. Links are symbolic links, freedesktop .desktop files
// (Type=Link or Type=Application) and Windows shell links (.lnk).
struct TShellLinkRec
{
    QString LinkFileName;
    QString Path;
    QString Arguments;
    QString WorkingDirectory;
    QString Description;
    QString IconLocation;
    int IconIndex = 0;
    quint16 HotKey = 0;
    int ShowCmd = 0;
    // The target's directory entry: size, modification time, whether it exists.
    struct
    {
        bool Exists = false;
        bool IsDirectory = false;
        qint64 Size = 0;
        TDateTime LastWriteTime = 0;
    } FindData;
};
// Fills rec from the link named in rec.LinkFileName; false when it is no link.
bool ReadShellLink(TShellLinkRec &rec);
void GetShortcutTarget(const QString &linkFileName, QString &target);
// Value URL of section [InternetShortcut]; ".url" is added to a name without extension.
void ReadInternetShortcutUrl(const QString &fileName, QString &url);

void RemoveHtmlElement(const QString &html, const QString &tagName, QString &result);
void HtmlToPlainText(const QString &html, QString &text);

// ---- Ini sections as lists ---------------------------------------------------

// The values of the section's keys in file order (the first value of a
// repeated key); sorted again when sorted is set; empty on any error.
void ReadIniSectionValues(TCustomIniFile &ini, const QString &section, QStringList &list,
                          bool sorted = false);
// Replaces the section by keys "0", "1", ... holding the list's lines.
void WriteIniSectionList(TCustomIniFile &ini, const QString &section, const QStringList &list);

// ---- Office files to text ------------------------------------------------------

// Text of a Word document, an Excel workbook or a mail message written to
// textFile through the converters installed here (antiword or catdoc, xls2csv);
// false when none can convert the file.
// The text converters run at most [FullTextIndex] ConverterTimeout seconds
// (their whole process group is killed then) and give at most as much text
// as MaxFileSize lets be read of a file (256 MB when it is below 1).
int ConverterTimeoutMs();
qint64 ConverterOutputLimit();
// The address space a converter may take (512 MB): a file that makes one
// grow beyond it is not converted, rather than the machine starved.
qint64 ConverterMemoryLimit();
bool ConvertWordToText(const QString &documentFile, const QString &textFile);
bool ConvertExcelToText(const QString &workbookFile, const QString &textFile);
bool ConvertMsgToText(const QString &messageFile, const QString &textFile);
