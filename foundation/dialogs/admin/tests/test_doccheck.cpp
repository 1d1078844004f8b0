// The names the file check and the path change compute: a folder replaced
// at the start of a document's file name only (a Windows path ignoring case,
// its folders then joined by "/"), and a name cleaned of invalid characters
// that never takes the name of another file.
#include "foundation/dialogs/admin/changedocpath.h"
#include "foundation/dialogs/admin/checkrecords.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DocPathChange, ReplacesTheOldFolderOnlyAtTheStart)
{
    struct Case
    {
        const char *fileName;
        const char *oldPath;
        const char *newPath;
        const char *expected;   // "" when the name stays
    };
    const Case cases[] = {
        {"\\\\SERVER1\\DATEN\\Projekt\\a.doc", "\\\\Server1\\Daten\\", "\\\\Server2\\Archiv\\", "\\\\Server2\\Archiv\\Projekt\\a.doc"},
        {"\\\\SERVER1\\DATEN\\Projekt\\a.doc", "\\\\Server1\\Daten\\", "/srv/archiv/", "/srv/archiv/Projekt/a.doc"},
        {"C:\\Akten\\2020\\Brief.doc", "c:\\akten\\", "/home/anna/Akten/", "/home/anna/Akten/2020/Brief.doc"},
        {"/srv/daten/projekt/a.doc", "/srv/daten/", "/mnt/archiv/", "/mnt/archiv/projekt/a.doc"},
        {"/srv/DATEN/projekt/a.doc", "/srv/daten/", "/mnt/archiv/", ""},
        {"/backup/srv/daten/a.doc", "/srv/daten/", "/mnt/archiv/", ""},
        {"\\\\backup\\\\Server1\\Daten\\a.doc", "\\\\Server1\\Daten\\", "/mnt/", ""},
        {"/srv/daten/a.doc", "", "/mnt/", ""},
        {"/srv/daten/a.doc", "/srv/daten/a.doc", "/mnt/b.doc", "/mnt/b.doc"},
        // Only the first occurrence is replaced.
        {"/a/x/a/y.doc", "/a/", "/b/", "/b/x/a/y.doc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChangedDocPath(QString::fromUtf8(c.fileName), QString::fromUtf8(c.oldPath), QString::fromUtf8(c.newPath)),
                  QString::fromUtf8(c.expected))
            << c.fileName << " / " << c.oldPath;
}

TEST(DocFileCheck, CleanedNamesKeepTheFolderAndTakeNoOtherFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/ak[te]n/";   // brackets in the folder are not the file's fault
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *name : {"vier.txt", "fuenf.txt", "fuenf1.txt"}) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {"brief.txt", "brief.txt"},
        {"br;ief.txt", "brief.txt"},
        {"a<b>c|d*e?f=g.txt", "abcdefg.txt"},
        {"vi;er.txt", "vier1.txt"},
        {"fu*enf.txt", "fuenf2.txt"},
        {"[]", "[]"},   // nothing left: the name stays
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanedFileName(folder + QString::fromUtf8(c.name)), folder + QString::fromUtf8(c.expected)) << c.name;
}
