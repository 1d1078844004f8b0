// A folder's names that hold a text, listed without a pattern: the names
// QDir's name filter "*text*" (or "*text") gives with the same entry filters,
// in its order.
#include "platform/runtime/folderlisting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FolderListing, TheNamesQDirsNameFilterGives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"a.DB-mj12", "b.db-MJ", "-mjfirst", "plain.db", ".hidden-mj1", "Zeta.qvnew", "alpha.QVNEW",
                             "beta.qvnew.bak", ".qvnew", "x.qvne"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder-mj.qvnew")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("broken-mj"))));
    struct Case { const char *text; bool atEnd; QDir::Filters filters; };
    const Case cases[] = {
        {"-mj", false, QDir::Files | QDir::System | QDir::Hidden},
        {"-mj", false, QDir::Files},
        {".qvnew", true, QDir::Files},
        {".qvnew", true, QDir::Files | QDir::Hidden},
        {".qvnew", false, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot},
        {"nothing", false, QDir::Files},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(int(c.filters));
        const QString pattern = u'*' + text + (c.atEnd ? QString() : QStringLiteral("*"));
        const QStringList expected = QDir(dir.path()).entryList({pattern}, c.filters);
        EXPECT_EQ(FileNamesWith(dir.path(), c.filters, text, c.atEnd), expected);
    }
    EXPECT_EQ(FileNamesWith(dir.path(), QDir::Files, u"-mj", false),
              (QStringList{"-mjfirst", "a.DB-mj12", "b.db-MJ"}));
    EXPECT_TRUE(FileNamesWith(QString(), QDir::Files, u"-mj", false).isEmpty());
    EXPECT_TRUE(FileNamesWith(dir.filePath(QStringLiteral("gone")), QDir::Files, u"-mj", false).isEmpty());
}
