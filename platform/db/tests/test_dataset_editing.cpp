// Changing rows through datasets: states, events with silent abort, post-error
// retry, live updates with the old-values check, cached updates with update
// SQL, typed fields and blobs, on both drivers.
#include "datasettestutil.h"
#include "platform/db/query.h"
#include "platform/db/statementlog.h"
#include "platform/db/updatesql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

class DataSetEditing : public DbTest
{
protected:
    std::unique_ptr<TQuery> liveQuery(const QString &sql = "SELECT * FROM PEOPLE")
    {
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << sql;
        q->RequestLive = true;
        q->setFetchSizes(4, 3);
        return q;
    }
    QString nameOf(int id)
    {
        return column("SELECT NAME FROM PEOPLE WHERE ID = " + QString::number(id)).value(0).toString().trimmed();
    }
    // A row found by a search is the one an edit or a delete right after it
    // writes when others (a connection or a program running the statements
    // given) add two rows before it since the dataset was opened, and delete
    // five and add two between the search and the write.
    void rowFoundIsTheRowWritten(const std::function<void(const QStringList &)> &others)
    {
        createPeople(db(), 2100);
        int nextNewId = -1;
        const auto othersAdd = [&] {
            QStringList inserts;
            for (int i = 0; i < 2; ++i, --nextNewId)
                inserts << QStringLiteral("INSERT INTO PEOPLE (ID, NAME) VALUES (%1, 'neu')").arg(nextNewId);
            others(inserts);
        };
        for (const bool deleting : {true, false}) {
            SCOPED_TRACE(deleting ? "delete" : "edit");
            auto q = std::make_unique<TQuery>(&db());
            q->SQL << "SELECT * FROM PEOPLE ORDER BY ID";
            q->RequestLive = true;
            q->Open();
            othersAdd();   // the keys read at the opening are forgotten by the search
            const int target = deleting ? 2040 : 2060;
            ASSERT_TRUE(q->Locate("ID", Variant(target)));
            const int firstId = column("SELECT MIN(ID) FROM PEOPLE WHERE ID > 0").value(0).toInt();
            others({QStringLiteral("DELETE FROM PEOPLE WHERE ID >= %1 AND ID < %2").arg(firstId).arg(firstId + 5)});
            othersAdd();   // three rows fewer before it
            const int rowsBefore = column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt();
            if (deleting) {
                q->Delete();
                EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE ID = " + QString::number(target)).value(0).toInt(), 0);
                EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), rowsBefore - 1);
                EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE ID > " + QString::number(target)).value(0).toInt(),
                          2100 - target);
            } else {
                q->Edit();
                const QString name = QStringLiteral("geändert %1").arg(target);
                q->FieldByName("NAME")->setAsString(name);
                q->Post();
                EXPECT_EQ(nameOf(target), name);
                EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE NAME = '" + name + "'").value(0).toInt(), 1);
                EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), rowsBefore);
                EXPECT_EQ(q->FieldByName("ID")->AsInteger(), target);
            }
        }
    }
};
QV_DB_TEST_WITH_POSTGRES(DataSetEditing);

TEST_P(DataSetEditing, AppendEditDeleteWriteTheTableAndKeepThePosition)
{
    createPeople(db(), 5);
    auto q = liveQuery("SELECT * FROM PEOPLE ORDER BY NAME");
    q->Open();
    q->Append();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_TRUE(q->FieldByName("STATUS")->Value().isEmpty());   // never assigned
    q->FieldByName("ID")->setAsInteger(50);
    q->FieldByName("NAME")->setAsString("Name00");
    q->FieldByName("CITY")->Clear();
    q->Post();
    EXPECT_EQ(q->State(), dsBrowse);
    // The new row stands where the order puts it and is current.
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 50);
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(q->RecordCount(), 6);
    // The untouched column got its default, the cleared one is NULL.
    EXPECT_EQ(column("SELECT STATUS FROM PEOPLE WHERE ID = 50").value(0).toString().trimmed(), "neu");
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE ID = 50 AND CITY IS NULL").value(0).toInt(), 1);

    q->setRecNo(4);
    const int id = q->FieldByName("ID")->AsInteger();
    q->Edit();
    q->FieldByName("NAME")->setAsString("Zz last");
    EXPECT_TRUE(q->Modified());
    q->Post();
    EXPECT_EQ(nameOf(id), "Zz last");
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), id);   // followed to its new place
    EXPECT_EQ(q->RecNo(), 6);

    q->setRecNo(2);
    const int next = [&] { q->Next(); const int n = q->FieldByName("ID")->AsInteger(); q->Prior(); return n; }();
    q->Delete();
    EXPECT_EQ(q->RecordCount(), 5);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), next);   // the following row is current

    // Cancelling an insert goes back to the row before it.
    q->setRecNo(3);
    const int third = q->FieldByName("ID")->AsInteger();
    q->Insert();
    q->FieldByName("NAME")->setAsString("nothing");
    q->Cancel();
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), third);
    EXPECT_EQ(q->RecordCount(), 5);
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), 5);
}

// Rows posted at the end of the order join the keys already read (across a
// chunk border, chunks hold 4 keys here); a row posted anywhere else has the
// keys read again. Either way the walk over all rows, both ways, and Locate
// see every row once, in order. The key is a padded CHAR column, which a
// server hands back in another form than it was posted.
TEST_P(DataSetEditing, PostedRowsTakeTheirPlaceAmongTheKeysAlreadyRead)
{
    db().execute("CREATE TABLE CODES (CODE CHAR(12) NOT NULL, NAME CHAR(20), PRIMARY KEY (CODE))");
    for (const char *code : {"b", "d", "f"})
        db().execute(QStringLiteral("INSERT INTO CODES (CODE, NAME) VALUES ('%1', 'alt')").arg(QLatin1String(code)));
    auto q = liveQuery("SELECT * FROM CODES ORDER BY CODE");
    q->Open();
    q->Last();
    ASSERT_EQ(q->RecordCount(), 3);
    const auto post = [&](const QString &code) {
        q->Append();
        q->FieldByName("CODE")->setAsString(code);
        q->FieldByName("NAME")->setAsString("neu");
        q->Post();
        EXPECT_EQ(q->FieldByName("CODE")->AsString(), code);
    };
    QStringList expected{"b", "d", "f"};
    for (const QString &code : {QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("i"), QStringLiteral("a"),
                                QStringLiteral("e"), QStringLiteral("j")}) {
        SCOPED_TRACE(code.toStdString());
        post(code);
        expected << code;
        expected.sort();
        EXPECT_EQ(q->RecNo(), expected.indexOf(code) + 1);
        EXPECT_EQ(q->RecordCount(), expected.size());
    }
    QStringList forward, backward;
    for (q->First(); !q->Eof(); q->Next())
        forward << q->FieldByName("CODE")->AsString();
    for (q->Last(); !q->Bof(); q->Prior())
        backward.prepend(q->FieldByName("CODE")->AsString());
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
    for (const QString &code : expected) {
        ASSERT_TRUE(q->Locate("CODE", {Variant(code)})) << code.toStdString();
        EXPECT_EQ(q->RecNo(), expected.indexOf(code) + 1);
    }
}

// A row whose key is changed keeps its place and is found under its new key;
// the count stays.
TEST_P(DataSetEditing, ARowWhoseKeyChangedStaysCurrentAndIsFoundUnderTheNewKey)
{
    db().execute("CREATE TABLE CODES (CODE CHAR(12) NOT NULL, NAME CHAR(20), PRIMARY KEY (CODE))");
    for (const char *row : {"'a', 'eins'", "'b', 'zwei'", "'c', 'drei'", "'d', 'vier'"})
        db().execute(QStringLiteral("INSERT INTO CODES (CODE, NAME) VALUES (%1)").arg(QLatin1String(row)));
    for (const char *order : {"CODE", "NAME"}) {
        SCOPED_TRACE(order);
        auto q = liveQuery(QStringLiteral("SELECT * FROM CODES ORDER BY %1").arg(QLatin1String(order)));
        q->Open();
        q->Last();
        ASSERT_TRUE(q->Locate("NAME", {Variant(QStringLiteral("zwei"))}));
        const QString oldCode = q->FieldByName("CODE")->AsString();
        const QString newCode = oldCode + QStringLiteral("x");
        q->Edit();
        q->FieldByName("CODE")->setAsString(newCode);
        q->Post();
        EXPECT_EQ(q->FieldByName("CODE")->AsString(), newCode);
        EXPECT_EQ(q->FieldByName("NAME")->AsString(), QStringLiteral("zwei"));
        EXPECT_EQ(q->RecordCount(), 4);
        QStringList names;
        for (q->First(); !q->Eof(); q->Next())
            names << q->FieldByName("NAME")->AsString();
        EXPECT_EQ(names.size(), 4);
        EXPECT_TRUE(names.contains(QStringLiteral("zwei")));
        ASSERT_TRUE(q->Locate("CODE", {Variant(newCode)}));
        EXPECT_EQ(q->FieldByName("NAME")->AsString(), QStringLiteral("zwei"));
        EXPECT_FALSE(q->Locate("CODE", {Variant(oldCode)}));
    }
}

TEST_P(DataSetEditing, EventsRunInOrderAndAbortLeavesTheState)
{
    createPeople(db(), 3);
    auto q = liveQuery();
    QStringList log;
    auto note = [&](const char *name) { return [&log, name](TDataSet &) { log << name; }; };
    q->BeforeInsert = note("BeforeInsert");
    q->OnNewRecord = [&log](TDataSet &ds) { log << "OnNewRecord"; ds.FieldByName("FLAG")->setAsBoolean(true); };
    q->AfterInsert = note("AfterInsert");
    q->BeforeEdit = note("BeforeEdit");
    q->AfterEdit = note("AfterEdit");
    q->AfterPost = note("AfterPost");
    q->BeforeCancel = note("BeforeCancel");
    q->AfterCancel = note("AfterCancel");
    q->BeforeDelete = note("BeforeDelete");
    q->AfterDelete = note("AfterDelete");
    q->BeforeScroll = note("BeforeScroll");
    q->AfterScroll = note("AfterScroll");
    bool reject = true;
    q->BeforePost = [&](TDataSet &ds) {
        log << "BeforePost";
        if (reject)
            Abort();
    };
    q->Open();
    log.clear();

    q->Append();
    q->FieldByName("ID")->setAsInteger(9);
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(q->State(), dsInsert);                  // the row stays in its edit state
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), 3);
    reject = false;
    q->Post();
    EXPECT_EQ(column("SELECT FLAG FROM PEOPLE WHERE ID = 9").value(0).toString().trimmed(), "T");
    EXPECT_EQ(log, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost",
                           "BeforePost", "AfterPost"}));

    log.clear();
    q->Edit();
    q->Cancel();
    q->BeforeDelete = [&](TDataSet &) { log << "BeforeDelete"; Abort(); };
    EXPECT_THROW(q->Delete(), EAbort);
    EXPECT_EQ(q->RecordCount(), 4);
    q->BeforeDelete = note("BeforeDelete");
    q->Delete();
    EXPECT_EQ(log, (QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete",
                                "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));

    // Moving posts a modified row and cancels an untouched one.
    q->First();
    q->Edit();
    q->FieldByName("NAME")->setAsString("moved away");
    const int id = q->FieldByName("ID")->AsInteger();
    q->Next();
    EXPECT_EQ(nameOf(id), "moved away");
    q->Edit();
    q->Next();
    EXPECT_EQ(q->State(), dsBrowse);
}

TEST_P(DataSetEditing, PostErrorHandlerRetriesAbortsOrFails)
{
    createPeople(db(), 3);
    auto q = liveQuery();
    q->Open();
    int calls = 0;
    TDataAction answer = daRetry;
    q->OnPostError = [&](TDataSet &ds, EDatabaseError &e, TDataAction &action) {
        ++calls;
        auto *engine = dynamic_cast<EDBEngineError *>(&e);
        ASSERT_TRUE(engine);
        EXPECT_EQ(engine->firstCode(), DBIERR_KEYVIOL);
        if (answer == daRetry)
            ds.FieldByName("ID")->setAsInteger(ds.FieldByName("ID")->AsInteger() + 10);
        action = answer;
    };
    q->Append();
    q->FieldByName("ID")->setAsInteger(2);   // taken
    q->Post();                                // retried with ID 12
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 12);

    answer = daAbort;
    q->Append();
    q->FieldByName("ID")->setAsInteger(1);
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(q->State(), dsInsert);

    answer = daFail;
    try {
        q->Post();
        FAIL() << "posted a duplicate key";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_KEYVIOL);
    }
    EXPECT_EQ(q->State(), dsInsert);
    q->Cancel();
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), 4);
}

TEST_P(DataSetEditing, PostOfARowAnotherUserChangedFails)
{
    createPeople(db(), 4);
    auto q = liveQuery("SELECT ID, NAME, AGE FROM PEOPLE");
    q->Open();
    q->setRecNo(2);
    q->Edit();
    q->FieldByName("NAME")->setAsString("mine");
    auto other = secondConnection();
    other->Open();
    other->execute("UPDATE PEOPLE SET NAME = 'theirs' WHERE ID = 2");
    try {
        q->Post();
        FAIL() << "overwrote another user's change";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_RECCHANGED);
    }
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(nameOf(2), "theirs");
    // A change of another column of the row does not stand in the way.
    q->Cancel();
    q->Edit();
    q->FieldByName("NAME")->setAsString("mine");
    other->execute("UPDATE PEOPLE SET AGE = 99 WHERE ID = 2");
    q->Post();
    EXPECT_EQ(nameOf(2), "mine");
    // Editing a row that is gone is refused.
    other->execute("DELETE FROM PEOPLE WHERE ID = 3");
    q->Next();
    EXPECT_THROW(q->Edit(), EDBEngineError);
    EXPECT_EQ(q->State(), dsBrowse);
    other->Close();

    auto readOnly = liveQuery();
    readOnly->RequestLive = false;
    readOnly->Open();
    EXPECT_THROW(readOnly->Edit(), EDatabaseError);
    EXPECT_THROW(readOnly->FieldByName("NAME")->setAsString("x"), EDatabaseError);
}

// The row a user looked at is the one an edit or a delete writes, also when
// another program deleted and inserted rows before it in the meantime and
// the dataset's keys were read anew before the write: the key of a row a
// search found, whose chunk (2,000 keys) was not read yet, or the keys read
// again by a look-up elsewhere. A row that was replaced under the same
// identity is no row to delete.
// An edit starts from the row as the table holds it now: the row read
// before while nobody changed the table since (on the embedded engine then
// without a statement, also after the dataset's own posts of other rows),
// else the row read anew: after another connection's commit, another
// statement of the same connection, a rollback of what was read inside a
// transaction. The post then writes over the new value instead of failing.
TEST_P(DataSetEditing, AnEditStartsFromTheRowTheTableHoldsNow)
{
    createPeople(db(), 20);
    auto other = secondConnection();
    other->Open();
    struct Case
    {
        const char *what;
        std::function<void()> beforeRead, afterRead;
        const char *name;   // NAME of row 3 when the edit begins
        bool reread;
    };
    const Case cases[] = {
        {"nobody", nullptr, nullptr, "alt", false},
        {"the dataset's own post of another row", nullptr, nullptr, "alt", false},
        {"another connection", nullptr, [&] { other->execute("UPDATE PEOPLE SET NAME = 'fremd' WHERE ID = 3"); }, "fremd",
         true},
        {"another statement", nullptr, [&] { db().execute("UPDATE PEOPLE SET NAME = 'eigen' WHERE ID = 3"); }, "eigen", true},
        {"a rollback",
         [&] {
             db().StartTransaction();
             db().execute("UPDATE PEOPLE SET NAME = 'vorläufig' WHERE ID = 3");
         },
         [&] { db().Rollback(); }, "alt", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db().execute("UPDATE PEOPLE SET NAME = 'alt', AGE = 1");
        if (c.beforeRead)
            c.beforeRead();
        auto q = liveQuery("SELECT ID, NAME, AGE FROM PEOPLE ORDER BY ID");
        q->Open();
        for (q->First(); !q->Eof() && q->FieldByName("ID")->AsInteger() != 3; q->Next()) {
        }
        // The row's page read.
        EXPECT_EQ(q->FieldByName("NAME")->AsString().trimmed(), c.beforeRead ? "vorläufig" : "alt");
        if (c.afterRead)
            c.afterRead();
        if (QString::fromUtf8(c.what).contains("own post")) {
            ASSERT_TRUE(q->Locate("ID", Variant(2)));
            q->Edit();
            q->FieldByName("AGE")->setAsInteger(2);
            q->Post();
            ASSERT_TRUE(q->Locate("ID", Variant(3)));
        }
        TStatementLog log(&db());
        q->Edit();
        const QStringList read = log.statements().filter(QRegularExpression("^SELECT", QRegularExpression::CaseInsensitiveOption));
        EXPECT_EQ(q->FieldByName("NAME")->AsString().trimmed(), QString::fromUtf8(c.name));
        if (isStandard()) {
            EXPECT_EQ(!read.isEmpty(), c.reread) << read.join('\n').toStdString();
        }
        q->FieldByName("NAME")->setAsString("neu");
        q->Post();
        EXPECT_EQ(nameOf(3), "neu");
        EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE NAME = 'neu'").value(0).toInt(), 1);
    }
}

TEST_P(DataSetEditing, EditAndDeleteWriteTheRowLookedAtWhenOthersMovedIt)
{
    createPeople(db(), 2100);
    auto other = secondConnection();
    other->Open();
    enum Reach { Located, LookedUpElsewhere };
    int nextNewId = -1;
    for (const Reach reach : {Located, LookedUpElsewhere}) {
        for (const bool deleting : {true, false}) {
            SCOPED_TRACE(std::string(reach == Located ? "located" : "looked up elsewhere") + (deleting ? ", delete" : ", edit"));
            auto q = std::make_unique<TQuery>(&db());
            q->SQL << "SELECT * FROM PEOPLE ORDER BY ID";
            q->RequestLive = true;
            q->Open();
            const int target = 2050 + (reach == Located ? 0 : 20) + (deleting ? 0 : 10);
            ASSERT_TRUE(q->Locate("ID", Variant(target)));
            if (reach == LookedUpElsewhere) {
                q->Next();   // the keys around it read
                q->Prior();
            }
            const int looked = q->FieldByName("ID")->AsInteger();
            ASSERT_EQ(looked, target);
            const int rowsBefore = column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt();

            // Three rows fewer before it: five deleted, two added.
            const int firstId = column("SELECT MIN(ID) FROM PEOPLE WHERE ID > 0").value(0).toInt();
            other->execute(QStringLiteral("DELETE FROM PEOPLE WHERE ID >= %1 AND ID < %2").arg(firstId).arg(firstId + 5));
            for (int i = 0; i < 2; ++i, --nextNewId)
                other->execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME) VALUES (%1, 'neu')").arg(nextNewId));
            if (reach == LookedUpElsewhere) {
                EXPECT_EQ(q->Lookup("ID", {Variant(firstId + 10)}, "ID").toInt(), firstId + 10);
            }
            EXPECT_EQ(q->FieldByName("ID")->AsInteger(), looked);

            if (deleting) {
                q->Delete();
                EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE ID = " + QString::number(looked)).value(0).toInt(), 0);
                EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), rowsBefore - 3 - 1);
                EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE ID > " + QString::number(looked)).value(0).toInt(),
                          2100 - looked);
            } else {
                q->Edit();
                const QString name = QStringLiteral("geändert %1").arg(looked);
                q->FieldByName("NAME")->setAsString(name);
                q->Post();
                EXPECT_EQ(nameOf(looked), name);
                EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE NAME = '" + name + "'").value(0).toInt(), 1);
                EXPECT_EQ(q->FieldByName("ID")->AsInteger(), looked);
            }
        }
    }

    // The last row, deleted by the other program, which then adds one: on the
    // embedded engine the new row takes over the freed identity.
    auto q = std::make_unique<TQuery>(&db());
    q->SQL << "SELECT * FROM PEOPLE ORDER BY ID";
    q->RequestLive = true;
    q->Open();
    q->Last();
    const int last = q->FieldByName("ID")->AsInteger();
    other->execute(QStringLiteral("DELETE FROM PEOPLE WHERE ID = %1").arg(last));
    other->execute("INSERT INTO PEOPLE (ID, NAME) VALUES (5000, 'fremd')");
    try {
        q->Delete();
        FAIL() << "deleted a row that is no longer the one looked at";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_RECCHANGED);
    }
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE ID = 5000").value(0).toInt(), 1);
    other->Close();
}

// A row found by a search is the one an edit or a delete right after it
// writes, with no field read in between, also when another program deleted
// and inserted rows before it since the search and the edit reads the keys
// anew (they were forgotten by the search, as the table had changed since
// the dataset was opened).
TEST_P(DataSetEditing, ARowFoundIsTheRowWrittenWhenOthersMoveItBeforeTheEdit)
{
    auto other = secondConnection();
    other->Open();
    rowFoundIsTheRowWritten([&](const QStringList &statements) {
        for (const QString &sql : statements)
            other->execute(sql);
    });
    other->Close();
}

namespace {

const char *const OtherProgramFolder = "QV_EDITING_OTHER_FOLDER";
const char *const OtherProgramDriver = "QV_EDITING_OTHER_DRIVER";
const char *const OtherProgramStatements = "QV_EDITING_OTHER_STATEMENTS";

} // namespace

// Another program: runs the statements it is given (separated by ";") on the
// test's database through a connection of its own, and ends.
TEST(DataSetEditingOtherProgram, RunsItsStatements)
{
    const QString folder = qEnvironmentVariable(OtherProgramFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as the other program of ARowFoundIsTheRowWrittenWhenOtherProgramsMoveItBeforeTheEdit";
    auto db = makeTestDatabase(TTestDriver(qEnvironmentVariableIntValue(OtherProgramDriver)), folder);
    db->Open();
    for (const QString &sql : qEnvironmentVariable(OtherProgramStatements).split(u';', Qt::SkipEmptyParts))
        db->execute(sql);
    db->Close();
}

// As above, with real other programs, each started for its statements and
// waited for, so that every run takes the same path.
TEST_P(DataSetEditing, ARowFoundIsTheRowWrittenWhenOtherProgramsMoveItBeforeTheEdit)
{
    if (driver() == TTestDriver::InterBase)
        GTEST_SKIP() << "the embedded Firebird engine opens a database file for one program at a time";
    rowFoundIsTheRowWritten([&](const QStringList &statements) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(OtherProgramFolder, folder());
        env.insert(OtherProgramDriver, QString::number(int(driver())));
        env.insert(OtherProgramStatements, statements.join(u';'));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DataSetEditingOtherProgram.RunsItsStatements"});
        ASSERT_TRUE(program.waitForFinished(60000));
        ASSERT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    });
}

// A row another program deleted and put back while its page was read shows
// its values once it is current again, and an edit or a delete writes it:
// the page's word that it is gone is not taken for the row's values.
TEST_P(DataSetEditing, ARowPutBackAfterItsPageWasReadShowsItsValues)
{
    createPeople(db(), 20);
    auto other = secondConnection();
    other->Open();
    const auto putBack = [&] {
        other->execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME) VALUES (10, 'Name10')"));
    };
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "edit");
        auto q = liveQuery("SELECT * FROM PEOPLE ORDER BY ID");
        q->setFetchSizes(100, 3);   // every key read at the start, pages of three rows
        q->Open();
        other->execute(QStringLiteral("DELETE FROM PEOPLE WHERE ID = 10"));
        q->MoveBy(9);   // the page of the row, read while it is away
        q->FieldByName("NAME")->AsString();
        putBack();
        ASSERT_TRUE(q->Locate("ID", Variant(10)));
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 10);
        EXPECT_EQ(q->FieldByName("NAME")->AsString().trimmed(), "Name10");
        if (deleting) {
            q->Delete();
            EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE ID = 10").value(0).toInt(), 0);
            EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), 19);
        } else {
            q->Edit();
            q->FieldByName("CITY")->setAsString("Bremen");
            q->Post();
            EXPECT_EQ(column("SELECT CITY FROM PEOPLE WHERE ID = 10").value(0).toString().trimmed(), "Bremen");
            EXPECT_EQ(nameOf(10), "Name10");
            other->execute(QStringLiteral("UPDATE PEOPLE SET CITY = NULL WHERE ID = 10"));
        }
    }
    other->Close();
}

TEST_P(DataSetEditing, CachedUpdatesWriteThroughUpdateSqlWithOldValues)
{
    createPeople(db(), 4);
    auto q = liveQuery("SELECT * FROM PEOPLE ORDER BY ID");
    TUpdateSQL upd;
    upd.ModifySQL = QStringList{"UPDATE PEOPLE", "SET", "  NAME = :NAME,", "  ID = :ID", "WHERE", "  ID = :OLD_ID"};
    upd.InsertSQL = QStringList{"INSERT INTO PEOPLE", "  (ID, NAME)", "VALUES", "  (:ID, :NAME)"};
    upd.DeleteSQL = QStringList{"DELETE FROM PEOPLE", "WHERE", "  ID = :OLD_ID"};
    q->setCachedUpdates(true);
    q->setUpdateObject(&upd);
    q->Open();
    q->Edit();
    q->FieldByName("ID")->setAsInteger(11);   // the key itself changes: :OLD_ID finds the row
    q->FieldByName("NAME")->setAsString("renamed");
    q->Post();
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "renamed");   // shown before it is written
    q->Next();
    q->Delete();
    q->Append();
    q->FieldByName("ID")->setAsInteger(20);
    q->FieldByName("NAME")->setAsString("new one");
    q->Post();
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE WHERE ID IN (1, 2)").value(0).toInt(), 2);   // nothing written yet

    q->ApplyUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    QList<int> ids;
    for (const QVariant &v : column("SELECT ID FROM PEOPLE ORDER BY ID"))
        ids << v.toInt();
    EXPECT_EQ(ids, (QList<int>{3, 4, 11, 20}));
    EXPECT_EQ(nameOf(11), "renamed");
    EXPECT_EQ(nameOf(20), "new one");
    q->First();
    EXPECT_EQ(idsToEof(*q), ids);

    // A row another user deleted: nothing is written, the change stays pending.
    q->First();
    q->Edit();
    q->FieldByName("NAME")->setAsString("late");
    q->Post();
    q->Next();
    q->Edit();
    q->FieldByName("NAME")->setAsString("late too");
    q->Post();
    auto other = secondConnection();
    other->Open();
    other->execute("DELETE FROM PEOPLE WHERE ID = 4");
    other->Close();
    try {
        q->ApplyUpdates();
        FAIL() << "applied a change to a deleted row";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_RECCHANGED);
    }
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_NE(nameOf(3), "late");   // rolled back with the failing one
    q->CancelUpdates();
    EXPECT_FALSE(q->UpdatesPending());
}

// Records posted one by one through update statements (the data module on a
// server) join the keys the dataset has read: applying one reads no keys
// again, also when another connection added rows before it or when it sorts
// before others, and takes a few statements whatever the table holds; the
// dataset stands on the new row with its place, count, stored values and
// neighbours right.
TEST_P(DataSetEditing, AppliedCachedInsertsJoinTheKeysReadWithoutReadingThemAgain)
{
    if (isStandard())
        GTEST_SKIP() << "the embedded engine knows rows by their rowid, which update statements do not tell";
    createPeople(db(), 40);
    auto q = liveQuery();   // chunks of 4 keys
    TUpdateSQL upd;
    upd.InsertSQL = QStringList{"INSERT INTO PEOPLE (ID, NAME) VALUES (:ID, :NAME)"};
    q->setCachedUpdates(true);
    q->setUpdateObject(&upd);
    q->Open();
    q->Last();
    auto other = secondConnection();
    other->Open();
    struct Case
    {
        int id;
        int othersId;   // another connection adds this row first (0: none)
    };
    const Case cases[] = {{50, 0}, {51, 0}, {60, 55}, {45, 0}, {61, 0}, {70, 65}, {63, 80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        if (c.othersId)
            other->execute("INSERT INTO PEOPLE (ID, NAME) VALUES (:ID, 'fremd')", {{"ID", c.othersId}});
        q->Append();
        q->FieldByName("ID")->setAsInteger(c.id);
        q->FieldByName("NAME")->setAsString("neu");
        q->Post();
        QList<int> plain;
        for (const QVariant &v : column("SELECT ID FROM PEOPLE ORDER BY ID"))
            plain << v.toInt();
        plain << c.id;
        std::sort(plain.begin(), plain.end());
        {
            TStatementLog log(&db());
            q->ApplyUpdates();
            EXPECT_EQ(q->FieldByName("ID")->AsInteger(), c.id);
            EXPECT_EQ(q->FieldByName("STATUS")->AsString(), "neu");   // the column's default, as stored
            EXPECT_EQ(q->RecNo(), plain.indexOf(c.id) + 1);
            EXPECT_EQ(q->RecordCount(), plain.size());
            for (const QString &sql : log.statements())
                EXPECT_FALSE(sql.contains("QV_K0 FROM PEOPLE") && sql.contains("ORDER BY")) << sql.toStdString();
            // Begin, insert, one count (the rows, those after the new one and
            // the new one itself), commit, and the row's values.
            EXPECT_LE(log.count(), 5) << log.statements().join("\n").toStdString();
        }
        q->Prior();
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), plain[plain.indexOf(c.id) - 1]);
        q->Next();
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), c.id);
    }
    q->First();
    QList<int> plain;
    for (const QVariant &v : column("SELECT ID FROM PEOPLE ORDER BY ID"))
        plain << v.toInt();
    EXPECT_EQ(idsToEof(*q), plain);
}

TEST_P(DataSetEditing, StoredDateTextsReadAsTheirDayAndTime)
{
    // The embedded engine keeps dates as text, written by this program (with
    // or without milliseconds) or by others; each form reads as its moment.
    if (driver() != TTestDriver::Standard)
        GTEST_SKIP() << "dates are typed on the server";
    createPeople(db(), 0);
    struct Case
    {
        const char *stored;
        QDateTime expected;   // invalid: no date (the field is null)
    };
    const QList<Case> cases{
        {"2024-01-31T13:45:07.250", QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7, 250))},
        {"2024-01-31T13:45:07.5", QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7, 500))},
        {"2024-01-31 13:45:07.05", QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7, 50))},
        {"2024-01-31T13:45:07.999", QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7, 999))},
        {"2024-01-31T13:45:07", QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7))},
        {"1899-12-29T23:59:59.001", QDateTime(QDate(1899, 12, 29), QTime(23, 59, 59, 1))},
        {"2024-01-31", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {"31.01.2024 13:45", QDateTime(QDate(2024, 1, 31), QTime(13, 45))},
        {"2024-02-30T10:00:00.100", QDateTime()},
        {"2024-01-31T25:00:00.000", QDateTime()},
        {"2024-01-31T13:45:07.2x0", QDateTime()},
    };
    for (int i = 0; i < cases.size(); ++i)
        db().execute("INSERT INTO PEOPLE (ID, BORN) VALUES (:ID, :BORN)",
                     {{"ID", i + 1}, {"BORN", QString::fromLatin1(cases[i].stored)}});
    auto q = liveQuery("SELECT * FROM PEOPLE ORDER BY ID");
    q->Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        TField *born = q->FieldByName("BORN");
        if (!c.expected.isValid())
            EXPECT_TRUE(born->IsNull());
        else
            EXPECT_EQ(DayCountToDateTime(born->AsDateTime()), c.expected);
        q->Next();
    }
}

TEST_P(DataSetEditing, TypedFieldsConvertAndBlobsStream)
{
    createPeople(db(), 2);
    auto q = liveQuery("SELECT * FROM PEOPLE ORDER BY ID");
    q->Open();
    TField *flag = q->FieldByName("FLAG");
    TField *age = q->FieldByName("AGE");
    TField *born = q->FieldByName("BORN");
    TField *note = q->FieldByName("NOTE");
    EXPECT_EQ(age->DataType(), ftInteger);
    EXPECT_EQ(born->DataType(), ftDateTime);
    EXPECT_EQ(note->DataType(), ftMemo);
    EXPECT_TRUE(note->IsBlob());
    EXPECT_EQ(q->FieldByName("NAME")->Size(), 40);
    EXPECT_FALSE(flag->AsBoolean());   // "F"
    q->Edit();
    flag->setAsBoolean(true);
    EXPECT_EQ(flag->AsString(), "T");
    age->setAsString("42");
    EXPECT_THROW(age->setAsString("zweiundvierzig"), EConvertError);
    EXPECT_EQ(age->AsInteger(), 42);
    EXPECT_EQ(age->OldValue().toInt(), 3);
    born->setAsString("24.12.2001 18:30:05");
    {
        auto s = note->CreateBlobStream(bmWrite);
        s->write(QString::fromUtf8("Zeile 1\nÄnderung").toUtf8());
    }
    EXPECT_THROW(q->FieldByName("NAME")->AsDateTime(), EConvertError);
    q->Post();
    q->Close();
    q->Open();
    EXPECT_TRUE(q->FieldByName("FLAG")->AsBoolean());
    EXPECT_EQ(q->FieldByName("AGE")->AsFloat(), 42.0);
    EXPECT_EQ(q->FieldByName("BORN")->AsString(), "24.12.2001 18:30:05");
    // Stored dates read back as typed: midnight without a time, small years
    // with four digits.
    for (const char *typed : {"01.02.0987", "09.03.2024", "31.12.1999 00:00:01", "01.01.0001 23:59:59"}) {
        q->Edit();
        q->FieldByName("BORN")->setAsString(QString::fromLatin1(typed));
        q->Post();
        q->Refresh();
        EXPECT_EQ(q->FieldByName("BORN")->AsString(), QString::fromLatin1(typed));
    }
    q->Edit();
    q->FieldByName("BORN")->setAsString("24.12.2001 18:30:05");
    q->Post();
    const QDateTime dt = DayCountToDateTime(q->FieldByName("BORN")->AsDateTime());
    EXPECT_EQ(dt, QDateTime(QDate(2001, 12, 24), QTime(18, 30, 5)));
    auto r = q->FieldByName("NOTE")->CreateBlobStream(bmRead);
    EXPECT_EQ(QString::fromUtf8(r->readAll()), QString::fromUtf8("Zeile 1\nÄnderung"));
    EXPECT_TRUE(q->FieldByName("BORN")->Value().type() == VarType::Date);
    q->Next();
    EXPECT_TRUE(q->FieldByName("NOTE")->IsNull());
    EXPECT_TRUE(q->FieldByName("BORN")->Value().isNull());   // Null, not Empty
}

// Dates go to SQLite as ISO text: the text must be the one Qt's own formatter
// gives for the same moment, milliseconds only where there are some.
TEST(DateText, IsTheIsoTextOfTheDayCount)
{
    const auto qtText = [](const QDateTime &dt) {
        return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
               + dt.time().toString(dt.time().msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    };
    const QList<QDateTime> moments{
        QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7)),
        QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0, 1)),     // the day count's zero
        QDateTime(QDate(1850, 6, 1), QTime(6, 0)),             // before it: a negative count
        QDateTime(QDate(999, 3, 4), QTime(1, 2, 3, 40)),       // a year of three digits
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 0, 0, 500)),
    };
    for (const QDateTime &dt : moments) {
        SCOPED_TRACE(qPrintable(qtText(dt)));
        EXPECT_EQ(DayCountToIsoText(DateTimeToDayCount(dt)), qtText(DayCountToDateTime(DateTimeToDayCount(dt))));
        EXPECT_EQ(DayCountToIsoText(DateTimeToDayCount(dt)), qtText(dt));
    }
    // Years the four digits cannot hold are still written as Qt writes them.
    const QDateTime far(QDate(12345, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(DayCountToIsoText(DateTimeToDayCount(far)), qtText(DayCountToDateTime(DateTimeToDayCount(far))));
}
