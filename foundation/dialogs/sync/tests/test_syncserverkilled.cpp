// The synchronisation with its open database on the test run's Firebird
// server, killed (SIGKILL of a real second program) at random moments: a
// server keeps no journal files to kill at, so each moment is drawn from the
// time a whole run or copy took (the seed is in the failure's trace). Then the
// run or the copy is made again: both sides as after one whole run or copy,
// no record, task or protocol line twice, no half file, the engine's checks
// clean.
#include "synccopyfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dialogs/sync/synccopy.h"
#include "platform/db/session.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <iostream>

namespace {

const char *const ServerCopySource = "QV_SYNC_SERVER_SOURCE";
const char *const ServerCopyFolder = "QV_SYNC_SERVER_COPY";
const char *const ServerCopyDocDb = "QV_SYNC_SERVER_DOCDB";

// The second program: the search of all documents of the server's database
// copied into an embedded copy, its access file written as the wizard does.
TEST(SyncServerCopyChild, Copies)
{
    const QString source = qEnvironmentVariable(ServerCopySource);
    if (source.isEmpty())
        GTEST_SKIP() << "started by SyncServerKilled";
    const QString folder = qEnvironmentVariable(ServerCopyFolder);
    AdminCfg = TAdminCfgRec();
    CurrCfg = TCurrConfigRec();
    CurrCfg.DocDbFile = qEnvironmentVariable(ServerCopyDocDb);
    AdminCfg.Protocol = true;
    const auto like = makeTestDatabase(TTestDriver::FirebirdServer, source);
    TestDModul dm(*like);
    dm->DatabaseDoc.Open();
    dm->DokSQL.Open();
    TSession session;
    TDatabase copy(&session);
    QDir().mkpath(folder);
    SetParadoxParams(copy, folder);
    copy.Open();
    const QString qvp = ExcludeTrailingPathDelimiter(folder) + ".qvp";
    TSyncCopyOptions options;
    options.WriteAccessFile = [&] {
        WriteSyncCopyAccessFile(qvp, [&](const QString &draft) {
            dm->WriteAccessFile(draft, "Kopie", &copy, nullptr);
            WriteSyncSourceToAccessFile(draft, CurrCfg.DocDbFile);
        });
        return true;
    };
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    TSyncCopyReport report;
    std::cout << "Start" << std::endl;
    QElapsedTimer took;
    took.start();
    CreateSyncDatabase(*dm, copy, folder, qvp, options, &report);
    std::cout << "Dauer: " << took.elapsed() << " ms" << std::endl;
    std::cout << "Meldungen: " << dialogs.texts().join(" | ").toStdString() << std::endl;
    dm->DokSQL.Close();
}

class SyncServerKilled : public SyncRunTest
{
protected:
    void SetUp() override
    {
        SyncRunTest::SetUp();
        // QV_SYNC_SEED repeats the kill moments of a failed run.
        m_seed = qEnvironmentVariableIsSet("QV_SYNC_SEED") ? quint32(qEnvironmentVariable("QV_SYNC_SEED").toUInt())
                                                          : QRandomGenerator::global()->generate();
        m_random.seed(m_seed);
    }

    // A fresh round on the same server database: no rows, no files, a copy
    // of its own, then the same work for the run on both sides.
    void prepareRunRound(int round)
    {
        dm.reset();
        if (!db().Connected())
            db().Open();
        for (const char *table : {"TODO", "DOCPRTCL", "DOCBLOBS", "DOCVERS", "DOCUMENT"})
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        QDir(docFolder()).removeRecursively();
        CopyName = QStringLiteral("Laptop%1").arg(round);
        openModule();
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        QList<int> ids;
        for (const char *name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})
            ids << postWithFile(name, writeFile(docFolder() + QString::fromLatin1(name).toLower() + ".txt",
                                                QByteArray(name) + QByteArray(20000, '.'), hourAgo));
        addTask(db(), ids[0], (*dm)->GetNextId("TODOID"), "Anna", "Anrufen");
        addTask(db(), 0, (*dm)->GetNextId("TODOID"), "Anna", "Aufräumen");
        makeSyncCopy();
        {
            // The laptop: records changed and deleted, new ones with files
            // and tasks, files edited.
            auto laptop = openCopy();
            laptop->execute(QStringLiteral("UPDATE DOCUMENT SET NOTE = 'unterwegs' WHERE SYNCDOCID IN (%1, %2)").arg(ids[0]).arg(ids[2]));
            laptop->execute(QStringLiteral("DELETE FROM DOCUMENT WHERE SYNCDOCID = %1").arg(ids[1]));
            for (int i = 0; i < 4; ++i) {
                const QString file = writeFile(copyDocFolder() + QStringLiteral("/laptop/Neu%1.txt").arg(i),
                                               "N" + QByteArray::number(i) + QByteArray(20000, '-'));
                laptop->execute("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME) VALUES (:D, :N, 'Brief', :F)",
                                {{"D", 100 + i}, {"N", QStringLiteral("Neu %1").arg(i)}, {"F", file}});
                addTask(*laptop, 100 + i, 50 + i, "Berta", QStringLiteral("Lesen %1").arg(i));
            }
            for (int i : {0, 3})
                writeFile(copyDocFolder() + documentValue(ids[i], "FILENAME"), "neu" + QByteArray(30000, '+'),
                          QDateTime::currentDateTime().addSecs(-60));
        }
        dm.reset();
        db().Close();
    }

    // What a copy in folder holds, with the source's protocol lines for it.
    QStringList copyState(const QString &name)
    {
        const QString copyRoot = m_copy.path() + u'/' + name + u'/';
        const QString qvp = m_copy.path() + u'/' + name + ".qvp";
        QStringList lines;
        const auto plain = [&](QString text) {
            return text.replace(copyRoot, QStringLiteral("<Kopie>/")).replace(folder(), QStringLiteral("<offen>/"));
        };
        const auto rows = [&](TDatabase &d, const QString &side, const QString &sql, const TSqlParams &params = {}) {
            TSqlResult r = d.execute(sql, params);
            while (r.next()) {
                QStringList values;
                for (int i = 0; i < r.fieldCount(); ++i)
                    values << plain(r.value(i).toString().trimmed());
                lines << side + values.join(u'|');
            }
        };
        if (!QFile::exists(qvp))
            return {"keine Zugriffsdatei"};
        TMemIniFile ini(qvp);
        lines << "Quelle:" + plain(ini.ReadString("SynchronizeDocDB", "Source", {}));
        TSession session;
        TDatabase copy(&session);
        ReadDatabaseParams(copy, ini, "DocDB");
        copy.Open();
        rows(copy, "Kopie:", "SELECT DOCID, SYNCDOCID, NAME, FILENAME FROM DOCUMENT ORDER BY DOCID");
        rows(copy, "Kopie-Tätigkeit:", "SELECT DOCID, TODONAME FROM TODO ORDER BY DOCID, TODONAME");
        lines << "Zähler:" + QString::number(TakeCounterValue(copy, "DOCID"));
        QStringList files;
        QDirIterator it(copyRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            // Tables, their journals and the engine's users (a killed
            // program's entry goes when the users are next listed).
            if (f.endsWith(".DB") || f.endsWith(".fld") || f.endsWith(".lay") || f.endsWith(".DB-journal")
                || f.contains("/QVUSERS/"))
                continue;
            files << "Datei:" + plain(f) + "=" + QString::fromUtf8(readFile(f).left(8));
        }
        files.sort();
        lines << files << copy.checkIntegrity();
        const auto source = makeTestDatabase(driver(), ExcludeTrailingPathDelimiter(folder()), &session);
        source->Open();
        rows(*source, "Protokoll:", "SELECT DOCID, COUNT(*) FROM DOCPRTCL WHERE PROTOCOL LIKE :P GROUP BY DOCID ORDER BY DOCID",
             {{"P", "%" + qvp + "%"}});
        lines << source->checkIntegrity();
        return lines;
    }

    bool runCopyChild(const QString &name, int killAfter, QByteArray &output)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ServerCopySource, ExcludeTrailingPathDelimiter(folder()));
        env.insert(ServerCopyFolder, m_copy.path() + u'/' + name + u'/');
        env.insert(ServerCopyDocDb, CurrCfg.DocDbFile);
        return runChildProgram("SyncServerCopyChild.Copies", env, killAfter, output);
    }

    quint32 m_seed = 0;
    QRandomGenerator m_random;
};
// The lines of a that b lacks (as many times as they are missing).
QString difference(const QStringList &a, QStringList b)
{
    QStringList missing;
    for (const QString &line : a)
        if (!b.removeOne(line))
            missing << line;
    return missing.join(u'\n');
}

INSTANTIATE_TEST_SUITE_P(Drivers, SyncServerKilled, ::testing::Values(TTestDriver::FirebirdServer),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

TEST_P(SyncServerKilled, ARunKilledAtRandomMomentsIsFinishedByTheNextRun)
{
    SCOPED_TRACE("seed " + std::to_string(m_seed));
    createTables();
    QStringList whole;
    int wholeMs = 0;
    int killed = 0;
    for (int round = 0; round <= 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        prepareRunRound(round);
        QByteArray output;
        if (round == 0) {
            ASSERT_FALSE(runSyncChild({}, -1, output));
            ASSERT_TRUE(output.contains("Fehlgeschlagen: 0")) << output.toStdString();
            wholeMs = childDuration(output);
            ASSERT_GT(wholeMs, 0) << output.toStdString();
            whole = bothSides();
            EXPECT_TRUE(whole.contains("Laptop:Beta||<Laptop>/doc<offen>/docs/beta.txt")) << whole.join('\n').toStdString();
            EXPECT_TRUE(whole.contains("offen-Tätigkeit:Neu 3|Berta|Lesen 3")) << whole.join('\n').toStdString();
            continue;
        }
        const int at = int(m_random.bounded(quint32(wholeMs) + 1));
        SCOPED_TRACE("killed after " + std::to_string(at) + " of " + std::to_string(wholeMs) + " ms");
        if (runSyncChild({}, at, output))
            ++killed;
        ASSERT_FALSE(runSyncChild({}, -1, output)) << output.toStdString();
        EXPECT_TRUE(output.contains("Fehlgeschlagen: 0")) << output.toStdString();
        const QStringList now = bothSides();
        EXPECT_EQ(now, whole) << "only after the whole run:\n" << difference(whole, now).toStdString()
                              << "\nonly now:\n" << difference(now, whole).toStdString();
    }
    EXPECT_GE(killed, 5);
}

TEST_P(SyncServerKilled, ACopyKilledAtRandomMomentsIsMadeWholeByTheNextCopy)
{
    SCOPED_TRACE("seed " + std::to_string(m_seed));
    createTables();
    openModule();
    for (int i = 0; i < 12; ++i)
        postWithFile(QStringLiteral("Dokument %1").arg(i),
                     i == 5 ? docFolder() + "fehlt.txt"
                            : writeFile(docFolder() + QStringLiteral("d%1/Datei.txt").arg(i % 4),
                                        QByteArray::number(i) + QByteArray(40000, 'x')));
    addTask(db(), (*dm)->NewDocId, (*dm)->GetNextId("TODOID"), "Anna", "Prüfen");
    addTask(db(), 0, (*dm)->GetNextId("TODOID"), "Anna", "Allgemein");
    dm.reset();
    db().Close();

    QByteArray output;
    ASSERT_FALSE(runCopyChild("Ganz", -1, output));
    ASSERT_TRUE(output.contains("Meldungen: \n")) << output.toStdString();
    const int wholeMs = childDuration(output);
    ASSERT_GT(wholeMs, 0) << output.toStdString();
    const QStringList whole = copyState("Ganz");
    EXPECT_EQ(whole.filter("Kopie:").size(), 12) << whole.join('\n').toStdString();
    // One protocol line for each document.
    const QStringList protocol = whole.filter("Protokoll:");
    EXPECT_EQ(protocol.size(), 12) << whole.join('\n').toStdString();
    EXPECT_TRUE(std::all_of(protocol.cbegin(), protocol.cend(), [](const QString &l) { return l.endsWith("|1"); }))
        << protocol.join('\n').toStdString();

    int killed = 0;
    for (int round = 1; round <= 10; ++round) {
        const QString name = QStringLiteral("Kopie%1").arg(round);
        const int at = int(m_random.bounded(quint32(wholeMs) + 1));
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(at) + " of "
                     + std::to_string(wholeMs) + " ms");
        if (runCopyChild(name, at, output))
            ++killed;
        // A copy that got to its end before the kill is whole already (and a
        // copy into its folder would meet its tables).
        const bool finished = QFile::exists(m_copy.path() + u'/' + name + ".qvp")
                              && !QFile::exists(m_copy.path() + u'/' + name + "/.synccopy.unfertig");
        if (!finished) {
            ASSERT_FALSE(runCopyChild(name, -1, output)) << output.toStdString();
            EXPECT_TRUE(output.contains("Meldungen: \n")) << output.toStdString();
        }
        EXPECT_EQ(copyState(name), whole);
    }
    EXPECT_GE(killed, 5);
}

} // namespace
