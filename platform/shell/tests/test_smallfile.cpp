#include "platform/shell/smallfile.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

using namespace shell;

// Every kind of entry that already holds the name is left as it is; only a
// free name in an existing folder gives a new, empty file.
TEST(SmallFile, AFileIsMadeExclusivelyOnlyWhereTheNameIsFree)
{
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    writeFile(d + QStringLiteral("da.txt"), "Inhalt");
    ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("ordner")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("ziel-fehlt.txt"), d + QStringLiteral("verweis.txt")));

    struct Case
    {
        const char *name;
        TExclusiveCreate expected;
        int error;
    };
    const Case cases[] = {
        {"neu.txt", TExclusiveCreate::Created, 0},
        {"Umlaut äöü.txt", TExclusiveCreate::Created, 0},
        {"da.txt", TExclusiveCreate::Exists, EEXIST},
        {"ordner", TExclusiveCreate::Exists, EEXIST},
        {"verweis.txt", TExclusiveCreate::Exists, EEXIST},   // a dangling link is never followed
        {"fehlt/neu.txt", TExclusiveCreate::Failed, ENOENT},
        {"da.txt/neu.txt", TExclusiveCreate::Failed, ENOTDIR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = d + QString::fromUtf8(c.name);
        int error = -1;
        EXPECT_EQ(createFileExclusively(file, &error), c.expected);
        EXPECT_EQ(error, c.error);
        if (c.expected == TExclusiveCreate::Created) {
            EXPECT_TRUE(QFileInfo(file).isFile());
            EXPECT_EQ(QFileInfo(file).size(), 0);
            // The second try finds the file the first one made.
            EXPECT_EQ(createFileExclusively(file), TExclusiveCreate::Exists);
        }
    }
    EXPECT_EQ(readFile(d + QStringLiteral("da.txt")), QByteArray("Inhalt"));
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("ziel-fehlt.txt")));
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("fehlt")));
    EXPECT_EQ(createFileExclusively(QString()), TExclusiveCreate::Failed);
}

// Each content replaces the one before whole, longer or shorter.
TEST(SmallFile, ARewrittenFileHoldsExactlyTheLastContent)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notiz.lst"));
    writeFile(file, "alter Inhalt, den das Öffnen verwirft");
    TRewrittenFile note;
    ASSERT_TRUE(note.open(file));
    EXPECT_EQ(note.fileName(), file);
    EXPECT_EQ(readFile(file), QByteArray());
    for (const QByteArray &content : {QByteArray("ein recht langer erster Inhalt\n"), QByteArray("kurz\n"),
                                      QByteArray("etwas länger\n"), QByteArray("k\n"), QByteArray()}) {
        SCOPED_TRACE(content.toStdString());
        ASSERT_TRUE(note.rewrite(content));
        EXPECT_EQ(readFile(file), content);
    }
    note.close();
    EXPECT_FALSE(note.isOpen());
    EXPECT_FALSE(note.rewrite("nach dem Schließen"));
    EXPECT_EQ(readFile(file), QByteArray());   // closing never removes
}

// A removed file is noticed; a file that cannot be opened is reported.
TEST(SmallFile, ARewrittenFileNoticesItsRemovalAndReportsAFolderThatIsMissing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notiz.lst"));
    TRewrittenFile note;
    EXPECT_FALSE(note.stillNamed());
    ASSERT_TRUE(note.open(file));
    ASSERT_TRUE(note.rewrite("eins\n"));
    EXPECT_TRUE(note.stillNamed());
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(note.stillNamed());
    EXPECT_FALSE(QFileInfo::exists(file));

    TRewrittenFile missing;
    EXPECT_FALSE(missing.open(dir.filePath(QStringLiteral("fehlt/notiz.lst"))));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.rewrite("x"));
}
