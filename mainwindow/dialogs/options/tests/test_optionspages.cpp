// Every page of the options dialog at its size: each control lies within
// its page (nothing cut off), and a picture of each page is kept for the
// README (<build>/mainwindow/dialogs/options/screenshots/options-<page>.png).
#include "optionsfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

class OptionsPages : public OptionsTest
{
};
INSTANTIATE_TEST_SUITE_P(Standard, OptionsPages, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

TEST_P(OptionsPages, EveryPageShowsAllItsControlsWithinItself)
{
    const QString watched = folder() + QStringLiteral("Eingang/");
    for (const char *sub : {"Rechnungen/2025", "Rechnungen/2026", "Lieferscheine", "Post"})
        QDir().mkpath(watched + QLatin1String(sub));
    AdminCfg.Watch = true;
    AdminCfg.PathPersonal = false;
    AdminCfg.Path = watched;
    AdminCfg.DirWatchDirList.Assign({watched + QStringLiteral("Rechnungen/2026/")});
    AdminCfg.ImportDefaultFields.Assign({QStringLiteral("PROJECT={Source:DirPart,-1,-1}")});
    dm().UserList = QByteArray("Anna\r\nBernd\r\n");
    TOptionsTestHost window;
    window.actions = {{QStringLiteral("Datei.Beenden"), QStringLiteral("ActFileExit")},
                      {QStringLiteral("Ansicht.Tabelle"), QStringLiteral("ActViewGridNormal")}};
    const TOptionsHostScope installed(window);
    TFormOptions &d = showDialog();
    d.AddDeveloperNode();
    for (int i = 0; i < d.NotebookOpt->count(); ++i) {
        const QString name = d.NotebookOpt->widget(i)->objectName();
        SCOPED_TRACE(name.toStdString());
        d.SelectPage(name);
        ASSERT_EQ(d.ActivePageName(), name);
        if (name == QLatin1String("DirWatchNT"))
            d.TreeViewWatchedPath->topLevelItem(0)->child(2)->setExpanded(true);   // Rechnungen
        QWidget *page = d.NotebookOpt->currentWidget();
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(page) || w->parentWidget() != page)
                continue;
            const QRect r = w->geometry();
            EXPECT_TRUE(page->rect().contains(r)) << w->objectName().toStdString() << " "
                                                  << w->metaObject()->className();
            EXPECT_GT(r.width(), 0);
        }
        saveScreenshot(d, QStringLiteral("options-") + name);
    }
}

} // namespace
