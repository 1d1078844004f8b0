// Which of many named files exist: the same answer as FileExists for every
// kind of name, whether the folder is read once or each file looked at.
#include "platform/runtime/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(ExistingFiles, AreThoseFileExistsAcceptsInTheirOrderWithManyOrFewOfAFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    // a folder with many files (read once) and one with few (each looked at)
    QDir().mkpath(root + QStringLiteral("viele/Unterordner"));
    QDir().mkpath(root + QStringLiteral("wenige"));
    QStringList many;
    for (int i = 0; i < 200; ++i) {
        const QString file = root + QStringLiteral("viele/Akte %1 ä.txt").arg(i);
        if (i % 3 != 0)   // every third is named but missing
            touch(file);
        many << file;
    }
    touch(root + QStringLiteral("wenige/da.txt"));
    touch(root + QStringLiteral("viele/ziel.txt"));
    ASSERT_EQ(::symlink(qPrintable(root + QStringLiteral("viele/ziel.txt")), qPrintable(root + QStringLiteral("viele/verweis"))), 0);
    ASSERT_EQ(::symlink(qPrintable(root + QStringLiteral("viele/fehlt")), qPrintable(root + QStringLiteral("viele/kaputt"))), 0);
    ASSERT_EQ(::symlink(qPrintable(root + QStringLiteral("viele/Unterordner")), qPrintable(root + QStringLiteral("viele/ordnerverweis"))), 0);

    const QStringList odd{
        root + QStringLiteral("viele/Unterordner"),      // a folder is no file
        root + QStringLiteral("viele/verweis"),          // a link to a file is one
        root + QStringLiteral("viele/kaputt"),           // a broken link is none
        root + QStringLiteral("viele/ordnerverweis"),    // a link to a folder is none
        root + QStringLiteral("viele/Akte 1 ä.txt"),     // named twice: twice
        root + QStringLiteral("viele/AKTE 1 Ä.TXT"),     // another case is another file
        root + QStringLiteral("wenige/da.txt"),
        root + QStringLiteral("wenige/fehlt.txt"),
        root + QStringLiteral("gibtsnicht/x.txt"),       // a missing folder
        root + QStringLiteral("viele/"),                 // a name ending in "/"
        QStringLiteral("relativ.txt"),
        QString(),
    };
    QStringList names = many + odd;
    std::reverse(names.begin(), names.end());   // not grouped by folder
    QStringList expected;
    for (const QString &name : names)
        if (FileExists(name))
            expected << name;
    EXPECT_EQ(ExistingFiles(names), expected);
    EXPECT_EQ(expected.count(root + QStringLiteral("viele/Akte 1 ä.txt")), 2);
    EXPECT_TRUE(expected.contains(root + QStringLiteral("viele/verweis")));
    EXPECT_EQ(expected.size(), 133 + 1 + 1 + 1);   // the 133 made, the link, the second name, da.txt
    EXPECT_TRUE(ExistingFiles({}).isEmpty());
}
