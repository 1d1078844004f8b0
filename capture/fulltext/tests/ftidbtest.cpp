#include "ftidbtest.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "platform/runtime/textcodec.h"
#include <algorithm>

void FtiDbTest::SetUp()
{
    DbTest::SetUp();
    m_savedCommon = CurrCfg.CommonFilesPath;
    CurrCfg.CommonFilesPath = folder();
    ResetFtiTimingStats();
}

void FtiDbTest::TearDown()
{
    CurrCfg.CommonFilesPath = m_savedCommon;
    DbTest::TearDown();
}

void FtiDbTest::createIdentNo(const QString &nextIdCheck)
{
    db().execute(QStringLiteral("CREATE TABLE IDENTNO (IDNAME CHAR(20) NOT NULL, NEXTID INTEGER %1, PRIMARY KEY (IDNAME))")
                     .arg(nextIdCheck));
}

QString FtiDbTest::errorLog() const
{
    return ReadTextFile(folder() + QStringLiteral("Error.log"));
}

QStringList FtiDbTest::pairs()
{
    QStringList result;
    const QVariantList rows = column(QStringLiteral(
        "SELECT TRIM(W.WORD) || ':' || CAST(P.DOCID AS VARCHAR(10)) FROM FTIWID P JOIN FTIWORD W ON W.WORDID = P.WORDID"));
    for (const QVariant &v : rows)
        result << v.toString();
    std::sort(result.begin(), result.end());
    return result;
}

int FtiDbTest::wordId(const QString &word)
{
    const QVariantList ids = column(QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = '%1'").arg(word));
    return ids.isEmpty() ? 0 : ids.first().toInt();
}
