// The full-text index after the program's start: a new user's first start puts
// the shipped stop-word and extension lists into the common files folder, and
// the start itself reads admin.ini and sets the word characters, so the sample
// documents are found by the words of their names. This executable runs alone
// in its process: nothing but the start path sets the word characters.
#include "firststarttest.h"
#include "dmodultest.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include "platform/db/sqlstatement.h"
#include <QTemporaryDir>

namespace {

class FirstStartFullText : public FirstStartTest
{
protected:
    void SetUp() override
    {
        FirstStartTest::SetUp();
        savedFti = FtiCfg;
        common = dir.filePath("data/Quarvo/Gemeinsam/");
    }
    void TearDown() override
    {
        FtiCfg = savedFti;
        FreeFtiLists();
        FirstStartTest::TearDown();
    }
    // The lists as they are shipped, from the source tree.
    QByteArray shareDir() const override { return qgetenv("QV_SOURCE_DIR") + "/share/"; }
    QStringList start()
    {
        TStartResult r = startModule({}, 4712);
        DialogAnswerer dialogs;
        EXPECT_TRUE(module->OpenStartDatabases(r.Lines)) << qPrintable(r.Lines.join(u'\n'));
        EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
        // The sample documents' words are written by the update thread.
        QDeadlineTimer deadline(10000);
        while (module->IsFtiThreadRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(module->IsFtiThreadRunning());
        return r.Lines;
    }
    QString docIdOf(const QString &number)
    {
        TSqlResult q = module->DatabaseDoc.execute(QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE NUMBER = :N"),
                                                  {{QStringLiteral("N"), number}});
        return q.next() ? q.value(0).toString() : QString();
    }

    QString common;
    TFtiCfgRec savedFti;
};

TEST_F(FirstStartFullText, SampleDocumentsAreFoundByTheWordsOfTheirNames)
{
    {
        QString list = QStringLiteral(".");
        ExtractWords(QStringLiteral("Homepage"), list);
        ASSERT_EQ(list, QStringLiteral(".")) << "the word characters must not be set before the start";
    }
    const QStringList lines = start();
    for (const char *name : {"stopword.lst", "ftiext.lst"}) {
        const QString target = common + QString::fromLatin1(name);
        EXPECT_TRUE(lines.contains(QStringLiteral("Datei bereitgestellt: ") + target)) << qPrintable(lines.join(u'\n'));
        EXPECT_EQ(ReadTextFile(target), ReadTextFile(ShareFolder() + QString::fromLatin1(name))) << name;
    }
    EXPECT_EQ(CurrCfg.FtiCreateMode, 1);
    EXPECT_TRUE(IsStopWord(QStringLiteral("ueber")));
    EXPECT_TRUE(IsStopWord(QStringLiteral("Welche")));
    EXPECT_FALSE(IsStopWord(QStringLiteral("rechnung")));

    TSqlResult rows = module->DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM FTIWID"));
    ASSERT_TRUE(rows.next());
    EXPECT_GT(rows.value(0).toInt(), 0);
    const struct { const char *search, *number; } cases[] = {
        {"Homepage", "WEBQV"},          // "Homepage Quarvo Pro"
        {"suchmaschine", "SEARCH"},     // "Beispiel Web-Suchmaschine": a part of a compound
        {"Testlogin", "TESTLOG"},
        {"Webseiten", "TESTLOG"},
    };
    for (const auto &c : cases) {
        const QString id = docIdOf(QString::fromLatin1(c.number));
        ASSERT_FALSE(id.isEmpty()) << c.number;
        EXPECT_EQ(module->BuildFullTextCondition(QString::fromLatin1(c.search)), QStringLiteral("DOCID=") + id)
            << c.search;
    }
    stop();
}

TEST_F(FirstStartFullText, LaterStartsKeepTheAdministratorsListsAndReadTheSettings)
{
    start();
    stop();
    // The administrator edits the stop words and sets the full-text settings.
    WriteTextFile(common + QStringLiteral("stopword.lst"), QStringLiteral("homepage\n"));
    WriteTextFile(common + QStringLiteral("admin.ini"),
                  QStringLiteral("[FullTextIndex]\nIgnoreDigits=0\nIgnoreLength=5\nSearchLike=0\n"));
    const QStringList lines = start();
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Datei bereitgestellt"))) << qPrintable(line);
    EXPECT_EQ(ReadTextFile(common + QStringLiteral("stopword.lst")), QStringLiteral("homepage\n"));
    EXPECT_TRUE(IsStopWord(QStringLiteral("homepage")));
    EXPECT_FALSE(IsStopWord(QStringLiteral("ueber")));
    EXPECT_EQ(FtiCfg.IgnoreLength, 5);
    EXPECT_FALSE(FtiCfg.SearchLike);

    // Digits are word characters now; words shorter than five fall away.
    QString list = QStringLiteral(".");
    ExtractWords(QStringLiteral("Rechnung 20245 Haus"), list);
    EXPECT_EQ(list, QStringLiteral(".rechnung.20245."));
    stop();
}

TEST_F(FirstStartFullText, MissingShippedListsAreReportedAndTheStartGoesOn)
{
    qputenv("QUARVO_SHARE_DIR", QFile::encodeName(dir.filePath("leer")));
    const QStringList lines = start();
    EXPECT_TRUE(lines.contains(QStringLiteral("Mitgelieferte Datei fehlt: ") + ShareFolder()
                               + QStringLiteral("stopword.lst")))
        << qPrintable(lines.join(u'\n'));
    EXPECT_FALSE(FileExists(common + QStringLiteral("stopword.lst")));
    // Without a stop list every word passes; the index still works.
    const QString id = docIdOf(QStringLiteral("WEBQV"));
    EXPECT_EQ(module->BuildFullTextCondition(QStringLiteral("Homepage")), QStringLiteral("DOCID=") + id);
    stop();
}

} // namespace
