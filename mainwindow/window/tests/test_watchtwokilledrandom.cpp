// Folder watching by two real programs under random kills (a file of its
// own: its run of about a minute goes beside the other take-over tests).
#include "watchtakeovertest.h"

#include <QSet>

// Two programs that watch one folder from their start, as a user's do, while
// files keep arriving; again and again one of them is killed at a random
// moment and started anew. In the end every file is in exactly one document
// with all of its bytes, none is left in the folder, and no copy cut off by a
// kill is left anywhere.
TEST_F(WatchKilled, TwoProgramsKilledAtRandomTakeEachFileOnceWhole)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    prepare();
    writeWatchSettings(1);
    // About two seconds a kill; longer runs by QV_WATCH_KILLS.
    const int kills = qEnvironmentVariableIntValue("QV_WATCH_KILLS") > 0 ? qEnvironmentVariableIntValue("QV_WATCH_KILLS") : 24;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
    // Every file the test brings, made beforehand; each round copies some in.
    std::vector<int> batches;
    int files = 0;
    // Rounds beyond the kills asked for run only while too few kills met a
    // take-over (a fast machine takes the files between the kills).
    const int maxRounds = 2 * kills;
    for (int k = 0; k < maxRounds; ++k) {
        batches.push_back(1 + int(random.bounded(8u)));
        files += batches.back();
    }
    m_prefix = QStringLiteral("w");
    makeFiles(files, 256 * 1024);
    const auto copyIn = [&](int from, int count) {
        QStringList names;
        for (int i = from; i < from + count; ++i)
            names << QStringLiteral("'%1/%2%3.pdf'").arg(m_staging->path(), m_prefix).arg(i);
        return QProcess::execute(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QStringLiteral("cp %1 '%2'/").arg(names.join(u' '), watched())});
    };
    std::unique_ptr<QProcess> programs[2] = {startProgram(1, QString(), files, true), startProgram(1, QString(), files, true)};
    int copied = 0, killedTaking = 0, killedCopying = 0, restartedEnded = 0;
    QSet<QString> seenCopies;
    int rounds = 0;
    for (int k = 0; k < maxRounds && (k < kills || killedTaking < kills / 4); ++k, ++rounds) {
        // Both watch when the files come (a start does not look for files
        // that came before it): a program that found nothing to do for a
        // while and ended is started again.
        for (auto &program : programs) {
            if (program->state() == QProcess::NotRunning) {
                ++restartedEnded;
                program = startProgram(1, QString(), files, true);
            }
            waitUntilWatching(*program);
        }
        ASSERT_EQ(copyIn(copied, batches[size_t(k)]), 0);
        copied += batches[size_t(k)];
        // A kill at any moment of the next 800 ms; while too few kills met a
        // take-over (a quick machine takes a batch within a few hundred ms,
        // and files are announced at once) it comes within the first 30 ms.
        QThread::msleep(ulong(random.bounded(4 * killedTaking < k ? 30u : 800u)));
        std::unique_ptr<QProcess> &victim = programs[random.bounded(2u)];
        victim->kill();
        ASSERT_TRUE(victim->waitForFinished(30000));
        // Within a take-over: files were still to be taken, or claimed.
        const bool claims = !QDir(watched() + QStringLiteral("/.quarvo")).entryList(QDir::Files | QDir::Hidden).isEmpty();
        killedTaking += claims || documentsNow() < copied;
        // A copy to a document's file cut off by this kill.
        const QStringList copies = cutOffCopies();
        killedCopying += std::any_of(copies.begin(), copies.end(), [&](const QString &c) { return !seenCopies.contains(c); });
        seenCopies.unite(QSet<QString>(copies.begin(), copies.end()));
        victim = startProgram(1, QString(), files, true);
    }
    // The files of the rounds not run come while both watch.
    for (auto &program : programs) {
        if (program->state() == QProcess::NotRunning)
            program = startProgram(1, QString(), files, true);
        waitUntilWatching(*program);
    }
    if (copied < files) {
        ASSERT_EQ(copyIn(copied, files - copied), 0);
    }
    // The two last programs end once every file is a document.
    for (auto &program : programs) {
        ASSERT_TRUE(program->waitForFinished(240000));
        EXPECT_EQ(program->exitCode(), 0) << program->readAll().right(3000).toStdString();
    }
    checkEachFileOnce(1, true);
    const QStringList cutOff = cutOffCopies();
    EXPECT_EQ(cutOff, QStringList());
    // No file reserved for a document that never came.
    const QStringList stored =
        watchSqliteQuery(database(), QStringLiteral("SELECT FILENAME FROM DOCUMENT")).split(u'\n', Qt::SkipEmptyParts);
    QStringList strays;
    QDirIterator store(m_dir.filePath(QStringLiteral("ablage")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (store.hasNext())
        if (const QString file = store.next(); !stored.contains(file))
            strays << file;
    EXPECT_EQ(strays, QStringList());
    const int documents = documentsNow();
    std::fprintf(stderr,
                 "Two programs, %d kills (%d while files were being taken, %d of them cutting a copy off; %d programs "
                 "started again after they ended), %d files: %d documents, %d files left in the folder, %d cut-off copies\n",
                 rounds, killedTaking, killedCopying, restartedEnded, files, documents,
                 int(QDir(watched()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size()), int(cutOff.size()));
    EXPECT_GE(killedTaking, kills / 4) << "the kills hardly met a take-over";
    if (::testing::Test::HasFailure()) {
        QFile log(dataFolder() + QStringLiteral("Gemeinsam/Error.log"));
        if (log.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "The programs' error log:\n%s\n", log.readAll().right(6000).constData());
    }
#endif
}
