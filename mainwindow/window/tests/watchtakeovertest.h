#pragma once
// The take-over tests' programs and checks: a window test that watches a
// folder, and one that starts real programs (this test program again, as
// WatchProgram.Runs) on a folder of another file system than the store,
// kills them and checks that each file is either still in the folder with no
// document, or in exactly one document with its bytes (read back by sqlite3).
#include "mainwindowtest.h"
#include "mainwindow/window/dirwatch.h"
#include "mainwindow/window/foldertakeover.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/dmshared.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <map>
#include <sys/stat.h>

// "<folder>|<watched folder>|<file operation>|<kill point>|<files in all>|<name prefix>[|Benutzer]":
// with "Benutzer" the program watches as a user's does, from its start by
// the settings of admin.ini (WatchKilled::writeWatchSettings), else the
// test turns the watching on after the start.
inline const char *const WatchJobVariable = "QV_WATCH_PROGRAM";
inline const QString WatchAsAUser = QStringLiteral("Benutzer");

inline QString watchSqliteQuery(const QString &database, const QString &query)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), database, query});
    p.waitForFinished(30000);
    const QByteArray errors = p.readAllStandardError();
    EXPECT_TRUE(errors.isEmpty()) << database.toStdString() << ": " << errors.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline QByteArray watchSha256Of(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

class WatchTest : public MainWindowTest
{
protected:
    void watch(const QString &folder, int fileOperation)
    {
        QDir().mkpath(folder);
        AdminCfg.DefaultFilePath = m_dir.filePath(QStringLiteral("ablage/"));
        AdminCfg.FileOperation = fileOperation;
        AdminCfg.Watch = true;
        AdminCfg.Path = folder + u'/';
        AdminCfg.TimerInterval = 100;
        AdminCfg.ShowPropDlg = false;
        window().ApplyOptions();
        ASSERT_TRUE(window().FolderTakeOver().DirWatchRunning());
        window().activateWindow();
        QApplication::setActiveWindow(&window());
    }
    int documentCount(const QString &prefix)
    {
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME LIKE :P"),
                                                {{QStringLiteral("P"), prefix + u'%'}});
        return r.next() ? r.value(0).toInt() : -1;
    }
    bool waitFor(const std::function<bool()> &pred, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < ms) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        return pred();
    }
};

class WatchKilled : public WatchTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrOk);
        // The watched folder on another file system than the store: a move
        // is a copy and a removal.
        for (const char *base : {"/dev/shm", "/var/tmp"}) {
            struct stat a, b;
            if (::stat(base, &a) == 0 && ::stat(QFile::encodeName(m_dir.path()).constData(), &b) == 0 && a.st_dev != b.st_dev) {
                m_watched = std::make_unique<QTemporaryDir>(QLatin1String(base) + QStringLiteral("/qv-watch-XXXXXX"));
                break;
            }
        }
        if (!m_watched || !m_watched->isValid())
            GTEST_SKIP() << "no second file system for the watched folder";
    }
    QString database() const { return m_database; }
    // The first start makes the databases; the programs run on them.
    void prepare()
    {
        start();
        waitForIndex();
        m_database = CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB");
        ASSERT_TRUE(stop());
    }
    QString watched() const { return m_watched->filePath(QStringLiteral("scan")); }
    // The watching of the folder in the shared admin.ini, as an administrator
    // sets it: the programs started as a user's watch from their start.
    void writeWatchSettings(int fileOperation)
    {
        // The first start made the common folder (a cancelled assistant writes no admin.ini there).
        const QString ini = dataFolder() + QStringLiteral("Gemeinsam/admin.ini");
        ASSERT_TRUE(QFileInfo(ini).dir().exists());
        const struct { const char *section, *key; QString value; } values[] = {
            {"DirWatch", "Watch", QStringLiteral("1")},
            {"DirWatch", "PathPersonal", QStringLiteral("0")},   // the folder below, not "Eigene Dateien"
            {"DirWatch", "Path", watched() + u'/'},
            {"DirWatch", "FileOperation", QString::number(fileOperation)},
            {"DirWatch", "TimerInterval", QStringLiteral("100")},
            {"Import", "ShowPropDlg", QStringLiteral("0")},
            {"Document", "DefaultFilePath", m_dir.filePath(QStringLiteral("ablage/"))},
        };
        for (const auto &v : values)
            WriteIniString(ini, QString::fromLatin1(v.section), QString::fromLatin1(v.key), v.value);
    }
    std::unique_ptr<QProcess> startProgram(int fileOperation, const QString &killAt, int files, bool asAUser = false)
    {
        const QString prefix = m_prefix;
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QStringList job{m_dir.path(), watched(), QString::number(fileOperation), killAt, QString::number(files), prefix};
        if (asAUser)
            job << WatchAsAUser;
        env.insert(QString::fromLatin1(WatchJobVariable), job.join(u'|'));
        env.remove(QStringLiteral("QV_KILL_AT"));
        if (!killAt.isEmpty())
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WatchProgram.Runs")});
        EXPECT_TRUE(child->waitForStarted());
        return child;
    }
    // Files f0.pdf ... with contents of their own (random bytes of the
    // size given: large files make copies a kill can cut off); their sha256
    // by name.
    void makeFiles(int count, int randomBytes = 64)
    {
        m_staging = std::make_unique<QTemporaryDir>();
        QDir().mkpath(watched());
        for (int i = 0; i < count; ++i) {
            QByteArray data = "%PDF-1.4\n" + QByteArray::number(i) + '\n';
            std::vector<quint32> random(size_t(randomBytes + 3) / 4);
            QRandomGenerator::global()->fillRange(random.data(), random.size());
            data.append(reinterpret_cast<const char *>(random.data()), randomBytes);
            const QString name = m_prefix + QString::number(i);
            QFile f(m_staging->filePath(name + QStringLiteral(".pdf")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(data);
            m_hashes[name] = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
        }
    }
    // Waits until the program watches.
    void waitUntilWatching(QProcess &program)
    {
        const QString ready = m_dir.filePath(QStringLiteral("ready.%1").arg(program.processId()));
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(ready) && t.elapsed() < 60000 && program.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(ready)) << qPrintable(ready) << " " << qPrintable(QDir(m_dir.path()).entryList().join(u' '))
                                          << t.elapsed() << " " << program.readAll().toStdString();
    }
    // Waits until the program watches, then a second program (cp) writes the files in.
    void copyInWhenWatching(QProcess &program)
    {
        waitUntilWatching(program);
        QThread::msleep(200);
        ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QStringLiteral("cp '%1'/*.pdf '%2'/").arg(m_staging->path(), watched())}),
                  0);
    }
    // The files whose take-over a killed program left unfinished (a claim
    // beside them not marked done), by the name of their document.
    QStringList unfinishedClaims() const
    {
        QStringList names;
        const QDir claims(watched() + QStringLiteral("/.quarvo"));
        for (const QString &claim : claims.entryList({QStringLiteral("*.claim")}, QDir::Files | QDir::Hidden)) {
            QFile f(claims.filePath(claim));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> lines = f.readAll().split('\n');
            const bool done = std::any_of(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("done "); });
            if (!done && !lines.isEmpty() && lines.first().startsWith("file "))
                names << QFileInfo(QString::fromUtf8(lines.first().mid(5))).completeBaseName();
        }
        return names;
    }
    // Copies cut off by a kill before they got their name, anywhere in the
    // test's folders.
    QStringList cutOffCopies() const
    {
        QStringList found;
        for (const QString &root : {m_dir.path(), m_watched->path()}) {
            QDirIterator it(root, {QStringLiteral(".qvcopy-*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
        }
        return found;
    }
    int documentsNow()
    {
        return watchSqliteQuery(database(), QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME LIKE '%1%'").arg(m_prefix)).toInt();
    }
    // Each file in the folder with no document, or in exactly one document
    // with its bytes; the source stays beside its document only when copied.
    void checkEachFileOnce(int fileOperation, bool allTaken = true)
    {
        std::map<QString, int> documents;
        const QStringList rows = watchSqliteQuery(database(), QStringLiteral("SELECT NAME, FILENAME, DOCID FROM DOCUMENT WHERE NAME LIKE '%1%'").arg(m_prefix))
                                     .split(u'\n', Qt::SkipEmptyParts);
        for (const QString &row : rows) {
            const QString name = row.section(u'|', 0, 0), file = row.section(u'|', 1, 1);
            ++documents[name];
            EXPECT_EQ(watchSha256Of(file), m_hashes.value(name)) << qPrintable(row) << ": the document's file is not the source's bytes";
        }
        for (auto it = m_hashes.cbegin(); it != m_hashes.cend(); ++it) {
            const bool inFolder = QFileInfo::exists(watched() + u'/' + it.key() + QStringLiteral(".pdf"));
            const int docs = documents.count(it.key()) ? documents[it.key()] : 0;
            EXPECT_LE(docs, 1) << qPrintable(it.key()) << " taken twice: " << qPrintable(rows.filter(it.key() + u'|').join(u' '));
            if (fileOperation == 1) {
                EXPECT_NE(inFolder, docs == 1) << qPrintable(it.key()) << (inFolder ? " in the folder and a document" : " lost");
            } else {
                EXPECT_TRUE(inFolder) << qPrintable(it.key());
            }
            if (allTaken) {
                EXPECT_EQ(docs, 1) << qPrintable(it.key());
            }
        }
    }
    std::unique_ptr<QTemporaryDir> m_watched, m_staging;
    QHash<QString, QByteArray> m_hashes;
    QString m_database;
    QString m_prefix = QStringLiteral("f");
};
