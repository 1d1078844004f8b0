// The growth of reading a dropped mail with its size, measured alone (its
// test runs by itself: other tests on the same caches blur the time).
#include "capture/dialogs/mail/mailparse.h"
#include "tests/growth.h"

#include <gtest/gtest.h>

namespace {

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
    const auto read = [](const QByteArray &raw) {
        RMailProperties mail;
        ParseMailText(raw, mail);
        EXPECT_TRUE(mail.Body.endsWith(QLatin1String("am Ende")));
    };
    const QByteArray small = mailOf(12), large = mailOf(24);
    const TGrowth growth = measureGrowth([&] { read(small); }, [&] { read(large); }, 2.5, 5);
    EXPECT_LT(growth.ratio(), 2.5) << growth.single / 1000000 << " ms of processor time for 12 MB, "
                                   << growth.twice / 1000000 << " ms for 24 MB";
}

} // namespace
