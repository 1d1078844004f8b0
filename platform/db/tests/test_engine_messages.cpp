// Engine messages about a statement reach the user in German, naming the
// cause; the engine's own text stays beside it for the error log.
#include "dbfixture.h"
#include "platform/db/enginemessages.h"
#include <QTemporaryDir>

TEST(EngineMessages, StatementErrorsOfTheEmbeddedEngineAreGerman)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
    db->Open();
    db->execute("CREATE TABLE KUNDE (NR INTEGER NOT NULL, NAME CHAR(40) NOT NULL, PRIMARY KEY (NR))");
    db->execute("CREATE TABLE AUFTRAG (NR INTEGER, NAME CHAR(40))");
    struct Case
    {
        const char *sql;
        const char *german;   // the main message
        const char *engine;   // a word of the engine's text, kept as the second entry
    };
    const Case cases[] = {
        {"SELEC * FROM KUNDE", "Fehler in der SQL-Anweisung: Syntaxfehler bei \"SELEC\".", "syntax error"},
        {"SELECT * FROM KUNDE WHERE (NR = 1", "Fehler in der SQL-Anweisung: Die Anweisung ist unvollständig.", "incomplete"},
        {"SELECT ORT FROM KUNDE", "Das Feld \"ORT\" ist nicht vorhanden.", "no such column"},
        {"SELECT NAME FROM KUNDE, AUFTRAG", "Der Feldname \"NAME\" ist mehrdeutig: Er kommt in mehreren Tabellen vor.", "ambiguous"},
        {"SELECT UMSATZ(NR) FROM KUNDE", "Die Funktion \"UMSATZ\" ist unbekannt.", "no such function"},
        {"INSERT INTO KUNDE (NR, NAME) VALUES (1)", "Die Anzahl der Werte (1) passt nicht zur Anzahl der Felder (2).", "values for"},
        {"INSERT INTO KUNDE (NR, NAME) VALUES (5, NULL)", "Das Feld \"KUNDE.NAME\" muss einen Wert haben.", "NOT NULL"},
        {"CREATE TABLE KUNDE (NR INTEGER)", "Die Tabelle \"KUNDE\" ist bereits vorhanden.", "already exists"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db->execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.firstCode(), DBIERR_GENERAL);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.german));
            ASSERT_GE(e.ErrorCount(), 2);
            EXPECT_TRUE(e.Errors(1).Message.contains(QString::fromUtf8(c.engine))) << e.Errors(1).Message.toStdString();
        }
    }
    // The kinds with codes of their own keep them.
    EXPECT_EQ(firstCode([&] { db->execute("SELECT * FROM LIEFERANT"); }), DBIERR_NOSUCHTABLE);
    db->execute("INSERT INTO KUNDE (NR, NAME) VALUES (1, 'Meier')");
    EXPECT_EQ(firstCode([&] { db->execute("INSERT INTO KUNDE (NR, NAME) VALUES (1, 'Schulz')"); }), DBIERR_KEYVIOL);
}

TEST(EngineMessages, ServerMessagesAndUnknownOnes)
{
    struct Case
    {
        const char *engine;
        const char *german;
    };
    const Case cases[] = {
        {"Dynamic SQL Error\nSQL error code = -104\nToken unknown - line 1, column 10\n-FROMM",
         "Fehler in der SQL-Anweisung: Syntaxfehler bei \"FROMM\"."},
        {"Dynamic SQL Error SQL error code = -206 Column unknown ORT", "Das Feld \"ORT\" ist nicht vorhanden."},
        // The lines joined by " - ", as the driver reports them.
        {"Dynamic SQL Error - SQL error code = -206 - Column unknown - OLDNAME - At line 1, column 8",
         "Das Feld \"OLDNAME\" ist nicht vorhanden."},
        {"Dynamic SQL Error - SQL error code = -804 - Function unknown - LEFTX", "Die Funktion \"LEFTX\" ist unbekannt."},
        {"Dynamic SQL Error\nSQL error code = -104\nUnexpected end of command - line 1, column 30",
         "Fehler in der SQL-Anweisung: Die Anweisung ist unvollständig."},
        {"validation error for column \"KUNDE\".\"NR\", value \"*** null ***\"", "Das Feld \"KUNDE.NR\" muss einen Wert haben."},
        {"Parameter count mismatch", "Die Anzahl der Parameter passt nicht zur SQL-Anweisung."},
        // A name holding a place marker stays as it is.
        {"near \"%2\": syntax error", "Fehler in der SQL-Anweisung: Syntaxfehler bei \"%2\"."},
        // Unknown kinds: a German frame around the engine's first line.
        {"something odd happened\nsecond line", "Allgemeiner SQL-Fehler (Meldung der Datenbank: \"something odd happened\")."},
        {"", "Allgemeiner SQL-Fehler."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(germanEngineMessage(QString::fromUtf8(c.engine)), QString::fromUtf8(c.german)) << c.engine;
}
