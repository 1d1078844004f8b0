// The image cache: ageing, usage counts, keys by exact path.
#include "htmlview/imagecache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<TBitmapItem> Item()
{
    return std::make_unique<TBitmapItem>(QImage(1, 1, QImage::Format_RGB32), QImage(), NotTransp);
}

} // namespace

TEST(ImageCacheTest, AReleasedEntrySurvivesFourAgeingsAndIsFreedByTheFifth)
{
    TStringBitmapList cache;
    const int i = cache.AddObject(QStringLiteral("/p/a.gif"), Item());
    EXPECT_EQ(cache.Item(i)->UsageCount, 1);
    cache.TakeImage(cache.IndexOf(QStringLiteral("/p/a.gif")));
    EXPECT_EQ(cache.Item(i)->UsageCount, 2);
    cache.ReleaseUse(QStringLiteral("/p/a.gif"));
    cache.ReleaseUse(QStringLiteral("/p/a.gif"));
    for (int n = 1; n <= 4; ++n) {
        cache.AgeEntries();
        EXPECT_EQ(cache.Count(), 1) << "after ageing " << n;
    }
    cache.AgeEntries();
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ImageCacheTest, EntriesInUseAreNeverAgedOut)
{
    TStringBitmapList cache;
    cache.AddObject(QStringLiteral("used"), Item());
    for (int n = 0; n < 10; ++n)
        cache.AgeEntries();
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Item(0)->AccessCount, 10);
    // Fetching resets the age.
    cache.TakeImage(0);
    EXPECT_EQ(cache.Item(0)->AccessCount, 0);
}

TEST(ImageCacheTest, SetMaxAgeZeroFreesUnusedEntriesAgedAtLeastOnce)
{
    TStringBitmapList cache;
    cache.AddObject(QStringLiteral("a"), Item());
    cache.AddObject(QStringLiteral("b"), Item());
    cache.AddObject(QStringLiteral("c"), Item());
    cache.ReleaseUse(QStringLiteral("a"));
    cache.ReleaseUse(QStringLiteral("b"));
    cache.AgeEntries(); // a, b, c aged once; c still used
    cache.AddObject(QStringLiteral("d"), Item());
    cache.ReleaseUse(QStringLiteral("d")); // unused but never aged
    cache.SetMaxAge(0);
    EXPECT_EQ(cache.MaxAge(), 0);
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Key(0), QStringLiteral("c"));
    EXPECT_EQ(cache.Key(1), QStringLiteral("d"));
    cache.DropUnused();
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Key(0), QStringLiteral("c"));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ImageCacheTest, KeysAreSortedAndASecondAddOfAKeyKeepsTheFirstEntry)
{
    TStringBitmapList cache;
    for (const char *k : {"m", "b", "x", "a"})
        cache.AddObject(QString::fromLatin1(k), Item());
    EXPECT_EQ(cache.Key(0), QStringLiteral("a"));
    EXPECT_EQ(cache.Key(3), QStringLiteral("x"));
    TBitmapItem *first = cache.Item(cache.IndexOf(QStringLiteral("b")));
    cache.AddObject(QStringLiteral("b"), Item());
    EXPECT_EQ(cache.Count(), 4);
    EXPECT_EQ(cache.Item(cache.IndexOf(QStringLiteral("b"))), first);
    EXPECT_EQ(first->UsageCount, 2);
    EXPECT_EQ(cache.IndexOf(QStringLiteral("B")), -1);
}

TEST(ImageCacheTest, KeysAreExactCanonicalPaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"a.gif", "A.GIF"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString lower = ImageCacheKey(QStringLiteral("  ") + dir.filePath(QStringLiteral("a.gif")) + QStringLiteral(" "));
    const QString upper = ImageCacheKey(dir.filePath(QStringLiteral("A.GIF")));
    const QString viaSub = ImageCacheKey(dir.path() + QStringLiteral("/sub/../a.gif"));
    EXPECT_NE(lower, upper);
    EXPECT_EQ(lower, viaSub);
    EXPECT_TRUE(lower.endsWith(QStringLiteral("/a.gif")));
    EXPECT_EQ(ImageCacheKey(QStringLiteral(" http://host/x.gif ")), QStringLiteral("http://host/x.gif"));
    TStringBitmapList cache;
    cache.AddObject(lower, Item());
    cache.AddObject(upper, Item());
    EXPECT_EQ(cache.Count(), 2);
}

TEST(StockPictures, SixteenBySixteenWithAMaskForTheBrokenImage)
{
    EXPECT_EQ(PlaceholderImage().size(), QSize(16, 16));
    EXPECT_EQ(BrokenImage().size(), QSize(16, 16));
    EXPECT_LE(BrokenImage().colorCount(), 16);
    const QImage &mask = BrokenImageMask();
    ASSERT_EQ(mask.format(), QImage::Format_Mono);
    EXPECT_EQ(mask.pixelIndex(15, 0), 1);  // the torn corner is transparent
    EXPECT_EQ(mask.pixelIndex(0, 15), 0);
    EXPECT_TRUE(PendingImageStream() == PendingImageStream());
}
