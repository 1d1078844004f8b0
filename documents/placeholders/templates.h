#pragma once
// Where a new document's file lives and what it is made from: the template
// lookup, the document folder of a type, the automatic file name built from the
// administrator's pattern, and the creation of the file. The document row, its
// type (APPL) and the type's templates (TEMPLATE) are the current rows of the
// datasets the placeholder expander reaches ("doc", "appl", "template").
#include <QString>
#include <functional>

inline const QString AutoFileNameTag = QStringLiteral("[automatisch]");
inline const QString NullFileTemplate = QStringLiteral("NullFile");

// The template of the current document: a file path, "NullFile" or empty.
QString GetTemplateFile();
// The type's document folder, expanded, with a trailing "/". Field values in
// it lose "." and ".."; a folder outside the one the pattern begins with
// raises Exception with a German message.
QString GetDocumentFolder();
// Folder and file name built from [Document] DefaultFileName.
QString GetAutoFileName();
// Replaces a FileName beginning with "[automatisch]" by a file name no other
// document has; called for every posted document row.
void ResolveAutoFileName();
// Called with a file name just before ResolveAutoFileName creates that file,
// so that the name can be noted where a program killed before its post
// finishes can find it again (the data module's orphan check).
extern std::function<void(const QString &fileName)> OnReservingDocumentFile;
// A file ResolveAutoFileName created for a post that failed: removed when it
// is still empty and no template filled it; true when it was removed.
bool ReleaseReservedFile(const QString &fileName);
// Creates the document file f from template t: nothing for an empty template,
// an existing file is used unchanged, "NullFile" gives an empty file, else a
// copy of t. The file is created exclusively, so a file that appears meanwhile
// is never overwritten. False when no file could be made.
bool CreateFileFromTemplate(const QString &templateFile, const QString &fileName);
// The pattern draws a counter: "{ReadIdentNo...", or a list file's or an
// admin.ini value's counter stepped up or down ("{ReadLnFile,+...",
// "{ReadAdminIni,-...").
bool ContainsCounterMacro(const QString &pattern);
