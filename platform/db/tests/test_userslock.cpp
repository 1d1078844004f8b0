// The users folder is shared by everybody who works on the database: files and
// links others put there must never make this program write elsewhere.
#include "platform/db/dberrors.h"
#include "platform/db/userslock.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A shell command run as the user nobody, in the given supplementary groups.
QStringList asNobody(const QString &command, const QString &groups = {})
{
    QStringList args{"--reuid=nobody", "--regid=nogroup"};
    args << (groups.isEmpty() ? QStringLiteral("--clear-groups") : QStringLiteral("--groups=") + groups);
    args << "sh" << "-c" << command;
    return args;
}

int exitOfNobody(const QString &command, const QString &groups = {})
{
    QProcess p;
    p.start("setpriv", asNobody(command, groups));
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// Whether another process gets a write lock on the file (as an exclusive
// program would), through a descriptor of its own opened for writing.
bool otherProcessLocksForWriting(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

// The program's shared lock stays while the control file is opened and closed
// again elsewhere in the program: the locks belong to the open file, not to
// the process.
TEST(UsersLock, ClosingAnotherDescriptorOfTheControlFileKeepsTheLock)
{
    QTemporaryDir dir;
    const QString users = dir.path() + "/QVUSERS";
    TUsersLock lock(users, "MEIER");
    const QString control = users + "/control.lck";
    EXPECT_FALSE(otherProcessLocksForWriting(control));
    {
        QFile again(control);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    }
    EXPECT_FALSE(otherProcessLocksForWriting(control));
    lock.acquireExclusive();
    {
        QFile again(control);
        ASSERT_TRUE(again.open(QIODevice::ReadWrite));
    }
    EXPECT_FALSE(otherProcessLocksForWriting(control));
}

// Another user who may only read the database folder cannot lock everybody
// out (he has no write lock without writing), and the users folder and its
// control file are made so that the folder's group can write them.
TEST(UsersLock, AUserWhoMayOnlyReadTheFolderCannotLockTheOthersOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    if (QProcess::execute("setpriv", {"--version"}) != 0 || QProcess::execute("flock", {"--version"}) != 0)
        GTEST_SKIP() << "setpriv or flock is missing";
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString database = dir.path() + "/db";
    ASSERT_TRUE(QDir().mkpath(database));
    const gid_t group = 4242;   // the group of the database's users
    ASSERT_EQ(::chown(QFile::encodeName(database).constData(), 0, group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 02775), 0);
    const QString users = database + "/QVUSERS";
    const QString control = users + "/control.lck";
    {
        TUsersLock first(users, "ADMIN");
    }
    for (const QString &path : {users, control}) {
        SCOPED_TRACE(path.toStdString());
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & S_IWGRP, mode_t(S_IWGRP));
        EXPECT_EQ(st.st_mode & S_IWOTH, mode_t(0));
    }
    EXPECT_EQ(exitOfNobody("exec 3<>'" + control + "'", QString::number(group)), 0) << "a member of the group";
    EXPECT_NE(exitOfNobody("exec 3<>'" + control + "'"), 0) << "another user";

    // The other user locks the file as far as reading lets him.
    QProcess holder;
    holder.start("setpriv", asNobody("exec flock -x -n '" + control + "' -c 'echo gesperrt; exec sleep 60'"));
    ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(holder.readAllStandardOutput().startsWith("gesperrt"));
    try {
        TUsersLock lock(users, "MEIER");
        lock.acquireExclusive();
        EXPECT_TRUE(lock.isExclusive());
    } catch (const EDBEngineError &e) {
        ADD_FAILURE() << "locked out by a user who may only read: " << e.what();
    }
    holder.kill();
    holder.waitForFinished(10000);
}

namespace {

// A second process running body; it talks through two pipes: it reads the
// go-ahead bytes from toChild and writes its answers to fromChild.
struct ChildProcess
{
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    explicit ChildProcess(const std::function<int(int in, int out)> &body)
    {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            ::_exit(body(down[0], up[1]));
        }
        ::close(down[0]);
        ::close(up[1]);
        toChild = down[1];
        fromChild = up[0];
    }
    char answer() const
    {
        char c = 0;
        return ::read(fromChild, &c, 1) == 1 ? c : '?';
    }
    void say(char c) const { (void)!::write(toChild, &c, 1); }
    ~ChildProcess()
    {
        ::close(toChild);   // the child's read ends: it ends
        ::close(fromChild);
        int status = 0;
        if (pid > 0)
            ::waitpid(pid, &status, 0);
    }
};

char readByte(int fd)
{
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : '?';
}

} // namespace

// Someone who merely reads the control file and locks it for reading is no
// program of the database: exclusive use is granted all the same, and still
// keeps the programs of the database out. A program of the database's users
// blocks it and is named with its process.
TEST(UsersLock, OnlyProgramsOfTheDatabaseBlockExclusiveUse)
{
    QTemporaryDir dir;
    const QString users = dir.path() + "/QVUSERS";
    const QString control = users + "/control.lck";
    {
        TUsersLock made(users, "ADMIN");
    }
    // the reader: a read lock through a descriptor opened only for reading
    ChildProcess reader([&control](int in, int out) {
        const int fd = ::open(QFile::encodeName(control).constData(), O_RDONLY);
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        const char locked = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'r' : 'n';
        (void)!::write(out, &locked, 1);
        readByte(in);
        return 0;
    });
    ASSERT_EQ(reader.answer(), 'r');
    // a program of the database that tries to connect when told to, and
    // stays connected until it is told again
    const auto connectingProgram = [&users](int in, int out) {
        readByte(in);
        try {
            TUsersLock lock(users, "MEIER");
            (void)!::write(out, "c", 1);
            readByte(in);
        } catch (const EDBEngineError &e) {
            (void)!::write(out, e.firstCode() == DBIERR_LOCKED ? "x" : "e", 1);
        }
        return 0;
    };
    ChildProcess meierDuring(connectingProgram), meierAfter(connectingProgram);

    {
        TUsersLock admin(users, "ADMIN");
        try {
            admin.acquireExclusive();
        } catch (const EDBEngineError &e) {
            FAIL() << "a reader blocked exclusive use: " << e.what();
        }
        EXPECT_TRUE(admin.isExclusive());
        meierDuring.say('g');
        EXPECT_EQ(meierDuring.answer(), 'x') << "a program of the database connected during exclusive use";
        admin.releaseExclusive();

        meierAfter.say('g');
        ASSERT_EQ(meierAfter.answer(), 'c');
        try {
            admin.acquireExclusive();
            ADD_FAILURE() << "exclusive use while another program of the database is connected";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.firstCode(), DBIERR_LOCKED);
            EXPECT_EQ(e.message(), QStringLiteral("Die Datenbank kann nicht exklusiv geöffnet werden, sie wird noch verwendet von: "
                                                  "MEIER@%1 (Prozess %2)").arg(QSysInfo::machineHostName()).arg(meierAfter.pid));
        }
        EXPECT_FALSE(admin.isExclusive());
    }
}
