// The record editor as a user meets it on a real X server: Ctrl+N, a type
// from the list, a name and a file picked with "...", stored with OK and
// opened with the desktop's program for PDF files. What the program stored is
// read back with sqlite3 after it ended; pictures stay in screenshots/.
#include "app/tests/e2e.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString screenshotDir()
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

QString findFile(const QString &folder, const QString &name)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString path = it.next(); it.fileName() == name)
            return path;
    return QString();
}

QString sql(const QString &database, const QString &query)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), database, query});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(EndToEnd, ANewDocumentWithItsFileIsStoredAndOpened)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    // The recording opener: what the program opens is written down.
    QDir().mkpath(program.homeFile(QStringLiteral("bin")));
    const QString opener = program.homeFile(QStringLiteral("bin/xdg-open"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + QFile::encodeName(program.homeFile(QStringLiteral("opened.txt"))) + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    program.environment().insert(QStringLiteral("PATH"), program.homeFile(QStringLiteral("bin")) + u':'
                                                             + program.environment().value(QStringLiteral("PATH")));
    // PDF files open with it (the desktop's association of a fresh home).
    QDir().mkpath(program.homeFile(QStringLiteral(".local/share/applications")));
    QDir().mkpath(program.homeFile(QStringLiteral(".config")));
    QFile desktop(program.homeFile(QStringLiteral(".local/share/applications/recorder.desktop")));
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(opener)
                  + " %f\nMimeType=application/pdf;\n");
    desktop.close();
    QFile associations(program.homeFile(QStringLiteral(".config/mimeapps.list")));
    ASSERT_TRUE(associations.open(QIODevice::WriteOnly));
    associations.write("[Default Applications]\napplication/pdf=recorder.desktop\n");
    associations.close();
    const QString file = program.homeFile(QStringLiteral("Angebot.pdf"));
    QFile doc(file);
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("Angebot für Herrn Müller\n");
    doc.close();

    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());

    // Ctrl+N: the type from its list, the name, the file by "...", OK.
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+n")));
    const QString editor = program.waitForWindow(QStringLiteral("Neues Dokument"), 20000);
    ASSERT_FALSE(editor.isEmpty()) << qPrintable(program.output());
    program.click(editor, 218, 22);
    program.keys(QStringLiteral("Escape"));
    program.keys(QStringLiteral("Down Down"));   // "PDF-Dokument", the type of files
    program.click(editor, 218, 57);
    program.keys(QStringLiteral("ctrl+a"));
    // The umlaut on its own: typed in one run with the rest it is now and
    // then lost on the way through the X server's key map.
    program.type(QStringLiteral("Angebot M"));
    program.type(QStringLiteral("ü"));
    program.type(QStringLiteral("ller"));
    EXPECT_TRUE(program.screenshot(screenshotDir() + QStringLiteral("/e2e_recedit_new.png"), editor));
    program.click(editor, 610, 214);
    const QString picker = program.waitForWindow(QStringLiteral("Dokumentdatei"), 20000);
    EXPECT_FALSE(picker.isEmpty());
    if (!picker.isEmpty()) {
        program.type(file);
        program.keys(QStringLiteral("Return"));
        e2e::waitUntil([&] { return program.waitForWindow(QStringLiteral("Dokumentdatei"), 0).isEmpty(); }, 10000);
    }
    EXPECT_TRUE(program.screenshot(screenshotDir() + QStringLiteral("/e2e_recedit_filled.png"), editor));
    program.keys(QStringLiteral("alt+o"));
    // The new document's file is opened with the desktop's program.
    EXPECT_TRUE(e2e::waitUntil([&] { return QFile::exists(program.homeFile(QStringLiteral("opened.txt"))); }, 20000));
    EXPECT_TRUE(program.screenshot(screenshotDir() + QStringLiteral("/e2e_main_after_new.png"), main));
    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());

    // What the program stored, read after it ended.
    SCOPED_TRACE(database.toStdString());
    EXPECT_EQ(sql(database, QStringLiteral("SELECT NAME, FILENAME, APPLNAME FROM DOCUMENT WHERE DOCID = (SELECT MAX(DOCID) FROM DOCUMENT)")).toStdString(),
              (QStringLiteral("Angebot Müller|") + file + QStringLiteral("|PDF-Dokument")).toStdString());
    QFile opened(program.homeFile(QStringLiteral("opened.txt")));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(opened.readAll()).contains(file));
}
