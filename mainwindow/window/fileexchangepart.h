#pragma once
// Documents carried in and out of the database, a part of the main window:
// the file menu's export into a file of a format, the printed overview, the
// field-caption files, the full-text update of changed files, the record
// import, the file search and the export dialog. The window makes it and
// registers its commands through it.
#include "mainwindow/window/commandtable.h"

#include <QString>

class TDModul;
class TFormMain;

class TFileExchangePart
{
public:
    explicit TFileExchangePart(TFormMain &window);
    ~TFileExchangePart();
    TFileExchangePart(const TFileExchangePart &) = delete;
    TFileExchangePart &operator=(const TFileExchangePart &) = delete;


    // The documents of the grid into a file of an export format (2 HTML, 3
    // XML, 4 Excel, 5 text with tabs, 6 text with commas); a name without
    // extension gets the format's. Gives the file written ("" other formats).
    QString ExportGridFile(int format, const QString &fileName, bool exportAll, bool openFile);
    // "Übersicht drucken": every document of the search as a table, printed.
    void ActFileDbExportHtmlExecute();
    // The export dialog, then a new document database, a table or a grid file.
    void ActFileDbExportExecute();
    // "Durchsuchen...": files of a type below a folder become documents.
    void ActFileDbSearchFilesExecute();
    // "Importieren...": another table's records appended under reserved numbers.
    void ActFileDbImportExecute();
    void ActFileDbCreateIniExecute();
    void ActFileDbFtiUpdateDocFilesExecute();

private:
    TFormMain &m_window;
    TDModul &m_dm;
};
