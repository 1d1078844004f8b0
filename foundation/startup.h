#pragma once
// The program's start sequence up to the point where the main window takes
// over: program-wide values, folders, error log, the default locations of this
// machine and the embedded default databases (opened where they exist).
#include <QString>
#include <QStringList>
#include <memory>

class TDatabase;

struct TStartResult
{
    QStringList Lines;                        // what was done, in German, one step a line
    bool Ok = true;                           // false when a step failed
    std::unique_ptr<TDatabase> DocDatabase;   // open when it existed and could be opened
    std::unique_ptr<TDatabase> ApplDatabase;
    TStartResult();
    ~TStartResult();
    TStartResult(TStartResult &&) noexcept;
    TStartResult &operator=(TStartResult &&) noexcept;
};

// The default locations of this machine in the user's data folder:
// "Gemeinsam/" (common files), "Dokumente/DOCUMENT.DB" and "Anwendung/APPL.DB".
void SetDefaultLocations();

// Runs the start: values, folders, error log, default databases.
TStartResult RunStartSequence(const QString &programFile, const QString &version);
