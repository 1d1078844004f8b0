#pragma once
// The program's start sequence up to the point where the data module takes
// over: program-wide values, folders, the error log and the default locations
// of this machine. Opening (and on a first start creating) the databases is
// the data module's part (TDModul::OpenStartDatabases).
#include <QString>
#include <QStringList>

struct TStartResult
{
    QStringList Lines;   // what was done, in German, one step a line
    bool Ok = true;      // false when a step failed
};

// The default locations of this machine in the user's data folder:
// "Gemeinsam/" (common files), "Dokumente/DOCUMENT.DB" and "Anwendung/APPL.DB".
void SetDefaultLocations();

// The full-text index's lists ("stopword.lst", "ftiext.lst") put into a
// common files folder that has none: copied from the folder the lists came
// from (when given and it has them), else the shipped ones, written with the
// rights the umask (and a shared folder) gives. A list the folder has is never
// replaced. One German line per list provided or failed.
QStringList ProvideFullTextLists(const QString &folder, const QString &from = QString());

// Runs the start: values, folders, error log; CurrCfg points at the default
// databases.
TStartResult RunStartSequence(const QString &programFile, const QString &version);
