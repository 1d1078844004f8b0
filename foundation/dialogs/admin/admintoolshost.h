#pragma once
// What the database tools ask of the main window: TAdminToolsHost,
// implemented by the window and installed while it lives
// (TAdminToolsHostScope). Without one the SQL query window runs nothing and
// has no current search and no about box, and the path change offers no
// administrator login.
#include "platform/runtime/hostscope.h"
#include <QStringList>

class QWidget;

class TAdminToolsHost
{
public:
    virtual ~TAdminToolsHost() = default;
    // Runs a query of the SQL query window as the window's search: mode 0
    // decides by the text (a SELECT opens, anything else executes), mode 1
    // opens; expand tells whether placeholders are expanded; title is the
    // file name. The window reports errors itself. Gives the count of rows an
    // executed statement changed, -1 when rows were opened or the statement
    // failed.
    virtual int RunQuery(const QStringList &lines, int mode, bool expand, const QString &title) = 0;
    // The SQL of the window's current search ("&Aktuelle Abfrage").
    virtual QStringList CurrentSql() = 0;
    // The program's about box ("&Info").
    virtual void ShowAboutBox(QWidget *parent) = 0;
    // The administrator login command (asks, or offers to leave the mode).
    virtual void AdminLogin() = 0;
};
using TAdminToolsHostScope = THostScope<TAdminToolsHost>;
