// A program taking watched files over is killed with SIGKILL at random
// moments (not at chosen steps): whatever it was doing, the next start leaves
// each file either in the folder with no document, or in exactly one
// document with its bytes.
#include "watchtakeovertest.h"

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
