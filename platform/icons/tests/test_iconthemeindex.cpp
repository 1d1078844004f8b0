// Names looked up in the icon themes' caches: the form of a name a theme
// has, or none, told without Qt's walk through every inherited theme down to
// "hicolor"; and the pictures read from the themes' files the same as Qt's
// own lookup draws them.
#include "platform/icons/iconthemeindex.h"
#include "platform/icons/themepictures.h"
#include "platform/icons/tests/iconthemefixture.h"
#include "platform/icons/tests/iconthemescope.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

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

} // namespace
