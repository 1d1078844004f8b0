#pragma once
// Fixture of the data-aware bar items: a form with a manager on a test
// database of each driver, and the lookup table TYPES (ID, NAME, SORTKEY).
#include "bartestutil.h"
#include "tests/qstringprinter.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/tests/dbfixture.h"

#include <QStringList>
#include <ostream>

class BarDbTest : public DbTest, protected BarForm
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        create();
    }
    void TearDown() override
    {
        destroy();
        source.reset();
        table.reset();
        DbTest::TearDown();
    }

    // TYPES with the names in ID order (ID 1 ..).
    void createTypes(const QStringList &names)
    {
        db().execute(QStringList{"CREATE TABLE TYPES (ID INTEGER NOT NULL, NAME CHAR(40), SORTKEY INTEGER,",
                                 " PRIMARY KEY (ID))"});
        db().StartTransaction();
        for (int i = 0; i < names.size(); ++i)
            db().execute("INSERT INTO TYPES (ID, NAME, SORTKEY) VALUES (:ID, :NAME, :S)",
                         {{"ID", i + 1}, {"NAME", names[i]}, {"S", (i * 7) % 10}});
        db().Commit();
    }
    // The table TYPES opened by its key, with a data source.
    void openTypes()
    {
        table = std::make_unique<TTable>(&db());
        table->TableName = QStringLiteral("TYPES");
        table->IndexFieldNames = QStringLiteral("ID");
        table->Open();
        source = std::make_unique<TDataSource>(table.get());
    }

    std::unique_ptr<TTable> table;
    std::unique_ptr<TDataSource> source;
};
