// The table scripts: their text per driver, and that they run unchanged on both
// embedded drivers and read back with the intended field types.
#include "foundation/base/tablescripts.h"
#include "platform/db/tests/dbfixture.h"

namespace {

// A database object that is never opened: the scripts read only its driver
// name and its DEFAULT DRIVER parameter.
struct Unopened
{
    Unopened(const char *driver, const char *defaultDriver = "PARADOX")
    {
        db.DriverName = QString::fromLatin1(driver);
        db.Params = {QStringLiteral("DEFAULT DRIVER=") + QLatin1String(defaultDriver)};
    }
    operator const TDatabase &() const { return db; }
    TDatabase db;
};

int columnCount(const QStringList &lines)
{
    int n = 0;
    for (const QString &l : lines)
        if (l.startsWith(QLatin1String("  ")) && !l.startsWith(QLatin1String("  PRIMARY KEY")))
            ++n;
    return n;
}

} // namespace

TEST(TableScripts, FieldTypeTextPerDriver)
{
    struct Case { TFieldType type; int size; const char *standard, *interBase, *other; };
    const Case cases[] = {
        {ftString, 30, "CHAR(30)", "CHAR(30)", "CHAR(30)"},
        {ftString, 300, "CHAR(254)", "CHAR(254)", "CHAR(254)"},
        {ftString, 255, "CHAR(254)", "CHAR(254)", "CHAR(254)"},
        {ftFixedChar, 0, "CHAR(0)", "CHAR(0)", "CHAR(0)"},
        {ftBoolean, 0, "CHAR(1)", "CHAR(1)", "CHAR(1)"},
        {ftAutoInc, 0, "INTEGER", "INTEGER", "INTEGER"},
        {ftSmallint, 0, "SMALLINT", "SMALLINT", "SMALLINT"},
        {ftFloat, 0, "FLOAT", "FLOAT", "FLOAT"},
        {ftCurrency, 0, "MONEY", "DECIMAL(13,2)", "DECIMAL(13,2)"},
        {ftDate, 0, "TIMESTAMP", "TIMESTAMP", "DATE"},
        {ftDateTime, 0, "TIMESTAMP", "TIMESTAMP", "DATE"},
        {ftBlob, 10, "BLOB(10,2)", "BLOB", "BLOB"},
        {ftMemo, 240, "BLOB(240,1)", "BLOB(240,1)", "BLOB"},
        {ftGraphic, 0, "BLOB(0,5)", "BLOB", "BLOB"},
        {ftFmtMemo, 240, "BLOB(240,3)", "BLOB(240,1)", "BLOB"},
        {ftParadoxOle, 300, "BLOB(254,4)", "BLOB(254,4)", "BLOB"},
        {ftTypedBinary, 1, "BLOB(1,2)", "BLOB(1,2)", "BLOB"},
        {ftBCD, 8, "", "", ""},
        {ftVariant, 0, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        SCOPED_TRACE(c.size);
        EXPECT_EQ(SqlFieldType(c.type, c.size, Unopened("STANDARD")), c.standard);
        EXPECT_EQ(SqlFieldType(c.type, c.size, Unopened("INTRBASE")), c.interBase);
        EXPECT_EQ(SqlFieldType(c.type, c.size, Unopened("MSSQL")), c.other);
    }
}

TEST(TableScripts, TableNameAndKeyLinePerDriver)
{
    struct Case { const char *driver, *defaultDriver, *firstLine, *keyLine; };
    const Case cases[] = {
        {"STANDARD", "PARADOX", "CREATE TABLE \"DOCUMENT.DB\"", "  DOCID INTEGER,"},
        {"STANDARD", "DBASE", "CREATE TABLE \"DOCUMENT.DBF\"", "  DOCID INTEGER,"},
        {"STANDARD", "FOXPRO", "CREATE TABLE \"DOCUMENT.DBF\"", "  DOCID INTEGER,"},
        {"STANDARD", "ASCIIDRV", "CREATE TABLE DOCUMENT", "  DOCID INTEGER,"},
        {"INTRBASE", "PARADOX", "CREATE TABLE DOCUMENT", "  DOCID INTEGER NOT NULL,"},
        {"ORACLE", "", "CREATE TABLE DOCUMENT", "  DOCID INTEGER NOT NULL,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.driver) + "/" + c.defaultDriver);
        QStringList lines{"left over"};
        BuildDocumentTableSql(lines, Unopened(c.driver, c.defaultDriver), "DOCUMENT");
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0], c.firstLine);
        EXPECT_EQ(lines[1], "(");
        EXPECT_EQ(lines[2], c.keyLine);
        EXPECT_EQ(lines.last(), ")");
        EXPECT_EQ(lines[lines.size() - 2], "  PRIMARY KEY (DOCID)");
    }
    EXPECT_EQ(SqlTableName("Appl", Unopened("STANDARD")), "\"Appl.DB\"");
    EXPECT_EQ(SqlTableName("Appl", Unopened("INTRBASE")), "APPL");
}

TEST(TableScripts, ColumnCountsAndOtherDriverTypes)
{
    const Unopened other("DB2");
    QStringList lines;
    BuildApplTableSql(lines, other);
    EXPECT_EQ(columnCount(lines), 56);
    EXPECT_TRUE(lines.contains("  NEW_DDECOMMAND BLOB,"));
    EXPECT_TRUE(lines.contains("  PRINT_FILEASPARAM CHAR(1),"));
    EXPECT_EQ(lines[lines.size() - 2], "  PRIMARY KEY (APPLNAME)");
    BuildApplCmdTableSql(lines, other);
    EXPECT_EQ(columnCount(lines), 15);
    EXPECT_EQ(lines[lines.size() - 2], "  PRIMARY KEY (APPLNAME,COMMANDNAME)");
    BuildApplExtTableSql(lines, other);
    EXPECT_EQ(columnCount(lines), 7);
    BuildTemplateTableSql(lines, other);
    EXPECT_EQ(columnCount(lines), 4);
    BuildDocumentTableSql(lines, other, "DOCUMENT");
    EXPECT_TRUE(lines.contains("  CREATEDATE DATE,"));
    EXPECT_TRUE(lines.contains("  RTFTEXT BLOB,"));
}

class TableScriptsOnDatabase : public DbTest {};
QV_DB_TEST_ON_ALL_DRIVERS(TableScriptsOnDatabase);

TEST_P(TableScriptsOnDatabase, ScriptsRunUnchangedAndReadBackTyped)
{
    QStringList lines;
    BuildDocumentTableSql(lines, db(), "DOCUMENT");
    db().execute(lines, {}, false);
    ASSERT_TRUE(CreateApplicationTables(db(), folder()));

    QMap<QString, TFieldDef> doc;
    for (const TFieldDef &d : db().fieldDefsOf("DOCUMENT"))
        doc.insert(d.Name, d);
    ASSERT_EQ(doc.size(), 19);
    EXPECT_EQ(doc["DOCID"].DataType, ftInteger);
    EXPECT_EQ(doc["NOTE"].DataType, ftMemo);
    // The server has one text blob type: a formatted memo reads back as a memo there.
    EXPECT_EQ(doc["RTFTEXT"].DataType, isStandard() ? ftFmtMemo : ftMemo);
    EXPECT_EQ(doc["PRIVAT"].DataType, ftString);
    EXPECT_EQ(doc["PRIVAT"].Size, 1);
    EXPECT_EQ(doc["NAME"].Size, 100);
    EXPECT_EQ(doc["CREATEDATE"].DataType, ftDateTime);
    EXPECT_EQ(db().primaryKeyOf("DOCUMENT"), QStringList{"DOCID"});

    const TFieldDefs appl = db().fieldDefsOf("APPL");
    EXPECT_EQ(appl.size(), 56);
    EXPECT_EQ(appl[2].Name, "APPLIMAGE");
    EXPECT_EQ(appl[2].DataType, isStandard() ? ftGraphic : ftBlob);
    EXPECT_EQ(db().fieldDefsOf("APPLCMD").size(), 15);
    EXPECT_EQ(db().fieldDefsOf("APPLEXT").size(), 7);
    EXPECT_EQ(db().primaryKeyOf("TEMPLATE"), (QStringList{"APPLNAME", "TEMPLATENAME"}));

    db().execute("INSERT INTO APPL (APPLNAME, DOCTYPE) VALUES ('Word', 'D')");
    try {
        db().execute("INSERT INTO APPL (APPLNAME, DOCTYPE) VALUES ('Word', 'W')");
        FAIL() << "duplicate key accepted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_KEYVIOL);
    }
}

TEST_P(TableScriptsOnDatabase, FailedTableStopsCreationAndKeepsEarlierTables)
{
    db().execute("CREATE TABLE APPLEXT (X INTEGER)");
    QString message;
    int steps = 0;
    EXPECT_FALSE(CreateApplicationTables(db(), folder() + "new/sub", [&](const QString &m) { message = m; }, [&] { ++steps; }));
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(db().TableExists("APPL"));
    EXPECT_TRUE(db().TableExists("APPLCMD"));
    EXPECT_FALSE(db().TableExists("TEMPLATE"));
    EXPECT_TRUE(message.startsWith("Fehler beim Erstellen der Tabelle: APPLEXT\rMeldung:\r\r")) << message.toStdString();
    EXPECT_TRUE(QDir(folder() + "new/sub").exists());
}
