#pragma once
// Registration with the Linux desktop through the freedesktop standards: a file
// type (a MIME type with its glob and the program that opens it), and programs
// started at log-on (XDG autostart). Everything is written below the user's
// XDG data and config folders; nothing needs root.
#include <QString>

namespace shell {

struct TXdgFileType
{
    QString MimeType;      // "application/x-quarvo-access"
    QString Glob;          // "*.qvp"
    QString Comment;       // readable name of the type
    QString DesktopId;     // "quarvo-access.desktop": the program entry that opens it
    QString Name;          // name of the program entry
    QString Exec;          // command line of the program entry ("%f" is appended)
    QString Icon;          // icon name or file, may be empty
    QString EditExec;      // optional second action "Bearbeiten" (its command, "%f" appended)
};

// Writes the MIME package, the program entry and the default-application line,
// and refreshes the user's MIME database when the tool is there. False when a
// file cannot be written.
bool RegisterXdgFileType(const TXdgFileType &type);

// The readable name (the comment) of a file type registered in the user's
// MIME packages; empty when the type has no package there.
QString XdgFileTypeComment(const QString &mimeType);

// XDG autostart entry "<id>.desktop" in the user's autostart folder.
bool WriteXdgAutostart(const QString &id, const QString &name, const QString &command);
bool RemoveXdgAutostart(const QString &id);        // false when there was none
bool XdgAutostartExists(const QString &id);        // present and not hidden

// Quotes one argument of a desktop-entry command line where it needs quoting;
// a literal percent sign is doubled so that it is not taken for a field code.
QString XdgQuoteArgument(const QString &argument);

} // namespace shell
