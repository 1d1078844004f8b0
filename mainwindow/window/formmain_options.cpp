// The options command of the main window (formmain.h): the dialog made for
// one showing, tied to the window by its hooks; afterwards the window
// follows the stored settings.
#include "mainwindow/window/formmain.h"
#include "mainwindow/dialogs/options/optionsform.h"
#include "mainwindow/common/optionen.h"
#include "bars/barmanager.h"
#include "bars/baritem.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/widgets/action.h"

#include <QHash>

void TFormMain::ShowOptionsDialog(const QString &pageName, bool showTree)
{
    TFormOptions dialog(m_dm, this);
    dialog.OnApplyToWindow = [this] {
        UpdateGridOptions();
        ApplyAdminSecure();
        SetNavigatorFirstNode();
    };
    dialog.OnSaveSettings = [this] { SaveSettings(CurrentUserSettings()); };
    dialog.OnAdminLogin = [this] { ActAdminLoginExecute(false); };
    dialog.OnApplyAdminSecure = [this] { ApplyAdminSecure(); };
    dialog.OnListActions = [this] {
        QHash<const TAction *, QString> names;
        for (const QString &name : ActionNames())
            names.insert(Action(name), name);
        QList<QPair<QString, QString>> lines;
        const TuxBarManager *bars = BarManager();
        if (!bars)
            return lines;
        for (int i = 0; i < bars->GetItemCount(); ++i) {
            const TuxBarItem *item = bars->GetItem(i);
            if (!item || !item->Action())
                continue;
            QString line;
            const int category = item->Category();
            if (category >= 0 && category < bars->Categories().Count())
                line = bars->Categories()[category] + u'.';
            line += QString(item->Caption()).remove(u'&');
            lines.append({line, names.value(item->Action())});
        }
        return lines;
    };
    if (!pageName.isEmpty())
        dialog.SelectPage(pageName);
    dialog.ShowCategoryTree = showTree;
    ShowModal(dialog);
    ApplyGridStyle();
    ApplyOptions();
}

void TFormMain::bindOptionsActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActAdminPreferences", [this] {
        if (m_dm.DokSQL.Active())
            ShowOptionsDialog(QString(), true);
        else
            ShowOptionsDialog(QStringLiteral("Database"), false);
    });
}
