// The commands' pictures from the icon themes: a name only "hicolor" has is
// not looked for, each picture is read when first shown, a document's type
// picture is read as they are, and on the real desktop's themes every
// command gets the picture Qt's own lookup gives.
#include "mainwindow/window/commandimages.h"
#include "foundation/base/apitools.h"
#include "mainwindow/window/commandtable.h"
#include "platform/icons/themepictures.h"
#include "platform/icons/tests/iconthemefixture.h"
#include "platform/icons/tests/iconthemescope.h"
#include "platform/widgets/imagelist.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <gtest/gtest.h>

namespace {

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
