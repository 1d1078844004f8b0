// The search panel designed as an administrator does it, on a real X server
// with a fresh home: "Ansicht → Anpassen → Layout entwerfen → Primäre
// Suchfelder", the name field dragged by 40 pixels, a free text added, a
// label deleted, OK; the layout file read back by Python and by the
// program's own layout reader, the old file kept as "DOCUMENT.~lay", a
// search through the moved field, and a second start with the same places.
#include "app/tests/e2e.h"
#include "mainwindow/common/layoutvalue.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/wintypes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString layoutScreenshotDir()
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

// The panel's origin in the window's picture: the design shows its controls
// in the work-space colour; the name field's edit is the one that starts
// 40 pixels below the panel's top with the project's 28 pixels and the
// status's 56 pixels below it, its label 60 pixels to its left.
QPoint panelOrigin(const QImage &window)
{
    const QRgb grey = ColorToQColor(clAppWorkSpace).rgb();
    const auto isGrey = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < window.width() && y < window.height() && window.pixel(x, y) == grey;
    };
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            if (isGrey(x, y) && !isGrey(x, y - 1) && !isGrey(x - 1, y) && isGrey(x + 200, y) && isGrey(x + 5, y + 28)
                && isGrey(x + 5, y + 56) && isGrey(x - 55, y + 3))
                return QPoint(x - 150, y - 40);
    return QPoint(-1, -1);
}

bool layoutXdotool(const e2e::XSession &x, const QStringList &arguments) { return x.run(QStringLiteral("xdotool"), arguments); }

// Presses at a point of the window, moves by dx in steps and lets go.
bool dragInWindow(const e2e::XSession &x, const QString &window, QPoint from, int dx)
{
    const auto moveTo = [&](QPoint p) {
        return layoutXdotool(x, {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(p.x()),
                           QString::number(p.y())});
    };
    bool ok = moveTo(from) && layoutXdotool(x, {QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 4 && ok; ++i) {
        e2e::waitUntil([] { return false; }, 60);
        ok = moveTo(from + QPoint(dx * i / 4, 0));
    }
    e2e::waitUntil([] { return false; }, 60);
    return ok && layoutXdotool(x, {QStringLiteral("mouseup"), QStringLiteral("1")});
}

// The designer's "OK": the first button of its second row, found as the
// second line of text at its left edge ("Auswahl" above it).
QPoint designerOkButton(const QImage &designer)
{
    int runs = 0;
    bool inRun = false;
    int first = -1;
    for (int y = 0; y < designer.height(); ++y) {
        bool inked = false;
        for (int x = 6; x < 40 && !inked; ++x)
            inked = qGray(designer.pixel(x, y)) < 100;
        if (inked && !inRun) {
            ++runs;
            first = y;
        }
        if (!inked && inRun && runs == 2)
            return QPoint(20, (first + y) / 2);
        inRun = inked;
    }
    return QPoint(-1, -1);
}

bool activateWindow(const e2e::XSession &x, const QString &window)
{
    return layoutXdotool(x, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

QByteArray layoutFileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of the grid's area below the panel that show something: the
// caption, the header and one per document row.
int inkedRuns(const QImage &window, QPoint origin)
{
    int runs = 0;
    bool inRun = false;
    for (int y = origin.y() + 190; y < qMin(window.height(), origin.y() + 480); ++y) {
        int ink = 0;
        for (int x = origin.x() + 12; x < qMin(window.width(), origin.x() + 470); ++x)
            ink += qGray(window.pixel(x, y)) < 140 ? 1 : 0;
        const bool inked = ink >= 3;
        if (inked && !inRun)
            ++runs;
        inRun = inked;
    }
    return runs;
}


} // namespace

TEST(EndToEnd, TheSearchPanelIsDesignedAndKeepsItsPlaces)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    const QString layout = e2e::findFile(program.home(), QStringLiteral("document.lay"));
    ASSERT_FALSE(layout.isEmpty());
    const QByteArray old = layoutFileBytes(layout);
    ASSERT_TRUE(old.contains("QvLayCompo_10_1=TEdit,10,150,40,250,22"));
    const QString shots = layoutScreenshotDir();

    // Ansicht, Anpassen, Layout entwerfen, Primäre Suchfelder.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a a e Return")));
    const QString designer = program.waitForWindow(QStringLiteral("Layout-Designer"), 20000);
    ASSERT_FALSE(designer.isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.settledScreenshot(shots + QStringLiteral("/e2e_layout_designer_open.png")));
    ASSERT_TRUE(program.settledScreenshot(shots + QStringLiteral("/e2e_layout_main.png"), main));
    const QPoint origin = panelOrigin(QImage(shots + QStringLiteral("/e2e_layout_main.png")));
    ASSERT_NE(origin, QPoint(-1, -1)) << "no design of the search panel to be seen";

    // The name field 40 pixels to the right (190 on the grid of 4: 188).
    ASSERT_TRUE(dragInWindow(x, main, origin + QPoint(250, 51), 40));
    // A free text below the number column ("&Text" of the designer).
    const auto pause = [] { e2e::waitUntil([] { return false; }, 400); };
    ASSERT_TRUE(activateWindow(x, designer));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t")));
    pause();
    ASSERT_TRUE(program.click(main, origin.x() + 420, origin.y() + 126));
    pause();
    // The label of the status field deleted ("Lö&schen").
    ASSERT_TRUE(program.click(main, origin.x() + 110, origin.y() + 107));
    pause();
    ASSERT_TRUE(activateWindow(x, designer));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+s")));
    pause();
    ASSERT_TRUE(program.settledScreenshot(shots + QStringLiteral("/e2e_layout_designer_designed.png")));
    ASSERT_TRUE(program.settledScreenshot(shots + QStringLiteral("/e2e_layout_designer_window.png"), designer));
    const QPoint ok = designerOkButton(QImage(shots + QStringLiteral("/e2e_layout_designer_window.png")));
    ASSERT_NE(ok, QPoint(-1, -1));
    ASSERT_TRUE(program.click(designer, ok.x(), ok.y()));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Layout-Designer")));

    // The file as Python's configparser reads it.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser, sys\n"
                                 "c = configparser.ConfigParser(strict=False, interpolation=None)\n"
                                 "c.optionxform = str\n"
                                 "c.read(sys.argv[1], encoding='utf-8')\n"
                                 "s = c['FormMain.PanelSearchFields']\n"
                                 "print(s['QvLayCompo_10_1'])\n"
                                 "print(sorted(k for k, v in s.items() if v.startswith('TLabel,501,')))\n"
                                 "print('QvLayCompo_1_5' in s, c.has_section('FormDBEdit.PanelMainFields'))\n"),
                  layout});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(lines.size(), 3) << python.readAllStandardError().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("TEdit,10,188,40,250,22,Name,Doc,NAME"))) << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], "['QvLayCompo_501_1']");
    EXPECT_EQ(lines[2], "False True");

    // The same file through the program's own reader: every entry reads.
    {
        const TMemIniFile ini(layout);
        const QString section = QStringLiteral("FormMain.PanelSearchFields");
        ReadLayoutOptionsFor(ini, section, ini.ReadInteger(QStringLiteral("DesignedPixelsPerInch"), section, 100));
        TQvLayCompo text;
        ParseLayoutValue(text, ini.ReadString(section, QStringLiteral("QvLayCompo_501_1"), {}));
        EXPECT_EQ(text.Caption, "Text");
        // Where the click was, but for the pixel or two between the window's picture and its pointer coordinates.
        EXPECT_LE(qAbs(text.Left - 420) + qAbs(text.Top - 126), 4) << text.Left << "," << text.Top;
        EXPECT_EQ(QSize(text.Width, text.Height), QSize(70, 19));
        int entries = 0;
        for (const QString &key : ini.ReadSection(section)) {
            TQvLayCompo e;
            ParseLayoutValue(e, ini.ReadString(section, key, {}));
            EXPECT_TRUE(e.Left >= 0 && e.Top >= 0 && e.Width >= 10 && e.Height >= 10) << qPrintable(key);
            EXPECT_EQ(e.Type == 0, !key.startsWith(QLatin1String("QvLayCompo_"))) << qPrintable(key);
            ++entries;
        }
        // The panel's own controls, which the file does not place and the
        // user did not move, are not written.
        EXPECT_EQ(entries, 13 - 1 + 1) << "the layout's 13 entries less the label, and the text";
    }
    EXPECT_EQ(layoutFileBytes(ChangeFileExt(layout, QStringLiteral(".~lay"))), old);

    // A search through the moved field finds the one document of that name.
    ASSERT_TRUE(program.settledScreenshot(shots + QStringLiteral("/e2e_layout_after_ok.png"), main));
    const int rowsBefore = inkedRuns(QImage(shots + QStringLiteral("/e2e_layout_after_ok.png")), origin);
    ASSERT_TRUE(program.click(main, origin.x() + 250, origin.y() + 51));
    ASSERT_TRUE(program.type(QStringLiteral("Testlogin")));
    ASSERT_TRUE(program.click(main, origin.x() + 43, origin.y() + 46));
    e2e::waitUntil([] { return false; }, 1500);
    ASSERT_TRUE(program.settledScreenshot(shots + QStringLiteral("/e2e_layout_search_moved_field.png"), main));
    const int rowsAfter = inkedRuns(QImage(shots + QStringLiteral("/e2e_layout_search_moved_field.png")), origin);
    EXPECT_GE(rowsBefore - rowsAfter, 4) << rowsBefore << " lines before: five documents, then one";
    ASSERT_TRUE(program.quit());

    // The second start has the places: the design shows the field at 188.
    ASSERT_TRUE(program.start());
    main = program.waitForMainWindow(false);
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a a e Return")));
    const QString again = program.waitForWindow(QStringLiteral("Layout-Designer"), 20000);
    ASSERT_FALSE(again.isEmpty());
    ASSERT_TRUE(program.settledScreenshot(shots + QStringLiteral("/e2e_layout_second_start.png"), main));
    const QImage second(shots + QStringLiteral("/e2e_layout_second_start.png"));
    const QRgb grey = ColorToQColor(clAppWorkSpace).rgb();
    EXPECT_NE(second.pixel(origin + QPoint(152, 51)), grey) << "the field left its old place";
    EXPECT_EQ(second.pixel(origin + QPoint(404, 45)), grey) << "the field's new place";
    EXPECT_EQ(second.pixel(origin + QPoint(480, 136)), grey) << "the free text";
    // Closing the designer's window is its Cancel: Yes leaves it.
    ASSERT_TRUE(activateWindow(x, again));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+F4")));
    e2e::waitUntil([] { return false; }, 800);
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Layout-Designer")));
    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
