// Web capture: finding the browsers' pages and taking one over as a new
// internet-page document.
#include "mainwindow/window/webcapture.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/editpart.h"
#include "dbgrid/dbgrid.h"
#include "documents/handling/doccreation.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/shell/accessibility.h"
#include "platform/shell/x11input.h"

bool MatchBrowserWindowTitle(const QString &windowTitle, const QStringList &browserTitles, QString &pageTitle)
{
    for (qsizetype i = 0; i < browserTitles.size(); ++i) {
        const QString &browser = browserTitles.at(i);
        if (browser.isEmpty())
            continue;
        const qsizetype at = windowTitle.indexOf(browser);
        if (at < 0)
            continue;
        QString page;
        if (i == 3) {
            // "Opera - [<page>]": the text up to the closing bracket.
            page = windowTitle.mid(at + browser.size());
            const qsizetype close = page.lastIndexOf(u']');
            if (close >= 0)
                page.truncate(close);
        } else {
            page = windowTitle.left(at);
            if (page.size() >= 2 && page.at(page.size() - 2) == u'-')
                page.chop(2);
        }
        pageTitle = page.trimmed().left(MaxBrowserPageTitle).trimmed();
        return true;
    }
    return false;
}

bool IsBrowserAddress(const QString &text)
{
    const QString lower = text.toLower();
    if (lower.startsWith(QLatin1String("http")) || lower.startsWith(QLatin1String("ftp://"))
        || lower.startsWith(QLatin1String("file://")))
        return true;
    return !text.isEmpty() && FileExists(text);
}

QList<TBrowserPage> FindBrowserPages(bool all)
{
    QList<TBrowserPage> pages;
    const QStringList browsers = AdminCfg.BrowserTitleList.toQStringList();
    for (const shell::TopLevelWindow &window : shell::visibleTopLevelWindows()) {
        QString title;
        if (!MatchBrowserWindowTitle(window.Title, browsers, title))
            continue;
        const QImage icon = shell::windowIcon(window.Id, 16);
        for (const QString &text : shell::accessibleFieldTexts(window.ProcessId, window.Title, AdminCfg.BrowserEditClass))
            if (IsBrowserAddress(text))
                pages.append({title, text, icon});
        if (!all)
            break;   // the first browser window decides
    }
    return pages;
}

TWebCapturePart::TWebCapturePart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TWebCapturePart::~TWebCapturePart() = default;

void TWebCapturePart::ActDocNewCaptureURLExecute()
{
    const QList<TBrowserPage> pages = FindBrowserPages(false);
    for (const TBrowserPage &page : pages)
        CreateInternetPageDocument(page.Title, page.Address);
}

void TWebCapturePart::PopupBrowserNoURLClick()
{
    MessageDlg(QStringLiteral("Es wurde kein Browser-Fenster mit geöffneter Internetseite gefunden. Starten Sie Ihren "
                              "Web-Browser und öffnen Sie die Seite oder Datei, die Sie übernehmen möchten."),
               mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 1021);
}

void TWebCapturePart::CreateInternetPageDocument(const QString &title, const QString &address)
{
    TQuery &doc = m_dm.DokSQL;
    if (!PostOrCancelQuery(doc, 1))
        return;
    if (!m_dm.ApplTable.Active()
        || !m_dm.ApplTable.Locate(QStringLiteral("DOCTYPE"), Variant(QStringLiteral("W")), loCaseInsensitive)) {
        MessageDlg(QStringLiteral("Es ist kein Dokumenttyp für Internetseiten registriert.\r") + AdminCfg.ErrorMessage, mtError,
                   TMsgDlgButtons{mbOK}, 0);
        return;
    }
    const QString typeName = m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString();
    TStringList values;
    const auto set = [&values](const QString &name, const QString &value) {
        const int i = values.IndexOfName(name);
        if (i >= 0)
            values.Delete(i);
        values.Add(name + u'=' + value);
    };
    if (FileExists(DefaultValuesFilePath())) {
        const TMemIniFile defaults(DefaultValuesFilePath());
        for (const QString &line : defaults.ReadSectionValues(QStringLiteral("Default"))) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && eq + 1 < line.size())
                set(line.left(eq), line.mid(eq + 1));
        }
    }
    set(QStringLiteral("NAME"), title);
    set(QStringLiteral("PROJECT"), m_window.Search().GetSelectedProject());
    const TStringList presets = m_window.Edit().PastePresets();
    for (int i = 0; i < presets.Count(); ++i)
        set(presets.Names(i), presets.ValueFromIndex(i));
    set(QStringLiteral("FILENAME"), address);
    set(QStringLiteral("APPLNAME"), typeName);
    set(QStringLiteral("DOCTYPE"), QStringLiteral("W"));
    TakeOverDocument(m_dm, values, AdminCfg.ShowPropDlg, dmNew);
    m_window.Status().UpdateDocumentCount();
}
