// Connections, statements, errors and transactions of the engine on both drivers.
#include "dbfixture.h"
#include "platform/db/session.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>

class EngineDatabase : public DbTest {};
QV_DB_TEST_ON_ALL_DRIVERS(EngineDatabase);

TEST_P(EngineDatabase, DuplicateKeyAndMissingTableRaiseTheirEngineCodes)
{
    db().execute(QStringList{"CREATE TABLE APPL", "(", "  APPLNAME CHAR(100) NOT NULL,", "  NOTE CHAR(254),",
                             "  PRIMARY KEY (APPLNAME)", ")"});
    db().execute("INSERT INTO APPL (APPLNAME) VALUES ('Word')");
    EXPECT_EQ(firstCode([&] { db().execute("INSERT INTO APPL (APPLNAME) VALUES ('Word')"); }), DBIERR_KEYVIOL);
    EXPECT_EQ(firstCode([&] { db().execute("SELECT * FROM NOSUCHTABLE"); }), DBIERR_NOSUCHTABLE);
    EXPECT_EQ(firstCode([&] { db().execute("SELEKT nonsense"); }), DBIERR_GENERAL);
    // The failed statements left nothing behind.
    EXPECT_EQ(column("SELECT COUNT(*) FROM APPL").value(0).toInt(), 1);
}

TEST_P(EngineDatabase, ParametersBindByNameOnlyWhenChecked)
{
    db().execute("CREATE TABLE T (ID INTEGER NOT NULL, NAME CHAR(20), PRIMARY KEY (ID))");
    db().execute("INSERT INTO T (ID, NAME) VALUES (:ID, :Name)", {{"id", 1}, {"NAME", "a:b"}});
    db().execute("INSERT INTO T (ID, NAME) VALUES (:ID, :NAME)", {{"ID", 2}});   // a missing one is null
    db().execute("INSERT INTO T (ID, NAME) VALUES (3, ':X')", {}, false);
    TSqlResult q = db().execute("SELECT ID FROM T WHERE NAME = :N OR ID = :I OR NAME IS NULL ORDER BY ID", {{"N", "a:b"}, {"I", 3}});
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    EXPECT_EQ(TDatabase::paramNames("SELECT ':no' FROM T WHERE A = :A -- :c\n AND B = :\"b x\""), (QStringList{"A", "b x"}));
}

TEST_P(EngineDatabase, UnicodeUpperFindsUmlautsAndLikeKeepsCase)
{
    db().execute("CREATE TABLE PEOPLE (NAME CHAR(40))");
    for (const char *n : {"Müller", "Mueller", "Maier", "MÜLLERSEN"})
        db().execute("INSERT INTO PEOPLE (NAME) VALUES (:N)", {{"N", QString::fromUtf8(n)}});
    EXPECT_EQ(column(QString::fromUtf8("SELECT NAME FROM PEOPLE WHERE UPPER(NAME) LIKE 'MÜLLER%' ORDER BY NAME")).size(), 2);
    EXPECT_EQ(column(QString::fromUtf8("SELECT NAME FROM PEOPLE WHERE NAME LIKE 'mü%'")).size(), 0);
    EXPECT_EQ(column(QString::fromUtf8("SELECT LOWER(NAME) FROM PEOPLE WHERE NAME LIKE 'M_ller%'")).value(0).toString().trimmed(),
              QString::fromUtf8("müller"));
}

TEST_P(EngineDatabase, CharValuesReadBackWithoutTrailingBlanks)
{
    db().execute("CREATE TABLE T (C CHAR(10))");
    db().execute("INSERT INTO T (C) VALUES ('ab')");
    TSqlResult q = db().execute("SELECT C FROM T");
    ASSERT_TRUE(q.next());
    const TFieldDefs defs = q.fieldDefs();
    ASSERT_EQ(defs.size(), 1);
    EXPECT_EQ(defs[0].DataType, ftString);
    EXPECT_EQ(TDatabase::readValue(q.value(0), defs[0].DataType).toString(), "ab");
}

TEST_P(EngineDatabase, RollbackUndoesAndCommitKeeps)
{
    db().execute("CREATE TABLE T (ID INTEGER)");
    db().StartTransaction();
    db().execute("INSERT INTO T (ID) VALUES (1)");
    EXPECT_TRUE(db().InTransaction());
    db().Rollback();
    db().StartTransaction();
    db().execute("INSERT INTO T (ID) VALUES (2)");
    db().Commit();
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(column("SELECT ID FROM T"), QVariantList{2});
}

TEST_P(EngineDatabase, SecondConnectionSeesTablesOfTheFirst)
{
    auto other = secondConnection();
    other->Open();
    db().execute("CREATE TABLE FTIWORD (WORD CHAR(40))");
    db().execute("INSERT INTO FTIWORD (WORD) VALUES ('x')");
    TSqlResult q = other->execute("SELECT COUNT(*) FROM FTIWORD");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_TRUE(other->TableExists("ftiword"));
}

TEST_P(EngineDatabase, SecondConnectionFollowsATableMadeAnew)
{
    if (!isStandard())
        GTEST_SKIP() << "a table file of its own exists only on SQLite";
    auto other = secondConnection();
    other->Open();
    db().execute("CREATE TABLE FTIWORD (WORD CHAR(40))");
    TSqlResult q = other->execute("SELECT COUNT(*) FROM FTIWORD");
    ASSERT_TRUE(q.next());
    q.finish();
    // The first connection drops the table and makes it anew: a new file under
    // the old name, which the second connection must use from now on.
    db().execute("DROP TABLE FTIWORD");
    db().execute("CREATE TABLE FTIWORD (WORD CHAR(40))");
    db().execute("INSERT INTO FTIWORD (WORD) VALUES ('neu')");
    q = other->execute("SELECT WORD FROM FTIWORD");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "neu");
    q.finish();
    other->execute("INSERT INTO FTIWORD (WORD) VALUES ('zwei')");
    EXPECT_EQ(column("SELECT WORD FROM FTIWORD ORDER BY WORD"), (QVariantList{"neu", "zwei"}));
}

TEST_P(EngineDatabase, MissingFolderIsEngineError10018)
{
    TDatabase d;
    d.DriverName = testDriverName(driver());
    d.Params = {isStandard() ? QString("PATH=/nonexistent/qv/folder") : QString("SERVER NAME=/nonexistent/qv/x.fdb")};
    EXPECT_EQ(firstCode([&] { d.Open(); }), DBIERR_INVALIDDIR);
    EXPECT_FALSE(d.Connected());
}

TEST_P(EngineDatabase, LoginPromptAsksAndCancelRefuses)
{
    if (isStandard())
        GTEST_SKIP() << "table folders have no login";
    db().Close();
    int asked = 0;
    db().LoginPrompt = true;
    db().OnLogin = [&](TDatabase &, QStringList &login) {
        ++asked;
        EXPECT_TRUE(login.contains("USER NAME=SYSDBA"));
        return asked == 1;
    };
    db().Open();
    EXPECT_TRUE(db().Connected());
    db().Close();
    EXPECT_THROW(db().Open(), EDatabaseError);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(db().Connected());
}

TEST_P(EngineDatabase, LoginPromptGivesThreeTriesAndAsksOncePerServerAndUser)
{
    if (!isFirebirdServer())
        GTEST_SKIP() << "only the server checks the password";
    db().Close();
    const QString user = db().paramValue("USER NAME").isEmpty() ? QString("SYSDBA") : db().paramValue("USER NAME");
    const QString right = db().paramValue("PASSWORD");
    db().LoginPrompt = true;
    // What the user types at each prompt, whether the database opens and how
    // often the prompt came.
    struct Case
    {
        QStringList typed;
        bool opens;
        int asked;
    } cases[] = {
        {{right}, true, 1},
        {{"falsch", right}, true, 2},
        {{"falsch", "auch falsch", right}, true, 3},
        {{"falsch", "falsch", "falsch", right}, false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.join(", ").toStdString());
        QStringList refusals;
        db().OnLogin = [&](TDatabase &d, QStringList &login) {
            refusals << d.loginRefusal();
            login = QStringList{"USER NAME=" + user, "PASSWORD=" + c.typed.value(int(refusals.size()) - 1)};
            return true;
        };
        if (c.opens) {
            EXPECT_NO_THROW(db().Open());
        } else {
            try {
                db().Open();
                ADD_FAILURE() << "opened with a wrong password";
            } catch (const EDatabaseError &e) {
                EXPECT_TRUE(e.message().contains("Benutzername oder Kennwort ist falsch")) << e.message().toStdString();
            }
        }
        EXPECT_EQ(db().Connected(), c.opens);
        EXPECT_EQ(refusals.size(), c.asked);
        // The first prompt is plain; each after it says why it came again.
        for (qsizetype i = 0; i < refusals.size(); ++i)
            EXPECT_EQ(refusals[i].contains("Benutzername oder Kennwort ist falsch"), i > 0) << refusals[i].toStdString();
        db().Close();
    }

    // Two databases on one server as one user: one prompt. Another user, or
    // the first database closed, is asked again.
    int asked = 0;
    const auto count = [&](TDatabase &, QStringList &login) {
        ++asked;
        login = QStringList{"USER NAME=" + user, "PASSWORD=" + right};
        return true;
    };
    db().OnLogin = count;
    db().Open();
    auto second = secondConnection();
    second->LoginPrompt = true;
    second->OnLogin = count;
    second->setParamValue("PASSWORD", "nicht verwendet");
    second->Open();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(second->Connected());
    second->Close();
    second->setParamValue("USER NAME", "ANDERER");
    second->Open();
    EXPECT_EQ(asked, 2);
    second->Close();
    db().Close();
    second->setParamValue("USER NAME", user);
    second->Open();
    EXPECT_EQ(asked, 3);
}

TEST_P(EngineDatabase, SessionFindsDatabasesByAlias)
{
    EXPECT_EQ(TSession::Default().FindDatabase("qvp_test"), &db());
    EXPECT_TRUE(TSession::Default().GetAliasNames().contains("QVP_Test"));
    EXPECT_EQ(firstCode([] { TSession::Default().setPrivateDir("/nonexistent/qv/priv"); }), DBIERR_INVALIDDIR);
}

TEST_P(EngineDatabase, EngineVersionNamesTheEngineInUse)
{
    const QString text = db().engineVersionText();
    const char *pattern = isStandard() ? "^SQLite 3\\.\\d+\\.\\d+$" : "^Firebird [3-9]\\.\\d+\\.\\d+$";
    EXPECT_TRUE(QRegularExpression(pattern).match(text).hasMatch()) << text.toStdString();
    db().Close();
    EXPECT_EQ(db().engineVersionText(), text) << "opens the database to ask";
}

TEST_P(EngineDatabase, IntegrityCheckFindsADamagedPage)
{
    db().execute("CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
    TSqlStatement insert(db(), "INSERT INTO PEOPLE (ID, NAME) VALUES (:ID, :NAME)");
    for (int i = 0; i < 200; ++i) {
        insert.bindValue("ID", i);
        insert.bindValue("NAME", QString("Person %1").arg(i));
        insert.execute();
    }
    EXPECT_EQ(db().checkIntegrity(), QStringList());
    if (isStandard())
        return;   // the table files' damage: test_engine_killed.cpp
    // A data page of the table that says it is another kind of page.
    db().Close();
    QFile file(folder() + "test.fdb");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const int pageSize = 8192;
    int damaged = 0;
    for (qint64 at = 0; at + pageSize <= file.size(); at += pageSize) {
        file.seek(at);
        const QByteArray head = file.read(24);
        const int relation = quint8(head[20]) | quint8(head[21]) << 8;
        if (head[0] == 5 && relation >= 128) {   // a data page of a table of ours
            file.seek(at);
            file.write(QByteArray(1, char(7)));
            ++damaged;
        }
    }
    file.close();
    ASSERT_GT(damaged, 0);
    const QStringList problems = db().checkIntegrity();
    ASSERT_FALSE(problems.isEmpty());
    EXPECT_TRUE(problems.join(u'\n').contains("wrong type")) << problems.join(u'\n').toStdString();
}

TEST_P(EngineDatabase, ServerRefusalsNameTheirCause)
{
    if (!isFirebirdServer())
        GTEST_SKIP() << "only a server refuses a login or cannot be reached";
    const QString name = db().paramValue("SERVER NAME");
    QString unreachable = name;
    unreachable.replace(QRegularExpression("^127\\.0\\.0\\.1/\\d+:"), "127.0.0.1/1:");
    const struct
    {
        const char *what;
        QString server, password, german;
    } cases[] = {{"wrong password", name, "falsch", "Benutzername oder Kennwort ist falsch"},
                 {"no server", unreachable, db().paramValue("PASSWORD"), "nicht erreichbar"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TDatabase d;
        d.DriverName = testDriverName(driver());
        d.Params = {"SERVER NAME=" + c.server, "USER NAME=SYSDBA", "PASSWORD=" + c.password};
        expectOpenFailsWith(d, c.german);
    }
}

TEST_P(EngineDatabase, TransactionIsolationOfTheAccessFileTakesEffect)
{
    if (isStandard())
        GTEST_SKIP() << "SQLite's transactions have one isolation (serializable)";
    db().execute("CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY)");
    db().execute("INSERT INTO PEOPLE (ID) VALUES (1)");
    db().Close();
    const struct
    {
        TTransIsolation level;
        int countAfterOthersCommit;
    } cases[] = {{tiReadCommitted, 2}, {tiRepeatableRead, 1}, {tiDirtyRead, 2}};
    int nextId = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.level));
        db().TransIsolation = c.level;
        db().Open();
        auto other = secondConnection();
        other->Open();
        const auto count = [&] { return column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(); };
        db().StartTransaction();
        const int before = count();
        other->StartTransaction();
        other->execute("INSERT INTO PEOPLE (ID) VALUES (:ID)", {{"ID", nextId++}});
        EXPECT_EQ(count(), before) << "an uncommitted row of another connection";
        other->Commit();
        EXPECT_EQ(count() - before, c.countAfterOthersCommit - 1) << "a row another connection committed";
        db().Commit();
        EXPECT_EQ(count(), before + 1);
        other.reset();
        db().Close();
    }
}
