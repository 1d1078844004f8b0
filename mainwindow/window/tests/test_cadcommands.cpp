// The CAD commands of the document menu: the CAD program, its plot program
// and its converter start through the commands of the CAD document types, in
// the right folder; a missing type, command or program is said.
#include "mainwindowtest.h"
#include "foundation/base/config.h"
#include "platform/db/field.h"
#include "platform/widgets/action.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

namespace {

class CadCommands : public MainWindowTest
{
protected:
    // An executable script in a folder of its own (with a blank in its name)
    // that records its name, the folder it runs in and its arguments.
    QString cadProgram(const QString &folder, const QString &name)
    {
        const QString dir = m_dir.filePath(folder);
        EXPECT_TRUE(QDir().mkpath(dir));
        const QString path = dir + u'/' + name;
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s|%s|%s\\n' '" + name.toUtf8() + "' \"$(pwd -P)\" \"$*\" >> \""
                     + QFile::encodeName(m_dir.filePath(QStringLiteral("opened.txt"))) + "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // A document type with an internal name and commands (name, program list).
    void addType(const QString &name, const QString &internal, const QList<QPair<QString, QString>> &commands)
    {
        TDatabase &db = dm().DatabaseAppl;
        db.execute(QStringLiteral("INSERT INTO APPL (APPLNAME, APPLINTERN, DOCTYPE, EXECUTEMODE, DOCPREVIEW) VALUES ('%1', '%2', 'D', 'OsDefault', 'K')")
                       .arg(name, internal));
        for (const auto &c : commands)
            db.execute(QStringLiteral("INSERT INTO APPLCMD (APPLNAME, COMMANDNAME, VISIBLE, CMD_APPLEXE) VALUES ('%1', '%2', 'F', '%3')")
                           .arg(name, c.first, c.second));
        dm().ApplTable.Refresh();
        dm().ApplCmdTable.Refresh();
    }
    QString currentTypeName() { return dm().ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString(); }
    static QString canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }
};

struct CurrentFolderKept
{
    QString folder = QDir::currentPath();
    ~CurrentFolderKept() { QDir::setCurrent(folder); }
};

} // namespace

TEST_F(CadCommands, EachCommandStartsItsProgramInItsFolderAndLeavesOursAlone)
{
    CurrentFolderKept ours;
    start();
    const bool autoCad = Cfg.AutoCAD;
    const auto restore = qScopeGuard([&] { Cfg.AutoCAD = autoCad; });
    Cfg.AutoCAD = true;
    const QString acad = cadProgram(QStringLiteral("Auto CAD"), QStringLiteral("acad"));
    const QString megacad = cadProgram(QStringLiteral("Mega CAD"), QStringLiteral("megacad"));
    const QString plot = cadProgram(QStringLiteral("Mega CAD/Plot Programm"), QStringLiteral("plot"));
    const QString converter = cadProgram(QStringLiteral("Mega CAD/Konverter"), QStringLiteral("konverter"));
    // Internal names and command names are found whatever their case; of a
    // list of programs (names with blanks quoted) the first that is there runs.
    addType(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("autocad.drawing"),
            {{QStringLiteral("ExecuteCad"), acad}});
    addType(QStringLiteral("MegaCAD-Zeichnung"), QStringLiteral("MegaCAD Prt"),
            {{QStringLiteral("executecad"), megacad},
             {QStringLiteral("ExecutePlot"), QStringLiteral("/nicht/da/plot,\"") + plot + u'"'},
             {QStringLiteral("EXECUTECONVERTER"), converter}});
    selectDocs({docIds().first()});
    window().Documents().UpdateCurrentDocInfo();
    const QString documentType = currentTypeName();
    ASSERT_FALSE(documentType.isEmpty());

    const struct
    {
        const char *command, *program;
        QString folder;
    } cases[] = {
        {"ActAutoCadExecuteCadPrg", "acad", ours.folder},
        {"ActMegaCadExecuteCadPrg", "megacad", ours.folder},
        {"ActMegaCadExecutePlotPrg", "plot", QFileInfo(plot).absolutePath()},
        {"ActMegaCadExecuteConverter", "konverter", QFileInfo(converter).absolutePath()},
    };
    int runs = 0;
    for (const auto &c : cases) {
        ASSERT_TRUE(window().ExecuteAction(QLatin1String(c.command))) << c.command;
        const QStringList ran = openedAfter(++runs);
        ASSERT_EQ(ran.size(), runs) << c.command;
        const QStringList parts = ran.last().split(u'|');
        ASSERT_EQ(parts.size(), 3) << qPrintable(ran.last());
        EXPECT_EQ(parts.at(0), QLatin1String(c.program)) << c.command;
        EXPECT_EQ(parts.at(1), canonical(c.folder)) << c.command;
        EXPECT_EQ(parts.at(2), QString()) << c.command;
        EXPECT_EQ(QDir::currentPath(), ours.folder) << c.command;
        EXPECT_EQ(currentTypeName(), documentType) << c.command << ": the type table stays on the document's type";
    }
    EXPECT_TRUE(m_dialogs->texts().isEmpty()) << qPrintable(m_dialogs->texts().join(u'\n'));

    // AutoCAD starts only once it is set up.
    Cfg.AutoCAD = false;
    EXPECT_FALSE(window().ExecuteAction(QStringLiteral("ActAutoCadExecuteCadPrg")));
    EXPECT_TRUE(window().ExecuteAction(QStringLiteral("ActMegaCadExecuteCadPrg")));
    EXPECT_EQ(openedAfter(runs + 1).size(), runs + 1);
}

TEST_F(CadCommands, AMissingTypeOrCommandOffersTheSetUpAndAMissingProgramIsNamed)
{
    CurrentFolderKept ours;
    start();
    selectDocs({docIds().first()});
    window().Documents().UpdateCurrentDocInfo();
    const QString documentType = currentTypeName();
    const QString notFound = QStringLiteral("Dokumenttyp MegaCAD Prt nicht gefunden.\rSoll jetzt der Assistenten für "
                                            "die CAD-Einrichtung gestartet werden?");
    const auto run = [&](const char *command, std::initializer_list<int> answers) {
        const qsizetype before = m_dialogs->texts().size();
        for (int a : answers)
            m_dialogs->answer(a);
        EXPECT_TRUE(window().ExecuteAction(QLatin1String(command))) << command;
        EXPECT_EQ(QDir::currentPath(), ours.folder) << command;
        EXPECT_EQ(currentTypeName(), documentType) << command;
        return m_dialogs->texts().mid(before);
    };

    // No MegaCAD type: the set-up is offered; Yes shows its wizard (cancelled here).
    EXPECT_EQ(run("ActMegaCadExecutePlotPrg", {mrYes, mrCancel}), QStringList({notFound, QString()}));
    EXPECT_EQ(m_dialogs->requests().last().caption, QStringLiteral("MegaCAD-Einrichtung"));
    EXPECT_EQ(run("ActMegaCadExecuteConverter", {mrNo}), QStringList{notFound});

    // The type without the command asks the same.
    const QString megacad = cadProgram(QStringLiteral("Mega CAD"), QStringLiteral("megacad"));
    addType(QStringLiteral("MegaCAD-Zeichnung"), QStringLiteral("MegaCAD Prt"),
            {{QStringLiteral("ExecuteCad"), megacad},
             {QStringLiteral("ExecutePlot"), QStringLiteral("/nicht/da/plot")},
             {QStringLiteral("ExecuteConverter"), QStringLiteral("/nicht/da/konv, /auch/nicht/konv")}});
    dm().DatabaseAppl.execute(QStringLiteral("DELETE FROM APPLCMD WHERE COMMANDNAME = 'ExecuteCad'"));
    dm().ApplCmdTable.Refresh();
    EXPECT_EQ(run("ActMegaCadExecuteCadPrg", {mrNo}), QStringList{notFound});

    // A configured program that is not there is named; of a list, the list.
    EXPECT_EQ(run("ActMegaCadExecutePlotPrg", {mrOk}), QStringList{QStringLiteral("Anwendung nicht vorhanden: /nicht/da/plot")});
    EXPECT_EQ(run("ActMegaCadExecuteConverter", {mrOk}),
              QStringList{QStringLiteral("Anwendung nicht vorhanden: /nicht/da/konv, /auch/nicht/konv")});

    // With the CAD set-up filled in, Yes starts it.
    const bool autoCad = Cfg.AutoCAD;
    const auto restore = qScopeGuard([&] { Cfg.AutoCAD = autoCad; });
    Cfg.AutoCAD = true;
    EXPECT_EQ(run("ActAutoCadExecuteCadPrg", {mrYes, mrCancel}),
              QStringList({QStringLiteral("Dokumenttyp AutoCAD.Drawing nicht gefunden.\rSoll jetzt der Assistenten für "
                                          "die CAD-Einrichtung gestartet werden?"),
                           QString()}));
    EXPECT_EQ(m_dialogs->requests().last().caption, QStringLiteral("AutoCAD-Einrichtung"));

    // Choosing the version leaves the one the set-up chose: nothing is asked or started.
    EXPECT_EQ(run("ActMegaCadSelectVersion", {}), QStringList{});

    QThread::msleep(100);
    EXPECT_TRUE(opened().isEmpty()) << qPrintable(opened().join(u'\n'));
    EXPECT_EQ(m_dialogs->unexpected(), 0);
}

TEST_F(CadCommands, ExportFollowsTheMegaCadTypeAndImportTheSetUp)
{
    start();
    const bool megaCad = Cfg.MegaCAD;
    const auto restore = qScopeGuard([&] { Cfg.MegaCAD = megaCad; });
    addType(QStringLiteral("MegaCAD-Zeichnung"), QStringLiteral("megacad prt"), {});
    const int id = docIds().first();
    selectDocs({id});
    window().Documents().UpdateCurrentDocInfo();
    TAction *exportDrawing = window().Action(QStringLiteral("ActMegaCadExport"));
    TAction *importDrawing = window().Action(QStringLiteral("ActMegaCadImport"));
    Cfg.MegaCAD = false;
    window().UpdateActions();
    EXPECT_FALSE(exportDrawing->Enabled()) << "a document of another type";
    EXPECT_FALSE(importDrawing->Enabled()) << "MegaCAD not set up";

    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET APPLNAME = 'MegaCAD-Zeichnung' WHERE DOCID = %1").arg(id));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    selectDocs({id});
    window().Documents().UpdateCurrentDocInfo();
    Cfg.MegaCAD = true;
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActMegaCadOpenMenu")));
    EXPECT_TRUE(exportDrawing->Enabled());
    EXPECT_TRUE(importDrawing->Enabled());
    // Export sends the drawing to a file: its file is not there here, which is said.
    const qsizetype before = m_dialogs->texts().size();
    m_dialogs->answer(mrOk);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActMegaCadExport")));
    const QStringList said = m_dialogs->texts().mid(before);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("Datei \""))) << qPrintable(said.first());
    EXPECT_TRUE(said.first().endsWith(QStringLiteral("\" nicht vorhanden"))) << qPrintable(said.first());
}
