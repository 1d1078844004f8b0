// The growth of reading a dropped mail with its size, measured alone (its
// test runs by itself: other tests on the same caches blur the time).
#include "capture/dialogs/mail/mailparse.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <time.h>

namespace {

qint64 mailParseThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A large dropped mail is read in time linear in its size: a mail of 24 MB
// takes less than 2.5 times as long as one of 12 MB (its line ends were
// replaced over the whole body, which took 3 s for 27 MB and 10.5 s for 55 MB
// on the window's thread).
TEST(MailParse, ALargeMailIsReadInLinearTime)
{
    const auto mailOf = [](qsizetype megabytes) {
        QByteArray raw("From: a@b.de\r\nSubject: Gross\r\n\r\n");
        const QByteArray line("Eine Zeile des Textes mit Umbruch am Ende\r\n");
        raw.reserve(megabytes << 20);
        while (raw.size() < (megabytes << 20))
            raw += line;
        return raw;
    };
    const auto timeOf = [](const QByteArray &raw) {
        const qint64 started = mailParseThreadCpuNs();
        RMailProperties mail;
        ParseMailText(raw, mail);
        const qint64 took = mailParseThreadCpuNs() - started;
        EXPECT_TRUE(mail.Body.endsWith(QLatin1String("am Ende")));
        return took;
    };
    // The processor time of this thread (a machine busy with other work
    // makes the wall time wait), the two sizes in turn, the best run of each.
    const QByteArray small = mailOf(12), large = mailOf(24);
    qint64 single = std::numeric_limits<qint64>::max(), twice = single;
    for (int run = 0; run < 5; ++run) {
        single = std::min(single, timeOf(small));
        twice = std::min(twice, timeOf(large));
    }
    EXPECT_LT(double(twice), 2.5 * double(single)) << single / 1000000 << " ms of processor time for 12 MB, " << twice / 1000000 << " ms for 24 MB";
}

} // namespace
