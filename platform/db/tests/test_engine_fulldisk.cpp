// Real small disks under the embedded engine (a tmpfs with a size limit):
// when it is full, the error names the cause in German and keeps the engine's
// text, and a transaction the engine rolled back by itself is not continued
// statement by statement; when it is write-protected, the database opens for
// reading.
#include "dbfixture.h"
#include "smalldisk.h"
#include "platform/db/transaction.h"
#include <QFile>

namespace {

int rowCountOf(TDatabase &db, const char *table)
{
    TSqlResult r = db.execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    return r.next() ? r.value(0).toInt() : -1;
}

int rowCount(TDatabase &db) { return rowCountOf(db, "T"); }

QString allMessages(const EDBEngineError &e)
{
    QStringList texts;
    for (int i = 0; i < e.ErrorCount(); ++i)
        texts << e.Errors(i).Message;
    return texts.join(u'|');
}

} // namespace

TEST(EngineFullDisk, ATransactionTheEngineGaveUpIsNotContinuedStatementByStatement)
{
    TSmallDisk disk(640);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    auto db = makeTestDatabase(TTestDriver::Standard, disk.path());
    db->Open();
    db->execute("CREATE TABLE T (ID INTEGER, DATA BLOB, PRIMARY KEY (ID))");
    db->execute("INSERT INTO T (ID) VALUES (1)");
    // A small page cache makes the engine write while the transaction runs,
    // where a full disk makes it give the whole transaction up.
    db->execute("PRAGMA cache_size = 4", {}, false);

    db->StartTransaction();
    db->execute("INSERT INTO T (ID) VALUES (2)");
    const QByteArray blob(32 * 1024, 'b');
    QString failure;
    for (int id = 10; id < 200 && failure.isEmpty(); ++id) {
        try {
            db->execute("INSERT INTO T (ID, DATA) VALUES (:ID, :DATA)", {{"ID", id}, {"DATA", blob}});
        } catch (const EDBEngineError &e) {
            failure = allMessages(e);
        }
    }
    ASSERT_FALSE(failure.isEmpty()) << "the disk never became full";
    // The cause in German, the engine's own text beside it for the log.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Der Datenträger ist voll"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("disk is full"))) << failure.toStdString();
    ASSERT_TRUE(db->transactionLost()) << "the engine kept the transaction";
    EXPECT_TRUE(db->InTransaction());

    // Nothing more runs in the lost transaction, and nothing outside it.
    EXPECT_NE(firstCode([&] { db->execute("INSERT INTO T (ID) VALUES (3)"); }), 0);
    EXPECT_NE(firstCode([&] { db->Commit(); }), 0);
    db->Rollback();
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(rowCount(*db), 1);

    // With room again the database works on.
    {
        TTransactionScope transaction(*db);
        db->execute("INSERT INTO T (ID) VALUES (4)");
        transaction.Commit();
    }
    EXPECT_EQ(rowCount(*db), 2);
    EXPECT_EQ(db->checkIntegrity(), QStringList());
}

TEST(EngineFullDisk, AWriteProtectedMediumOpensForReading)
{
    TSmallDisk disk(640);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    {
        auto db = makeTestDatabase(TTestDriver::Standard, disk.path());
        db->Open();
        db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME CHAR(40), PRIMARY KEY (DOCID))");
        db->execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (1, 'Brief')");
        EXPECT_FALSE(db->isReadOnly());
        EXPECT_TRUE(db->readOnlyNote().isEmpty());
    }
    ASSERT_TRUE(disk.setReadOnly());
    auto db = makeTestDatabase(TTestDriver::Standard, disk.path());
    ASSERT_NO_THROW(db->Open());
    EXPECT_TRUE(db->isReadOnly());
    EXPECT_TRUE(db->readOnlyNote().contains(QStringLiteral("nur zum Lesen"))) << db->readOnlyNote().toStdString();
    EXPECT_EQ(rowCountOf(*db, "DOCUMENT"), 1);
    try {
        db->execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (2, 'Notiz')");
        ADD_FAILURE() << "a write-protected database took a row";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Die Datenbank ist schreibgeschützt"))) << allMessages(e).toStdString();
    }
}

// A column's rebuild and the compaction of its file on a full disk: the
// German cause, and the table as it was with every row.
TEST(EngineFullDisk, ARebuildOrCompactionOnAFullDiskLeavesTheTableWhole)
{
    TSmallDisk disk(1024);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    auto db = makeTestDatabase(TTestDriver::Standard, disk.path());
    db->Open();
    db->CreateTable("DOCUMENT", {{"DOCID", ftInteger, 0, true}, {"NAME", ftString, 40, false}}, {"DOCID"});
    {
        TTransactionScope transaction(*db);
        for (int i = 1; i <= 1000; ++i)
            db->execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (:I, 'Ein Dokument mit einem langen Namen')", {{"I", i}});
        transaction.Commit();
    }
    disk.fill("filler");
    try {
        db->ChangeField("DOCUMENT", "NAME", {"", ftString, 60, false});
        ADD_FAILURE() << "the rebuild found room";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(allMessages(e).startsWith(QStringLiteral("Der Datenträger ist voll"))) << allMessages(e).toStdString();
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(db->declaredTypeOf("DOCUMENT", "NAME"), "CHAR(40)");
    EXPECT_EQ(rowCountOf(*db, "DOCUMENT"), 1000);
    EXPECT_EQ(db->checkIntegrity(), QStringList());

    // Free pages in the file, then no room beside it: the compaction either
    // fails with the cause or finishes; the rows stay either way.
    QFile::remove(disk.path() + "/filler");
    db->execute("DELETE FROM DOCUMENT WHERE DOCID > 500");
    disk.fill("filler");
    try {
        db->PackTable("DOCUMENT");
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(allMessages(e).startsWith(QStringLiteral("Der Datenträger ist voll"))) << allMessages(e).toStdString();
    }
    EXPECT_EQ(rowCountOf(*db, "DOCUMENT"), 500);
    EXPECT_EQ(db->checkIntegrity(), QStringList());
    EXPECT_FALSE(db->InTransaction());
}
