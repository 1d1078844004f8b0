// The window's SQL tools: "S&QL-Abfrage..." opens the query window on the
// current search, "&Menü belegen..." the editor of the saved-query list
// (both foundation/dialogs/admin/), and the test mode shows the monitor, which the
// window fills after each search.
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/aboutform.h"
#include "mainwindow/window/searchsql.h"
#include "foundation/dialogs/admin/menuedit.h"
#include "foundation/dialogs/admin/sqlabfrage.h"
#include "foundation/dialogs/admin/sqlmoni.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/exception.h"
#include "platform/widgets/action.h"

#include <memory>

void TFormMain::bindSqlToolActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActSearchDefineSQL", [this] {
        if (m_dm.DokSQL.Active() && !PostOrCancelQuery(m_dm.DokSQL, 1))
            return;
        // The WHERE line of the search panel, without the panel's search
        // taking the place of the current one.
        TAction *all = Action(QStringLiteral("ActSearchAll"));
        TAction *current = Action(QStringLiteral("ActSearchCurrent"));
        const bool allChecked = all && all->Checked();
        const bool currentChecked = current && current->Checked();
        const QString where = BuildSearchWhere();
        if (all)
            all->SetChecked(allChecked);
        if (current)
            current->SetChecked(currentChecked);
        showSqlQueryWindow(DocumentQueryLines(where));
    });
    on("ActSearchSQLSetMenu", [this] {
        TMenuEditForm form(m_dm.LocateDescriptionFile(QStringLiteral("sqlmnu.itm")), this);
        if (ShowModal(form) == QDialog::Accepted)
            LoadSqlMenu();
    });
}

bool TFormMain::showSqlQueryWindow(const QStringList &lines)
{
    auto form = std::make_unique<TSQLAbfrageForm>(this);
    form->SetLines(lines);
    form->RunQuery = [this](const QStringList &sql, int mode, bool expand, const QString &title) {
        return runQueryWindowSql(sql, mode, expand, title);
    };
    form->CurrentSql = [this] { return m_dm.DokSQL.SQL; };
    form->ShowAbout = [this] {
        TAboutForm about(this);
        ShowModal(about);
    };
    return ShowModal(*form) == QDialog::Accepted;
}

int TFormMain::runQueryWindowSql(const QStringList &lines, int mode, bool expand, const QString &title)
{
    repaint();
    if (TAction *a = Action(QStringLiteral("ActSearchAll")))
        a->SetChecked(false);
    if (TAction *a = Action(QStringLiteral("ActSearchCurrent")))
        a->SetChecked(false);
    m_tableTitle = QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: ") + title;
    int rowsChanged = -1;
    try {
        rowsChanged = RunDocQuery(lines, mode, expand);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        // A statement the database refuses leaves the documents shown before.
        if (!m_dm.DokSQL.Active() && !m_dm.PrevDocSql.toQStringList().isEmpty()) {
            try {
                RunDocQuery(m_dm.PrevDocSql.toQStringList(), 1, false);
            } catch (const Exception &again) {
                writeErrorLogQuietly(again.message());
            }
        }
    }
    UpdateTableCaption();
    return rowsChanged;
}

void TFormMain::showSqlMonitor(bool on)
{
    if (!on) {
        if (m_sqlMoni)
            m_sqlMoni->close();
        return;
    }
    if (!m_sqlMoni)
        m_sqlMoni = new TSQLMoniForm(m_dm, this);
    m_sqlMoni->show();
    updateSqlMonitor();
}

void TFormMain::updateSqlMonitor()
{
    if (!TestMode || !m_sqlMoni)
        return;
    m_sqlMoni->ShowSearch(m_searchCount, m_dm.DokSQL.SQL, m_dm.DokSQL.RequestLive);
}
