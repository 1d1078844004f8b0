// The options dialog in an office whose workstations share the common files
// folder: the shared admin.ini stays readable by the office's other accounts
// after OK (a second Unix account reads it), and a common folder moved in the
// dialog gets the full-text index's lists.
#include "optionsfixture.h"
#include "mainwindow/common/adminpass.h"
#include "foundation/base/globals.h"
#include "tests/testfiles.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

class OptionsShared : public OptionsTest
{
};
INSTANTIATE_TEST_SUITE_P(Standard, OptionsShared, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

constexpr gid_t OfficeGroup = 100;    // "users": the office's group
constexpr uid_t SecondAccount = 65534;   // "nobody", not the writer

// What a second account reads of the file: its first line, or the refusal.
QString readAs(uid_t user, gid_t group, const QString &file)
{
    // Only what the file gives: the loader's complaints about a preloaded
    // library the account cannot reach go to the error channel.
    QProcess p;
    p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(group),
                                        QStringLiteral("--clear-groups"), QStringLiteral("head"), QStringLiteral("-n1"), file});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

gid_t groupOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

} // namespace

TEST_P(OptionsShared, TheOfficesSecondAccountReadsTheSharedAdminIniAfterOk)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second account and another group need the superuser";
    // The office's common folder: reachable by every account, shared with the
    // office's group (set-group-ID), written by the administrator under a
    // strict umask.
    QTemporaryDir place(QStringLiteral("/tmp/qv-office-XXXXXX"));
    ASSERT_TRUE(place.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(place.path()).constData(), 0755), 0);
    const QString shared = place.filePath(QStringLiteral("Gemeinsam/"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), uid_t(-1), OfficeGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02770), 0);
    CurrCfg.CommonFilesPath = shared;
    DefaultCfg.CommonFilesPath = shared;
    const QString adminIni = shared + QStringLiteral("admin.ini");
    AdminPassHash = HashAdminPassword(QStringLiteral("GEHEIM"), 1000);
    const UmaskScope mask(077);

    // A new admin.ini: the folder's group may read it.
    {
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs;
        d.OkBitBtn->click();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
    ASSERT_TRUE(FileExists(adminIni));
    EXPECT_EQ(groupOf(adminIni), OfficeGroup);
    EXPECT_EQ(fileMode(adminIni) & 0070, 0060u) << std::oct << fileMode(adminIni);
    EXPECT_TRUE(readAs(SecondAccount, OfficeGroup, adminIni).startsWith(u'[')) << readAs(SecondAccount, OfficeGroup, adminIni).toStdString();
    // Outside the group nobody reads it.
    EXPECT_FALSE(readAs(SecondAccount, SecondAccount, adminIni).startsWith(u'['));

    // The administrator opens the folder and the file to everybody: the next
    // OK keeps that, and the file's group.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02775), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(adminIni).constData(), 0644), 0);
    {
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs;
        d.EditDefaultFileName->setText(QStringLiteral("{Doc:Number}"));
        d.OkBitBtn->click();
    }
    EXPECT_EQ(iniValue(adminIni, QStringLiteral("Document"), QStringLiteral("DefaultFileName")), QStringLiteral("{Doc:Number}"));
    EXPECT_EQ(fileMode(adminIni), 0644u) << std::oct << fileMode(adminIni);
    EXPECT_EQ(groupOf(adminIni), OfficeGroup);
    EXPECT_TRUE(readAs(SecondAccount, SecondAccount, adminIni).startsWith(u'['));
    AdminPassHash.clear();
}

// A moved common folder gets the lists of the old one; where there are none
// to copy, the administrator is told.
TEST_P(OptionsShared, AMovedCommonFolderGetsTheFullTextLists)
{
    writeFile(commonFolder() + QStringLiteral("stopword.lst"), "eigene\n");
    writeFile(commonFolder() + QStringLiteral("ftiext.lst"), ".txt\n");
    const QString moved = folder() + QStringLiteral("server/gemeinsam");
    QDir().mkpath(moved);
    {
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs;
        d.EditComFiles->setText(moved);
        d.EditComFiles->setModified(true);
        d.OkBitBtn->click();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
    EXPECT_EQ(CurrCfg.CommonFilesPath, moved + u'/');
    EXPECT_EQ(readFile(moved + QStringLiteral("/stopword.lst")), "eigene\n");
    EXPECT_EQ(readFile(moved + QStringLiteral("/ftiext.lst")), ".txt\n");

    // A list that cannot be written there (a folder in its place): a warning.
    const QString bare = folder() + QStringLiteral("leer2");
    QDir().mkpath(bare + QStringLiteral("/stopword.lst"));
    {
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({mrOk});
        d.EditComFiles->setText(bare);
        d.EditComFiles->setModified(true);
        d.OkBitBtn->click();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Die Listen des Volltextindex (stopword.lst, ftiext.lst) fehlen")))
            << dialogs.texts().first().toStdString();
    }
}
