#pragma once
// The database tools, a part of the main window: the maintenance dialog, the
// database properties, the field dialog over the columns of DOCUMENT and the
// conversions of older databases; "S&QL-Abfrage..." and the editor of the
// saved queries, the test mode's SQL monitor; the check of the documents'
// files and the change of their folders; the new-database wizard;
// "S&ynchronisieren..." and the synchronisation a "SYNCHRONIZE=<access file>"
// argument starts. The window makes it and registers its commands through it.
#include "mainwindow/window/commandtable.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDModul;
class TFormMain;
class TSQLMoniForm;

class TDatabaseToolsPart
{
public:
    explicit TDatabaseToolsPart(TFormMain &window);
    ~TDatabaseToolsPart();
    TDatabaseToolsPart(const TDatabaseToolsPart &) = delete;
    TDatabaseToolsPart &operator=(const TDatabaseToolsPart &) = delete;

    void ActFileDBFieldsExecute();
    void ActFileDbRepairExecute();
    void ActFileDbPropertiesExecute();
    // The SQL query window on the search panel's WHERE line.
    void ActSearchDefineSQLExecute();
    // The editor of the saved queries of "Ab&fragen".
    void ActSearchSQLSetMenuExecute();
    void ActFileDbCheckFilesExecute();
    void ActFileDbChangeFilePathExecute();
    void ActFileDBNewExecute();
    void ActFileDbMatchExecute();
    // The data module's conversions of an older document or application database.
    int ConvertOlderDocumentDatabase();
    void ConvertOlderApplDatabase();
    // The SQL query window preset with lines, modal; true when it closed with OK.
    bool ShowSqlQueryWindow(const QStringList &lines);
    // A query of that window run as the window's search (mode, expand and
    // the result as TAdminToolsHost::RunQuery); errors are shown here.
    int RunQueryWindowSql(const QStringList &lines, int mode, bool expand, const QString &title);
    // The test-mode monitor shown or closed; brought up to date after each search.
    void ShowSqlMonitor(bool on);
    void UpdateSqlMonitor();
    TSQLMoniForm *SqlMonitorForm() const { return m_sqlMoni; }
    // Synchronizes with each access file given as "SYNCHRONIZE=<file>" (any
    // letter case), in argument order.
    void SynchronizeFromArguments(const QStringList &arguments);
    std::function<void(const QString &accessFile)> SynchronizeFromCommandLine;

private:
    void synchronizeFromCommandLine(const QString &accessFile);

    TFormMain &m_window;
    TDModul &m_dm;
    TSQLMoniForm *m_sqlMoni = nullptr;   // a child of the window
};
