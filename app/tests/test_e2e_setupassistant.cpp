// A new installation set up as a user does it on a real X server: the first
// start in a fresh home shows the set-up assistant with every part ticked;
// each page is passed with "Weiter" (Enter), the desktop's word processor of
// the home becomes a document type, "Fertigstellen" closes it. What the
// program wrote is read back by other programs: admin.ini by Python's
// configparser, the document type by sqlite3, the association of access
// files by xdg-mime. The second start shows no assistant. Pictures of every
// page stay in screenshots/.
#include "app/tests/e2e.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString assistantPng(const QString &name)
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir + QStringLiteral("/e2e_setup_%1.png").arg(name);
}

bool writeHomeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A tool run in the program's home, as the user's desktop would run it.
QString runInHome(const e2e::ProgramUnderTest &program, const QString &tool, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), program.home());
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP"})
        env.remove(QString::fromLatin1(var));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAll()).trimmed();
}

} // namespace

TEST(EndToEnd, TheFirstStartSetsTheInstallationUpThroughTheAssistant)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    // The home's desktop: a word processor for ".doc" files with a template
    // in the templates folder, and a documents folder of its own name.
    const QString writer = program.homeFile(QStringLiteral("bin/schreiber"));
    ASSERT_TRUE(writeHomeFile(writer, "#!/bin/sh\nexit 0\n"));
    QFile(writer).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(writeHomeFile(program.homeFile(QStringLiteral(".local/share/applications/qv-schreiber.desktop")),
                              "[Desktop Entry]\nType=Application\nName=Schreiber\nExec=" + QFile::encodeName(writer)
                                  + " --neu %f\nMimeType=application/msword;\n"));
    ASSERT_TRUE(writeHomeFile(program.homeFile(QStringLiteral(".config/mimeapps.list")),
                              "[Default Applications]\napplication/msword=qv-schreiber.desktop\n"));
    ASSERT_TRUE(writeHomeFile(program.homeFile(QStringLiteral("Templates/Leer.doc")), "Vorlage\n"));
    const QString documents = program.homeFile(QStringLiteral("Eigene Dokumente"));
    QDir().mkpath(documents);
    ASSERT_TRUE(writeHomeFile(program.homeFile(QStringLiteral(".config/user-dirs.dirs")),
                              "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"\n"));

    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForWindow(QStringLiteral("Quarvo")).isEmpty()) << qPrintable(program.output());
    const QString assistant = program.waitForWindow(QStringLiteral("Einrichtungsassistent"));
    ASSERT_FALSE(assistant.isEmpty()) << qPrintable(program.output());
    // The help of each page comes up beside the assistant: the keys go to the assistant.
    const auto activate = [&] {
        x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), assistant});
        return !program.waitForActiveWindow(QStringLiteral("Einrichtungsassistent"), 10000).isEmpty();
    };
    const auto page = [&](const QString &title, const QString &picture, bool withHelp) {
        // On a machine busy with other tests a page or its help can take
        // long to come: keys sent before would go to the help window.
        EXPECT_FALSE(program.waitForWindow(title).isEmpty())
            << qPrintable(title) << ", windows: " << program.windows().size() << ", active: " << qPrintable(program.activeWindowTitle());
        if (withHelp) {
            EXPECT_FALSE(program.waitForWindow(QStringLiteral("Hilfe")).isEmpty()) << qPrintable(title);
        }
        EXPECT_TRUE(activate());
        EXPECT_TRUE(program.settledScreenshot(assistantPng(picture), assistant));
        EXPECT_TRUE(activate());
    };
    page(QStringLiteral("Einrichtungsassistent"), QStringLiteral("1_start"), false);
    const struct { const char *title, *picture; } pages[] = {
        {"Einrichtungsassistent: Dokument-Einstellungen", "2_document"},
        {"Einrichtungsassistent: Anwendungsprogramme einrichten", "3_programs"},
        {"Einrichtungsassistent: Datenbank-Einstellungen", "4_database"},
        {"Einrichtungsassistent: Sicherheit und Administration", "5_security"},
        {"Einrichtungsassistent: Sicherheit und Administration", "6_user"},
        {"Einrichtungsassistent: Verknüpfungen", "7_links"},
    };
    for (const auto &p : pages) {
        if (qstrcmp(p.picture, "3_programs") == 0) {
            // On the document page the folder has the keys: the pattern below it gets another one.
            program.keys(QStringLiteral("Tab ctrl+a"));
            program.type(QStringLiteral("{Doc:Number}_{Doc:DocID}"));
        }
        ASSERT_TRUE(program.keys(QStringLiteral("Return")));
        if (qstrcmp(p.picture, "4_database") == 0) {
            // Leaving the program page offers a mail type: yes.
            const QString question = program.waitForActiveWindow(QStringLiteral("Bestätigen"), 20000);
            EXPECT_FALSE(question.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
            EXPECT_TRUE(program.settledScreenshot(assistantPng(QStringLiteral("3_mail_question")), question));
            program.keys(QStringLiteral("Return"));
            EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Bestätigen")));
            EXPECT_TRUE(activate());
        }
        if (qstrcmp(p.picture, "6_user") == 0)
            e2e::waitUntil([] { return false; }, 500);   // the title stays: wait for the page
        page(QString::fromUtf8(p.title), QLatin1String(p.picture), true);
    }
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    page(QStringLiteral("Einrichtungsassistent"), QStringLiteral("8_end"), false);
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));   // Fertigstellen
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Einrichtungsassistent"))) << "active: " << qPrintable(program.activeWindowTitle());

    // The first start goes on with its help page, then the main window.
    const QString help = program.waitForWindow(QStringLiteral("Hilfe - Erste Schritte"), 30000);
    ASSERT_FALSE(help.isEmpty()) << qPrintable(program.output());
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), help, QStringLiteral("key"),
                                      QStringLiteral("alt+F4")});
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Hilfe - Erste Schritte")));
    const QString main = program.waitForMainWindow(false, 20000);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());

    // The new type is offered for a new document.
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+n")));
    const QString record = program.waitForActiveWindow(QStringLiteral("Neues Dokument"));
    ASSERT_FALSE(record.isEmpty()) << qPrintable(program.output());
    program.click(record, 218, 22);
    EXPECT_TRUE(program.waitForPopup(true));
    EXPECT_TRUE(program.settledScreenshot(assistantPng(QStringLiteral("9_new_document_types"))));
    program.keys(QStringLiteral("Escape"));
    program.waitForPopup(false);
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Neues Dokument")));
    ASSERT_FALSE(program.waitForMainWindow(false, 20000).isEmpty());
    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());

    // admin.ini as Python reads it: the pages' values.
    const QString adminIni = e2e::findFile(program.home(), QStringLiteral("admin.ini"));
    ASSERT_FALSE(adminIni.isEmpty());
    const QString python = runInHome(
        program, QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import configparser,sys\n"
                        "c=configparser.ConfigParser(interpolation=None)\n"
                        "c.read(sys.argv[1],encoding='utf-8')\n"
                        "for s,k in [('Document','DefaultFilePath'),('Document','DefaultFileName'),('Install','FirstClient'),"
                        "('DataBase','LoadAllRecords'),('Secure','OnlyWinUser'),('Secure','HideSQL')]:\n"
                        "  print(s+'.'+k+'='+c.get(s,k,fallback='(fehlt)'))\n"),
         adminIni});
    EXPECT_TRUE(python.contains(QStringLiteral("Document.DefaultFilePath=") + documents + u'/')) << qPrintable(python);
    EXPECT_TRUE(python.contains(QStringLiteral("Document.DefaultFileName={Doc:Number}_{Doc:DocID}\n"))) << qPrintable(python);
    EXPECT_TRUE(python.contains(QStringLiteral("Install.FirstClient=0"))) << qPrintable(python);
    EXPECT_TRUE(python.contains(QStringLiteral("DataBase.LoadAllRecords=1"))) << qPrintable(python);
    EXPECT_TRUE(python.contains(QStringLiteral("Secure.OnlyWinUser=1"))) << qPrintable(python);
    EXPECT_TRUE(python.contains(QStringLiteral("Secure.HideSQL=0"))) << qPrintable(python);

    // The word processor became a document type with its commands; the mail type came along.
    const QString database = e2e::findFile(program.home(), QStringLiteral("APPL.DB"));
    ASSERT_FALSE(database.isEmpty());
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT DOCTYPE, FILEEXT, OPEN_APPLEXE, OPEN_PARAM, SHELLNEWVALUE FROM APPL "
                                                   "WHERE lower(FILEEXT) = 'doc'")),
              QStringLiteral("D|doc|") + writer + QStringLiteral("|--neu %1|FileName"));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT FILEEXT FROM APPLEXT WHERE lower(FILEEXT) = 'rtf'")), QStringLiteral("rtf"));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'M'")), QStringLiteral("eMail"));

    // Access files open with the program, as the desktop's own tools say.
    EXPECT_EQ(runInHome(program, QStringLiteral("xdg-mime"),
                        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-quarvopro")}),
              QStringLiteral("quarvopro.desktop"));
    const QString entry = program.homeFile(QStringLiteral(".local/share/applications/quarvopro.desktop"));
    EXPECT_TRUE(runInHome(program, QStringLiteral("cat"), {entry}).contains(QStringLiteral("Exec=") + QStringLiteral(QV_PROGRAM)));
    // The automatic start was not ticked.
    EXPECT_FALSE(QFile::exists(program.homeFile(QStringLiteral(".config/autostart/quarvo.desktop"))));

    // The second start shows no assistant.
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(false).isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.waitForWindow(QStringLiteral("Einrichtungsassistent"), 3000).isEmpty());
    ASSERT_TRUE(program.quit());
}
