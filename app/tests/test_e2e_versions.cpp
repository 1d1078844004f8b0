// The archived versions of a document as a user reaches them on a real X
// server: a PDF document filed with Ctrl+N and archived twice, then on the
// versions page of Ctrl+D the pop-up menu of a right click opens the first
// version, a double click the second, "Eigenschaften..." renames it and
// "Löschen" removes the first with its file into the trash. A column of the
// versions grid widened with the mouse is as wide after a restart. What the
// program stored is read back with sqlite3 and from the settings file;
// pictures stay in screenshots/.
#include "app/tests/e2e.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

QString versionsPng(const char *name)
{
    return e2e::screenshotFile(QStringLiteral("e2e_versions_%1.png").arg(QLatin1String(name)));
}

// Where the versions page's grid and its rows are in the record editor.
const QPoint VersionsPageTab(101, 154);
const QPoint FirstVersionRow(100, 204), SecondVersionRow(100, 221);
const int VersionsHeaderY = 186;
// The right edge of the first column ("Version") in its header.
const int VersionColumnEdge = 59;

// The width stored for the versions grid's first column ("" when none).
QString storedVersionColumnWidth(const e2e::ProgramUnderTest &program)
{
    QFile f(e2e::findFile(program.home(), QStringLiteral("registry-user.ini")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(f.readAll());
    const QRegularExpression section(QStringLiteral("FormDBEdit\\.DBGridDocVers\\\\+Columns\\\\+DBGridDocVersColumn1\\]([^\\[]*)"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = section.match(text);
    if (!m.hasMatch())
        return QString();
    const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("\\nWidth=(?:[^0-9\\n]*)(\\d+)")).match(m.captured(1));
    return width.hasMatch() ? width.captured(1) : QString();
}

} // namespace

TEST(EndToEnd, VersionsAreOpenedRenamedAndDeletedFromTheRecordEditor)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    // The recording opener: what the program opens is written down.
    ASSERT_TRUE(e2e::installRecordingOpener(program, {QStringLiteral("application/pdf")}));
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini")),
                               "[DataBase]\nProtocol=1\n"));
    const QString file = program.homeFile(QStringLiteral("Vertrag.pdf"));
    ASSERT_TRUE(e2e::writeFile(file, "Vertrag, Stand 1\n"));
    const auto opened = [&] { return e2e::recordedOpens(program); };

    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());

    // ---- Ctrl+N: "PDF-Dokument", a name, the file by "...", OK.
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+n")));
    const QString editor = program.waitForActiveWindow(QStringLiteral("Neues Dokument"));
    ASSERT_FALSE(editor.isEmpty()) << qPrintable(program.output());
    program.click(editor, 218, 22);
    EXPECT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForPopup(false));
    program.keys(QStringLiteral("Down Down"));
    program.click(editor, 218, 57);
    program.keys(QStringLiteral("ctrl+a"));
    program.type(QStringLiteral("Mietvertrag"));
    program.click(editor, 610, 214);
    const QString picker = program.waitForActiveWindow(QStringLiteral("Dokumentdatei"));
    ASSERT_FALSE(picker.isEmpty());
    program.type(file);
    program.keys(QStringLiteral("Return"));
    program.waitForWindowGone(QStringLiteral("Dokumentdatei"));
    program.keys(QStringLiteral("alt+o"));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Neues Dokument")));
    ASSERT_TRUE(e2e::waitUntil([&] { return opened().contains(file); }, 20000)) << qPrintable(opened());
    const QString id = e2e::sqlite(database, QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE NAME = 'Mietvertrag'"));
    ASSERT_FALSE(id.isEmpty());

    // ---- Two versions: Dokument > Version archivieren..., the file changed between.
    for (const char *name : {"Entwurf", "Unterschrieben"}) {
        program.waitForMainWindow(false, 20000);
        program.keys(QStringLiteral("alt+d"));
        program.keys(QStringLiteral("a"));
        const QString version = program.waitForActiveWindow(QStringLiteral("Dokumentversion"));
        ASSERT_FALSE(version.isEmpty()) << qPrintable(program.output());
        program.type(QString::fromLatin1(name));
        program.keys(QStringLiteral("Return"));
        ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Dokumentversion")));
        ASSERT_TRUE(e2e::writeFile(file, QByteArray("Vertrag nach ") + name + '\n'));
    }
    const auto versionFile = [&](int number) {
        return e2e::sqlite(database, QStringLiteral("SELECT FILENAME FROM DOCVERS WHERE DOCID = %1 AND DOCVERS = %2").arg(id).arg(number));
    };
    const QString first = versionFile(1), second = versionFile(2);
    ASSERT_TRUE(QFile::exists(first)) << qPrintable(first);
    ASSERT_TRUE(QFile::exists(second)) << qPrintable(second);

    // ---- Ctrl+D, "Versionen": a right click on the first version, "Öffnen".
    program.waitForMainWindow(false, 20000);
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+d")));
    const QString edit = program.waitForActiveWindow(QStringLiteral("Bearbeite Datensatz"));
    ASSERT_FALSE(edit.isEmpty()) << qPrintable(program.output());
    program.click(edit, VersionsPageTab.x(), VersionsPageTab.y());
    program.click(edit, FirstVersionRow.x(), FirstVersionRow.y(), 3);
    ASSERT_TRUE(program.waitForPopup(true)) << "no pop-up menu on the versions page";
    EXPECT_TRUE(program.settledScreenshot(versionsPng("popup")));
    program.keys(QStringLiteral("f"));   // Ö&ffnen
    EXPECT_TRUE(program.waitForPopup(false));
    EXPECT_TRUE(e2e::waitUntil([&] { return opened().contains(first); }, 20000)) << qPrintable(opened());

    // ---- A double click opens the second version.
    program.click(edit, SecondVersionRow.x(), SecondVersionRow.y(), 1, 2);
    EXPECT_TRUE(e2e::waitUntil([&] { return opened().contains(second); }, 20000)) << qPrintable(opened());

    // ---- "Eigenschaften..." of the second version: a new name.
    program.click(edit, SecondVersionRow.x(), SecondVersionRow.y(), 3);
    ASSERT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("i"));   // E&igenschaften...
    const QString properties = program.waitForActiveWindow(QStringLiteral("Dokumentversion"));
    ASSERT_FALSE(properties.isEmpty()) << qPrintable(program.output());
    program.keys(QStringLiteral("ctrl+a"));
    program.type(QStringLiteral("Unterschrieben am 17.12."));
    EXPECT_TRUE(program.settledScreenshot(versionsPng("properties"), properties));
    program.keys(QStringLiteral("Return"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Dokumentversion")));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT NAME FROM DOCVERS WHERE DOCVERS = 2 AND DOCID = ") + id).toStdString(),
              "Unterschrieben am 17.12.");

    // ---- "Löschen" of the first version with its file ("Datei löschen", Ja).
    program.waitForActiveWindow(QStringLiteral("Bearbeite Datensatz"));
    program.click(edit, FirstVersionRow.x(), FirstVersionRow.y(), 3);
    ASSERT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("l"));   // &Löschen
    const QString confirm = program.waitForActiveWindow(QStringLiteral("Bestätigen"));
    ASSERT_FALSE(confirm.isEmpty()) << qPrintable(program.output());
    program.click(confirm, 58, 59);   // the box "Datei löschen"
    EXPECT_TRUE(program.settledScreenshot(versionsPng("delete"), confirm));
    program.keys(QStringLiteral("alt+j"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Bestätigen")));
    EXPECT_TRUE(e2e::waitUntil([&] { return !QFile::exists(first); }, 20000)) << qPrintable(first);
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT DOCVERS FROM DOCVERS WHERE DOCID = ") + id).toStdString(), "2");
    EXPECT_TRUE(QFile::exists(program.homeFile(QStringLiteral(".local/share/Trash/files/")) + QFileInfo(first).fileName()));
    const QString protocol = e2e::sqlite(database, QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = ") + id);
    EXPECT_TRUE(protocol.contains(QStringLiteral("Dokumentversion 1 geöffnet (Öffnen)"))) << qPrintable(protocol);
    EXPECT_TRUE(protocol.contains(QStringLiteral("Dokumentversion 1 gelöscht, Datei: ") + first)) << qPrintable(protocol);

    // ---- The first column widened by its header's edge; the editor closed
    // with "Abbrechen", the program ended: the width is stored.
    program.waitForActiveWindow(QStringLiteral("Bearbeite Datensatz"));
    const QRect editRect = x.windowGeometry(edit);
    ASSERT_TRUE(drag(x, edit, QPoint(VersionColumnEdge, VersionsHeaderY),
                     editRect.topLeft() + QPoint(VersionColumnEdge + 120, VersionsHeaderY)));
    EXPECT_TRUE(program.settledScreenshot(versionsPng("widened"), edit));
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Bearbeite Datensatz")));
    ASSERT_TRUE(program.quit());
    const QString width = storedVersionColumnWidth(program);
    ASSERT_FALSE(width.isEmpty()) << "no stored layout of the versions grid";
    EXPECT_GT(width.toInt(), 120);

    // ---- After a restart the editor shows the column as wide, and stores it so again.
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(false).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+d")));
    const QString again = program.waitForActiveWindow(QStringLiteral("Bearbeite Datensatz"));
    ASSERT_FALSE(again.isEmpty()) << qPrintable(program.output());
    program.click(again, VersionsPageTab.x(), VersionsPageTab.y());
    EXPECT_TRUE(program.settledScreenshot(versionsPng("restarted"), again));
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Bearbeite Datensatz")));
    ASSERT_TRUE(program.quit());
    EXPECT_EQ(storedVersionColumnWidth(program), width);
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
