#pragma once
// A document database with the counter table and the full-text tables, and a
// common files folder of its own (so the error log can be read), on each driver.
#include "platform/db/tests/dbfixture.h"
#include <QString>

class FtiDbTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The counter table; checkSql is appended to its NEXTID column.
    void createIdentNo(const QString &nextIdCheck = {});
    QString errorLog() const;
    // "word:docid" of every pair, sorted.
    QStringList pairs();
    int wordId(const QString &word);

private:
    QString m_savedCommon;
};
