// Which of many named files exist: the same answer as FileExists for every
// kind of name, whether the folder is read once, read ahead on a thread of its
// own from the first names, or each file looked at.
#include "platform/runtime/existingfiles.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/utf8list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// A folder with many files (read once) and one with few (each looked at),
// with links, subfolders and names of every odd kind; the names of all of
// them, not grouped by folder.
QStringList namesOfManyAndFew(const QString &root)
{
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
    EXPECT_EQ(::symlink(qPrintable(root + QStringLiteral("viele/ziel.txt")), qPrintable(root + QStringLiteral("viele/verweis"))), 0);
    EXPECT_EQ(::symlink(qPrintable(root + QStringLiteral("viele/fehlt")), qPrintable(root + QStringLiteral("viele/kaputt"))), 0);
    EXPECT_EQ(::symlink(qPrintable(root + QStringLiteral("viele/Unterordner")), qPrintable(root + QStringLiteral("viele/ordnerverweis"))), 0);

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
    return names;
}

QStringList acceptedByFileExists(const QStringList &names)
{
    QStringList expected;
    for (const QString &name : names)
        if (FileExists(name))
            expected << name;
    return expected;
}

} // namespace

TEST(ExistingFiles, AreThoseFileExistsAcceptsInTheirOrderWithManyOrFewOfAFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    const QStringList names = namesOfManyAndFew(root);
    const QStringList expected = acceptedByFileExists(names);
    EXPECT_EQ(ExistingFiles(names), expected);
    EXPECT_EQ(expected.count(root + QStringLiteral("viele/Akte 1 ä.txt")), 2);
    EXPECT_TRUE(expected.contains(root + QStringLiteral("viele/verweis")));
    EXPECT_EQ(expected.size(), 133 + 1 + 1 + 1);   // the 133 made, the link, the second name, da.txt
    EXPECT_TRUE(ExistingFiles({}).isEmpty());
}

// The folders read ahead from the first names, whatever share of all names
// those are and whatever the estimate of all names says, give the same answer.
TEST(ExistingFiles, FoldersReadAheadFromTheFirstNamesGiveTheSameAnswer)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    const QStringList names = namesOfManyAndFew(root);
    const QStringList expected = acceptedByFileExists(names);
    struct Case { const char *what; qsizetype first; qsizetype total; };
    const Case cases[] = {
        {"a few names first, the rest of the many folder later", 20, names.size()},
        {"all names first", names.size(), names.size()},
        {"an estimate far too high: the few folder read too", 20, 100000},
        {"an estimate far too low: nothing read ahead", 20, 20},
        {"nothing first", 0, names.size()},
    };
    for (const Case &c : cases) {
        TExistingFilesFinder finder(c.total);
        finder.ReadAhead(names.first(c.first));
        EXPECT_EQ(finder.Existing(names), expected) << c.what;
        // the same of the names as UTF-8
        TExistingFilesFinder bytes(c.total);
        bytes.ReadAhead(TUtf8List::fromStrings(names.first(c.first)));
        EXPECT_EQ(bytes.Existing(TUtf8List::fromStrings(names)).strings(), expected) << c.what;
    }
}

// What the folders read ahead tell of each name, asked from several threads
// at once while the reading may still be under way: never other than
// FileExists, and known for every file of the folder read.
TEST(ExistingFiles, KnownFromTheFoldersReadAheadOnSeveralThreadsAgreesWithFileExists)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    const QStringList names = namesOfManyAndFew(root);
    const TUtf8List utf8 = TUtf8List::fromStrings(names);
    TExistingFilesFinder finder(names.size());
    finder.ReadAhead(utf8);
    std::vector<int> known(size_t(names.size()), 9);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                for (qsizetype i = t; i < utf8.size(); i += 3)
                    known[size_t(i)] = finder.Known(utf8.at(i));
            });
    }
    int decided = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        ASSERT_NE(known[size_t(i)], 9);
        if (known[size_t(i)] >= 0) {
            ++decided;
            EXPECT_EQ(known[size_t(i)] == 1, FileExists(names[i])) << qPrintable(names[i]);
        }
        if (names[i].contains(QStringLiteral("viele/Akte"))) {
            EXPECT_GE(known[size_t(i)], 0) << qPrintable(names[i]);
        }
        if (!names[i].startsWith(u'/') || names[i].contains(QStringLiteral("gibtsnicht"))) {
            EXPECT_EQ(known[size_t(i)], -1) << qPrintable(names[i]);
        }
    }
    EXPECT_GE(decided, 200);

    // Sifting whole lists at once, on several threads, and from marks
    // already cleared: a mark cleared where Known says 0 or the name is
    // empty, the unknown ones counted and kept.
    std::vector<std::vector<bool>> marks(4, std::vector<bool>(size_t(names.size()), true));
    for (qsizetype i = 0; i < names.size(); i += 5)
        marks[3][size_t(i)] = false;
    std::vector<qsizetype> unknown(marks.size(), -1);
    {
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < marks.size(); ++t)
            threads.emplace_back([&, t] { unknown[t] = finder.Sift(utf8, marks[t]); });
    }
    for (size_t t = 0; t < marks.size(); ++t) {
        qsizetype unknownHere = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const bool asked = t < 3 || i % 5 != 0;
            const bool kept = asked && !names[i].isEmpty() && known[size_t(i)] != 0;
            EXPECT_EQ(marks[t][size_t(i)], kept) << t << ' ' << qPrintable(names[i]);
            if (asked && !names[i].isEmpty() && known[size_t(i)] < 0)
                ++unknownHere;
        }
        EXPECT_EQ(unknown[t], unknownHere);
    }
    EXPECT_GT(unknown[0], 0);
}
