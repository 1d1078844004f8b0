// Scanning as a user meets it on a real X server with the scanner library's
// test device: the choice of the scanner from the scan button's menu, then
// "Scannen" from the document menu, our dialog over the device's options at
// 100 dpi, the record editor with the page, a JPEG file of 314 x 393 pixels
// read back by djpeg, and the new document and its protocol line read back
// by sqlite3. Pictures of the dialogs stay in screenshots/.
#include "app/tests/e2e.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString scanPng(const char *name)
{
    return e2e::screenshotFile(QStringLiteral("e2e_scan_%1.png").arg(QLatin1String(name)));
}

} // namespace

TEST(EndToEnd, APageIsScannedAt100DpiIntoANewJpegDocument)
{
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/libsane.so.1")))
        GTEST_SKIP() << "libsane.so.1 is not installed (libsane1)";
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    // The scanner library sees only its test device, at 100 dpi in colour.
    const QString sane = program.homeFile(QStringLiteral("sane"));
    ASSERT_TRUE(e2e::writeFile(sane + QStringLiteral("/dll.conf"), "test\n"));
    ASSERT_TRUE(e2e::writeFile(sane + QStringLiteral("/test.conf"),
                               "number_of_devices 2\nmode Color\ndepth 8\nresolution 100\n"
                               "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\ntest-picture \"Color pattern\"\n"));
    program.environment().insert(QStringLiteral("SANE_CONFIG_DIR"), sane);
    // The administrator's settings: the protocol on, scans go to a type of files.
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini")),
                               "[DataBase]\nProtocol=1\n"));
    // A picture viewer of the desktop: the scan type is made from its bitmap type.
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/applications/viewer.desktop")),
                               "[Desktop Entry]\nType=Application\nName=Bildbetrachter\nExec=true %f\n"
                               "MimeType=image/bmp;image/jpeg;\n"));
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".config/mimeapps.list")),
                               "[Default Applications]\nimage/bmp=viewer.desktop\nimage/jpeg=viewer.desktop\n"));
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    EXPECT_TRUE(program.settledScreenshot(scanPng("main"), main));

    // A wide window shows the scan button on the document bar.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), main, QStringLiteral("1270"), QStringLiteral("900")});
    EXPECT_TRUE(program.settledScreenshot(scanPng("wide"), main));

    // The scan button's menu: "Quelle wählen...", the second scanner.
    program.click(main, 296, 35);
    EXPECT_TRUE(program.waitForPopup(true));
    EXPECT_TRUE(program.settledScreenshot(scanPng("popup")));
    program.click(main, 285, 73);
    const QString sources = program.waitForActiveWindow(QStringLiteral("Quelle wählen"));
    ASSERT_FALSE(sources.isEmpty()) << qPrintable(program.activeWindowTitle());
    program.keys(QStringLiteral("Down"));
    EXPECT_TRUE(program.settledScreenshot(scanPng("sources"), sources));
    program.keys(QStringLiteral("Return"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Quelle wählen")));

    program.keys(QStringLiteral("alt+d"));
    program.keys(QStringLiteral("n"));
    program.keys(QStringLiteral("Down Down Down"));
    EXPECT_TRUE(program.settledScreenshot(scanPng("menu")));
    program.keys(QStringLiteral("Return"));
    // The first scan makes the scan type from the desktop's bitmap program and asks first.
    for (int question = 0; question < 4; ++question) {
        const QString confirm = program.waitForActiveWindow(QStringLiteral("Bestätigen"), 5000);
        if (confirm.isEmpty())
            break;
        EXPECT_TRUE(program.settledScreenshot(scanPng(question ? "confirm2" : "confirm"), confirm));
        program.keys(QStringLiteral("Return"));
        program.waitForWindowGone(QStringLiteral("Bestätigen"), 5000);
    }
    const QString options = program.waitForActiveWindow(QStringLiteral("Scanner:"));
    ASSERT_FALSE(options.isEmpty()) << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(scanPng("options"), options));
    program.keys(QStringLiteral("Return"));
    const QString editor = program.waitForActiveWindow(QStringLiteral("Dokument einscannen"));
    ASSERT_FALSE(editor.isEmpty()) << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(scanPng("editor"), editor));
    // The picture format: JPEG; the name; OK.
    program.click(editor, 360, 281);
    EXPECT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("Down Return"));
    EXPECT_TRUE(program.waitForPopup(false));
    program.click(editor, 218, 57);
    program.type(QStringLiteral("Lieferschein Müller"));
    EXPECT_TRUE(program.settledScreenshot(scanPng("filled"), editor));
    program.keys(QStringLiteral("alt+o"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Dokument einscannen")));

    // What was stored: the document with a JPEG file of the page, its protocol line.
    QString file;
    ASSERT_TRUE(e2e::waitUntil([&] {
        file = e2e::sqlite(database, QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE NAME = 'Lieferschein Müller'"));
        return !file.isEmpty() && QFile::exists(file);
    }, 20000)) << qPrintable(file) << qPrintable(program.output());
    EXPECT_TRUE(file.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) << qPrintable(file);
    QProcess djpeg;
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), file});
    ASSERT_TRUE(djpeg.waitForFinished(30000));
    EXPECT_TRUE(djpeg.readAllStandardOutput().startsWith("P6\n314 393\n255\n"));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = 'Dokument gescannt'")),
              QStringLiteral("1"));
    EXPECT_TRUE(program.settledScreenshot(scanPng("main_after"), main));
    EXPECT_TRUE(program.quit());
}
