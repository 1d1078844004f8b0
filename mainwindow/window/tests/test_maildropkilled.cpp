// A 20 MB mail dropped on a real second program that is killed with SIGKILL:
// right before and right after its file takes the document's name (the
// kill-point library, preloaded) and at random moments of the drop. The next
// start finds every document's file either still the empty one its post
// reserved or the whole mail, never a part of it.
//
// The programs are this test program again (MailDropProgram.Runs) on the
// folders of the test (data, cache, registry).
#include "mainwindowtest.h"
#include "capture/dialogs/mail/maildrop.h"
#include "foundation/base/config.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>

namespace {

// "<folder>|<mail file>|<kill point or empty>": set for a program of these tests.
const char *const MailJobVariable = "QV_MAILDROP_PROGRAM";

QByteArray bigMail()
{
    QByteArray mail = "From: a@example.org\r\nSubject: Grosse Mail\r\nDate: Mon, 03 Dec 2001 10:15:00 +0100\r\n\r\n";
    mail.reserve(20 * 1024 * 1024 + 100);
    while (mail.size() < 20 * 1024 * 1024)
        mail += "Eine Zeile der grossen Mail, die beim Speichern abgebrochen wird. 0123456789 abcdefghij\r\n";
    return mail;
}

} // namespace

class MailDropProgram : public MainWindowTest
{
protected:
    void SetUp() override
    {
        m_job = qEnvironmentVariable(MailJobVariable).split(u'|');
        if (m_job.size() != 3)
            GTEST_SKIP() << "runs only as a program of the mail drop kill tests";
        MainWindowTest::SetUp();
        useParentFolders(m_job[0], {.registry = true});
        m_dialogs->setFallback(mrOk);
    }
    QStringList m_job;
};

TEST_F(MailDropProgram, Runs)
{
    start();
    AdminCfg.ShowPropDlg = false;
    AdminCfg.SaveFormat = 1;
    AdminCfg.DefaultFilePath = m_job[0] + QStringLiteral("/ablage/");
    if (!m_job[2].isEmpty())
        qputenv("QV_KILL_AT", m_job[2].toUtf8());
    const TStringList values;
    ASSERT_TRUE(ImportRawMail(dm(), ReadBinaryFile(m_job[1]), values, false));
    qunsetenv("QV_KILL_AT");
    EXPECT_TRUE(stop());
}

class MailDropKilled : public MainWindowTest
{
protected:
    // The files of the mail documents: each must be empty or the whole mail.
    void checkDocuments(const QByteArray &mail, int &whole, int &empty)
    {
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE NAME = 'Grosse Mail'"));
        QList<int> ids;
        while (r.next())
            ids << r.value(0).toInt();
        r.finish();
        for (const int id : std::as_const(ids)) {
            ASSERT_TRUE(dm().LocateDocId(id));
            const QString file = dm().GetDocFileName();
            const QByteArray bytes = QFile::exists(file) ? ReadBinaryFile(file) : QByteArray();
            EXPECT_TRUE(bytes.isEmpty() || bytes == mail) << file.toStdString() << " holds " << bytes.size() << " bytes";
            ++(bytes.isEmpty() ? empty : whole);
        }
    }
};

TEST_F(MailDropKilled, AProgramKilledWhileAMailIsStoredLeavesNoPartOfIt)
{
    start();
    ASSERT_TRUE(stop());
    const QByteArray mail = bigMail();
    const QString mailFile = m_dir.filePath(QStringLiteral("gross.eml"));
    {
        QFile f(mailFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mail);
    }
    // Two exact moments, then random ones.
    QStringList points = {QStringLiteral("rename:.eml"), QStringLiteral("renamed:.eml")};
    for (int i = 0; i < 6; ++i)
        points << QString();
    int whole = 0, empty = 0, killed = 0;
    for (const QString &point : std::as_const(points)) {
        SCOPED_TRACE(point.isEmpty() ? QStringLiteral("random").toStdString() : point.toStdString());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(MailJobVariable), QStringList{m_dir.path(), mailFile, point}.join(u'|'));
        env.remove(QStringLiteral("QV_KILL_AT"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MailDropProgram.Runs")});
        ASSERT_TRUE(child.waitForStarted(10000));
        if (point.isEmpty()) {
            // somewhere in the start, the post or the writing of the 20 MB
            QThread::msleep(300 + QRandomGenerator::global()->bounded(2500));
            ::kill(pid_t(child.processId()), SIGKILL);
        }
        ASSERT_TRUE(child.waitForFinished(120000));
        if (child.exitStatus() == QProcess::CrashExit)
            ++killed;
        else
            EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        start();
        whole = empty = 0;   // the documents of every round so far
        checkDocuments(mail, whole, empty);
        ASSERT_TRUE(stop());
    }
    EXPECT_GE(killed, 2);
    EXPECT_GE(whole, 1) << "the kill right after the rename keeps the whole mail";
    std::printf("killed %d of %lld programs; documents with the whole mail %d, with the empty reserved file %d\n", killed,
                qint64(points.size()), whole, empty);
}
