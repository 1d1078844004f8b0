// The users folder is shared by everybody who works on the database: files and
// links others put there must never make this program write elsewhere.
#include "platform/db/dberrors.h"
#include "platform/db/userslock.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QString ownUserFile(const QString &folder, const QString &user)
{
    return folder + QStringLiteral("/%1@%2.%3.usr").arg(user, QSysInfo::machineHostName()).arg(::getpid());
}

} // namespace

TEST(UsersLock, PlantedLinkAtOwnNameIsReplacedAndItsTargetKept)
{
    QTemporaryDir dir;
    const QString users = dir.path() + "/users";
    const QString victim = dir.path() + "/victim.txt";
    writeFile(victim, "wichtige Daten\n");
    ASSERT_TRUE(QDir().mkpath(users));
    const QString own = ownUserFile(users, "MEIER");
    ASSERT_TRUE(QFile::link(victim, own));

    {
        TUsersLock lock(users, "MEIER");
        EXPECT_EQ(readAll(victim), "wichtige Daten\n");
        const QFileInfo fi(own);
        EXPECT_FALSE(fi.isSymLink());
        EXPECT_TRUE(fi.isFile());
        EXPECT_TRUE(readAll(own).startsWith("MEIER@"));
        EXPECT_EQ(lock.users(), QStringList{"MEIER@" + QSysInfo::machineHostName()});
    }
    EXPECT_EQ(readAll(victim), "wichtige Daten\n");
    EXPECT_FALSE(QFileInfo::exists(own));
}

TEST(UsersLock, StaleOwnFileIsMadeAnew)
{
    QTemporaryDir dir;
    const QString own = ownUserFile(dir.path(), "MEIER");
    writeFile(own, QByteArray(4000, 'x'));
    TUsersLock lock(dir.path(), "MEIER");
    EXPECT_EQ(readAll(own), ("MEIER@" + QSysInfo::machineHostName()).toUtf8() + '\n');
}

TEST(UsersLock, LinkedControlFileIsRefusedAndLinkedFilesOfOthersAreNotListed)
{
    QTemporaryDir dir;
    const QString victim = dir.path() + "/victim.txt";
    writeFile(victim, "Geheimnis\n");

    const QString linked = dir.path() + "/linked";
    ASSERT_TRUE(QDir().mkpath(linked));
    ASSERT_TRUE(QFile::link(victim, linked + "/control.lck"));
    try {
        TUsersLock lock(linked, "MEIER");
        ADD_FAILURE() << "a control file behind a link was used";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_NETFILEVERSION);
    }

    const QString plain = dir.path() + "/plain";
    ASSERT_TRUE(QDir().mkpath(plain));
    ASSERT_TRUE(QFile::link(victim, plain + "/SCHULZ@other.1.usr"));
    TUsersLock lock(plain, "MEIER");
    EXPECT_EQ(lock.users(), QStringList{"MEIER@" + QSysInfo::machineHostName()});
    EXPECT_EQ(readAll(victim), "Geheimnis\n");
}
