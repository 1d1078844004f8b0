// The CAD integration of the window: a set-up run from its menu entry writes
// the types and puts the CAD's menu on the menu bar, once; the new-drawing
// commands make a document of the CAD type.
#include "mainwindowtest.h"
#include "mainwindow/window/cadscanpart.h"
#include "bars/bar.h"
#include "bars/barmanager.h"
#include "bars/baritem.h"
#include "bars/itemlinks.h"
#include "bars/subitems.h"
#include "capture/dialogs/cad/megasetup.h"
#include "foundation/base/config.h"
#include "platform/db/field.h"
#include "platform/widgets/action.h"
#include "tests/qstringprinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>

namespace {

class CadSetupWindow : public MainWindowTest
{
protected:
    // The captions of the menu bar's menus, left to right.
    QStringList barMenus()
    {
        QStringList captions;
        TuxBarItemLinks *links = window().BarManager()->MainMenuBar()->ItemLinks();
        for (int i = 0; i < links->Count(); ++i)
            captions << links->GetItem(i)->Item()->Caption();
        return captions;
    }
    // The captions of a menu's entries.
    QStringList entries(const QString &menu)
    {
        QStringList captions;
        auto *sub = dynamic_cast<TuxBarSubItem *>(window().MainMenu(menu));
        if (!sub)
            return captions;
        for (int i = 0; i < sub->ItemLinks()->Count(); ++i)
            captions << sub->ItemLinks()->GetItem(i)->Item()->Caption();
        return captions;
    }
    QString program(const QString &relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

} // namespace

TEST_F(CadSetupWindow, TheMegaCadSetUpWritesTheTypesAndShowsItsMenuOnce)
{
    const bool saved = Cfg.MegaCAD;
    const auto restore = qScopeGuard([&] { Cfg.MegaCAD = saved; });
    Cfg.MegaCAD = false;
    start();
    EXPECT_FALSE(barMenus().contains(QStringLiteral("&MegaCAD")));
    EXPECT_EQ(entries(QStringLiteral("MainMenuMegaCAD")),
              (QStringList{QStringLiteral("Neue &Zeichnung..."), QStringLiteral("Neues &Makro..."),
                           QStringLiteral("benutzerdefinierte Befehle"), QStringLiteral("Importieren"),
                           QStringLiteral("Exportieren..."), QStringLiteral("MegaCAD"), QStringLiteral("MegaCAD &einrichten..."),
                           QStringLiteral("Plotprogramm"), QStringLiteral("Konvertierer"), QStringLiteral("Version wählen...")}));
    const QString megacad = program(QStringLiteral("mcad/megacad"));
    program(QStringLiteral("mcad/plot/wplot32.exe"));
    program(QStringLiteral("mcad/dwg/wdwg32.exe"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("mcad/prt")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("mcad/mac")));
    bool shown = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormMegaCAD *>(r.dialog);
        if (!form)
            return int(mrCancel);
        shown = true;
        form->FormShow();
        form->EditApplExe->setText(megacad);
        form->UpdateProgramDefaults();
        form->ShowPage(QStringLiteral("DocPath"));
        form->DdeIdentifier = QStringLiteral("MegaCAD_3D");
        form->BtnOKClick();
        return form->result();
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActMegaCadExecuteAssist")));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Cfg.MegaCAD);
    EXPECT_EQ(barMenus().count(QStringLiteral("&MegaCAD")), 1);
    EXPECT_EQ(barMenus().last(), QStringLiteral("&MegaCAD"));
    window().CadScan().AddMainMenuSubItem(QStringLiteral("MainMenuMegaCAD"));
    EXPECT_EQ(barMenus().count(QStringLiteral("&MegaCAD")), 1);
    dm().ApplTable.Refresh();
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("MegaCAD Zeichnung"))));
    EXPECT_EQ(dm().ApplTable.fieldText(QStringLiteral("NEW_DDEAPPLICATION")), QStringLiteral("MegaCAD_3D"));
    EXPECT_EQ(dm().ApplTable.fieldText(QStringLiteral("APPLEXE")), megacad);
}

TEST_F(CadSetupWindow, ANewDrawingGetsTheCadType)
{
    const bool saved = Cfg.MegaCAD;
    const auto restore = qScopeGuard([&] { Cfg.MegaCAD = saved; });
    Cfg.MegaCAD = true;
    start();
    dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPL (APPLNAME, APPLINTERN, DOCTYPE, FILEEXT, EXECUTEMODE) "
                                             "VALUES ('Meine Makros', 'megacad mac', 'D', 'mac', 'OsDefault')"));
    dm().ApplTable.Refresh();
    EXPECT_EQ(barMenus().count(QStringLiteral("&MegaCAD")), 1) << "set up before the start";
    QString typeInEditor;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        if (!r.dialog)
            return int(mrCancel);
        typeInEditor = dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->AsString();
        return int(mrCancel);
    });
    window().UpdateActions();
    ASSERT_TRUE(window().Action(QStringLiteral("ActMegaCadNewMacro"))->Enabled());
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActMegaCadNewMacro")));
    EXPECT_EQ(typeInEditor, QStringLiteral("Meine Makros"));
    EXPECT_NE(dm().DokSQL.State(), dsInsert) << "cancelled: no new row stays";
}
