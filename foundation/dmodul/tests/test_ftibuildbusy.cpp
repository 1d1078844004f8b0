// A full-text build beside another writer of the document database: while a
// step of the build reads the documents and numbers new words, another
// connection holds the counter table (the update thread drawing its word
// numbers, another program posting a document). The build waits for it; it
// neither fails nor shows a message per word.
#include "ftidmtest.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftiwrite.h"
#include "platform/db/session.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace {

class FtiBuildBesideWriters : public FtiDModulTest
{
protected:
    // Another connection takes the counter row and holds it for holdFor on a
    // thread of its own; returns when the row is taken. The thread's error,
    // if any, is in otherError after join().
    void holdCounter(std::chrono::milliseconds holdFor)
    {
        std::promise<void> taken;
        std::future<void> isTaken = taken.get_future();
        m_holder = std::thread([this, holdFor, taken = std::move(taken)]() mutable {
            try {
                TSession session;   // a connection belongs to the thread that opened it
                auto other = makeTestDatabase(driver(), folder(), &session);
                other->Open();
                other->StartTransaction();
                other->execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID + 1000 WHERE IDNAME = 'FTIWORDID'"));
                taken.set_value();
                std::this_thread::sleep_for(holdFor);
                other->Commit();
                other->Close();
            } catch (const std::exception &e) {
                otherError = QString::fromUtf8(e.what());
                try {
                    taken.set_value();
                } catch (const std::future_error &) {
                    // taken already
                }
            }
        });
        isTaken.wait();
    }
    void join()
    {
        if (m_holder.joinable())
            m_holder.join();
    }
    void TearDown() override
    {
        join();
        FtiDModulTest::TearDown();
    }
    QString otherError;

private:
    std::thread m_holder;
};
QV_DB_TEST_ON_ALL_DRIVERS(FtiBuildBesideWriters);

// Over an empty index (the build keeps its pairs to its end) and over one
// that has words (an import: each step writes its words).
TEST_P(FtiBuildBesideWriters, AStepWaitsForAWriterHoldingTheCounter)
{
    struct Case
    {
        const char *name;
        bool emptyIndex;
    };
    for (const Case c : {Case{"leerer Index", true}, Case{"Index mit Wörtern", false}}) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM DOCUMENT"));
        db().execute(QStringLiteral("DELETE FROM FTIWID"));
        db().execute(QStringLiteral("DELETE FROM FTIWORD"));
        db().execute(QStringLiteral("DELETE FROM IDENTNO"));
        db().execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('FTIWORDID', 1)"));
        if (!c.emptyIndex) {
            addDocument(1, {QStringLiteral("NAME=Bestand Archiv")});
            openDocuments();
            dm().IndexDocument(1, true, false);
            ASSERT_EQ(pairs(), QStringList({"archiv:1", "bestand:1"}));
        }
        addDocument(2, {QStringLiteral("NAME=Garten Planung")});
        addDocument(3, {QStringLiteral("NAME=Keller Archiv Treppe")});
        dm().DokSQL.Close();
        dm().DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID > 1 ORDER BY DOCID")};
        dm().DokSQL.Open();
        const int errorsBefore = FtiErrorCount;

        DialogAnswerer dialogs;
        dialogs.setFallback(mrOk);
        holdCounter(std::chrono::milliseconds(500));
        EXPECT_TRUE(dm().IndexAllDocuments(true));
        join();

        EXPECT_EQ(otherError, QString());
        EXPECT_EQ(dialogs.requests().size(), 0) << qPrintable(dialogs.texts().join(u'\n') + errorLog());
        QStringList expected{"archiv:3", "garten:2", "keller:3", "planung:2", "treppe:3"};
        if (!c.emptyIndex)
            expected << "archiv:1" << "bestand:1";
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pairs(), expected);
        EXPECT_EQ(FtiErrorCount, errorsBefore);
        // The other writer's numbers stay its own: the build's come after them.
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM FTIWORD WHERE WORDID > 1000 AND WORD = 'treppe'")),
                  QVariantList({1}));
    }
}

} // namespace
