// A document's words in the full-text index follow its record through the
// data module, on both drivers: posted in full-text mode 1 its words reach
// FTIWORD/FTIWID once the update thread is done; editing a word out removes
// its pair; editing a field the index ignores starts no update; deleting the
// document removes all its pairs.
#include "docrecfixture.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

class DocFullText : public DocRecordTest
{
protected:
    void SetUp() override
    {
        DocRecordTest::SetUp();
        FtiCfg = TFtiCfgRec();
        SetWordChars(FtiCfg.IgnoreDigits);
        FreeFtiLists();
        ResetFtiTimingStats();
        CreateFtiUpdateQueue();
        CurrCfg.FtiCreateMode = 1;
        CurrCfg.FtiUseIndexer = false;
    }
    void TearDown() override
    {
        waitForThreadEnd();
        DocRecordTest::TearDown();
        FreeFtiUpdateQueue();
        FreeFtiLists();
        CurrCfg.FtiCreateMode = 0;
    }
    bool waitForThreadEnd()
    {
        QDeadlineTimer deadline(30000);
        while (IsFtiThreadRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !IsFtiThreadRunning();
    }
    // The words the index holds for the document, sorted.
    QStringList wordsOf(int docId)
    {
        QStringList words;
        for (const QVariant &v : column(QStringLiteral("SELECT W.WORD FROM FTIWID P JOIN FTIWORD W ON W.WORDID = P.WORDID "
                                                       "WHERE P.DOCID = %1 ORDER BY W.WORD").arg(docId)))
            words << v.toString().trimmed();
        return words;
    }
    void setAndPost(const char *fieldName, const QString &value)
    {
        TQuery &q = (*dm)->DokSQL;
        q.Edit();
        q.FieldByName(QString::fromLatin1(fieldName))->setAsString(value);
        q.Post();
    }
};
QV_DB_TEST_WITH_POSTGRES(DocFullText);

TEST_P(DocFullText, WordsFollowPostsEditsAndDeletes)
{
    createTables();
    openModule();
    DialogAnswerer dialogs;
    TQuery &q = (*dm)->DokSQL;
    const int other = postNew(QStringLiteral("Schrank Angebot"));
    ASSERT_TRUE(waitForThreadEnd());
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot Schrank"));
    q.FieldByName(QStringLiteral("NOTE"))->setAsString(QStringLiteral("Lieferung am Montag"));
    q.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Brief"));
    q.Post();
    const int id = (*dm)->NewDocId;
    ASSERT_TRUE(waitForThreadEnd());
    QStringList words = wordsOf(id);
    for (const char *w : {"angebot", "schrank", "lieferung", "montag"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(w))) << w;
    EXPECT_FALSE(words.contains(QStringLiteral("am")));   // shorter than the index takes

    // Editing a word out removes its pair and adds the new word.
    setAndPost("NAME", QStringLiteral("Angebot Tisch"));
    ASSERT_TRUE(waitForThreadEnd());
    words = wordsOf(id);
    EXPECT_FALSE(words.contains(QStringLiteral("schrank")));
    for (const char *w : {"angebot", "tisch", "lieferung", "montag"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(w))) << w;
    EXPECT_TRUE(wordsOf(other).contains(QStringLiteral("schrank")));

    // A field the index ignores starts no update.
    setAndPost("DV", QStringLiteral("X"));
    EXPECT_FALSE(IsFtiThreadRunning());
    EXPECT_EQ(wordsOf(id), words);

    // Deleting the document removes all its pairs, and only its own.
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(id)));
    q.Delete();
    EXPECT_TRUE(wordsOf(id).isEmpty());
    EXPECT_TRUE(wordsOf(other).contains(QStringLiteral("angebot")));
    EXPECT_TRUE(wordsOf(other).contains(QStringLiteral("schrank")));
    EXPECT_EQ(dialogs.requests().size(), 0);
}

TEST_P(DocFullText, AFailedPostChangesNoWords)
{
    createTables();
    openModule();
    DialogAnswerer dialogs;
    TQuery &q = (*dm)->DokSQL;
    const int id = postNew(QStringLiteral("Angebot Schrank"));
    ASSERT_TRUE(waitForThreadEnd());
    // Another user removes the record; the edit cannot be stored.
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot Tisch"));
    db().execute(QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID = %1").arg(id));
    EXPECT_THROW(q.Post(), EDatabaseError);
    EXPECT_FALSE(IsFtiThreadRunning());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_FALSE(wordsOf(id).contains(QStringLiteral("tisch")));
    EXPECT_TRUE(wordsOf(id).contains(QStringLiteral("schrank")));
    if (q.State() == dsEdit)
        q.Cancel();
    // Later posts are not held up by the change that could not be written.
    const int next = postNew(QStringLiteral("Rechnung"));
    EXPECT_EQ(documentValue(next, QStringLiteral("NAME")), QStringLiteral("Rechnung"));
}

} // namespace
