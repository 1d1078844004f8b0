// Data objects of placeholders over real tables: fields of the current
// document, version, blob and document-type rows, the compatibility names and
// the messages for fields that do not exist.
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "platform/db/query.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// On each driver: the rows come from a real database of that kind.
class MacroDataTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        CurrCfg.CommonFilesPath = m_dir.path() + u'/';
        m_db = &db();
        exec("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME VARCHAR(80), PROJECT VARCHAR(80))");
        exec("INSERT INTO DOCUMENT VALUES (42, 'Angebot Müller', 'Kunden\\Meier')");
        exec("CREATE TABLE APPL (APPLNAME VARCHAR(40), NEW_PROGRAM VARCHAR(80))");
        exec("INSERT INTO APPL VALUES ('Word', '/usr/bin/lowriter')");
        exec("CREATE TABLE DOCBLOBS (DOCID INTEGER, NOTE VARCHAR(20))");
        m_doc = open("SELECT * FROM DOCUMENT");
        m_appl = open("SELECT * FROM APPL");
        m_blobs = open("SELECT * FROM DOCBLOBS");
        m_previous = SetMacroDataSetLookup([this](const QString &object) -> TDataSet * {
            if (object == u"doc")
                return m_doc.get();
            if (object == u"appl")
                return m_appl.get();
            if (object == u"docblobs")
                return m_blobs.get();
            return nullptr;
        });
    }
    void TearDown() override
    {
        SetMacroDataSetLookup(m_previous);
        m_doc.reset();
        m_appl.reset();
        m_blobs.reset();
        DbTest::TearDown();
    }

    void exec(const char *sql)
    {
        TQuery q(m_db);
        q.SQL = QStringList{QString::fromUtf8(sql)};
        q.ExecSQL();
    }
    std::unique_ptr<TQuery> open(const char *sql)
    {
        auto q = std::make_unique<TQuery>(m_db);
        q->SQL = QStringList{QString::fromUtf8(sql)};
        q->Open();
        return q;
    }
    QString errorLog() const
    {
        QFile f(m_dir.path() + QStringLiteral("/Error.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    TDatabase *m_db = nullptr;
    std::unique_ptr<TQuery> m_doc, m_appl, m_blobs;
    MacroDataSetLookup m_previous;
};

TEST_P(MacroDataTest, FieldsOfTheCurrentRows)
{
    struct Case { QString text, expected; };
    const Case cases[] = {
        {"{Doc:Name}", "Angebot Müller"},
        {"{Document:NAME}", "Angebot Müller"},
        {"{Doc:Name,Quote}", "\"Angebot Müller\""},
        {"{Doc:DocID,FillLeft0060}", "000042"},
        {"{Doc:Project,Main}", "Kunden"},
        {"{Doc:Key}", "42"},
        {"{Appl:New_Program,File}", "lowriter"},
        {"{Appl:New.Program}", "/usr/bin/lowriter"},
        {"{DocBlobs:Note}", ""},                                  // no blob row
        {"{Doc:NoSuchField}", "ungültige Datenfeld: Doc:NoSuchField"},
        {"{Doc:Name,,}", "ungültige Datenfeld: Doc:Name,,"},      // the field "Name," does not exist
        {"{Doc:NoSuchField,Quote}x", "ungültige Datenfeld: Doc:NoSuchField,Quotex"},
    };
    DialogAnswerer dialogs;
    for (const Case &c : cases) {
        QString result;
        EXPECT_TRUE(ExpandMacroString(c.text, result)) << c.text.toStdString();
        EXPECT_EQ(result, c.expected) << c.text.toStdString();
    }
    EXPECT_TRUE(dialogs.requests().isEmpty());
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("V3-Kompatibilität: Macrovariable \"Doc:Key\" durch \"Doc:DocID\" ersetzt")));
    EXPECT_TRUE(log.contains(QStringLiteral("V3-Kompatibilität: GetVarProperty \"Appl:x.y\" durch \"Appl:x_y\" ersetzt")));
    EXPECT_TRUE(log.contains(QStringLiteral("Macrovariable Doc:NoSuchField verweist auf ein nicht vorhandenes Datenfeld")));
}

TEST_P(MacroDataTest, DocumentValuesAreNeverRunAsPlaceholders)
{
    int runs = 0;
    RegisterMacroFunction(QStringLiteral("ExecSql"), [&](const TMacroCall &) { ++runs; return QString(); });
    exec("INSERT INTO DOCUMENT VALUES (43, '{ExecSql:DOC,DELETE FROM DOCUMENT}', '')");
    exec("INSERT INTO DOCUMENT VALUES (44, 'a}b', '')");
    m_doc = open("SELECT * FROM DOCUMENT WHERE DOCID = 43");
    DialogAnswerer dialogs;
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{Doc:Name}.doc")), QStringLiteral("{ExecSql:DOC,DELETE FROM DOCUMENT}.doc"));
    m_doc = open("SELECT * FROM DOCUMENT WHERE DOCID = 44");
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{Doc:Name,Quote}")), QStringLiteral("a}b"));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(dialogs.requests().isEmpty());
    UnregisterMacroFunction(QStringLiteral("ExecSql"));
}

TEST_P(MacroDataTest, MissingFieldsAndTablesOfOtherObjectsStop)
{
    const char *texts[] = {"a{Appl:NoSuchField}b", "a{Todo:Subject}b"};
    for (const char *text : texts) {
        DialogAnswerer dialogs({mrOk});
        QString result = QStringLiteral("vorher");
        EXPECT_FALSE(ExpandMacroString(QString::fromUtf8(text), result)) << text;
        EXPECT_EQ(result, QStringLiteral("vorher"));
        EXPECT_TRUE(MacroStopped);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Interpreterfehler bei Makro-Variable ")));
        EXPECT_EQ(dialogs.requests().at(0).helpContext, 20201);
    }
}

QV_DB_TEST_ON_ALL_DRIVERS(MacroDataTest);

} // namespace
