// The program as it is delivered: installed by `cmake --install` under a
// prefix, and the Debian package that CPack makes from the same install rules,
// unpacked into a folder. Each is started from where it was put, offscreen on
// a new home: it finds its shipped files there and opens its main window.
#include "app/tests/programrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

QByteArray fileBytes(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString screenshot(const QString &name)
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// What `cmake --install` and the package put below their prefix (bin/, lib/, share/).
void expectDeliveredFiles(const QString &prefix)
{
    for (const char *file : {"bin/quarvo", "lib/quarvo/quarvo", "lib/quarvo/libqv_pdfview.so", "share/quarvo/default.fld",
                             "share/quarvo/default.lay", "share/quarvo/stopword.lst", "share/quarvo/ftiext.lst", "share/quarvo/sqlres.txt",
                             "share/quarvo/firebird-tables.sql", "share/quarvo/help/index.htm",
                             "share/quarvo/help/erste-schritte.htm", "share/applications/quarvo.desktop",
                             "share/metainfo/example.quarvo.Quarvo.metainfo.xml", "share/mime/packages/quarvo.xml",
                             "share/icons/hicolor/scalable/apps/quarvo.svg", "share/doc/quarvo/copyright",
                             "share/doc/quarvo/changelog.gz"})
        EXPECT_TRUE(QFile::exists(prefix + QLatin1Char('/') + QLatin1String(file))) << file;
    for (const char *program : {"/bin/quarvo", "/lib/quarvo/quarvo"})
        EXPECT_TRUE(QFileInfo(prefix + QLatin1String(program)).isExecutable()) << program;
    // Each PNG of the icon lies in the folder of its size.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString png = prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/quarvo.png").arg(size);
        EXPECT_EQ(QImage(png).size(), QSize(size, size)) << png.toStdString();
    }
}

// A first start from the delivered tree: the main window on the sample
// documents without any message (a shipped file not found is one). The
// shipped stop-word list gets a word of its own before the start: the copy the
// first start puts into the user's common folder shows that the program read
// the delivered share folder and no other.
void expectFirstStartFromShare(const QString &program, const QString &share, const QString &picture)
{
    {
        QFile stopWords(share + QStringLiteral("/stopword.lst"));
        ASSERT_TRUE(stopWords.open(QIODevice::Append));
        stopWords.write("auslieferungsprobe\n");
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramRun run = runProgram(program, home.path(), picture);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Hauptfenster: "))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral(": 5 Dokumente, "))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("Meldung:"))) << run.output.toStdString();
    EXPECT_TRUE(QFile::exists(picture));
    const QByteArray copied = fileBytes(home.filePath(QStringLiteral(".local/share/Quarvo/Gemeinsam/stopword.lst")));
    EXPECT_TRUE(copied.contains("auslieferungsprobe\n")) << copied.left(200).toStdString();
}

// Started as the desktop's menu starts it (bin/quarvo, with nothing around it
// that sets the environment), the delivered program runs with its heap on
// huge pages, as the run command starts the built one.
void expectLaunchEnvironment(const QString &program)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EXPECT_EQ(startedTunables(program, home.path()).toStdString(), "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216");
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

TEST(Delivery, AProgramInstalledUnderAPrefixStartsWithItsShippedFiles)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const ProgramRun install = runTool(QStringLiteral(QV_CMAKE), {QStringLiteral("--install"), QStringLiteral(QV_BUILD_DIR),
                                                               QStringLiteral("--prefix"), prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    expectDeliveredFiles(prefix.path());

    // The MIME package is one the desktop's tool takes: access files are Quarvo's type.
    if (!tool("update-mime-database").isEmpty()) {
        const ProgramRun mime = runTool(tool("update-mime-database"), {prefix.filePath(QStringLiteral("share/mime"))});
        ASSERT_EQ(mime.exitCode, 0) << mime.output.toStdString();
        const QByteArray globs = fileBytes(prefix.filePath(QStringLiteral("share/mime/globs2")));
        EXPECT_TRUE(globs.contains(":application/x-quarvopro:*.qvp\n")) << globs.toStdString();
    }

    expectFirstStartFromShare(prefix.filePath(QStringLiteral("bin/quarvo")), prefix.filePath(QStringLiteral("share/quarvo")),
                              screenshot(QStringLiteral("installed_first_start.png")));
    expectLaunchEnvironment(prefix.filePath(QStringLiteral("bin/quarvo")));
}

TEST(Delivery, TheDebianPackageBuildsUnpacksAndStartsWithItsShippedFiles)
{
    for (const char *needed : {"dpkg-deb", "dpkg-shlibdeps"})
        if (tool(needed).isEmpty())
            GTEST_SKIP() << needed << " (dpkg-dev) is not installed";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const ProgramRun cpack = runTool(QStringLiteral(QV_CPACK), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                                             QStringLiteral(QV_BUILD_DIR "/CPackConfig.cmake"),
                                                             QStringLiteral("-B"), work.path()});
    ASSERT_EQ(cpack.exitCode, 0) << cpack.output.toStdString();
    const QStringList debs = QDir(work.path()).entryList({QStringLiteral("quarvo_*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << cpack.output.toStdString();
    const QString deb = work.filePath(debs.first());

    // Its dependencies: the libraries it links (the PDF library's poppler
    // among them), those it opens when first used and the programs it starts.
    const ProgramRun depends = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    ASSERT_EQ(depends.exitCode, 0) << depends.output.toStdString();
    for (const char *package : {"libqt6widgets6", "libpoppler-qt6-", "libfbclient2", "libqt6sql6-sqlite", "libqt6sql6-ibase",
                                "libsane", "libcurl", "libgsf-1-", "libxtst6", "poppler-utils", "antiword", "catdoc", "xdg-utils"})
        EXPECT_TRUE(depends.output.contains(QLatin1String(package))) << package << " not in " << depends.output.toStdString();

    const QString root = work.filePath(QStringLiteral("root"));
    const ProgramRun unpack = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.output.toStdString();
    expectDeliveredFiles(root + QStringLiteral("/usr"));
    expectFirstStartFromShare(root + QStringLiteral("/usr/bin/quarvo"), root + QStringLiteral("/usr/share/quarvo"),
                              screenshot(QStringLiteral("package_first_start.png")));
    expectLaunchEnvironment(root + QStringLiteral("/usr/bin/quarvo"));

    if (!tool("lintian").isEmpty()) {
        const ProgramRun lintian = runTool(tool("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), deb});
        EXPECT_EQ(lintian.exitCode, 0) << lintian.output.toStdString();
    }
}

TEST(Delivery, TheIconsPngSizesAreItsSvgRendered)
{
    // After a change of the SVG, desktop/icons/render.sh renders the sizes again.
    const QString rsvg = tool("rsvg-convert");
    if (rsvg.isEmpty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const QString icons = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/desktop/icons/");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString rendered = dir.filePath(QStringLiteral("%1.png").arg(size));
        const ProgramRun run = runTool(rsvg, {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"), QString::number(size),
                                              icons + QStringLiteral("quarvo.svg"), QStringLiteral("-o"), rendered});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QImage fresh = QImage(rendered).convertToFormat(QImage::Format_ARGB32);
        const QImage shipped = QImage(icons + QStringLiteral("quarvo-%1.png").arg(size)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shipped.size(), fresh.size()) << size;
        int worst = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb a = fresh.pixel(x, y), b = shipped.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                                  std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, 8) << "quarvo-" << size << ".png is not the SVG's picture";
    }
}
