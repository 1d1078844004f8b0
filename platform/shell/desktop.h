#pragma once
// The freedesktop side of the shell: MIME types and their descriptions from the
// shared MIME database, the program associated with a file (xdg-mime and the
// .desktop files), well-known folders, the CUPS default printer and sounds.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

// Description of the file's type by its name (for example "PDF-Dokument" in a
// German locale); empty when the database knows no type for the name.
QString fileTypeDescription(const QString &fileName);

// The MIME type of a file by its name, else by its contents; empty when unknown.
QString mimeTypeOf(const QString &fileName);

// The .desktop file id that opens files of mimeType ("xdg-mime query default"),
// and the absolute program file its Exec line starts. Empty when none.
QString defaultApplicationFor(const QString &mimeType);
QString programOfDesktopFile(const QString &desktopId);
// The keys of a desktop entry file's [Desktop Entry] group (the last of a
// key twice); empty when the file cannot be read.
QHash<QString, QString> desktopEntryKeys(const QString &path);

// Both in one: the program that opens fileName; empty when none.
QString associatedProgram(const QString &fileName);

// The applications whose desktop entries name mimeType, the desktop's
// default first, then by name; hidden entries and entries without a program
// are left out, an id found in several data folders counts once (the first).
struct DesktopApplication
{
    QString DesktopId;
    QString Name;
    QString Program;   // absolute when found on the PATH
};
QList<DesktopApplication> applicationsFor(const QString &mimeType);

// Well-known folders without trailing "/"; empty when the system names none.
enum class KnownFolder { Desktop, Documents, Templates, Applications, Pictures, Music, Videos,
                         Downloads, Home, Config, Data, Cache, Autostart };
QString knownFolder(KnownFolder which);

// CUPS: the default destination ("lpoptions -d" sets it per user, "lpstat -d"
// reports it). Empty when none or CUPS' tools are missing.
QString defaultPrinter();
bool setDefaultPrinter(const QString &name);

// Plays a sound file and waits for its end (paplay, pw-play or aplay, whichever
// exists); false when none could play it.
bool playSoundFile(const QString &fileName);

// A sound of the desktop's sound theme by its name ("menu-popup"): the file in
// <data dir>/sounds/<theme>/stereo/ with the ending .oga, .ogg or .wav, looked
// for in the user's theme, the themes it inherits and "freedesktop", the name
// shortened at its last "-" when no theme has it. Empty when none exists.
QString themeSoundFile(const QString &name, const QString &theme);
// Plays the theme's sound without waiting, and nothing while the last one
// still plays or when the theme has no such sound.
void playThemeSound(const QString &name);
// Replaces the playing (tests record the names); returns the previous handler.
using ThemeSoundHandler = std::function<void(const QString &name)>;
ThemeSoundHandler setThemeSoundHandler(ThemeSoundHandler handler);

// Runs program with arguments, waits at most timeoutMs and gives its standard
// output (trimmed); empty on failure or time-out.
QString runForOutput(const QString &program, const QStringList &arguments, int timeoutMs = 5000,
                     bool *ok = nullptr);

// Runs program (found on the PATH) with its standard output written into
// outputFile and waits at most timeoutMs. True when it ran and ended with exit
// code 0; otherwise a started program is stopped and outputFile removed.
bool runIntoFile(const QString &program, const QStringList &arguments, const QString &outputFile,
                 int timeoutMs = 60000);

// An internet or mail address ("https://…", "mailto:…"), not a file name.
bool isAddress(const QString &text);

// A program that opens the address: the browser named by $BROWSER or the
// first installed of the browsers the desktop's opener (xdg-open) tries, else
// the desktop's handler of its scheme. Empty when there is none.
QString addressProgram(const QString &address);

// Opens the file, folder or address with the program the desktop associates
// with it (xdg-open), without waiting; false when there is no such program or
// the opener could not be started.
bool openWithDesktop(const QString &fileName);

} // namespace shell
