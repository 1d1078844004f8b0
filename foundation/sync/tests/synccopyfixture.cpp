#include "synccopyfixture.h"

#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/sidetables.h"
#include "platform/db/session.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/shell/fileops.h"

#include <QDir>
#include <QFile>

void SyncRunTest::SetUp()
{
    DocRecordTest::SetUp();
    CurrCfg.DocDbPath = folder();
    CurrCfg.DocDbFile = folder() + QStringLiteral("Archiv.qvp");
    AdminCfg.DocUpdateEditDate = false;
    m_copySession = std::make_unique<TSession>();
}

void SyncRunTest::TearDown()
{
    DocRecordTest::TearDown();
    m_copySession.reset();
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
    QDir().mkpath(copyFolder());
    auto copy = openCopy();
    QStringList lines;
    BuildDocumentTableSql(lines, *copy, QStringLiteral("DOCUMENT"));
    copy->execute(lines, {}, false);
    copy->AddField(QStringLiteral("DOCUMENT"), TFieldDef{QStringLiteral("SYNCDOCID"), ftInteger, 0, false});
    CreateToDoTable(*copy);
    CreateDocBlobsTable(*copy);
    CreateFtiTables(*copy);
    CreateIdentTable(*copy);
    const QStringList copyColumns = [&] {
        QStringList names;
        for (const TFieldDef &d : copy->fieldDefsOf(QStringLiteral("DOCUMENT")))
            names << d.Name.toUpper();
        return names;
    }();

    TQuery &docs = (*dm)->DokSQL;
    docs.First();
    while (!docs.Eof()) {
        QStringList columns, marks;
        TSqlParams params;
        for (int i = 0; i < docs.FieldCount(); ++i) {
            const TField *f = docs.Fields(i);
            const QString name = f->FieldName().toUpper();
            if (!copyColumns.contains(name) || f->IsNull())
                continue;
            QVariant value = f->Value().toQVariant();
            if (name == QLatin1String("FILENAME") && f->AsString().startsWith(u'/') && FileExists(f->AsString())) {
                const QString target = copyDocFolder() + f->AsString();
                shell::makePath(ExtractFilePath(target));
                shell::copyFile(f->AsString(), target, true);
                value = target;
            }
            columns << name;
            marks << u':' + name;
            params.append({name, value});
        }
        columns << QStringLiteral("SYNCDOCID");
        marks << QStringLiteral(":SYNCDOCID");
        params.append({QStringLiteral("SYNCDOCID"), docs.FieldByName(QStringLiteral("DOCID"))->AsInteger()});
        copy->execute(QStringLiteral("INSERT INTO DOCUMENT (%1) VALUES (%2)").arg(columns.join(u','), marks.join(u',')), params);
        docs.Next();
    }
    TSqlResult tasks = (*dm)->DatabaseDoc.execute(QStringLiteral("SELECT DOCID, TODOID, TODONAME, CREATORNAME, USERNAME FROM TODO"));
    while (tasks.next())
        addTask(*copy, tasks.value(0).toInt(), tasks.value(1).toInt(), tasks.value(3).toString().trimmed(),
                tasks.value(2).toString().trimmed(), tasks.value(4).toString().trimmed());
    RepairIdentTable(*copy);
    QDir().mkpath(copyDocFolder());
    copy->Close();

    TMemIniFile ini(accessFile());
    ini.WriteString(QStringLiteral("DocDB"), QStringLiteral("Path"), copyFolder());
    ini.WriteString(QStringLiteral("DocDB"), QStringLiteral("DriverName"), QStringLiteral("STANDARD"));
    ini.WriteString(QStringLiteral("DocDB_Params"), QStringLiteral("PATH"), copyFolder());
    ini.UpdateFile();
    WriteSyncSourceToAccessFile(accessFile(), CurrCfg.DocDbFile);
}
