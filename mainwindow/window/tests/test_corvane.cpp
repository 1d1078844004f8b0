// The index server's window opened from the administration menu: its job
// table, manual jobs, "indexer.ini" (read back by Python's configparser) and
// the control of its services through a recording systemctl on the PATH.
#include "mainwindowtest.h"
#include "capture/dialogs/exchange/indexerinfo.h"
#include "capture/dialogs/exchange/indexerini.h"
#include "foundation/base/config.h"
#include "platform/db/query.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"
#include "tests/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTimeEdit>

namespace {

// Records its arguments; "show" answers from <unit>.state beside it, so a
// unit without that file is not installed.
const char *const recordingSystemctl = R"(#!/bin/sh
echo "$*" >> "$QV_SYSTEMCTL_DIR/calls"
for a in "$@"; do case "$a" in *.service) unit="$a" ;; esac; done
case "$*" in
  *" show "*) if [ -f "$QV_SYSTEMCTL_DIR/$unit.state" ]; then cat "$QV_SYSTEMCTL_DIR/$unit.state"; else echo LoadState=not-found; fi ;;
esac
exit 0
)";

class Corvane : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_savedPath = qgetenv("PATH");
        writeFile(m_dir.filePath("ctl/systemctl"), recordingSystemctl);
        QFile::setPermissions(m_dir.filePath("ctl/systemctl"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.filePath("ctl")) + ':' + m_savedPath);
        qputenv("QV_SYSTEMCTL_DIR", QFile::encodeName(m_dir.filePath("ctl")));
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        MainWindowTest::TearDown();
    }
    TFormIndexerInfo *open()
    {
        FtiCfg.UseCorvane = true;
        FtiCfg.ExeNameClient = m_dir.filePath("corvane/qvindexer");
        FtiCfg.InstalledOn.clear();
        window().UpdateActions();
        EXPECT_TRUE(window().ExecuteAction(QStringLiteral("ActAdminCorvane")));
        QApplication::processEvents();
        return static_cast<TFormIndexerInfo *>(window().findChild<QDialog *>(QStringLiteral("FormIndexerInfo")));
    }
    QStringList calls() const
    {
        return QString::fromUtf8(readFile(m_dir.filePath("ctl/calls"))).split(u'\n', Qt::SkipEmptyParts);
    }
    QByteArray m_savedPath;
};

} // namespace

TEST_F(Corvane, TheWindowMakesAMissingJobTableAndAddsManualJobsAtOnce)
{
    start();
    try {
        dm().DatabaseDoc.execute(QStringLiteral("DROP TABLE INDEXER"));
    } catch (const Exception &) {
    }
    m_dialogs->setFallback(mrOk);
    TFormIndexerInfo *form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Corvane Benutzeroberfläche"));
    EXPECT_TRUE(m_dialogs->texts().join(u'\n').contains(QStringLiteral("Volltextindex-Tabelle INDEXER nicht vorhanden, wird erstellt...")))
        << qPrintable(m_dialogs->texts().join(u'\n'));
    ASSERT_TRUE(dm().QueryFtiIndexer.Active());
    EXPECT_EQ(dm().QueryFtiIndexer.RecordCount(), 0);
    EXPECT_EQ(form->GridIndexer->model()->rowCount(), 0);

    ASSERT_TRUE(form->Execute(QStringLiteral("ActIdxSrvcGetInfos")));
    ASSERT_TRUE(dm().QueryFtiIndexer.Active());
    ASSERT_EQ(form->GridIndexer->model()->rowCount(), 1) << "the grid shows the new job at once";
    TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT DOCID, OPERATION, ERRORCOUNT FROM INDEXER"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 0);
    EXPECT_EQ(r.value(1).toInt(), 201);
    EXPECT_EQ(r.value(2).toInt(), 0);

    // A file name is a value, whatever quotes it holds.
    const QString odd = QStringLiteral("C:\\Ablage\\\"Bericht\" 'Mai'.txt");
    AddIndexerJob(dm(), 0, 202, 0, odd, QDateTime::currentDateTime());
    TSqlResult named = dm().DatabaseDoc.execute(QStringLiteral("SELECT FILENAME FROM INDEXER WHERE OPERATION = 202"));
    ASSERT_TRUE(named.next());
    EXPECT_EQ(named.value(0).toString(), odd);

    // The developer's manual job: the operation asked for, a file for 202.
    form->InputQuery = [](const QString &caption, const QString &, QString &value) {
        value = caption == QLatin1String("In INDEXER eintragen") ? QStringLiteral("202") : QStringLiteral("/tmp/neu.txt");
        return true;
    };
    ASSERT_TRUE(form->Execute(QStringLiteral("ActIdxSrvcAddToIndexer")));
    EXPECT_EQ(form->GridIndexer->model()->rowCount(), 3);
    form->InputQuery = [](const QString &, const QString &, QString &value) {
        value = QStringLiteral("zwei");
        return true;
    };
    EXPECT_THROW(form->Execute(QStringLiteral("ActIdxSrvcAddToIndexer")), EConvertError);

    // The grid reads its rows as it shows them, beyond the first block too.
    for (int i = 0; i < 300; ++i)
        AddIndexerJob(dm(), 1000 + i, 1, 0, QStringLiteral("/ablage/d%1.pdf").arg(i), QDateTime::currentDateTime());
    form->BtnRefreshDBClick();
    const QAbstractItemModel &grid = *form->GridIndexer->model();
    ASSERT_EQ(grid.rowCount(), 303);
    const auto column = [&](const char *name) {
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.headerData(c, Qt::Horizontal).toString() == QLatin1String(name))
                return c;
        return -1;
    };
    ASSERT_GE(column("DOCID"), 0);
    ASSERT_GE(column("FILENAME"), 0);
    EXPECT_EQ(grid.index(0, column("OPERATION")).data().toString(), QStringLiteral("201"));
    for (const int row : {3, 130, 255, 256, 302}) {
        EXPECT_EQ(grid.index(row, column("DOCID")).data().toString(), QString::number(997 + row)) << row;
        EXPECT_EQ(grid.index(row, column("FILENAME")).data().toString(), QStringLiteral("/ablage/d%1.pdf").arg(row - 3)) << row;
    }
    form->GridIndexer->scrollToBottom();   // the picture below shows the last rows

    form->BtnOptionsClick();
    EXPECT_EQ(form->BtnOptions->text(), QStringLiteral("Optionen <<"));
    form->resize(1000, 560);
    form->grab().save(QDir::currentPath() + QStringLiteral("/screenshots/corvane-window.png"));
    form->close();
    QApplication::processEvents();
}

// Another program (or this one's index) holding the job table for longer
// than a statement waits: the job goes in once the table is free again.
TEST_F(Corvane, AJobWaitsForAnotherProgramHoldingTheJobTable)
{
    start();
    m_dialogs->setFallback(mrOk);
    TFormIndexerInfo *form = open();
    ASSERT_TRUE(form);
    const QString table = CurrCfg.DocDbPath + QStringLiteral("INDEXER.DB");
    ASSERT_TRUE(QFileInfo::exists(table));
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {table});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN IMMEDIATE;\nSELECT 'gesperrt';\n.shell sleep 3\nROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    QElapsedTimer held;
    held.start();
    EXPECT_NO_THROW(form->Execute(QStringLiteral("ActIdxSrvcGetInfos")));
    EXPECT_GE(held.elapsed(), 2000) << "the table was free before the job was written";
    holder.waitForFinished(10000);
    TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM INDEXER WHERE OPERATION = 201"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 1);
    form->close();
    QApplication::processEvents();
}

TEST_F(Corvane, SavingWritesIndexerIniAsConfigparserReadsIt)
{
    start();
    writeFile(m_dir.filePath("corvane/indexer.ini"), "[FtiDBList]\n0=alt0\n1=alt1\n2=alt2\n3=alt3\n[Eigenes]\nBleibt=ja\n");
    m_dialogs->setFallback(mrOk);
    TFormIndexerInfo *form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->MemoFtiDBs->toPlainText(), QStringLiteral("alt0\nalt1\nalt2\nalt3"));
    form->MemoFtiDBs->setPlainText(QStringLiteral("/daten/a.db\n/daten/b.db\n/daten/c.db"));
    form->TimeStart->setTime(QTime(8, 0));
    form->TimeStop->setTime(QTime(8, 0));
    form->EditServer->setText(QStringLiteral("indexrechner"));
    ASSERT_TRUE(form->Execute(QStringLiteral("ActSrvcSaveOptions")));
    // The settings reach admin.ini of the open databases too.
    EXPECT_TRUE(readFile(AdminIniPath()).contains("InstalledOn=indexrechner")) << qPrintable(AdminIniPath());

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QStringLiteral(
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1])\n"
        "print(c['Indexer']['StartTime'], c['Indexer']['StopTime'])\n"
        "print(','.join(k+'='+v for k,v in c['FtiDBList'].items()))\n"
        "print(c['Eigenes']['Bleibt'])\n"
        "print(c['DirWatch']['DocDataBase'])\n"
        "print(','.join(c['DirWatchApplications'].keys()))\n"), m_dir.filePath("corvane/indexer.ini")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0].split(u' '), (QStringList{"-1", "-1"})) << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("0=/daten/a.db,1=/daten/b.db,2=/daten/c.db")) << "an old key 3 stays";
    EXPECT_EQ(lines[2], QStringLiteral("ja"));
    EXPECT_EQ(lines[3], CurrCfg.DocDbFile);
    EXPECT_TRUE(lines[4].contains(QStringLiteral(".pdf"))) << qPrintable(lines[4]);

    // Different times: their fractions of the day.
    form->TimeStop->setTime(QTime(18, 0));
    ASSERT_TRUE(form->Execute(QStringLiteral("ActSrvcSaveOptions")));
    const QByteArray ini = readFile(m_dir.filePath("corvane/indexer.ini"));
    EXPECT_TRUE(ini.contains("StopTime=0.75") || ini.contains("StopTime=0,75")) << ini.constData();
    form->close();
}

TEST_F(Corvane, ServicesAreControlledThroughTheUsersServiceManager)
{
    start();
    m_dialogs->setFallback(mrOk);
    TFormIndexerInfo *form = open();
    ASSERT_TRUE(form);
    // Not installed: the manager's answer, nothing started.
    ASSERT_TRUE(form->Execute(QStringLiteral("ActIdxSrvcStart")));
    EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("Fehler OpenService, ist der Dienst \"qvServiceIndexer\" installiert?"));
    EXPECT_FALSE(calls().join(u'\n').contains(QStringLiteral(" start ")));

    writeFile(m_dir.filePath("ctl/qvServiceIndexer.service.state"), "LoadState=loaded\nActiveState=active\nFreezerState=running\n");
    writeFile(m_dir.filePath("ctl/qvServiceDirwatch.service.state"), "LoadState=loaded\nActiveState=active\nFreezerState=running\n");
    // The pop-up's submenus pause each its own service.
    const struct { const char *submenu, *unit; } pauses[] = {{"PopupIndexer", "qvServiceIndexer"}, {"PopupDirWatch", "qvServiceDirwatch"}};
    for (const auto &p : pauses) {
        auto *submenu = form->PopupCorvane->findChild<QMenu *>(QLatin1String(p.submenu));
        ASSERT_TRUE(submenu) << p.submenu;
        QAction *pause = nullptr;
        for (QAction *a : submenu->actions())
            if (a->text() == QLatin1String("Anhalten"))
                pause = a;
        ASSERT_TRUE(pause) << p.submenu;
        pause->trigger();
        EXPECT_EQ(calls().last(), QStringLiteral("--user --no-pager freeze %1.service").arg(QLatin1String(p.unit)));
        EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("NT-Dienst auf  wird angehalten."));
    }
    form->close();
}
