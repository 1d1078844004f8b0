#include "synccopyfixture.h"

#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dialogs/sync/synccopy.h"
#include "platform/db/session.h"
#include "platform/runtime/paths.h"

#include <QDir>
#include <QFile>

void SyncRunTest::SetUp()
{
    DocRecordTest::SetUp();
    CurrCfg.DocDbPath = folder();
    CurrCfg.DocDbFile = folder() + QStringLiteral("Archiv.qvp");
    AdminCfg.DocUpdateEditDate = false;
    m_copySession = std::make_unique<TSession>();
    // The shipped layout that the copy takes along.
    m_savedShare = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
}

void SyncRunTest::TearDown()
{
    DocRecordTest::TearDown();
    m_copySession.reset();
    m_savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", m_savedShare);
}

std::unique_ptr<TDatabase> SyncRunTest::openCopy()
{
    auto d = std::make_unique<TDatabase>(m_copySession.get());
    SetParadoxParams(*d, copyFolder());
    d->Open();
    return d;
}

QVariantList SyncRunTest::copyColumn(const QString &sql)
{
    auto d = openCopy();
    QVariantList values;
    TSqlResult r = d->execute(sql);
    while (r.next())
        values << (r.value(0).isEmptyOrNull() ? QVariant() : QVariant(r.value(0).toString().trimmed()));
    return values;
}

QString SyncRunTest::writeFile(const QString &fileName, const QByteArray &content, const QDateTime &modified)
{
    QDir().mkpath(ExtractFilePath(fileName));
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << fileName.toStdString();
    f.close();
    if (modified.isValid() && f.open(QIODevice::ReadWrite)) {
        f.setFileTime(modified, QFileDevice::FileModificationTime);
        f.close();
    }
    return fileName;
}

QByteArray SyncRunTest::readFile(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

int SyncRunTest::postWithFile(const QString &name, const QString &fileName)
{
    TQuery &q = (*dm)->DokSQL;
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(name);
    q.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Brief"));
    q.FieldByName(QStringLiteral("FILENAME"))->setAsString(fileName);
    q.Post();
    return (*dm)->NewDocId;
}

void SyncRunTest::addTask(TDatabase &d, int docId, int todoId, const QString &creator, const QString &name, const QString &user)
{
    d.execute(QStringLiteral("INSERT INTO TODO (DOCID, TODOID, TODONAME, CREATORNAME, USERNAME) VALUES (:D, :T, :N, :C, :U)"),
              {{QStringLiteral("D"), docId}, {QStringLiteral("T"), todoId}, {QStringLiteral("N"), name},
               {QStringLiteral("C"), creator}, {QStringLiteral("U"), user.isEmpty() ? creator : user}});
}

void SyncRunTest::makeSyncCopy()
{
    // As the new-database wizard makes it: the current search copied into an
    // embedded database in the copy's folder, then the access file with the
    // copy's origin, put in place whole.
    QDir().mkpath(copyFolder());
    auto copy = std::make_unique<TDatabase>(m_copySession.get());
    SetParadoxParams(*copy, copyFolder());
    copy->Open();
    TSyncCopyOptions options;
    options.WriteAccessFile = [&] {
        WriteSyncCopyAccessFile(accessFile(), [&](const QString &draft) {
            (*dm)->WriteAccessFile(draft, QStringLiteral("Laptop"), copy.get(), nullptr);
            WriteSyncSourceToAccessFile(draft, CurrCfg.DocDbFile);
        });
        return true;
    };
    TSyncCopyReport report;
    CreateSyncDatabase(**dm, *copy, copyFolder(), accessFile(), options, &report);
    copy->Close();
    ASSERT_FALSE(report.RowsFailed);
    ASSERT_FALSE(report.Cancelled);
    ASSERT_EQ(report.NotWritten, 0);
    ASSERT_TRUE(FileExists(accessFile()));
}

int SyncRunTest::childDuration(const QByteArray &output)
{
    const qsizetype at = output.indexOf("Dauer: ");
    if (at < 0)
        return -1;
    const qsizetype end = output.indexOf(" ms", at);
    bool ok = false;
    const int ms = output.mid(at + 7, end - at - 7).toInt(&ok);
    return ok ? ms : -1;
}
