#pragma once
// The table of a few names, three of them beginning with "Mü", that the
// tests of incremental searches type into; indexed by the name.
#include "datasettestutil.h"
#include "platform/db/query.h"

#include <memory>

class NamesTableTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute(QStringList{"CREATE TABLE NAMES (ID INTEGER NOT NULL, NAME CHAR(40), PRIMARY KEY (ID))"});
        db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
        const QStringList names = {QString::fromUtf8("Müller"), QString::fromUtf8("Münster"),
                                   QString::fromUtf8("Mühle"), QStringLiteral("Abel"), QStringLiteral("Zorn")};
        for (int i = 0; i < names.size(); ++i)
            db().execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (%1, '%2')").arg(i + 1).arg(names[i]));
    }

    // The names ordered by name, open.
    std::unique_ptr<TQuery> openNames()
    {
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY NAME");
        q->Open();
        return q;
    }
};
