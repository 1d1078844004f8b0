#include "ftidmtest.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "foundation/base/tablescripts.h"
#include "platform/runtime/textcodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>

void FtiDModulTest::SetUp()
{
    DbTest::SetUp();
    m_savedCommon = CurrCfg.CommonFilesPath;
    CurrCfg.CommonFilesPath = folder();
    CurrCfg.FtiCreateMode = 1;
    CurrCfg.FtiUseIndexer = false;
    FtiCfg = TFtiCfgRec();
    SetWordChars(FtiCfg.IgnoreDigits);
    FreeFtiLists();
    ResetFtiTimingStats();
    CreateFtiUpdateQueue();

    QStringList lines;
    BuildDocumentTableSql(lines, db(), QStringLiteral("DOCUMENT"));
    db().execute(lines);
    db().execute(QStringLiteral("CREATE TABLE IDENTNO (IDNAME CHAR(50) NOT NULL, NEXTID INTEGER, PRIMARY KEY (IDNAME))"));
    CreateFtiTables(db());
    m_dm.emplace(db());
    dm().DatabaseDoc.Open();
}

void FtiDModulTest::TearDown()
{
    FtiThreadEndingHook = {};
    waitForThreadEnd();
    m_dm.reset();
    FreeFtiUpdateQueue();
    FreeFtiLists();
    CurrCfg.CommonFilesPath = m_savedCommon;
    CurrCfg.FtiCreateMode = 0;
    DbTest::TearDown();
}

void FtiDModulTest::addDocument(int docId, const QStringList &values)
{
    QStringList names{QStringLiteral("DOCID")};
    QStringList literals{QString::number(docId)};
    for (const QString &pair : values) {
        const qsizetype eq = pair.indexOf(u'=');
        names << pair.left(eq);
        literals << u'\'' + pair.mid(eq + 1).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (%1) VALUES (%2)").arg(names.join(u','), literals.join(u',')));
}

void FtiDModulTest::openDocuments()
{
    dm().DokSQL.Close();
    dm().DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID")};
    dm().DokSQL.Open();
}

QStringList FtiDModulTest::pairs()
{
    QStringList result;
    const QVariantList rows = column(QStringLiteral(
        "SELECT TRIM(W.WORD) || ':' || CAST(P.DOCID AS VARCHAR(10)) FROM FTIWID P JOIN FTIWORD W ON W.WORDID = P.WORDID"));
    QString folderList = QStringLiteral(".");
    ExtractWords(folder(), folderList);
    const QStringList folderWords = WordListWords(folderList);
    for (const QVariant &v : rows)
        if (!folderWords.contains(v.toString().section(u':', 0, 0)))
            result << v.toString();
    std::sort(result.begin(), result.end());
    return result;
}

QString FtiDModulTest::errorLog() const
{
    return QFile::exists(folder() + QStringLiteral("Error.log")) ? ReadTextFile(folder() + QStringLiteral("Error.log"))
                                                                 : QString();
}

void FtiDModulTest::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(folder() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

bool FtiDModulTest::waitForThreadEnd()
{
    QDeadlineTimer deadline(30000);
    while (IsFtiThreadRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !IsFtiThreadRunning();
}

void FtiDModulTest::holdQueue()
{
    FtiUpdateQueue->Lock();
    FtiUpdateQueue->Processing = true;
    FtiUpdateQueue->Unlock();
}

QStringList FtiDModulTest::takeQueue()
{
    QStringList items;
    FtiUpdateQueue->Lock();
    while (auto item = FtiUpdateQueue->TakeFirst())
        items << QStringLiteral("%1:%2:%3").arg(item->Operation).arg(item->DocId).arg(item->Word);
    FtiUpdateQueue->Processing = false;
    FtiUpdateQueue->Unlock();
    return items;
}
