// The desktop's file types read from its own files: globs, descriptions,
// default programs (checked against xdg-mime and gio), command lines with
// their field codes, templates and icons, and files nobody should have written.
#include "platform/shell/desktop.h"
#include "platform/shell/desktopprograms.h"
#include "tests/testdesktop.h"

#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QDateTime>
#include <QTemporaryDir>
#include <QImage>
#include <QFile>
#include <gtest/gtest.h>

using namespace shell;

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class DesktopPrograms : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(DesktopExec, FieldCodesAndQuoting)
{
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    ASSERT_FALSE(sh.isEmpty());
    // "SH": the program is a bare name, made absolute through the PATH
    struct Case { const char *exec, *program, *parameters; };
    const Case cases[] = {
        {"sh %U", "SH", "%1"},
        {"sh --new-window %f", "SH", "--new-window %1"},
        {"sh -a %F --icon %i %c %k", "SH", "-a %1 --icon"},
        {"\"/opt/Mein Programm/bin/run\" \"--title=100%% sicher\" %u", "/opt/Mein Programm/bin/run",
         "\"--title=100% sicher\" %1"},
        {"/nicht/da/prog --file=%f", "/nicht/da/prog", "--file=%1"},
        {"nicht-vorhanden-xyz %d %D %n %N %v %m", "nicht-vorhanden-xyz", ""},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exec);
        const DesktopCommandLine line = SplitDesktopExec(QString::fromUtf8(c.exec));
        EXPECT_EQ(line.Program, qstrcmp(c.program, "SH") == 0 ? sh : QString::fromUtf8(c.program));
        EXPECT_EQ(line.Parameters, QString::fromUtf8(c.parameters));
    }
}

TEST_F(DesktopPrograms, TypesProgramsTemplatesAndIconsAsTheDesktopSeesThem)
{
    TestDesktop desk;
    desk.addType(QStringLiteral("application/x-qv-brief"), QStringLiteral("Letter"), {QStringLiteral("*.brf")},
                 QStringLiteral("Brief für Müller & \"Söhne\""));
    desk.addType(QStringLiteral("application/x-qv-plan"), QStringLiteral("Plan"),
                 {QStringLiteral("*.pln"), QStringLiteral("*.PLAN"), QStringLiteral("plan-*.txt"), QStringLiteral("*.[ab]")});
    desk.addType(QStringLiteral("application/x-qv-other"), QStringLiteral("Other"), {QStringLiteral("*.oth")});
    const QString writer = desk.program(QStringLiteral("schreiber"));
    const QString planner = desk.program(QStringLiteral("planer"));
    desk.addProgram(QStringLiteral("qv-schreiber.desktop"), QStringLiteral("Schreiber"),
                    writer + QStringLiteral(" --neu %U"), {QStringLiteral("application/x-qv-brief")},
                    "Name[de]=Schreibprogramm\nIcon=qv-schreiber\n");
    desk.addProgram(QStringLiteral("qv-aaa-first.desktop"), QStringLiteral("Erster"), planner + QStringLiteral(" %f"),
                    {QStringLiteral("application/x-qv-brief"), QStringLiteral("application/x-qv-plan"),
                     QStringLiteral("application/x-qv-other")});
    desk.addProgram(QStringLiteral("qv-planer.desktop"), QStringLiteral("Planer"), planner + QStringLiteral(" %f"),
                    {QStringLiteral("application/x-qv-plan")});
    desk.setDefault(QStringLiteral("application/x-qv-brief"), QStringLiteral("qv-schreiber.desktop"));
    desk.setDefault(QStringLiteral("application/x-qv-plan"), QStringLiteral("qv-planer.desktop"));
    const QString templ = desk.addTemplate(QStringLiteral("Neuer Brief.BRF"));
    const QString small = desk.addIcon(QStringLiteral("application-x-qv-brief"), 16, qRgb(255, 0, 0));
    const QString large = desk.addIcon(QStringLiteral("application-x-qv-brief"), 32, qRgb(0, 0, 255));
    const QString appIcon = desk.addIcon(QStringLiteral("qv-schreiber"), 32, qRgb(0, 255, 0), "apps");
    ASSERT_TRUE(desk.update());
    for (const QString &id : {QStringLiteral("qv-schreiber.desktop"), QStringLiteral("qv-planer.desktop")}) {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {desk.path(QStringLiteral("data/applications/")) + id});
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    }

    TDesktopFileTypes types;
    types.Load();
    EXPECT_EQ(types.Extensions(), (QStringList{QStringLiteral(".brf"), QStringLiteral(".oth"), QStringLiteral(".PLAN"),
                                               QStringLiteral(".pln")}))
        << types.Extensions().join(u' ').toStdString();
    EXPECT_EQ(types.MimeTypeOf(QStringLiteral(".BRF")), QStringLiteral("application/x-qv-brief"));
    EXPECT_EQ(types.MimeTypeOf(QStringLiteral("plan")), QStringLiteral("application/x-qv-plan"));
    EXPECT_EQ(types.MimeTypeOf(QStringLiteral(".txt")), QString());
    EXPECT_EQ(types.Comment(QStringLiteral("application/x-qv-brief")), QStringLiteral("Brief für Müller & \"Söhne\""));
    EXPECT_EQ(types.Comment(QStringLiteral("application/x-qv-plan")), QStringLiteral("Plan"));
    EXPECT_EQ(types.Comment(QStringLiteral("../../etc/passwd")), QString());

    // the defaults as xdg-mime and gio name them; a type without one falls
    // back on the first entry that names it
    const QStringList expected{QStringLiteral("qv-schreiber.desktop"), QStringLiteral("qv-planer.desktop"),
                               QStringLiteral("qv-aaa-first.desktop")};
    const QStringList mimeTypes{QStringLiteral("application/x-qv-brief"), QStringLiteral("application/x-qv-plan"),
                                QStringLiteral("application/x-qv-other")};
    for (int i = 0; i < mimeTypes.size(); ++i) {
        SCOPED_TRACE(mimeTypes[i].toStdString());
        EXPECT_EQ(types.DefaultDesktopId(mimeTypes[i]), expected[i]);
        EXPECT_EQ(run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeTypes[i]}),
                  expected[i]);
        if (i < 2) {
            EXPECT_TRUE(run(QStringLiteral("gio"), {QStringLiteral("mime"), mimeTypes[i]}).section(u'\n', 0, 0).contains(expected[i]));
        }
    }
    // the first installed entry of a default list counts
    desk.setDefault(QStringLiteral("application/x-qv-other"), QStringLiteral("fehlt.desktop;qv-planer.desktop"));
    types.Load();
    EXPECT_EQ(types.DefaultDesktopId(QStringLiteral("application/x-qv-other")), QStringLiteral("qv-planer.desktop"));
    EXPECT_EQ(types.DefaultDesktopId(QStringLiteral("application/x-qv-unbekannt")), QString());

    const DesktopEntry *entry = types.Entry(QStringLiteral("qv-schreiber.desktop"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Name, QStringLiteral("Schreibprogramm"));
    const DesktopCommandLine line = SplitDesktopExec(entry->Exec);
    EXPECT_EQ(line.Program, writer);
    EXPECT_EQ(line.Parameters, QStringLiteral("--neu %1"));

    EXPECT_EQ(types.TemplateFile(QStringLiteral(".brf")), templ);
    EXPECT_EQ(types.TemplateFile(QStringLiteral(".pln")), QString());

    EXPECT_EQ(types.IconFile(types.MimeIconName(QStringLiteral("application/x-qv-brief")), 16), small);
    EXPECT_EQ(types.IconFile(types.MimeIconName(QStringLiteral("application/x-qv-brief")), 32), large);
    EXPECT_EQ(types.IconFile(QStringLiteral("qv-schreiber"), 16), appIcon);   // another size when the theme has no 16
    EXPECT_EQ(types.IconFile(QStringLiteral("../../../x"), 16), QString());
    const QImage icon = TDesktopFileTypes::LoadIcon(large, 16);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(0, 0, 255));
}

// An icon shown again is not decoded again, but a file changed since is:
// the picture follows the file, never what was read of it before.
TEST(DesktopIcons, AChangedIconFileIsReadAnew)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("symbol.png"));
    const auto paint = [&](const QColor &colour, const QDateTime &changed) {
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(file, "PNG"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(changed, QFileDevice::FileModificationTime));
    };
    const QDateTime first = QDateTime::currentDateTime().addSecs(-60);
    paint(QColor(255, 0, 0), first);
    EXPECT_EQ(TDesktopFileTypes::LoadIcon(file, 16).pixelColor(8, 8), QColor(255, 0, 0));
    EXPECT_EQ(TDesktopFileTypes::LoadIcon(file, 16).pixelColor(8, 8), QColor(255, 0, 0));
    EXPECT_EQ(TDesktopFileTypes::LoadIcon(file, 32).size(), QSize(32, 32));
    paint(QColor(0, 128, 0), first.addSecs(1));
    EXPECT_EQ(TDesktopFileTypes::LoadIcon(file, 16).pixelColor(8, 8), QColor(0, 128, 0));
    QFile::remove(file);
    EXPECT_TRUE(TDesktopFileTypes::LoadIcon(file, 16).isNull());
}

TEST_F(DesktopPrograms, FilesNobodyShouldHaveWrittenAreReadWithoutHarm)
{
    TestDesktop desk;
    desk.addType(QStringLiteral("application/x-qv-gut"), QStringLiteral("Gut"), {QStringLiteral("*.gut")});
    desk.addType(QStringLiteral("application/x-qv-doppelt"), QStringLiteral("Doppelt"), {QStringLiteral("*.gut")});
    // a broken package: update-mime-database passes over it
    desk.write(QStringLiteral("data/mime/packages/kaputt.xml"), "<mime-info><mime-type type=\"application/x-kaputt\"><glob pattern=");
    const QString prog = desk.program(QStringLiteral("gut"));
    desk.addProgram(QStringLiteral("ohne-exec.desktop"), QStringLiteral("Ohne"), QString(), {QStringLiteral("application/x-qv-gut")});
    static const char binaryHead[] = "[Desktop Entry]\nType=Application\nName=Bin\xff\xfe\x00r\nExec=";
    desk.write(QStringLiteral("data/applications/binaer.desktop"),
               QByteArray(binaryHead, sizeof binaryHead - 1) + prog.toUtf8()
                   + "\nMimeType=application/x-qv-gut;\n\x01\x02\x03\n");
    desk.write(QStringLiteral("data/applications/lang.desktop"),
               "[Desktop Entry]\nType=Application\nName=Lang\nExec=" + QByteArray(1 << 20, 'x')
                   + "\nMimeType=application/x-qv-gut;\n");
    desk.write(QStringLiteral("data/applications/riesig.desktop"), QByteArray(3 << 20, '\n'));
    desk.addProgram(QStringLiteral("versteckt.desktop"), QStringLiteral("Versteckt"), prog, {QStringLiteral("application/x-qv-gut")},
                    "Hidden=true\n");
    desk.write(QStringLiteral("config/mimeapps.list"),
               "[Default Applications]\napplication/x-qv-gut=versteckt.desktop;ohne-exec.desktop;lang.desktop;binaer.desktop\n");
    // an icon file that claims an enormous picture, and one that is no picture
    desk.write(QStringLiteral("data/icons/hicolor/16x16/mimetypes/application-x-qv-gut.png"),
               QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray::fromHex("7fffffff7fffffff0806000000"));
    desk.write(QStringLiteral("data/icons/hicolor/32x32/mimetypes/application-x-qv-gut.png"), "kein Bild");
    EXPECT_TRUE(desk.update());

    TDesktopFileTypes types;
    types.Load();
    EXPECT_EQ(types.Extensions(), QStringList{QStringLiteral(".gut")});   // one extension, one type
    EXPECT_FALSE(types.MimeTypeOf(QStringLiteral(".gut")).isEmpty());
    const QString type = types.MimeTypeOf(QStringLiteral(".gut"));
    desk.write(QStringLiteral("config/mimeapps.list"), "[Default Applications]\n" + type.toUtf8()
                                                            + "=versteckt.desktop;ohne-exec.desktop;lang.desktop;binaer.desktop\n");
    types.Load();
    // the hidden entry, the one without Exec and the one whose Exec line is
    // too long are passed over; the one with odd bytes still opens the type
    EXPECT_EQ(types.DefaultDesktopId(type), QStringLiteral("binaer.desktop"));
    ASSERT_TRUE(types.Entry(QStringLiteral("binaer.desktop")));
    EXPECT_EQ(SplitDesktopExec(types.Entry(QStringLiteral("binaer.desktop"))->Exec).Program, prog);
    EXPECT_FALSE(types.Entry(QStringLiteral("versteckt.desktop")));
    EXPECT_EQ(types.Entry(QStringLiteral("riesig.desktop")), nullptr);
    for (const int size : {16, 32}) {
        const QString file = types.IconFile(QStringLiteral("application-x-qv-gut"), size);
        EXPECT_FALSE(file.isEmpty());
        EXPECT_TRUE(TDesktopFileTypes::LoadIcon(file, size).isNull());
    }
    EXPECT_TRUE(TDesktopFileTypes::LoadIcon(desk.path(QStringLiteral("nicht-da.png")), 16).isNull());
}
