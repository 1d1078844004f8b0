// The document table's FTIUPDATE column added on every driver: the column
// exists and takes a date, the description file and the module's
// descriptions know it, DokSQL keeps its SQL text, the other rows stay.
#include "dmodultest.h"
#include "foundation/base/config.h"
#include "foundation/base/qvdbfields.h"
#include "platform/db/field.h"

#include <optional>

namespace {

class DModulFtiField : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        m_savedDocPath = CurrCfg.DocDbPath;
        CurrCfg.DocDbPath = folder();
        db().execute(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER NOT NULL, NAME VARCHAR(40), PRIMARY KEY (DOCID))"));
        db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (7, 'Brief')"));
        m_dm.emplace(db());
        dm().QvDBFields = std::make_unique<TQvDBFields>();
        dm().DatabaseDoc.Open();
    }
    void TearDown() override
    {
        m_dm.reset();
        CurrCfg.DocDbPath = m_savedDocPath;
        DbTest::TearDown();
    }
    TDModul &dm() { return **m_dm; }

private:
    std::optional<TestDModul> m_dm;
    QString m_savedDocPath;
};
QV_DB_TEST_WITH_POSTGRES(DModulFtiField);

TEST_P(DModulFtiField, AddsTheColumnWithItsDescriptionAndKeepsTheQuery)
{
    const QString sql = QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID");
    dm().DokSQL.SQL = QStringList{sql};
    dm().DokSQL.Open();
    ASSERT_EQ(dm().DokSQL.FindField(QStringLiteral("FTIUPDATE")), nullptr);

    ASSERT_TRUE(dm().AddFtiUpdateField());

    EXPECT_FALSE(dm().DokSQL.Active());
    EXPECT_EQ(dm().DokSQL.SQL, QStringList{sql});
    dm().DokSQL.Open();
    TField *field = dm().DokSQL.FindField(QStringLiteral("FTIUPDATE"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString().trimmed(), QStringLiteral("Brief"));
    EXPECT_EQ(field->DataType(), ftDateTime);
    EXPECT_TRUE(field->IsNull());

    TQvDBFields fromFile;
    ASSERT_TRUE(fromFile.LoadFromFile(folder() + QStringLiteral("document.fld")));
    const TQvDBField *described = fromFile.GetDBField(QStringLiteral("FTIUPDATE"));
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(fromFile.GetFieldCaption(QStringLiteral("FTIUPDATE")), QStringLiteral("letzte Indexierung"));
    EXPECT_EQ(described->EditStyle, 10);
    EXPECT_EQ(described->DBEditTabSh, 6);
    EXPECT_FALSE(described->Visible);
    ASSERT_NE(dm().QvDBFields, nullptr);
    EXPECT_NE(dm().QvDBFields->GetDBField(QStringLiteral("FTIUPDATE")), nullptr);
}

TEST_P(DModulFtiField, ATableThatHasTheColumnRaisesAndKeepsTheQueryText)
{
    ASSERT_TRUE(dm().AddFtiUpdateField());
    dm().DokSQL.SQL = QStringList{QStringLiteral("SELECT DOCID FROM DOCUMENT")};
    EXPECT_ANY_THROW(dm().AddFtiUpdateField());
    EXPECT_EQ(dm().DokSQL.SQL, QStringList{QStringLiteral("SELECT DOCID FROM DOCUMENT")});
}

} // namespace
