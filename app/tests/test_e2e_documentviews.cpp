// The preview and the text editor as a user meets them on a real X server:
// the preview docks beside the grid at its first use and follows the grid
// through a PDF, a picture, a web page and a text file, floats when its
// caption is dragged out and docks again by dragging its tool panel; an internal text is written,
// formatted and saved in the editor, and the full-text search finds it by a
// word of it. Pictures of the docked PDF and of the editor are kept (copied
// into documents/dialogs/views/screenshots/ for the README files).
#include "app/tests/e2e.h"
#include "platform/db/database.h"
#include "platform/db/sqlstatement.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString viewsScreenshotDir()
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

void makeFiles(const QString &dir)
{
    {
        QPdfWriter writer(dir + QStringLiteral("/Angebot.pdf"));
        writer.setResolution(72);
        QPainter p(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(28);
        p.setFont(font);
        p.drawText(60, 90, QStringLiteral("Angebot Nr. 4711"));
        font.setPixelSize(14);
        p.setFont(font);
        for (int i = 0; i < 12; ++i)
            p.drawText(60, 150 + 22 * i, QStringLiteral("Position %1: Schreibtisch, Eiche, 1 Stück").arg(i + 1));
        p.fillRect(QRect(60, 450, 470, 4), QColor(30, 80, 160));
    }
    QImage picture(640, 400, QImage::Format_RGB32);
    picture.fill(QColor(40, 110, 170));
    {
        QPainter p(&picture);
        p.fillRect(QRect(120, 100, 400, 200), QColor(230, 180, 40));
    }
    picture.save(dir + QStringLiteral("/Lageplan.png"));
    QFile web(dir + QStringLiteral("/Seite.htm"));
    web.open(QIODevice::WriteOnly);
    web.write("<html><body><h1>Lieferbedingungen</h1><p>Lieferung <b>frei Haus</b> ab 500 Euro.</p></body></html>");
    web.close();
    QFile text(dir + QStringLiteral("/Notiz.txt"));
    text.open(QIODevice::WriteOnly);
    text.write("Telefonnotiz: Rueckruf am Montag.\n");
}

} // namespace

TEST(EndToEnd, PreviewAndTextEditor)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    // The first start makes the databases; then the documents of the test replace the samples.
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty())
        << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    // On a busy machine the first start may still be busy with its databases: a second Alt+F4.
    ASSERT_TRUE(program.quit() || program.quit()) << qPrintable(program.output());
    const QString files = program.homeFile(QStringLiteral("Ablage"));
    QDir().mkpath(files);
    makeFiles(files);
    {
        TDatabase appl;
        appl.DriverName = QStringLiteral("STANDARD");
        appl.Params = {QStringLiteral("PATH=") + program.homeFile(QStringLiteral(".local/share/Quarvo/Anwendung/"))};
        appl.Open();
        appl.execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, EXECUTEMODE, DOCPREVIEW) VALUES "
                                    "('Foto', 'D', 'png', 'OsDefault', 'G'), ('Textdatei', 'D', 'txt', 'OsDefault', 'H'), "
                                    "('Notiz', 'O', '', 'OsDefault', 'K')"));
        TDatabase doc;
        doc.DriverName = QStringLiteral("STANDARD");
        doc.Params = {QStringLiteral("PATH=") + program.homeFile(QStringLiteral(".local/share/Quarvo/Dokumente/"))};
        doc.Open();
        doc.execute(QStringLiteral("DELETE FROM DOCUMENT"));
        const struct { int id; const char *name, *type, *file, *docType; } rows[] = {
            {101, "A Angebot", "PDF-Dokument", "Angebot.pdf", "D"},
            {102, "B Lageplan", "Foto", "Lageplan.png", "D"},
            {103, "C Lieferbedingungen", "Internetseite", "Seite.htm", "D"},
            {104, "D Telefonnotiz", "Textdatei", "Notiz.txt", "D"},
            {105, "E Gesprächsnotiz", "Notiz", nullptr, "O"},
        };
        for (const auto &r : rows)
            doc.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NUMBER, NAME, APPLNAME, FILENAME, DOCTYPE) "
                                       "VALUES (:I, :U, :N, :A, :F, :D)"),
                        {{QStringLiteral("I"), r.id},
                         {QStringLiteral("U"), QString::number(r.id)},
                         {QStringLiteral("N"), QString::fromUtf8(r.name)},
                         {QStringLiteral("A"), QString::fromUtf8(r.type)},
                         {QStringLiteral("F"), r.file ? files + u'/' + QLatin1String(r.file) : QStringLiteral("(internes Dokument)")},
                         {QStringLiteral("D"), QLatin1String(r.docType)}});
    }

    ASSERT_TRUE(program.start());
    const QString main = program.waitForWindow(QStringLiteral("Quarvo"));
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Quarvo")); }, 20000));
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), main, QStringLiteral("1200"), QStringLiteral("760")});
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), main, QStringLiteral("0"), QStringLiteral("0")});
    e2e::waitUntil([] { return false; }, 500);

    // The preview's first use docks it beside the grid (no window of its
    // own); docked, it follows the grid through every kind.
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+r")));
    e2e::waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(program.waitForWindow(QStringLiteral("Vorschau"), 0).isEmpty()) << "the preview floats at its first use";
    const QString dockedPng = viewsScreenshotDir() + QStringLiteral("/e2e_preview_docked.png");
    EXPECT_TRUE(program.screenshot(dockedPng, main));
    for (const char *kind : {"picture", "web", "text"}) {
        ASSERT_TRUE(program.keys(QStringLiteral("Down")));
        e2e::waitUntil([] { return false; }, 1200);   // the preview loads 700 ms after the move
        EXPECT_TRUE(program.screenshot(viewsScreenshotDir() + QStringLiteral("/e2e_preview_%1.png").arg(QLatin1String(kind)), main));
    }
    ASSERT_TRUE(program.keys(QStringLiteral("Up Up Up")));
    e2e::waitUntil([] { return false; }, 1200);
    const QRect mainRect = x.windowGeometry(main);
    ASSERT_TRUE(mainRect.isValid());
    // Widened by the splitter's handle at its left edge (docked 150 pixels wide).
    ASSERT_TRUE(drag(x, main, QPoint(mainRect.width() - 153, mainRect.height() / 2 + 100),
                     mainRect.topLeft() + QPoint(mainRect.width() - 420, mainRect.height() / 2 + 100)));
    e2e::waitUntil([] { return false; }, 1000);
    EXPECT_TRUE(program.screenshot(viewsScreenshotDir() + QStringLiteral("/e2e_preview_docked_wide.png"), main));

    // Floating: the docked caption dragged out. The caption is the first
    // light row from the top in the docked strip's right part.
    const QImage shot(dockedPng);
    int captionY = -1;
    for (int y = 60; y < shot.height() - 60 && captionY < 0; ++y) {
        // The close mark of the caption: a dark pixel a few pixels from the right edge.
        for (int xr = 4; xr < 20; ++xr)
            if (qGray(shot.pixel(shot.width() - xr, y)) < 80 && qGray(shot.pixel(shot.width() - xr, y - 6)) > 200) {
                captionY = y;
                break;
            }
    }
    ASSERT_GT(captionY, 0) << "no docked caption found in the screenshot";
    ASSERT_TRUE(drag(x, main, QPoint(mainRect.width() - 75, captionY),
                     mainRect.topLeft() + QPoint(mainRect.width() / 3, captionY + 120)));
    const QString preview = program.waitForWindow(QStringLiteral("Vorschau"), 10000);
    ASSERT_FALSE(preview.isEmpty()) << "the preview did not float (caption at " << captionY << ")";
    e2e::waitUntil([] { return false; }, 1000);
    EXPECT_TRUE(program.screenshot(viewsScreenshotDir() + QStringLiteral("/e2e_preview_floating.png")));

    // Docked again: its tool panel dragged over the strip at the right of
    // the grid, grabbed between its buttons.
    const QRect floating = x.windowGeometry(preview);
    ASSERT_TRUE(floating.isValid());
    ASSERT_TRUE(drag(x, preview, QPoint(floating.width() / 2, 12),
                     QPoint(mainRect.right() - 60, mainRect.top() + mainRect.height() / 2)));
    EXPECT_TRUE(e2e::waitUntil([&] { return program.waitForWindow(QStringLiteral("Vorschau"), 0).isEmpty(); }, 10000))
        << "the preview still floats";
    e2e::waitUntil([] { return false; }, 1000);
    EXPECT_TRUE(program.screenshot(viewsScreenshotDir() + QStringLiteral("/e2e_preview_docked_again.png"), main));

    // The internal text: opened, written, formatted and saved by closing.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
    ASSERT_TRUE(program.keys(QStringLiteral("Down Down Down Down")));
    e2e::waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(program.screenshot(viewsScreenshotDir() + QStringLiteral("/e2e_preview_internal_text.png")));
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+o")));
    const QString editor = program.waitForWindow(QStringLiteral("Textverarbeitung"), 20000);
    ASSERT_FALSE(editor.isEmpty()) << qPrintable(program.output());
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
    const auto type = [&](const QString &text) {
        const bool typed = program.type(text);
        e2e::waitUntil([] { return false; }, 400);
        return typed;
    };
    ASSERT_TRUE(type(QStringLiteral("Gespräch mit Herrn Müller über den Birnbaum. ")));
    ASSERT_TRUE(program.click(editor, 228, 60));   // "Fett" on the format bar
    ASSERT_TRUE(type(QStringLiteral("Wichtig")));
    ASSERT_TRUE(program.click(editor, 228, 60));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(type(QStringLiteral("Rückruf am Montag")));
    e2e::waitUntil([] { return false; }, 500);
    EXPECT_TRUE(program.screenshot(viewsScreenshotDir() + QStringLiteral("/e2e_text_editor.png"), editor));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+F4")));   // closing saves
    EXPECT_TRUE(e2e::waitUntil([&] { return program.waitForWindow(QStringLiteral("Textverarbeitung"), 0).isEmpty(); }, 20000));

    // The full-text search for a word of it, from the first row: the grid
    // keeps the one document, which opens in the editor again.
    e2e::waitUntil([] { return false; }, 2000);   // the index's update thread writes the words
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
    ASSERT_TRUE(program.keys(QStringLiteral("Up Up Up Up")));
    ASSERT_TRUE(program.click(main, 400, 142));   // the field "Volltext:"
    ASSERT_TRUE(program.type(QStringLiteral("Birnbaum")));
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+s")));
    e2e::waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(program.screenshot(viewsScreenshotDir() + QStringLiteral("/e2e_fulltext_search.png"), main));
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+o")));
    const QString found = program.waitForWindow(QStringLiteral("Textverarbeitung"), 20000);
    ASSERT_FALSE(found.isEmpty()) << "the search did not keep the internal text";
    EXPECT_TRUE(program.activeWindowTitle().contains(QStringLiteral("Gesprächsnotiz"))) << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+F4")));
    EXPECT_TRUE(e2e::waitUntil([&] { return program.waitForWindow(QStringLiteral("Textverarbeitung"), 0).isEmpty(); }, 20000));

    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
    // Read back: the text and its words.
    TDatabase doc;
    doc.DriverName = QStringLiteral("STANDARD");
    doc.Params = {QStringLiteral("PATH=") + program.homeFile(QStringLiteral(".local/share/Quarvo/Dokumente/"))};
    doc.Open();
    {
        TSqlResult r = doc.execute(QStringLiteral("SELECT RTFTEXT FROM DOCUMENT WHERE DOCID = 105"));
        ASSERT_TRUE(r.next());
        const QString rtf = r.value(0).toString();
        EXPECT_TRUE(rtf.contains(QStringLiteral("M\\'fcller"))) << rtf.toStdString();
        EXPECT_TRUE(rtf.contains(QStringLiteral("\\b"))) << rtf.toStdString();
    }
    {
        TSqlResult r = doc.execute(QStringLiteral("SELECT COUNT(*) FROM FTIWID P JOIN FTIWORD W ON W.WORDID = P.WORDID "
                                                  "WHERE P.DOCID = 105 AND TRIM(W.WORD) = 'birnbaum'"));
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.value(0).toInt(), 1);
    }
}
