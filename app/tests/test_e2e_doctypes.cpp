// The document types as an administrator maintains them on a real X server:
// "Dokument&typ..." from the options menu, a new type "Angebot" for ".odt"
// files with a template chosen in the template editor and the same file as
// its standard template, the dialog closed, then a new document of the type,
// which gets a copy of the template; what the program stored is read back with sqlite3, the choice lists
// from their files. Pictures of the dialog and the editor stay in screenshots/.
#include "app/tests/e2e.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString doctypesPng(const char *name)
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir + QStringLiteral("/e2e_doctypes_%1.png").arg(QLatin1String(name));
}

QStringList listLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

TEST(EndToEnd, ADocumentTypeWithATemplateIsMadeInTheDocumentTypeDialog)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    const QString templateFile = program.homeFile(QStringLiteral("Vorlagen/Angebot.odt"));
    QDir().mkpath(QFileInfo(templateFile).path());
    {
        QFile f(templateFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Angebotsvorlage\n");
    }
    // A new document's file is opened with the desktop's program: here a
    // recorder that writes down what it was asked to open.
    const QString opener = program.homeFile(QStringLiteral("bin/xdg-open"));
    QDir().mkpath(QFileInfo(opener).path());
    {
        QFile f(opener);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + QFile::encodeName(program.homeFile(QStringLiteral("opened.txt")))
                + "\"\n");
    }
    QFile(opener).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // ".odt" files open with it (the desktop's association of a fresh home).
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(program.homeFile(QStringLiteral(".local/share/applications/recorder.desktop")),
                      "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(opener)
                          + " %f\nMimeType=application/vnd.oasis.opendocument.text;\n"));
    ASSERT_TRUE(write(program.homeFile(QStringLiteral(".config/mimeapps.list")),
                      "[Default Applications]\napplication/vnd.oasis.opendocument.text=recorder.desktop\n"));
    program.environment().insert(QStringLiteral("PATH"), QFileInfo(opener).path() + u':'
                                                             + program.environment().value(QStringLiteral("PATH")));
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());

    // Ansicht > Optionen > Dokumenttyp...
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a o y")));
    const QString dialog = program.waitForActiveWindow(QStringLiteral("Registrierte Dokument-Typen"));
    ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(doctypesPng("dialog"), dialog));

    // A new type: its name on "Allgemein", its extension on "Datei".
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+n")));
    EXPECT_TRUE(program.settledScreenshot(doctypesPng("inserted"), dialog));
    program.click(dialog, 250, 208);
    program.type(QStringLiteral("Angebot"));
    program.click(dialog, 105, 176);
    program.click(dialog, 280, 208);
    program.type(QStringLiteral("odt"));
    EXPECT_TRUE(program.settledScreenshot(doctypesPng("new_type"), dialog));

    // Vorlagen "Neu...": the type is stored first, then the template editor.
    program.click(dialog, 66, 547);
    const QString editor = program.waitForActiveWindow(QStringLiteral("Dokument-Vorlage"));
    ASSERT_FALSE(editor.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    program.type(QStringLiteral("Angebotsvorlage"));
    program.keys(QStringLiteral("Tab"));
    program.type(templateFile);
    EXPECT_TRUE(program.settledScreenshot(doctypesPng("template_editor"), editor));
    program.keys(QStringLiteral("Return"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Dokument-Vorlage")));
    EXPECT_TRUE(program.settledScreenshot(doctypesPng("with_template"), dialog));

    // The same file as the type's standard template: "..." beside
    // "Standardvorlage", "Vorlagedatei wählen...", then stored with Ctrl+S.
    program.waitForActiveWindow(QStringLiteral("Registrierte Dokument-Typen"));
    program.click(dialog, 481, 237);
    EXPECT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("Down Down Down Down Return"));
    const QString picker = program.waitForActiveWindow(QStringLiteral("Vordruckdatei öffnen"));
    EXPECT_FALSE(picker.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    if (!picker.isEmpty()) {
        program.type(templateFile);
        program.keys(QStringLiteral("Return"));
        EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Vordruckdatei öffnen")));
    }
    program.waitForActiveWindow(QStringLiteral("Registrierte Dokument-Typen"));
    program.keys(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(program.settledScreenshot(doctypesPng("standard_template"), dialog));

    // Closed with Escape: nothing is left unsaved, so nothing is asked.
    program.waitForActiveWindow(QStringLiteral("Registrierte Dokument-Typen"));
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Registrierte Dokument-Typen")))
        << "active: " << qPrintable(program.activeWindowTitle());

    const QString database = e2e::findFile(program.home(), QStringLiteral("APPL.DB"));
    ASSERT_FALSE(database.isEmpty());
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT DOCTYPE, FILEEXT, SHELLNEWVALUE, SHELLNEWDATA FROM APPL WHERE APPLNAME = 'Angebot'")),
              QStringLiteral("D|odt|FileName|") + templateFile);
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT TEMPLATENAME, TEMPLATEFILE FROM TEMPLATE WHERE APPLNAME = 'Angebot'")),
              QStringLiteral("Angebotsvorlage|") + templateFile);
    EXPECT_TRUE(listLines(e2e::findFile(program.home(), QStringLiteral("ApplName.itm"))).contains(QStringLiteral("Angebot")));
    EXPECT_TRUE(listLines(e2e::findFile(program.home(), QStringLiteral("Template.itm"))).contains(QStringLiteral("Angebotsvorlage")));

    // A new document of the type gets a copy of its template.
    ASSERT_FALSE(program.waitForMainWindow(false, 20000).isEmpty());
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+n")));
    const QString record = program.waitForActiveWindow(QStringLiteral("Neues Dokument"));
    ASSERT_FALSE(record.isEmpty()) << qPrintable(program.output());
    program.click(record, 218, 22);
    EXPECT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForPopup(false));
    program.type(QStringLiteral("A"));   // the type by its first letter
    program.click(record, 218, 57);
    program.keys(QStringLiteral("ctrl+a"));
    program.type(QStringLiteral("Angebot Müller"));
    EXPECT_TRUE(program.settledScreenshot(doctypesPng("new_document"), record));
    program.keys(QStringLiteral("alt+o"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Neues Dokument")));
    const QString documents = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    const QString row = e2e::sqlite(documents, QStringLiteral("SELECT APPLNAME || '|' || FILENAME FROM DOCUMENT WHERE NAME = 'Angebot Müller'"));
    EXPECT_TRUE(row.startsWith(QStringLiteral("Angebot|"))) << qPrintable(row);
    const QString file = row.section(u'|', 1);
    EXPECT_TRUE(file.endsWith(QStringLiteral(".odt"))) << qPrintable(file);
    QFile copy(file);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << qPrintable(file);
    EXPECT_EQ(copy.readAll(), QByteArray("Angebotsvorlage\n"));
    EXPECT_NE(QFileInfo(file).absoluteFilePath(), QFileInfo(templateFile).absoluteFilePath());
    // and the copy is opened.
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
            QFile f(program.homeFile(QStringLiteral("opened.txt")));
            return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(file);
        },
        20000));
    EXPECT_FALSE(program.waitForMainWindow(false, 20000).isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(doctypesPng("main_after_new")));

    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
