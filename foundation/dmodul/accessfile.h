#pragma once
// Access files (*.qvp): ini files that describe the two databases of the
// program (driver, folder, engine parameters) or link to the files that open
// them. Reading them and opening the databases is TDModul::OpenDatabaseFile.
#include <QString>
#include <functional>

class TDatabase;
class TCustomIniFile;
class TQuery;

// Configures database for the embedded tables in folder: driver STANDARD, no
// login prompt, dirty read, and exactly PATH, DEFAULT DRIVER and ENABLE BCD.
void SetParadoxParams(TDatabase &database, const QString &folder);

// Configures database from [section] and [section_Params] of an access file.
// Each parameter line passes through expand (when given). A missing _Params
// section is reported (help context 219) and leaves no parameters.
void ReadDatabaseParams(TDatabase &database, const TCustomIniFile &ini, const QString &section,
                        const std::function<QString(const QString &)> &expand = {});

// Writes an access file of the link form.
void WriteAccessFileLink(const QString &fileName, const QString &applDbFile, const QString &docDbFile);
// Writes [SynchronizeDocDB] Source and SourceDate (now) into an access file.
void WriteSyncSourceToAccessFile(const QString &fileName, const QString &source);

// Ends editing of a query before a command works on it: mode 1 posts, mode 2
// cancels a pending edit or insert. True when the query is open and browsing.
bool PostOrCancelQuery(TQuery &query, int mode);
