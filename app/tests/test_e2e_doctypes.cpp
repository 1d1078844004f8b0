// The document types as an administrator maintains them on a real X server:
// "Dokument&typ..." from the options menu, a new type "Angebot" for ".odt"
// files with a template chosen in the template editor, the dialog closed;
// what the program stored is read back with sqlite3, the choice lists from
// their files. Pictures of the dialog and the editor stay in screenshots/.
#include "app/tests/e2e.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString png(const char *name)
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir + QStringLiteral("/e2e_doctypes_%1.png").arg(QLatin1String(name));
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
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());

    // Ansicht > Optionen > Dokumenttyp...
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a o y")));
    const QString dialog = program.waitForActiveWindow(QStringLiteral("Registrierte Dokument-Typen"));
    ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(png("dialog"), dialog));

    // A new type: its name on "Allgemein", its extension on "Datei".
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+n")));
    EXPECT_TRUE(program.settledScreenshot(png("inserted"), dialog));
    program.click(dialog, 250, 208);
    program.type(QStringLiteral("Angebot"));
    program.click(dialog, 105, 176);
    program.click(dialog, 280, 208);
    program.type(QStringLiteral("odt"));
    EXPECT_TRUE(program.settledScreenshot(png("new_type"), dialog));

    // Vorlagen "Neu...": the type is stored first, then the template editor.
    program.click(dialog, 66, 547);
    const QString editor = program.waitForActiveWindow(QStringLiteral("Dokument-Vorlage"));
    ASSERT_FALSE(editor.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    program.type(QStringLiteral("Angebotsvorlage"));
    program.keys(QStringLiteral("Tab"));
    program.type(templateFile);
    EXPECT_TRUE(program.settledScreenshot(png("template_editor"), editor));
    program.keys(QStringLiteral("Return"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Dokument-Vorlage")));
    EXPECT_TRUE(program.settledScreenshot(png("with_template"), dialog));

    // Closed with Escape: nothing is left unsaved, so nothing is asked.
    program.waitForActiveWindow(QStringLiteral("Registrierte Dokument-Typen"));
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Registrierte Dokument-Typen")))
        << "active: " << qPrintable(program.activeWindowTitle());

    const QString database = findFile(program.home(), QStringLiteral("APPL.DB"));
    ASSERT_FALSE(database.isEmpty());
    EXPECT_EQ(sql(database, QStringLiteral("SELECT DOCTYPE, FILEEXT FROM APPL WHERE APPLNAME = 'Angebot'")),
              QStringLiteral("D|odt"));
    EXPECT_EQ(sql(database, QStringLiteral("SELECT TEMPLATENAME, TEMPLATEFILE FROM TEMPLATE WHERE APPLNAME = 'Angebot'")),
              QStringLiteral("Angebotsvorlage|") + templateFile);
    EXPECT_TRUE(listLines(findFile(program.home(), QStringLiteral("ApplName.itm"))).contains(QStringLiteral("Angebot")));
    EXPECT_TRUE(listLines(findFile(program.home(), QStringLiteral("Template.itm"))).contains(QStringLiteral("Angebotsvorlage")));

    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
