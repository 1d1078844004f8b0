// Table operations, batch moves, structure changes, packing, exclusive use and
// the users folder, on both drivers.
#include "dbfixture.h"
#include "platform/db/batchmove.h"
#include "platform/db/field.h"
#include "testservers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const TFieldDefs kPeople{{"ID", ftInteger, 0, true},     {"NAME", ftString, 10, false}, {"FLAG", ftBoolean, 0, false},
                         {"NOTE", ftMemo, 240, false},   {"BORN", ftDateTime, 0, false}, {"FEE", ftCurrency, 0, false}};

// Another program connected to the database: its own file in the users
// folder, locked, and a lock of its own on the users folder's control file
// (both locks belong to their open file, not to this process).
class OtherProgram
{
public:
    OtherProgram(const QString &usersFolder, int how)
    {
        if (how == LOCK_SH) {
            m_userFile = usersFolder + "/ANDERER@rechner.1.usr";
            m_userFd = ::open(QFile::encodeName(m_userFile).constData(), O_RDWR | O_CREAT, 0644);
            if (m_userFd >= 0)
                ::flock(m_userFd, LOCK_EX | LOCK_NB);
        }
        m_fd = ::open(QFile::encodeName(usersFolder + "/control.lck").constData(), O_RDWR | O_CREAT, 0666);
        struct flock lock = {};
        lock.l_type = how == LOCK_EX ? F_WRLCK : F_RDLCK;
        lock.l_whence = SEEK_SET;
        m_locked = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
    }
    ~OtherProgram()
    {
        ::close(m_fd);
        if (m_userFd >= 0) {
            ::unlink(QFile::encodeName(m_userFile).constData());
            ::close(m_userFd);
        }
    }
    bool locked() const { return m_locked; }

private:
    int m_fd = -1, m_userFd = -1;
    QString m_userFile;
    bool m_locked = false;
};

} // namespace

class EngineTables : public DbTest
{
protected:
    void createPeople()
    {
        db().CreateTable("PEOPLE", kPeople, {"ID"});
        db().execute("INSERT INTO PEOPLE (ID, NAME, FLAG) VALUES (1, 'Anna', 'T')");
        db().execute("INSERT INTO PEOPLE (ID, NAME, FLAG) VALUES (2, 'Bernhard', 'F')");
    }
    QString usersFolder() const
    {
        return isStandard() ? folder() + "QVUSERS" : folder() + "test.fdb.users";
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(EngineTables);

TEST_P(EngineTables, CreateFromFieldDefsReadsBackTheSameTypes)
{
    createPeople();
    EXPECT_TRUE(db().TableExists("people"));
    const TFieldDefs defs = db().fieldDefsOf("PEOPLE");
    ASSERT_EQ(defs.size(), kPeople.size());
    const TFieldType expected[] = {ftInteger, ftString, ftString, ftMemo, ftDateTime, ftCurrency};
    const int sizes[] = {0, 10, 1, 240, 0, 0};
    for (int i = 0; i < defs.size(); ++i) {
        SCOPED_TRACE(defs[i].Name.toStdString());
        EXPECT_EQ(defs[i].Name, kPeople[i].Name);
        EXPECT_EQ(defs[i].DataType, expected[i]);
        EXPECT_EQ(defs[i].Size, sizes[i]);
    }
    EXPECT_EQ(db().primaryKeyOf("PEOPLE"), QStringList{"ID"});

    db().EmptyTable("PEOPLE");
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), 0);
    db().DeleteTable("PEOPLE");
    EXPECT_FALSE(db().TableExists("PEOPLE"));
    EXPECT_EQ(firstCode([&] { db().DeleteTable("PEOPLE"); }), DBIERR_NOSUCHTABLE);
    EXPECT_EQ(firstCode([&] { db().EmptyTable("PEOPLE"); }), DBIERR_NOSUCHTABLE);
    EXPECT_EQ(firstCode([&] { db().fieldDefsOf("PEOPLE"); }), DBIERR_NOSUCHTABLE);
    EXPECT_EQ(firstCode([&] { db().CreateTable("BAD", {{"X", ftVariant, 0, false}}); }), DBIERR_GENERAL);
}

TEST_P(EngineTables, BatchMoveCountsKeyViolationsAndProblemsWithoutStopping)
{
    createPeople();
    db().CreateTable("SRC", {{"ID", ftInteger, 0, true}, {"NAME", ftString, 20, false}, {"BORN", ftDateTime, 0, false}}, {"ID"});
    db().execute("INSERT INTO SRC (ID, NAME, BORN) VALUES (2, 'Dup', NULL)");                         // key violation
    db().execute("INSERT INTO SRC (ID, NAME, BORN) VALUES (3, 'Carla', '2001-02-03 04:05:06')");      // moved
    db().execute("INSERT INTO SRC (ID, NAME, BORN) VALUES (4, 'Much too long', NULL)");              // problem
    db().execute("INSERT INTO SRC (ID, NAME, BORN) VALUES (5, 'Dora', NULL)");                        // moved
    TBatchMove move;
    move.SourceDatabase = &db();
    move.Source = "SRC";
    move.DestinationDatabase = &db();
    move.Destination = "PEOPLE";
    move.Execute();
    EXPECT_EQ(move.MovedCount, 2);
    EXPECT_EQ(move.KeyViolCount, 1);
    EXPECT_EQ(move.ProblemCount, 1);
    EXPECT_EQ(column("SELECT ID FROM PEOPLE ORDER BY ID"), (QVariantList{1, 2, 3, 5}));
    TSqlResult q = db().execute("SELECT BORN FROM PEOPLE WHERE ID = 3");
    ASSERT_TRUE(q.next());
    if (isStandard())
        EXPECT_EQ(q.value(0).toString(), "2001-02-03T04:05:06");
    else
        EXPECT_EQ(DayCountToDateTime(q.value(0).toDate()), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
}

// Each value is converted for the column it goes into, or its row counts as
// a problem: text loses its trailing blanks and must fit, whole numbers must
// fit a small column, text becomes a number when it reads as one; the same
// on every driver, whichever way the rows are carried.
TEST_P(EngineTables, BatchMoveConvertsEachValueForItsColumn)
{
    db().CreateTable("SRC", {{"ID", ftInteger, 0, true}, {"T", ftString, 40, false}, {"N", ftInteger, 0, false}}, {"ID"});
    db().CreateTable("DST", {{"ID", ftInteger, 0, true}, {"S", ftString, 5, false}, {"I", ftInteger, 0, false},
                             {"SM", ftSmallint, 0, false}}, {"ID"});
    struct Case
    {
        int id;
        QVariant text, number;
        QVariant stored;   // S as read back; invalid: the row is a problem and not moved
    };
    const QVariant null = QVariant(QMetaType::fromType<QString>()), problem;
    const QList<Case> cases{
        {1, "abc   ", 7, "abc"},
        {2, "abcdef", 1, problem},   // six characters for five
        {3, QString::fromUtf8("äöü€x"), -3, QString::fromUtf8("äöü€x")},   // five characters in more bytes
        {4, QString::fromUtf8("äöü€xy"), 1, problem},
        {5, null, QVariant(), null},
        {6, "x", 40000, problem},   // too large for the small column
        {7, "y", -32768, "y"},
        {8, "z", 5000000000LL, problem},
    };
    for (const Case &c : cases)
        db().execute("INSERT INTO SRC (ID, T, N) VALUES (:ID, :T, :N)", {{"ID", c.id}, {"T", c.text}, {"N", c.number}});
    TBatchMove move;
    move.SourceDatabase = &db();
    move.Source = "SRC";
    move.DestinationDatabase = &db();
    move.Destination = "DST";
    move.Mappings = {"ID", "S=T", "I=N", "SM=N"};
    move.Execute();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        TSqlResult q = db().execute("SELECT S, I, SM FROM DST WHERE ID = :ID", {{"ID", c.id}});
        ASSERT_EQ(q.next(), c.stored.isValid());
        if (!c.stored.isValid())
            continue;
        EXPECT_EQ(q.value(0).isNull(), c.stored.isNull());
        if (!c.stored.isNull()) {
            EXPECT_EQ(TDatabase::readValue(q.value(0), ftString).toString(), c.stored.toString());
        }
        for (int k = 1; k < 3; ++k) {
            EXPECT_EQ(q.value(k).isNull(), c.number.isNull()) << k;
            if (!c.number.isNull()) {
                EXPECT_EQ(q.value(k).toInt64(), c.number.toLongLong()) << k;
            }
        }
    }
    EXPECT_EQ(move.MovedCount, 4);
    EXPECT_EQ(move.ProblemCount, 4);

    // Text into a whole-number column: "12" and "3.0" read as numbers, "x" does not.
    db().CreateTable("NUMS", {{"ID", ftInteger, 0, true}, {"I", ftInteger, 0, false}}, {"ID"});
    move.Destination = "NUMS";
    move.Mappings = {"ID", "I=T"};
    db().execute("UPDATE SRC SET T = '3.0' WHERE ID = 1");
    db().execute("UPDATE SRC SET T = '12' WHERE ID = 2");
    db().execute("DELETE FROM SRC WHERE ID > 2 AND ID <> 6");
    move.Execute();
    EXPECT_EQ(move.MovedCount, 2);
    EXPECT_EQ(move.ProblemCount, 1);
    EXPECT_EQ(column("SELECT I FROM NUMS ORDER BY ID"), (QVariantList{3, 12}));
}

TEST_P(EngineTables, BatchCopyCreatesTheStructureAndMapsColumns)
{
    createPeople();
    TBatchMove copy;
    copy.SourceDatabase = &db();
    copy.Source = "PEOPLE";
    copy.DestinationDatabase = &db();
    copy.Destination = "EXPORT";
    copy.Mode = batCopy;
    copy.Execute();
    EXPECT_EQ(copy.MovedCount, 2);
    EXPECT_EQ(db().fieldDefsOf("EXPORT").size(), kPeople.size());
    EXPECT_EQ(db().primaryKeyOf("EXPORT"), QStringList{"ID"});
    EXPECT_EQ(TDatabase::readValue(column("SELECT NAME FROM EXPORT WHERE ID = 2").value(0), ftString), "Bernhard");

    db().CreateTable("NAMES", {{"NR", ftInteger, 0, true}, {"TEXT", ftString, 30, false}}, {"NR"});
    TBatchMove mapped;
    mapped.SourceDatabase = &db();
    mapped.Source = "SELECT * FROM PEOPLE WHERE ID > 1";
    mapped.DestinationDatabase = &db();
    mapped.Destination = "NAMES";
    mapped.Mappings = {"NR=ID", "TEXT=NAME"};
    mapped.Execute();
    EXPECT_EQ(mapped.MovedCount, 1);
    EXPECT_EQ(TDatabase::readValue(column("SELECT TEXT FROM NAMES WHERE NR = 2").value(0), ftString), "Bernhard");
    mapped.Mappings = {"NR=NOPE"};
    EXPECT_EQ(firstCode([&] { mapped.Execute(); }), DBIERR_GENERAL);
}

TEST_P(EngineTables, StructureChangesKeepTheRows)
{
    createPeople();
    db().execute("CREATE INDEX IX_PEOPLE_NAME ON PEOPLE (NAME)");
    db().AddField("PEOPLE", {"MAILATTACHICO", ftString, 1, false});
    db().RenameField("PEOPLE", "NOTE", "REMARK");
    db().ChangeField("PEOPLE", "NAME", {"", ftString, 40, false});
    const TFieldDefs defs = db().fieldDefsOf("PEOPLE");
    ASSERT_EQ(defs.size(), 7);
    EXPECT_EQ(defs[1].Name, "NAME");
    EXPECT_EQ(defs[1].Size, 40);
    EXPECT_EQ(defs[3].Name, "REMARK");
    EXPECT_EQ(defs[6].Name, "MAILATTACHICO");
    EXPECT_EQ(TDatabase::readValue(column("SELECT NAME FROM PEOPLE WHERE ID = 2").value(0), ftString), "Bernhard");
    EXPECT_EQ(db().primaryKeyOf("PEOPLE"), QStringList{"ID"});
    EXPECT_EQ(firstCode([&] { db().execute("INSERT INTO PEOPLE (ID) VALUES (1)"); }), DBIERR_KEYVIOL);
    EXPECT_EQ(firstCode([&] { db().ChangeField("PEOPLE", "NOSUCH", {"", ftString, 5, false}); }), DBIERR_GENERAL);
}

TEST_P(EngineTables, ShrinkingAndRetypingRebuildsTheTable)
{
    if (!isStandard())
        GTEST_SKIP() << "servers change types through their own statements";
    createPeople();
    db().execute("CREATE INDEX IX_PEOPLE_NAME ON PEOPLE (NAME)");
    db().execute("UPDATE PEOPLE SET FEE = 12.5 WHERE ID = 1");
    db().ChangeField("PEOPLE", "NAME", {"FIRSTNAME", ftString, 4, false});
    db().ChangeField("PEOPLE", "FEE", {"", ftInteger, 0, false});
    EXPECT_EQ(column("SELECT FIRSTNAME FROM PEOPLE ORDER BY ID"), (QVariantList{"Anna", "Bern"}));
    EXPECT_EQ(column("SELECT FEE FROM PEOPLE WHERE ID = 1").value(0).toInt(), 12);
    EXPECT_EQ(db().declaredTypeOf("PEOPLE", "FIRSTNAME"), "CHAR(4)");
    EXPECT_EQ(db().declaredTypeOf("PEOPLE", "NOTE"), "BLOB(240,1)");
    EXPECT_EQ(column("SELECT sql FROM PEOPLE.sqlite_master WHERE name = 'IX_PEOPLE_NAME'").value(0).toString(),
              "CREATE INDEX IX_PEOPLE_NAME ON PEOPLE (\"FIRSTNAME\")");
}

TEST_P(EngineTables, ExclusiveUseFailsWhileAnotherProgramIsConnected)
{
    if (isFirebirdServer())
        GTEST_SKIP() << "a server database has no users folder: its programs run on other computers";
    createPeople();
    auto ownSecond = secondConnection();   // databases of this program never lock each other out
    ownSecond->Open();
    db().acquireExclusive();
    db().releaseExclusive();
    {
        OtherProgram other(usersFolder(), LOCK_SH);
        ASSERT_TRUE(other.locked());
        EXPECT_EQ(firstCode([&] { db().acquireExclusive(); }), DBIERR_LOCKED);
        EXPECT_EQ(firstCode([&] { db().AddField("PEOPLE", {"X", ftInteger, 0, false}); }), DBIERR_LOCKED);
        EXPECT_FALSE(db().isExclusive());
    }
    db().acquireExclusive();
    EXPECT_FALSE(OtherProgram(usersFolder(), LOCK_SH).locked());
    db().releaseExclusive();
    ownSecond.reset();
    db().Close();
    {
        OtherProgram exclusive(usersFolder(), LOCK_EX);
        ASSERT_TRUE(exclusive.locked());
        EXPECT_EQ(firstCode([&] { db().Open(); }), DBIERR_LOCKED);
    }
    db().Open();
    EXPECT_TRUE(db().Connected());
}

TEST_P(EngineTables, UsersFolderListsConnectedUsersAndForgetsCrashedOnes)
{
    if (isFirebirdServer())
        GTEST_SKIP() << "a server database has no users folder: the server lists its attachments";
    const QStringList users = db().connectedUsers();
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(users[0].contains(u'@'));
    // A file left by a program that ended without closing (no lock held).
    QFile stale(usersFolder() + "/ghost@nowhere.1.usr");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("ghost@nowhere\n");
    stale.close();
    // A live one, holding the lock on its file.
    const QString livePath = usersFolder() + "/eva@pc2.7.usr";
    QFile live(livePath);
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    live.write("eva@pc2\n");
    live.flush();
    ASSERT_EQ(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(db().connectedUsers().size(), 2);
    EXPECT_TRUE(db().connectedUsers().contains("eva@pc2"));
    EXPECT_FALSE(QFile::exists(usersFolder() + "/ghost@nowhere.1.usr"));
    live.close();
    // Closing removes this program's own entry.
    db().Close();
    EXPECT_EQ(QDir(usersFolder()).entryList({"*.usr"}).size(), 1);
}

TEST_P(EngineTables, PackAndSpeedIndexes)
{
    // The indexes come with the tables and columns they are for.
    db().CreateTable("DOCVERS", {{"DOCID", ftInteger, 0, false}, {"VERSION", ftInteger, 0, false}});
    db().CreateTable("DOCUMENT", {{"DOCID", ftInteger, 0, true}, {"NAME", ftString, 10, false}}, {"DOCID"});
    db().CreateTable("FTIWID", {{"WORDID", ftInteger, 0, false}});   // no DOCID column: left alone
    db().AddField("DOCUMENT", {"SYNCDOCID", ftInteger, 0, false});
    db().ensureSpeedIndexes();   // a further run finds them
    const QString sql = isStandard() ? "SELECT name FROM DOCUMENT.sqlite_master WHERE type='index' AND name LIKE 'QVX_%' ORDER BY name"
                                     : "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME LIKE 'QVX_%' ORDER BY 1";
    if (!isStandard()) {
        EXPECT_EQ(column(sql), (QVariantList{"QVX_DOCUMENT_SYNCDOCID", "QVX_DOCVERS_DOCID"}));
        return;
    }
    // On SQLite the narrow index on the key carries the row count of DOCUMENT.
    EXPECT_EQ(column(sql), (QVariantList{"QVX_DOCUMENT_DOCID", "QVX_DOCUMENT_SYNCDOCID", "QVX_DOCUMENT_UPPER_NAME",
                                        "QVX_DOCVERS_DOCID"}));
    {
        TSqlResult plan = db().execute("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM DOCUMENT");
        ASSERT_TRUE(plan.next());
        // Not the wide one on the name in capitals, which the planner would take for as narrow.
        const QString detail = plan.value(3).toString();
        EXPECT_TRUE(detail.contains("COVERING INDEX") && !detail.contains("UPPER")) << detail.toStdString();
    }
    const QString file = folder() + "DOCUMENT.DB";
    db().StartTransaction();
    for (int i = 0; i < 2000; ++i)
        db().execute("INSERT INTO DOCVERS VALUES (:I, 1)", {{"I", i}});
    db().Commit();
    db().execute("DELETE FROM DOCVERS");
    const qint64 before = QFileInfo(file).size();
    db().Pack();
    EXPECT_LT(QFileInfo(file).size(), before);
    OtherProgram other(usersFolder(), LOCK_SH);
    EXPECT_EQ(firstCode([&] { db().Pack(); }), DBIERR_LOCKED);
}

TEST_P(EngineTables, DropFieldQuotesOnlyTheColumnAndTakesItsIndexesAlong)
{
    createPeople();
    db().AddField("PEOPLE", {"\"ORDER\"", ftInteger, 0, false});   // a reserved word as a column name
    db().AddField("PEOPLE", {"KUNDE", ftString, 40, false});
    db().execute("CREATE INDEX IX_PEOPLE_KUNDE ON PEOPLE (KUNDE)");
    db().execute("CREATE INDEX IX_PEOPLE_NAME ON PEOPLE (NAME)");
    db().execute("UPDATE PEOPLE SET KUNDE = 'Meier' WHERE ID = 1");
    struct Case
    {
        const char *column;
        int columnsAfter;
    } cases[] = {{"order", 7}, {"KUNDE", 6}, {"Note", 5}};
    for (const Case &c : cases) {
        db().DropField("PEOPLE", c.column);
        const TFieldDefs defs = db().fieldDefsOf("PEOPLE");
        EXPECT_EQ(defs.size(), c.columnsAfter) << c.column;
        for (const TFieldDef &def : defs)
            EXPECT_NE(def.Name.compare(c.column, Qt::CaseInsensitive), 0) << c.column;
    }
    // The rows, the key and the index of another column stay.
    EXPECT_EQ(TDatabase::readValue(column("SELECT NAME FROM PEOPLE WHERE ID = 2").value(0), ftString), "Bernhard");
    EXPECT_EQ(firstCode([&] { db().execute("INSERT INTO PEOPLE (ID) VALUES (1)"); }), DBIERR_KEYVIOL);
    const QString indexes = isStandard() ? "SELECT name FROM PEOPLE.sqlite_master WHERE type='index' AND name LIKE 'IX_%'"
                                         : "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME LIKE 'IX_%'";
    EXPECT_EQ(column(indexes), QVariantList{"IX_PEOPLE_NAME"});
    EXPECT_EQ(firstCode([&] { db().DropField("PEOPLE", "KUNDE"); }), DBIERR_GENERAL);
}

TEST_P(EngineTables, PackingOneTableFileLeavesTheOthers)
{
    if (!isStandard())
        GTEST_SKIP() << "servers keep their tables in one file of their own";
    createPeople();
    db().CreateTable("DOCVERS", {{"DOCID", ftInteger, 0, false}, {"VERSION", ftInteger, 0, false}});
    db().StartTransaction();
    for (int i = 0; i < 2000; ++i) {
        db().execute("INSERT INTO DOCVERS VALUES (:I, 1)", {{"I", i}});
        db().execute("INSERT INTO PEOPLE (ID, NAME) VALUES (:I, 'Platzhalter')", {{"I", i + 10}});
    }
    db().Commit();
    db().execute("DELETE FROM DOCVERS");
    db().execute("DELETE FROM PEOPLE WHERE ID >= 10");
    const qint64 people = QFileInfo(folder() + "PEOPLE.DB").size();
    const qint64 document = QFileInfo(folder() + "DOCUMENT.DB").size();
    db().PackTable("people");
    EXPECT_LT(QFileInfo(folder() + "PEOPLE.DB").size(), people);
    EXPECT_EQ(QFileInfo(folder() + "DOCUMENT.DB").size(), document);
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), 2);
    EXPECT_EQ(firstCode([&] { db().PackTable("NOSUCH"); }), DBIERR_NOSUCHTABLE);
    OtherProgram other(usersFolder(), LOCK_SH);
    EXPECT_EQ(firstCode([&] { db().PackTable("DOCVERS"); }), DBIERR_LOCKED);
    EXPECT_EQ(QFileInfo(folder() + "DOCUMENT.DB").size(), document);
}

TEST_P(EngineTables, ExclusiveUseOnAServerFailsWhileAnotherProgramIsAttached)
{
    if (!isFirebirdServer())
        GTEST_SKIP() << "only a server database is without users folder";
    createPeople();
    auto ownSecond = secondConnection();   // this program's own attachments never count
    ownSecond->Open();
    db().acquireExclusive();
    EXPECT_TRUE(db().isExclusive());
    db().releaseExclusive();
    EXPECT_FALSE(db().isExclusive());

    // isql, attached to the same database and waiting for its next statement.
    const TTestServer *server = testServer(TTestServerKind::Firebird);
    ASSERT_NE(server, nullptr);
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", {"-user", "SYSDBA", "-password", server->Password,
                           QString("127.0.0.1/%1:%2test.fdb").arg(server->Port).arg(folder())});
    ASSERT_TRUE(isql.waitForStarted(10000));
    isql.write("SELECT 'attached' FROM RDB$DATABASE;\n");
    QByteArray seen;
    for (int i = 0; i < 100 && !seen.contains("attached"); ++i) {
        isql.waitForReadyRead(100);
        seen += isql.readAll();
    }
    ASSERT_TRUE(seen.contains("attached")) << seen.toStdString();

    try {
        db().acquireExclusive();
        ADD_FAILURE() << "exclusive use while isql is attached";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_LOCKED);
        EXPECT_TRUE(e.message().contains("isql")) << e.message().toStdString();
    }
    EXPECT_FALSE(db().isExclusive());
    EXPECT_EQ(firstCode([&] { db().AddField("PEOPLE", {"X", ftInteger, 0, false}); }), DBIERR_LOCKED);
    EXPECT_EQ(firstCode([&] { db().DropField("PEOPLE", "NOTE"); }), DBIERR_LOCKED);
    EXPECT_EQ(db().fieldDefsOf("PEOPLE").size(), kPeople.size());

    isql.write("QUIT;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(10000));
    // The server ends the attachment as isql ends; its list follows at once.
    db().acquireExclusive();
    db().DropField("PEOPLE", "NOTE");
    db().releaseExclusive();
    EXPECT_EQ(db().fieldDefsOf("PEOPLE").size(), kPeople.size() - 1);
}
