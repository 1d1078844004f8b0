// The commands' pictures looked up in the icon themes' caches first: the
// form of a name a theme has, or none, told without Qt's walk through every
// inherited theme down to "hicolor"; and the pictures the real desktop's
// themes give the window's commands the same as Qt's own lookup gives.
#include "mainwindow/window/commandimages.h"
#include "foundation/base/apitools.h"
#include "mainwindow/window/commandtable.h"
#include "mainwindow/window/iconthemeindex.h"
#include "mainwindow/window/themepictures.h"
#include "iconthemescope.h"
#include "platform/shell/desktopcache.h"
#include "platform/widgets/imagelist.h"
#include "tests/testfiles.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <utime.h>

namespace {

// Icon themes of a test's own: "Eigen" inherits "Eltern" (and names
// "hicolor"), each with its index and, where asked, the cache
// gtk-update-icon-cache writes.
class IconThemes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gtk-update-icon-cache")).isEmpty())
            GTEST_SKIP() << "gtk-update-icon-cache is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE(m_dir.isValid());
        theme("Eigen", "Eltern,hicolor", {{"16x16/actions", "document-open", Qt::blue}, {"16x16/devices", "system", Qt::red}});
        theme("Eltern", "", {{"16x16/actions", "edit-copy", Qt::green}});
        theme("hicolor", "", {{"16x16/devices", "scanner", Qt::yellow}});
    }

    struct TPicture
    {
        const char *Folder, *Name;   // the folder "NxN/..." holds pictures of N x N pixels
        QColor Colour;
    };

    QString icons() const { return m_dir.path() + QStringLiteral("/icons"); }

    void theme(const char *name, const char *inherits, std::initializer_list<TPicture> pictures, bool cache = true)
    {
        const QString folder = icons() + QLatin1Char('/') + QLatin1String(name);
        QStringList folders;
        QByteArray groups;
        for (const TPicture &p : pictures) {
            const int size = QString::fromLatin1(p.Folder).section(u'x', 0, 0).toInt();
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(p.Colour);
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(p.Folder));
            ASSERT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(p.Folder) + QLatin1Char('/') + QLatin1String(p.Name)
                                   + QStringLiteral(".png")));
            if (!folders.contains(QLatin1String(p.Folder))) {
                folders << QLatin1String(p.Folder);
                groups += QByteArray("\n[") + p.Folder + "]\nSize=" + QByteArray::number(size) + "\nType=Fixed\n";
            }
        }
        QByteArray index = QByteArray("[Icon Theme]\nName=") + name + "\nDirectories=" + folders.join(u',').toUtf8() + "\n";
        if (*inherits)
            index += QByteArray("Inherits=") + inherits + "\n";
        writeFile(folder + QStringLiteral("/index.theme"), index + groups);
        if (cache)
            updateCache(folder);
    }

    static void updateCache(const QString &folder)
    {
        QProcess tool;
        tool.start(QStringLiteral("gtk-update-icon-cache"), {QStringLiteral("--force"), QStringLiteral("--quiet"), folder});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    // A folder's time set a minute after its theme's cache was written.
    static void touchLater(const QString &path)
    {
        const qint64 later = QDateTime::currentSecsSinceEpoch() + 60;
        const utimbuf times{later, later};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }

    QTemporaryDir m_dir;
};

TEST_F(IconThemes, TheCachesTellTheFormOfANameAThemeHasOrThatNoneHasIt)
{
    TThemeIconIndex index({QStringLiteral("/gibt/es/nicht"), icons()});
    const struct
    {
        const char *Name;
        TThemeIconPresence Presence;
        const char *Found;
    } cases[] = {
        {"document-open", TThemeIconPresence::Found, "document-open"},
        {"edit-copy", TThemeIconPresence::Found, "edit-copy"},            // in the inherited theme
        {"system-run", TThemeIconPresence::Found, "system"},              // the shorter form, as Qt falls back
        {"system-run-fast", TThemeIconPresence::Found, "system"},
        {"scanner", TThemeIconPresence::Absent, ""},                      // only "hicolor" has it
        {"gibt-es-nicht", TThemeIconPresence::Absent, ""},
    };
    for (const auto &c : cases) {
        const TThemeIconMatch match = index.Match(QStringLiteral("Eigen"), QLatin1String(c.Name));
        EXPECT_EQ(match.Presence, c.Presence) << c.Name;
        EXPECT_EQ(match.Name, QLatin1String(c.Found)) << c.Name;
    }
    EXPECT_EQ(index.Match(QStringLiteral("Eltern"), QStringLiteral("document-open")).Presence, TThemeIconPresence::Absent)
        << "a theme does not see the themes that inherit it";
    EXPECT_EQ(index.Match(QStringLiteral("Fehlt"), QStringLiteral("document-open")).Presence, TThemeIconPresence::Absent)
        << "a theme in no folder";
}

TEST_F(IconThemes, WithoutAValidCacheOnlyQtCanTell)
{
    // A theme without a cache, and one whose folder changed after its cache
    // was written (a picture added since): Qt's own lookup decides.
    theme("OhneCache", "", {{"16x16/actions", "edit-cut", Qt::gray}}, false);
    theme("Veraltet", "", {{"16x16/actions", "edit-paste", Qt::gray}});
    touchLater(icons() + QStringLiteral("/Veraltet/16x16/actions"));
    theme("Erbt", "OhneCache", {{"16x16/actions", "edit-undo", Qt::gray}});
    TThemeIconIndex index({icons()});
    for (const char *themeName : {"OhneCache", "Veraltet", "Erbt"}) {
        const TThemeIconMatch match = index.Match(QLatin1String(themeName), QStringLiteral("edit-redo"));
        EXPECT_EQ(match.Presence, TThemeIconPresence::Unknown) << themeName;
        EXPECT_EQ(match.Name, QStringLiteral("edit-redo")) << themeName;
    }
    EXPECT_EQ(index.Match(QStringLiteral("Erbt"), QStringLiteral("edit-undo")).Presence, TThemeIconPresence::Found);
    // A broken cache is no cache.
    writeFile(icons() + QStringLiteral("/Eltern/icon-theme.cache"), QByteArray("\0\1\0\0\0\0\0\xff\0\0\0\x0c", 12));
    TThemeIconIndex broken({icons()});
    EXPECT_EQ(broken.Match(QStringLiteral("Eltern"), QStringLiteral("edit-copy")).Presence, TThemeIconPresence::Unknown);
}

// The commands' pictures in the test's themes: a name only "hicolor" has is
// not looked for there (Qt would read that theme's whole index for it), a
// name with a shorter form in the theme gets that form's picture, as from
// Qt's lookup.
TEST_F(IconThemes, TheCommandsPicturesComeFromTheThemesNeverFromHicolorAlone)
{
    const IconThemeScope themes;
    IconThemeScope::HideMachineThemes();
    QIcon::setThemeSearchPaths({icons()});
    QIcon::setThemeName(QStringLiteral("Eigen"));
    const auto images = BuildCommandImages({QStringLiteral("ActDocOpen"), QStringLiteral("ActEditCopy"),
                                            QStringLiteral("ActFileExecute"), QStringLiteral("ActDocNewScan")});
    const auto colourOf = [&](const char *command) {
        const int i = images->Index.value(QLatin1String(command), -1);
        return i < 0 ? QColor() : QColor(images->HotImages->Image(i).pixel(8, 8));
    };
    EXPECT_EQ(colourOf("ActDocOpen"), QColor(Qt::blue));
    EXPECT_EQ(colourOf("ActEditCopy"), QColor(Qt::green));
    EXPECT_EQ(colourOf("ActFileExecute"), QColor(Qt::red)) << "system-run in the form \"system\"";
    EXPECT_FALSE(images->Index.contains(QStringLiteral("ActDocNewScan"))) << "only hicolor has \"scanner\"";
}

// The pictures read from their files: only a theme's single PNG file
// of exactly the size, then the same pixels as Qt's lookup draws (a half
// transparent one too); everything else is left to Qt's lookup.
TEST_F(IconThemes, OnlyAPictureOfExactlyTheSizeIsReadAwayFromQt)
{
    theme("Lesen", "Eltern",
          {{"16x16/actions", "document-open", QColor(200, 100, 50, 77)},
           {"16x16/actions", "edit-cut", Qt::blue},
           {"16x16/apps", "edit-cut", Qt::red},
           {"22x22/actions", "edit-paste", Qt::blue}});
    theme("OhneCache", "", {{"16x16/actions", "edit-undo", Qt::gray}}, false);
    const IconThemeScope themes;
    IconThemeScope::HideMachineThemes();
    QIcon::setThemeSearchPaths({icons()});
    TThemeIconIndex index({icons()});
    const struct
    {
        const char *Theme, *Name;
        bool Read;
    } cases[] = {
        {"Lesen", "document-open", true},
        {"Lesen", "edit-cut", false},     // two files of the size: Qt's order decides
        {"Lesen", "edit-paste", false},   // a larger picture, which Qt scales
        {"Lesen", "edit-copy", false},    // only in the inherited theme
        {"OhneCache", "edit-undo", false},
    };
    std::vector<TThemeIconPlaces> places;
    for (const auto &c : cases)
        places.push_back(index.Places(QLatin1String(c.Theme), QLatin1String(c.Name)));
    const std::vector<QImage> read = ReadThemePictures(places, 16);
    ASSERT_EQ(read.size(), std::size(cases));
    for (size_t i = 0; i < read.size(); ++i) {
        const auto &c = cases[i];
        ASSERT_EQ(!read[i].isNull(), c.Read) << c.Theme << " " << c.Name;
        if (!c.Read)
            continue;
        QIcon::setThemeName(QLatin1String(c.Theme));
        const QIcon icon = QIcon::fromTheme(QLatin1String(c.Name));
        QImage qt(16, 16, QImage::Format_ARGB32);
        qt.fill(Qt::transparent);
        QPainter painter(&qt);
        painter.drawImage(QRect(0, 0, 16, 16), icon.pixmap(16, 16).toImage());
        painter.end();
        EXPECT_EQ(read[i], qt) << c.Theme << " " << c.Name;
    }
    // One at a time, from the last to the first, the index read once for
    // all: each picture the same.
    TThemePictureReader reader(16);
    for (size_t i = read.size(); i-- > 0;)
        EXPECT_EQ(reader.Picture(places[i]), read[i]) << cases[i].Theme << " " << cases[i].Name;
}

// A theme's index as people write them: the folder of the picture is one of
// exactly 16 pixels (read from its file) or not (left to Qt) by what the
// index says of it, whatever its line ends, spaces and repeated parts.
TEST_F(IconThemes, TheThemesIndexIsReadAsQtReadsIt)
{
    const struct
    {
        const char *Index;
        bool Read;
    } cases[] = {
        {"[Icon Theme]\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\nType=Fixed\n", true},
        {"[Icon Theme]\r\nDirectories=16x16/actions\r\n[16x16/actions]\r\nSize=16\r\nType=Fixed\r\n", true},
        {"[Icon Theme]\nDirectories = other , 16x16/actions ,\n\n  [16x16/actions]  \n Size = 16 \nType=Fixed", true},
        {"[Icon Theme]\nScaledDirectories=16x16/actions\n[16x16/actions]\nSize=16\nType=Fixed\n", true},
        // a group given twice is one, of a key given twice the last counts
        {"[Icon Theme]\nDirectories=16x16/actions\n[16x16/actions]\nType=Fixed\n[16x16/actions]\nSize=16\n", true},
        {"[Icon Theme]\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\nType=Fixed\nSize=22\n", false},
        {"[Icon Theme]\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\n#Size=22\nType=Fixed\n", true},
        // within the threshold of a folder of 15 pixels, by default 2
        {"[Icon Theme]\nDirectories=16x16/actions\n[16x16/actions]\nSize=15\n", true},
        {"[Icon Theme]\nDirectories=16x16/actions\n[16x16/actions]\nSize=13\nThreshold=1\n", false},
        {"[Icon Theme]\nDirectories=16x16/actions\n[16x16/actions]\nSize=32\nMinSize=8\nType=Scalable\n", true},
        {"[Icon Theme]\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\nScale=2\n", false},
        {"[Icon Theme]\nDirectories=16x16/apps\n[16x16/actions]\nSize=16\n[16x16/apps]\nSize=16\n", false},
        {"[Icon Theme]\nDirectories=16x16/actions\n", false},
        {"[Other]\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\n", false},
    };
    const IconThemeScope themes;
    IconThemeScope::HideMachineThemes();
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    std::vector<TThemeIconPlaces> places;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString folder = icons() + QStringLiteral("/Index%1").arg(i);
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/16x16/actions")));
        ASSERT_TRUE(blue.save(folder + QStringLiteral("/16x16/actions/document-open.png")));
        writeFile(folder + QStringLiteral("/index.theme"), QByteArray(cases[i].Index));
        updateCache(folder);
    }
    TThemeIconIndex index({icons()});
    for (size_t i = 0; i < std::size(cases); ++i)
        places.push_back(index.Places(QStringLiteral("Index%1").arg(i), QStringLiteral("document-open")));
    const std::vector<QImage> read = ReadThemePictures(places, 16);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(!read[i].isNull(), cases[i].Read) << cases[i].Index;
        if (!read[i].isNull()) {
            EXPECT_EQ(QColor(read[i].pixel(8, 8)), QColor(Qt::blue)) << cases[i].Index;
        }
    }
}

// The window's pictures are read when each is first shown, not while the
// window is built: a picture whose file changed meanwhile (a theme updated)
// shows the file as it is then.
TEST_F(IconThemes, TheCommandsPicturesAreReadWhenFirstShown)
{
    const IconThemeScope themes;
    IconThemeScope::HideMachineThemes();
    QIcon::setThemeSearchPaths({icons()});
    QIcon::setThemeName(QStringLiteral("Eigen"));
    const auto images = BuildCommandImages({QStringLiteral("ActDocOpen")});
    // Time enough for reading it ahead, had anything started to.
    QThread::msleep(200);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(icons() + QStringLiteral("/Eigen/16x16/actions/document-open.png")));
    const int i = images->Index.value(QStringLiteral("ActDocOpen"), -1);
    ASSERT_GE(i, 0);
    EXPECT_EQ(QColor(images->HotImages->Image(i).pixel(8, 8)), QColor(Qt::red));
}

// A document's type picture, where the theme itself has the type's icon as
// a single picture of the size, is read from its file as the commands'
// pictures are. A theme without it (only the type's generic icon) leaves the
// picture to Qt's lookup. Either way the pixels are those of Qt's lookup.
TEST_F(IconThemes, ADocumentsTypePictureIsReadAsTheCommandsPictures)
{
    theme("Typen", "", {{"16x16/mimetypes", "text-html", QColor(200, 100, 50, 77)}, {"16x16/mimetypes", "text-x-generic", Qt::blue}});
    theme("Generisch", "", {{"16x16/mimetypes", "text-x-generic", Qt::green}});
    const QString page = QStringLiteral("https://example.org/bericht?seite=2");
    QString name, generic;
    ASSERT_TRUE(FileTypeIconNames(page, name, generic));
    ASSERT_EQ(name, QStringLiteral("text-html"));
    ASSERT_EQ(generic, QStringLiteral("text-x-generic"));
    const IconThemeScope themes;
    QIcon::setThemeSearchPaths({icons()});
    const auto drawn = [](const QPixmap &pixmap) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.drawImage(QRect(0, 0, 16, 16), pixmap.toImage());
        painter.end();
        return image;
    };
    const struct
    {
        const char *Theme;
        QColor Colour;
        int Decoded;   // read from the theme's file
    } cases[] = {{"Typen", QColor(200, 100, 50, 77), 1}, {"Generisch", QColor(Qt::green), 0}};
    for (const auto &c : cases) {
        QIcon::setThemeName(QLatin1String(c.Theme));
        const QImage qt = drawn(ExtractFileIcon(page, 0).pixmap(16, 16));
        ASSERT_EQ(qt.pixelColor(8, 8).alpha(), c.Colour.alpha()) << c.Theme << ": not the theme's picture";
        ASSERT_EQ(qt.pixelColor(8, 8).green() > 150, c.Colour.green() > 150) << c.Theme << ": not the theme's picture";
        EXPECT_EQ(drawn(FileTypePicture(nullptr, page, 16)), qt) << c.Theme << ", without the commands' pictures";
        const auto images = BuildCommandImages({QStringLiteral("ActDocOpen")});
        EXPECT_EQ(drawn(FileTypePicture(images.get(), page, 16)), qt) << c.Theme;
        EXPECT_EQ(images->Pictures->Decoded(), c.Decoded) << c.Theme;
    }
}

// On the machine's own icon themes every command of the window has the
// picture Qt's full lookup of its name gives, and none where that gives none.
TEST(CommandPictures, TheDesktopsThemesGiveEveryCommandThePictureOfQtsOwnLookup)
{
    QStringList commands;
    for (const TCommandDef &def : MainCommandTable())
        commands << QString::fromLatin1(def.Name);
    const auto images = BuildCommandImages(commands);
    int pictures = 0;
    for (const QString &command : std::as_const(commands)) {
        const QString name = CommandIconName(command);
        const QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
        const int i = images->Index.value(command, -1);
        ASSERT_EQ(i >= 0, !icon.isNull()) << qPrintable(command) << " " << qPrintable(name);
        if (i < 0)
            continue;
        ++pictures;
        QImage qt(16, 16, QImage::Format_ARGB32);
        qt.fill(Qt::transparent);
        QPainter painter(&qt);
        painter.drawImage(QRect(0, 0, 16, 16), icon.pixmap(16, 16).toImage());
        painter.end();
        EXPECT_EQ(images->HotImages->Image(i), qt) << qPrintable(command);
    }
    if (pictures == 0)
        GTEST_SKIP() << "no icon theme on this machine";
}

} // namespace
