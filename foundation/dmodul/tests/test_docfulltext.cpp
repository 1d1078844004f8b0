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
#include "foundation/base/globals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>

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

// A new document that the search does not show gets its words at once, not
// only at the next start: after its post the query no longer has it.
TEST_P(DocFullText, ANewDocumentOutsideTheSearchGetsItsWords)
{
    createTables();
    openModule();
    DialogAnswerer dialogs;
    TQuery &q = (*dm)->DokSQL;
    q.Close();
    q.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT WHERE PROJECT = 'Neubau'")};
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Wintergarten"));
    q.FieldByName(QStringLiteral("PROJECT"))->setAsString(QStringLiteral("Altbau"));
    q.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Brief"));
    q.Post();
    const int id = (*dm)->NewDocId;
    ASSERT_TRUE(waitForThreadEnd());
    const QStringList words = wordsOf(id);
    for (const char *w : {"wintergarten", "altbau", "brief"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(w))) << w << " of " << words.join(u' ').toStdString();
    // Its index job is done.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM INDEXER WHERE DOCID = %1").arg(id)).first().toInt(), 0);
    EXPECT_EQ(dialogs.requests().size(), 0);
}

// In full-text mode 2 the file of a posted document is read by the update
// thread: a converter that takes its time holds up neither the post nor the
// window, and the file's words arrive later, beside the record's.
TEST_P(DocFullText, ASlowConverterDoesNotHoldUpThePost)
{
    createTables();
    openModule();
    CurrCfg.FtiCreateMode = 2;
    {
        QFile list(common.filePath(QStringLiteral("ftiext.lst")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(".pdf\n");
    }
    FreeFtiLists();
    // pdftotext as the PATH finds it first: three seconds for a line of text.
    const QString bin = common.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    {
        QFile program(bin + QStringLiteral("/pdftotext"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nsleep 3\necho Rechnung Lieferschein\n");
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    }
    const QString savedTemp = TempPath;
    TempPath = common.filePath(QStringLiteral("tmp/"));
    QDir().mkpath(TempPath);
    const auto tempBack = qScopeGuard([&] { TempPath = savedTemp; });
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + savedPath);
    const auto pathBack = qScopeGuard([&] { qputenv("PATH", savedPath); });
    QDir().mkpath(docFolder());
    const QString pdf = docFolder() + QStringLiteral("lieferung.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 stands in for a slow one\n");
    }
    DialogAnswerer dialogs;
    TQuery &q = (*dm)->DokSQL;
    QElapsedTimer timer;
    timer.start();
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot Schrank"));
    q.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Brief"));
    q.FieldByName(QStringLiteral("FILENAME"))->setAsString(pdf);
    q.Post();
    EXPECT_LT(timer.elapsed(), 1500) << "milliseconds the post took";
    const int id = (*dm)->NewDocId;
    ASSERT_TRUE(waitForThreadEnd());
    const QStringList words = wordsOf(id);
    for (const char *w : {"angebot", "schrank", "rechnung", "lieferschein"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(w))) << w << ": " << words.join(u' ').toStdString() << "\n"
                                                            << errorLog().toStdString();
    EXPECT_EQ(words.count(QStringLiteral("angebot")), 1);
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
