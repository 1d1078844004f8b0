// Documents carried in and out as a user does it on a real X server:
// "Importieren..." with another table chosen through "...", a mapping file
// loaded and saved under a new name, the records imported; "Exportieren..."
// as "Text (Komma getrennt)", read back by Python's csv module; and
// "Durchsuchen..." taking over the files below a folder. Pictures of each
// dialog stay in screenshots/.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString exchangeRun(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(EndToEnd, RecordsAreImportedWithAMappingFileAndTheGridExportedAsCommaText)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());

    // Another program's table file: three drawings, one of them with a comma.
    const QString source = program.homeFile(QStringLiteral("Altbestand/ZEICHNUNGEN.DB"));
    ASSERT_TRUE(QDir().mkpath(program.homeFile(QStringLiteral("Altbestand"))));
    exchangeRun(QStringLiteral("sqlite3"),
                {source, QStringLiteral("CREATE TABLE ZEICHNUNGEN (TITEL VARCHAR(100), PROJECT VARCHAR(100), BLATT VARCHAR(20));"
                                        "INSERT INTO ZEICHNUNGEN VALUES ('Grundriss EG', 'Halle 3', '1');"
                                        "INSERT INTO ZEICHNUNGEN VALUES ('Schnitt A-A, Achse 4', 'Halle 3', '2');"
                                        "INSERT INTO ZEICHNUNGEN VALUES ('Ansicht Süd', 'Halle 3', '3');")});
    ASSERT_EQ(exchangeRun(QStringLiteral("sqlite3"), {source, QStringLiteral("SELECT COUNT(*) FROM ZEICHNUNGEN")}), QStringLiteral("3"));
    const QString map = program.homeFile(QStringLiteral("zeichnungen.map"));
    ASSERT_TRUE(e2e::writeFile(map, "NAME=TITEL\nSTATE=BLATT\nPROJECT=PROJECT\nFEHLT=TITEL\n"));
    const QString documentsBefore = e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));

    // Datei, Datenbank, Importieren...
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d i")));
    const QString dialog = program.waitForActiveWindow(QStringLiteral("Datenbank-Import"), 20000);
    ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("Tab space")));   // "..."
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Import-Datenbank wählen"), 20000).isEmpty())
        << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.type(source));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Datenbank-Import"), 20000).isEmpty());
    // Map laden: the file typed into the dialog.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+l")));
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Map-Datei laden"), 20000).isEmpty())
        << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.type(map));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_exchange_map_load.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Datenbank-Import"), 20000).isEmpty());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_exchange_import.png")), dialog));
    // Saved under a new name, without extension: the dialog adds ".map".
    const QString saved = program.homeFile(QStringLiteral("kopie"));
    // "&Speichern" shares its letter with "&Schließen": clicked.
    ASSERT_TRUE(program.click(dialog, 301, 417));
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Map-Datei speichern"), 20000).isEmpty())
        << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.type(saved));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Datenbank-Import"), 20000).isEmpty());
    ASSERT_TRUE(e2e::waitUntil([&] { return QFile::exists(saved + QStringLiteral(".map")); }, 10000));
    {
        QFile f(saved + QStringLiteral(".map"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("PROJECT=PROJECT\nNAME=TITEL\nSTATE=BLATT\n")) << "in the order of the rows, no unknown field";
    }
    // Importieren, Yes, then the count after the steps.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+i")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle() != QStringLiteral("Datenbank-Import"); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_exchange_import_question.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil(
        [&] { return e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt() == documentsBefore.toInt() + 3; },
        60000));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle() != QStringLiteral("Datenbank-Import"); }, 30000));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_exchange_import_done.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Datenbank-Import"), 20000).isEmpty());
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Datenbank-Import")));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT NAME || '|' || PROJECT || '|' || STATE FROM DOCUMENT "
                                                   "WHERE PROJECT = 'Halle 3' ORDER BY DOCID")),
              QStringLiteral("Grundriss EG|Halle 3|1\nSchnitt A-A, Achse 4|Halle 3|2\nAnsicht Süd|Halle 3|3"));

    // Datei, Datenbank, Exportieren...: "Text (Komma getrennt)", the last format.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d e")));
    const QString exportDialog = program.waitForActiveWindow(QStringLiteral("Datensätze exportieren"), 20000);
    ASSERT_FALSE(exportDialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    const QString exportFile = program.homeFile(QStringLiteral("ausgabe/liste.csv"));
    ASSERT_TRUE(QDir().mkpath(program.homeFile(QStringLiteral("ausgabe"))));
    ASSERT_TRUE(program.type(exportFile));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+e End")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_exchange_export.png")), exportDialog));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Datensätze exportieren")));
    QString written;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            const QStringList files = QDir(program.homeFile(QStringLiteral("ausgabe"))).entryList(QDir::Files);
            written = files.isEmpty() ? QString() : program.homeFile(QStringLiteral("ausgabe/")) + files.constFirst();
            return !written.isEmpty();
        },
        20000));
    const QString rows = exchangeRun(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, sys\n"
                        "rows = [r for r in csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig')) if r]\n"
                        "header = rows[0]\n"
                        "name = next(i for i, h in enumerate(header) if h.strip().lower() in ('name', 'dokumentname', 'bezeichnung'))\n"
                        "print(len(rows) - 1)\n"
                        "print('|'.join(sorted(r[name] for r in rows[1:] if 'Halle' in ','.join(r))))\n"),
         written});
    EXPECT_EQ(rows, documentsBefore.toInt() + 3 == 0 ? QString() : QString::number(documentsBefore.toInt() + 3)
                  + QStringLiteral("\nAnsicht Süd|Grundriss EG|Schnitt A-A, Achse 4"))
        << qPrintable(written);
    EXPECT_TRUE(program.quit());
}

// Dokument, Neu, Durchsuchen...: the files of a type below a folder become
// documents with values from their paths (the record editor switched off in
// admin.ini, as an administrator does for a take-over).
TEST(EndToEnd, FilesBelowAFolderAreTakenOverThroughTheMenu)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    const QString common = program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/"));
    ASSERT_TRUE(e2e::writeFile(common + QStringLiteral("admin.ini"), "[Import]\nShowPropDlg=0\n"));
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    const QString appl = e2e::findFile(program.home(), QStringLiteral("APPL.DB"));
    ASSERT_FALSE(database.isEmpty() || appl.isEmpty());
    const QStringList type =
        e2e::sqlite(appl, QStringLiteral("SELECT APPLNAME || '|' || FILEEXT FROM APPL WHERE DOCTYPE = 'D' AND FILEEXT <> '' LIMIT 1"))
            .split(u'|');
    ASSERT_EQ(type.size(), 2);
    ASSERT_TRUE(e2e::writeFile(common + QStringLiteral("SearchHD.fvl"),
                               QStringLiteral("[Default]\nApplName=%1\nName={DATEINAME,O}\nProject={PATH,-01,O}\n").arg(type[0]).toUtf8()));
    const QString root = program.homeFile(QStringLiteral("Bestand"));
    for (const char *name : {"Halle 3/Grundriss", "Halle 3/Details/Treppe", "Halle 4/Ansicht"})
        ASSERT_TRUE(e2e::writeFile(root + u'/' + QLatin1String(name) + u'.' + type[1], "Inhalt"));

    ASSERT_TRUE(program.keys(QStringLiteral("alt+d n")));
    ASSERT_TRUE(program.waitForPopup(true));
    // "&Drag&&Drop" comes before "&Durchsuchen..." with the same letter.
    ASSERT_TRUE(program.keys(QStringLiteral("d d Return")));
    const QString dialog = program.waitForActiveWindow(QStringLiteral("Dokumentdateien übernehmen"), 20000);
    ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.type(root));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t")));   // S&tarten
    ASSERT_TRUE(e2e::waitUntil([&] { return !program.activeWindowTitle().contains(QStringLiteral("Dokumentdateien")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));   // "Dateisuche starten ...?" Yes
    ASSERT_TRUE(e2e::waitUntil(
        [&] { return e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE FILENAME LIKE '%/Bestand/%'")) == QStringLiteral("3"); },
        30000))
        << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(e2e::waitUntil([&] { return !program.activeWindowTitle().contains(QStringLiteral("Dokumentdateien")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_exchange_search_done.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));   // "3 Dokumente von 3 gefundenen übernommen"
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Dokumentdateien übernehmen"), 20000).isEmpty());
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Dokumentdateien übernehmen")));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT NAME || '|' || PROJECT FROM DOCUMENT WHERE FILENAME LIKE '%/Bestand/%' ORDER BY NAME")),
              QStringLiteral("Ansicht|Halle 4\nGrundriss|Halle 3\nTreppe|Details"));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_exchange_search_grid.png")), main));
    EXPECT_TRUE(program.quit());
}
