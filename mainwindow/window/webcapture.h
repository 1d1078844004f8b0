#pragma once
// Web capture: the pages shown in web browsers' windows, found by the
// windows' titles (the browser titles of admin.ini) and their address fields
// (read over the accessibility bus), taken over as internet-page documents;
// TWebCapturePart, the part of the main window that does so.
#include "mainwindow/window/commandtable.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// A window title that contains one of the browser titles (the first of the
// list that is contained, case-sensitive) names a browser's page: the page
// title is the text before the browser title ("Angebot - Netscape" gives
// "Angebot"), for the fourth entry ("Opera - [") the text between it and the
// last "]"; trimmed, at most MaxBrowserPageTitle characters.
// False when the title contains none.
bool MatchBrowserWindowTitle(const QString &windowTitle, const QStringList &browserTitles, QString &pageTitle);
constexpr int MaxBrowserPageTitle = 249;

// A text of an address field counts as a page's address when it starts with
// "http", "ftp://" or "file://" (any case) or names an existing file.
bool IsBrowserAddress(const QString &text);

struct TBrowserPage
{
    QString Title;     // the page title
    QString Address;
    QImage Icon;       // 16 x 16, the browser window's icon (null when it has none)
};

// The browsers' pages, topmost window first: every address field of every
// browser window (all), or those of the first browser window only.
QList<TBrowserPage> FindBrowserPages(bool all);

class TDModul;
class TFormMain;
class TuxBarItem;

// The web-browser command of the main window and its drop-down of every
// browser page found when it opens.
class TWebCapturePart
{
public:
    explicit TWebCapturePart(TFormMain &window);
    ~TWebCapturePart();
    TWebCapturePart(const TWebCapturePart &) = delete;
    TWebCapturePart &operator=(const TWebCapturePart &) = delete;

    // The command and the drop-down of its button, once the bars are made.
    // The web-browser button's drop-down: one entry per browser page when it opens.
    void PrepareBrowserButton();
    // The page of the first browser window becomes a new document.
    void ActDocNewCaptureURLExecute();
    // The drop-down of the web-browser button lists every browser's page.
    void PopupBrowserURLPopup();
    // The entry of that list that says no browser was found explains it.
    void PopupBrowserNoURLClick();
    // A new internet-page document ("W") of the title and the address.
    void CreateInternetPageDocument(const QString &title, const QString &address);

private:
    TFormMain &m_window;
    TDModul &m_dm;
    QList<TuxBarItem *> m_browserItems;   // the pop-up's entries of its last opening, owned by the bar manager
};
