// A program taking watched files over is killed with SIGKILL at random
// moments (not at chosen steps): whatever it was doing, the next start leaves
// each file either in the folder with no document, or in exactly one
// document with its bytes.
#include "watchtakeovertest.h"

#include <QDirIterator>

namespace {

// What a killed program left: documents of the round, and whether it was
// inside a take-over (some files taken, or a claim beside them; a copy's
// claim stays when it is done).
struct KillMoment
{
    int operation = 1;
    int delayMs = 0;
    int documents = 0;
    bool claims = false;
};

} // namespace

TEST_F(WatchKilled, AKillAtRandomMomentsOfATakeOverLosesNoFileAndTakesNoneTwice)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    prepare();
    constexpr int files = 16, rounds = 20;
    // An undisturbed take-over first: when one begins (the first claim) and
    // ends (the folder empty) after the copy, on this machine.
    m_prefix = QStringLiteral("kalibrierung");
    makeFiles(files);
    auto whole = startProgram(1, QString(), files);
    copyInWhenWatching(*whole);
    QElapsedTimer span;
    span.start();
    const auto pdfsLeft = [&] { return QDir(watched()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(); };
    qint64 beginMs = -1;
    while (pdfsLeft() > 0 && span.elapsed() < 60000) {
        if (beginMs < 0 && !QDir(watched() + QStringLiteral("/.quarvo")).entryList(QDir::Files | QDir::Hidden).isEmpty())
            beginMs = span.elapsed();
        QThread::msleep(2);
    }
    const int endMs = int(span.elapsed());
    const int startMs = int(qBound<qint64>(0, beginMs, qint64(endMs)));
    ASSERT_TRUE(whole->waitForFinished(120000));
    EXPECT_EQ(whole->exitCode(), 0) << whole->readAll().toStdString();
    checkEachFileOnce(1, true);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    std::vector<KillMoment> moments;
    for (int round = 0; round < rounds; ++round) {
        const int operation = round % 4 == 3 ? 0 : 1;
        KillMoment moment;
        moment.operation = operation;
        moment.delayMs = startMs + int(random.bounded(quint32(qMax(1, endMs - startMs))));
        SCOPED_TRACE(QStringLiteral("round %1, seed %2, operation %3, killed %4 ms after the copy")
                         .arg(round).arg(seed).arg(operation).arg(moment.delayMs).toStdString());
        QDir(watched()).removeRecursively();
        m_hashes.clear();
        m_prefix = QStringLiteral("z%1f").arg(round);
        makeFiles(files);
        auto killed = startProgram(operation, QString(), files);
        copyInWhenWatching(*killed);
        QThread::msleep(ulong(moment.delayMs));
        killed->kill();
        ASSERT_TRUE(killed->waitForFinished(30000));
        moment.documents = documentsNow();
        moment.claims = !QDir(watched() + QStringLiteral("/.quarvo")).entryList(QDir::Files | QDir::Hidden).isEmpty();
        moments.push_back(moment);

        auto next = startProgram(operation, QString(), files);
        ASSERT_TRUE(next->waitForFinished(120000));
        const QByteArray said = next->readAll();
        EXPECT_EQ(next->exitCode(), 0) << said.toStdString();
        checkEachFileOnce(operation, false);
        if (::testing::Test::HasFailure()) {
            std::fprintf(stderr, "%s\n", said.right(3000).constData());
            break;
        }
    }
    // The kills must have met take-overs at work, not only before or after.
    int inside = 0;
    QStringList seen;
    for (const KillMoment &m : moments) {
        inside += m.documents < files && (m.documents > 0 || (m.claims && m.operation == 1));
        seen << QStringLiteral("%1 ms: %2 documents%3").arg(m.delayMs).arg(m.documents).arg(m.claims ? ", claims" : "");
    }
    EXPECT_GE(inside, rounds / 4) << "a take-over of " << files << " files ran from " << startMs << " to " << endMs
                                  << " ms after the copy; the kills:\n"
                                  << qPrintable(seen.join(u'\n'));
    std::fprintf(stderr, "Take-over of %d files: %d to %d ms after the copy; %d of %d kills within one\n", files, startMs, endMs,
                 inside, rounds);
#endif
}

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
    const int kills = qEnvironmentVariableIntValue("QV_WATCH_KILLS") > 0 ? qEnvironmentVariableIntValue("QV_WATCH_KILLS") : 100;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
    // Every file the test brings, made beforehand; each round copies some in.
    std::vector<int> batches;
    int files = 0;
    for (int k = 0; k < kills; ++k) {
        batches.push_back(1 + int(random.bounded(8u)));
        files += batches.back();
    }
    m_prefix = QStringLiteral("w");
    makeFiles(files);
    const auto copyIn = [&](int from, int count) {
        QStringList names;
        for (int i = from; i < from + count; ++i)
            names << QStringLiteral("'%1/%2%3.pdf'").arg(m_staging->path(), m_prefix).arg(i);
        return QProcess::execute(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QStringLiteral("cp %1 '%2'/").arg(names.join(u' '), watched())});
    };
    std::unique_ptr<QProcess> programs[2] = {startProgram(1, QString(), files, true), startProgram(1, QString(), files, true)};
    int copied = 0, killedTaking = 0, restartedEnded = 0;
    for (int k = 0; k < kills; ++k) {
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
        QThread::msleep(ulong(random.bounded(1200u)));
        std::unique_ptr<QProcess> &victim = programs[random.bounded(2u)];
        victim->kill();
        ASSERT_TRUE(victim->waitForFinished(30000));
        // Within a take-over: files were still to be taken, or claimed.
        const bool claims = !QDir(watched() + QStringLiteral("/.quarvo")).entryList(QDir::Files | QDir::Hidden).isEmpty();
        killedTaking += claims || documentsNow() < copied;
        victim = startProgram(1, QString(), files, true);
    }
    // The two last programs end once every file is a document.
    for (auto &program : programs) {
        ASSERT_TRUE(program->waitForFinished(240000));
        EXPECT_EQ(program->exitCode(), 0) << program->readAll().right(3000).toStdString();
    }
    checkEachFileOnce(1, true);
    QStringList cutOff;
    for (const QString &root : {m_dir.path(), m_watched->path()}) {
        QDirIterator it(root, {QStringLiteral(".qvcopy-*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            cutOff << it.next();
    }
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
                 "Two programs, %d kills (%d while files were being taken; %d programs started again after they ended), "
                 "%d files: %d documents, %d files left in the folder, %d cut-off copies\n",
                 kills, killedTaking, restartedEnded, files, documents,
                 int(QDir(watched()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size()), int(cutOff.size()));
    EXPECT_GE(killedTaking, kills / 4) << "the kills hardly met a take-over";
#endif
}
