// The names of a folder read at once: the same files a look at each one
// finds, whether the folder is read in one part or, large on a file system
// that lists by hashes, in parts side by side.
#include "platform/runtime/foldernames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

void makeEmptyFile(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
}

bool isFileThere(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

// A folder of thousands of files with long names on the disk (the memory file
// system of the tests lists otherwise), with a subfolder and links of every
// kind: read in two parts where it lies on ext2/3/4, in one elsewhere and
// when asked so; each name answered as stat() answers it.
TEST(FolderNames, ALargeFolderReadInPartsHoldsEveryFileAndNoFolder)
{
    const QString diskTemp = qEnvironmentVariable("QV_TEST_DISK_TMPDIR", QDir::tempPath());
    QTemporaryDir dir(diskTemp + QStringLiteral("/quarvo-foldernames-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    constexpr int Files = 12000;
    QStringList names;
    for (int i = 0; i < Files; ++i) {
        names << QStringLiteral("Akte mit einem langen Namen Nummer %1 ä.txt").arg(i);
        makeEmptyFile(root + names.last());
    }
    ASSERT_TRUE(QDir().mkdir(root + QStringLiteral("Unterordner")));
    ASSERT_EQ(::symlink(qPrintable(root + names[0]), qPrintable(root + QStringLiteral("verweis"))), 0);
    ASSERT_EQ(::symlink(qPrintable(root + QStringLiteral("fehlt")), qPrintable(root + QStringLiteral("kaputt"))), 0);
    ASSERT_EQ(::symlink(qPrintable(root + QStringLiteral("Unterordner")), qPrintable(root + QStringLiteral("ordnerverweis"))),
              0);
    const QStringList odd{QStringLiteral("Unterordner"), QStringLiteral("verweis"), QStringLiteral("kaputt"),
                          QStringLiteral("ordnerverweis"), QStringLiteral("fehlt"), QStringLiteral("."),
                          QStringLiteral(".."), QStringLiteral("AKTE MIT EINEM LANGEN NAMEN NUMMER 1 Ä.TXT"),
                          QStringLiteral("Akte mit einem langen Namen Nummer 12000 ä.txt")};
    struct statfs fs{};
    ASSERT_EQ(::statfs(QFile::encodeName(root).constData(), &fs), 0);
    const bool hashed = fs.f_type == 0xEF53;

    for (const int maxParts : {1, 2, 3}) {
        SCOPED_TRACE(maxParts);
        TFolderNames folder;
        ASSERT_TRUE(folder.Read(QFile::encodeName(dir.path()), Files, maxParts));
        EXPECT_EQ(folder.parts(), hashed ? maxParts : 1);
        EXPECT_EQ(folder.size(), Files + 1);   // the files and the link to one
        for (const QString &name : names)
            ASSERT_TRUE(folder.contains(name.toUtf8())) << qPrintable(name);
        for (const QString &name : odd)
            EXPECT_EQ(folder.contains(name.toUtf8()), isFileThere(root + name)) << qPrintable(name);
        EXPECT_FALSE(folder.contains(QByteArrayView()));

        // All of them at once: the same answers, in their order.
        QList<QByteArray> utf8;
        for (const QStringList &list : {names, odd})
            for (const QString &name : list)
                utf8 << name.toUtf8();
        utf8 << QByteArray() << utf8[5] << utf8[5];
        std::vector<QByteArrayView> views(utf8.cbegin(), utf8.cend());
        std::unique_ptr<bool[]> found(new bool[views.size()]);
        folder.containsEach(views.data(), qsizetype(views.size()), found.get());
        for (size_t i = 0; i < views.size(); ++i)
            ASSERT_EQ(found[i], folder.contains(views[i])) << views[i].toByteArray().constData();
        for (const qsizetype count : {0, 1, 7, 17}) {   // fewer names than the steps look ahead
            std::fill(found.get(), found.get() + views.size(), true);
            folder.containsEach(views.data() + Files, count, found.get());
            for (qsizetype i = 0; i < count; ++i)
                EXPECT_EQ(found[size_t(i)], folder.contains(views[size_t(Files + i)])) << count << ' ' << i;
        }
    }
    // Too few names wanted of so large a folder: each is looked at instead.
    TFolderNames few;
    EXPECT_FALSE(few.Read(QFile::encodeName(dir.path()), 10));
    EXPECT_FALSE(few.contains(names[0].toUtf8()));
    const QByteArray first = names[0].toUtf8();
    const QByteArrayView one[] = {first};
    bool found = true;
    few.containsEach(one, 1, &found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(few.Read(QFile::encodeName(root + QStringLiteral("gibtsnicht")), Files));
}
