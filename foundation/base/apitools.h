#pragma once
// Thin wrappers around the system: German texts of file errors, file operations
// with a progress window and the trash, folder browsing, well-known folders,
// user, computer and processor names, file information, the default printer,
// other programs' windows, keys and mouse clicks sent to them, and sounds.
// None of these functions raises; failures give false, 0 or empty texts, and
// the file operations show their errors themselves.
#include "platform/runtime/datetime.h"
#include "platform/shell/x11input.h"
#include <QIcon>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

using WindowHandle = shell::WindowId;   // 0 is none

// ---- File errors and file operations ------------------------------------------

// German text of a classic file error code ("Fehlercode: " + number for others).
QString FileErrorText(int code);
// Text of the calling thread's last file error (the errno number for errors
// without a text of their own).
QString LastFileErrorText();
// Shows LastFileErrorText() in an error box.
void ShowFileErrorMessage();

// Copies one file; overwrite = 1 replaces an existing destination, any other
// value makes it a failure. Hourglass meanwhile; on failure with showError the
// file error is shown.
bool CopyFileChecked(const QString &source, const QString &dest, quint8 overwrite, bool showError);
// Copies one file with a progress window; when both names end in the same file
// name the copy goes into the destination's folder (created when missing).
// Without confirm an existing destination is replaced silently; with confirm
// the user is asked first.
bool CopyFileShell(const QString &source, const QString &dest, bool confirm);
// Moves or renames one file (a rename within one folder); the destination's
// folder is created first. True only when the destination exists afterwards.
bool MoveFileShell(const QString &source, const QString &dest, bool confirm);
// Copies the files into folder with one progress window. Without
// syncEachFile the copies are not forced onto the disk one by one: the caller
// syncs once (shell::syncFileSystem) before it relies on them. Where
// filesDone is given it gets the number of files gone through (copied or
// kept at the user's word) when the copy stopped; without showError a failure
// is not shown but left to the caller (shell::lastFileError()).
bool CopyFilesToFolderShell(const QStringList &files, const QString &folder, bool syncEachFile = true,
                            qsizetype *filesDone = nullptr, bool showError = true);
bool MoveFilesToFolderShell(const QStringList &files, const QString &folder);
// Copies the contents of a folder into another; subfolders only with confirm.
bool CopyFolderShell(const QString &source, const QString &dest, bool confirm);
// Moves the files into the trash (asks first with confirm).
bool DeleteFilesShell(const QStringList &files, bool confirm);

// ---- Folders, names and system information ---------------------------------------

// The folder dialog; path = chosen folder with trailing "/", or defaultPath
// when cancelled. root is kept for callers and ignored (always the whole tree).
void BrowseForFolder(int root, const QString &defaultPath, const QString &title, QString &path);
void GetWindowsUserName(QString &name);            // empty on failure
void GetLocalComputerName(QString &name);          // unchanged on failure
bool IsWindowsNT();                                 // true: a multi-user system with services
// Server of "\\Server\Share\..." or "//Server/Share/..."; empty otherwise.
void GetUncHostName(const QString &path, QString &host);
// Server of the network mount that holds the file, the computer name for local
// files, "Internet" for names with "://" on no mount, empty when unknown.
void GetFileMachineName(const QString &fileName, QString &machine);
// Processor model (text unchanged when none is known) + ", n Prozessor(en)".
void GetProcessorText(QString &text);

// Classic special-folder numbers that callers use.
enum : int {
    CSIDL_DESKTOP = 0, CSIDL_PROGRAMS = 2, CSIDL_PERSONAL = 5, CSIDL_STARTUP = 7,
    CSIDL_DESKTOPDIRECTORY = 16, CSIDL_TEMPLATES = 21, CSIDL_APPDATA = 26,
    CSIDL_LOCAL_APPDATA = 28, CSIDL_INTERNET_CACHE = 32, CSIDL_MYPICTURES = 39,
    CSIDL_PROFILE = 40, CSIDL_MYMUSIC = 13, CSIDL_MYVIDEO = 14,
};
// The folder with trailing "/"; path unchanged when it does not exist.
void GetSpecialFolderPath(int folder, QString &path);
void GetWindowsDir(QString &folder);   // "/etc": the system's settings
void GetSystemDir(QString &folder);    // "/usr/bin": the system's programs
void GetTempDir(QString &folder);      // the temporary folder, trailing "/"
void CreateTempFile(QString &fileName); // a new empty "~*.tmp" file in GetTempDir

// ---- File information and shell services ---------------------------------------

// Creation time (birth time, else last change) in local time with even
// seconds; false for folders and missing files.
bool GetFileCreationDate(const QString &fileName, TDateTime &date);
// domain: the computer name (accounts are local); false for a missing file.
bool GetFileOwner(const QString &fileName, QString &domain, QString &user);
// The icon of the file's type (index 0 only; other indexes give no icon).
QIcon ExtractFileIcon(const QString &fileName, int iconIndex);
// The icon names ExtractFileIcon looks up in the icon theme for the file's
// type: the type's own, and its generic one taken where the theme lacks the
// first; false for a file of no known type.
bool FileTypeIconNames(const QString &fileName, QString &iconName, QString &genericIconName);
// The theme's icon of those names, as ExtractFileIcon looks it up.
QIcon FileTypeIconOf(const QString &iconName, const QString &genericIconName);
// Index of the file type's icon in SystemImageList(); false when there is none.
bool GetSystemIconIndex(const QString &fileName, int &index);
const QList<QIcon> &SystemImageList();
void FindAssociatedProgram(const QString &fileName, QString &program);
// Type description (80 characters at most); else the extension without point
// + "-Datei"; "Datei" for a name without extension.
void GetFileTypeName(const QString &fileName, QString &typeName);
// "major.minor.release.build" (full) or "major.minor" of a Windows program
// file's version record; empty when it has none.
void GetFileVersionText(const QString &fileName, bool full, QString &text);
bool IsFileInUse(const QString &fileName);
// Classic drive types: 0 unknown, 1 no such path, 2 removable, 3 fixed,
// 4 remote, 5 CD-ROM, 6 RAM disk.
int GetDriveTypeOfPath(const QString &path);
// The same by the lines of a mount table (the text of /proc/self/mounts) for
// an absolute path; 0 when no line holds it.
int DriveTypeInMountTable(const QString &path, const QByteArray &mountTable);
// Shows name, type, size, owner and dates of the file; a missing file shows
// "Datei "<file>" nicht gefunden." and gives false.
bool ShowFilePropertiesDialog(const QString &fileName);
// OK/Cancel question; true for OK.
bool ConfirmSystemModal(const QString &caption, const QString &text);

// ---- Printer, windows and input ---------------------------------------------------

// Makes printerName the user's CUPS default; false when that fails.
bool SetWindowsDefaultPrinter(const QString &printerName);
void SetWindowTopMost(QWidget *form, bool onTop);
// Activates the window of a running program of that file name, else opens
// the file with its associated program.
void OpenOrActivateFile(const QString &fileName);
// First visible window of a running program with the file name of exeName
// (folder and case ignored); 0 when none. Needs an X11 display.
WindowHandle FindWindowOfExe(const QString &exeName);
// Sends key-down and key-up of a virtual key; window 0: the window of exeName.
bool PostKeyToWindow(WindowHandle window, const QString &exeName, int virtualKey);
// PostKeyToWindow for each character, its code taken as the virtual key.
bool PostKeysToWindow(WindowHandle window, const QString &exeName, const QString &text);
// Key-down (no key-up) of the key that types c.
void SynthesizeKeyDown(QChar c);
// 'D' double-click (left) at point, 'L'/'M'/'R' a click at point or, for
// (-1, -1), at the pointer; either case; other letters do nothing.
void PostMouseClick(WindowHandle window, QChar button, QPoint point);
// Plays the sound file and waits for its end; errors are ignored.
void PlaySoundFile(const QString &fileName);

