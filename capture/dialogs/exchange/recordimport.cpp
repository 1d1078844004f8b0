#include "capture/dialogs/exchange/recordimport.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/batchmove.h"
#include "platform/db/dberrors.h"
#include "platform/db/fieldtypes.h"
#include "platform/db/query.h"
#include "platform/db/sqlrewrite.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/sqltokenizer.h"
#include "platform/db/transaction.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

const QString tempIdField = QStringLiteral("QVTEMPDOCID");

} // namespace

std::unique_ptr<TDatabase> OpenTableFolder(TSession &session, const QString &folder, const char *alias)
{
    static int serial = 0;
    auto db = std::make_unique<TDatabase>(&session);
    db->DatabaseName = QLatin1String(alias) + QString::number(++serial);
    db->DriverName = QStringLiteral("STANDARD");
    db->LoginPrompt = false;
    db->Params = {QStringLiteral("PATH=") + folder};
    db->Open();
    return db;
}

TImportSource::TImportSource(TSession &session, const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Die Datei \"%1\" ist nicht vorhanden.").arg(fileName));
    m_table = bareTableName(info.fileName());
    // Another program's file: read, never written, and no other file of its
    // folder opened.
    static int serial = 0;
    m_database = std::make_unique<TDatabase>(&session);
    m_database->DatabaseName = QStringLiteral("QVP_ImportSource") + QString::number(++serial);
    m_database->DriverName = QStringLiteral("STANDARD");
    m_database->LoginPrompt = false;
    m_database->Params = {QStringLiteral("PATH=") + info.absoluteFilePath(), QStringLiteral("OPEN MODE=READ ONLY")};
    m_database->Open();
    if (!m_database->TableExists(m_table))
        throw EDBEngineError(DBIERR_NOSUCHTABLE,
                             QStringLiteral("Die Datei \"%1\" ist keine Tabelle einer Datenbank.").arg(fileName));
}

TImportSource::~TImportSource()
{
    if (m_database)
        m_database->Close();
}

QStringList TImportSource::FieldNames()
{
    QStringList names;
    for (const TFieldDef &d : m_database->fieldDefsOf(m_table))
        names << d.Name;
    return names;
}

int TImportSource::RecordCount()
{
    TSqlResult r = m_database->execute(QStringLiteral("SELECT COUNT(*) FROM ") + sqlQuoteName(m_table, TQuoteName::WhenNeeded),
                                       {}, false);
    return r.next() ? r.value(0).toInt() : 0;
}

bool IsOpenDocumentTable(TDModul &dm, const QString &fileName)
{
    TDatabase &doc = dm.DatabaseDoc;
    if (!doc.Connected() || doc.driverKind() != TDriverKind::Standard)
        return false;
    const QFileInfo file(fileName);
    if (bareTableName(file.fileName()).compare(QLatin1String("DOCUMENT"), Qt::CaseInsensitive) != 0)
        return false;
    const QString folder = QFileInfo(doc.folder()).canonicalFilePath();
    return (!folder.isEmpty() && file.canonicalPath() == folder)
        || IsSameFile(fileName, withSlash(doc.folder()) + QStringLiteral("DOCUMENT.DB"));
}

bool TRecordImport::Execute()
{
    First = 0;
    Read = Stored = m_reserved = 0;
    const auto logCount = onScopeExit([this] {
        writeErrorLogQuietly(QString::number(Stored) + QStringLiteral(" Datensätze aus \"") + SourceFile
                             + QStringLiteral("\" importiert"));
    });
    TImportSource source(m_dm.Session(), SourceFile);

    step(QStringLiteral("Erzeuge temp. Tabelle"));
    // A folder of its own: table files others left in the temporary folder
    // are never opened with it.
    const QString tempBase = withSlash(TempPath.isEmpty() ? QDir::tempPath() : TempPath);
    ForceDirectories(tempBase);
    QTemporaryDir tempDir(tempBase + QStringLiteral("qvimport-XXXXXX"));
    if (!tempDir.isValid())
        throw EDBEngineError(DBIERR_INVALIDDIR, QStringLiteral("Im Verzeichnis \"%1\" kann kein temporäres Verzeichnis angelegt "
                                                               "werden: %2").arg(tempBase, tempDir.errorString()));
    std::unique_ptr<TDatabase> temp = OpenTableFolder(m_dm.Session(), withSlash(tempDir.path()), "QVP_ImportTemp");
    QString tempTable = QStringLiteral("QvImpTemp");
    for (int i = 1; temp->TableExists(tempTable) || QFileInfo::exists(temp->tableFilePath(tempTable)); ++i)
        tempTable = QStringLiteral("QvImpTemp") + QString::number(i);
    const auto removeTemp = onScopeExit([&] {
        try {
            if (temp->InTransaction())
                temp->RollbackQuietly();
            if (temp->TableExists(tempTable))
                temp->DeleteTable(tempTable);
        } catch (const Exception &e) {
            writeErrorLogQuietly(e.message());
        }
        temp->Close();
    });
    {
        TBatchMove copy;
        copy.SourceDatabase = &source.Database();
        copy.Source = source.TableName();
        copy.DestinationDatabase = temp.get();
        copy.Destination = tempTable;
        copy.Mode = batCopy;
        copy.Execute();
        Read = copy.MovedCount + copy.KeyViolCount + copy.ProblemCount;
    }

    step(QStringLiteral("Füge ID-Datenfeld hinzu"));
    TFieldDef idDef;
    idDef.Name = tempIdField;
    idDef.DataType = ftInteger;
    temp->AddField(tempTable, idDef);

    step(QStringLiteral("Reserviere ID-Bereich in Dokument-Datenbank"));
    {
        TSqlResult count = temp->execute(QStringLiteral("SELECT COUNT(*) FROM ") + tempTable, {}, false);
        m_reserved = count.next() ? count.value(0).toInt() : 0;
    }
    if (m_reserved == 0)
        return true;
    First = m_dm.ReserveDocIdRange(m_reserved);
    if (First < 0) {
        First = 0;
        return false;
    }

    step(QStringLiteral("Erzeuge Dokument-Schlüssel (ID)"));
    {
        // In table order: the temporary table's rows as the copy wrote them;
        // rows without gaps between them are numbered in one statement.
        TTransactionScope numbering(*temp);
        qint64 low = 0, high = -1;
        {
            TSqlResult r = temp->execute(QStringLiteral("SELECT MIN(rowid), MAX(rowid) FROM ") + tempTable, {}, false);
            if (r.next()) {
                low = r.value(0).toInt64();
                high = r.value(1).toInt64();
            }
        }
        if (high - low + 1 == m_reserved) {
            temp->execute(QStringLiteral("UPDATE ") + tempTable + QStringLiteral(" SET ") + tempIdField
                              + QStringLiteral(" = rowid + :SHIFT"),
                          {{QStringLiteral("SHIFT"), QVariant(qint64(First) - low)}});
        } else {
            QList<qint64> rows;
            rows.reserve(m_reserved);
            {
                TSqlResult r = temp->execute(QStringLiteral("SELECT rowid FROM ") + tempTable + QStringLiteral(" ORDER BY rowid"),
                                             {}, false);
                while (r.next())
                    rows << r.value(0).toInt64();
            }
            TSqlStatement update(*temp, QStringLiteral("UPDATE ") + tempTable + QStringLiteral(" SET ") + tempIdField
                                            + QStringLiteral(" = ? WHERE rowid = ?"),
                                 false);
            qint32 id = First;
            for (qint64 row : rows) {
                update.bindValue(0, QVariant(id++));
                update.bindValue(1, QVariant(row));
                update.execute().finish();
            }
        }
        numbering.Commit();
    }

    appendWithProtocol(*temp, tempTable);

    step(QStringLiteral("Entferne temporäre Daten"));
    return true;
}

void TRecordImport::appendWithProtocol(TDatabase &temp, const QString &tempTable)
{
    TDatabase &doc = m_dm.DatabaseDoc;
    step(QStringLiteral("Importiere Datensätze in Dokument-Datenbank"));
    // The records and their protocol lines are stored together or not at all.
    // Their files are locked for writing first: the append reads the
    // document table before it writes there, and a transaction that has read
    // a file is refused at once (not after a wait) while another writer, the
    // index thread, holds it; each row would fail and none be imported.
    TTransactionScope transaction(doc, QStringList{QStringLiteral("DOCUMENT"), QStringLiteral("DOCPRTCL")});
    TBatchMove append;
    append.SourceDatabase = &temp;
    append.Source = tempTable;
    append.DestinationDatabase = &doc;
    append.Destination = QStringLiteral("DOCUMENT");
    append.Mode = batAppend;
    for (const QString &line : Mappings) {
        const QString destination = line.section(u'=', 0, 0).trimmed();
        if (destination.isEmpty() || destination.compare(QLatin1String("DOCID"), Qt::CaseInsensitive) == 0)
            continue;
        append.Mappings << line;
    }
    append.Mappings << QStringLiteral("DOCID=") + tempIdField;
    append.Execute();
    Stored = append.MovedCount;

    if (AdminCfg.Protocol && Stored > 0) {
        step(QStringLiteral("Erstelle Protokoll-Einträge"));
        // Lines for the rows stored: the reserved range holds no other documents.
        const QDateTime second = WholeSecondsOf(DateTimeToQt(Now()));
        const QVariant when = doc.driverKind() == TDriverKind::Standard
            ? QVariant(second.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
            : QVariant(second);
        doc.execute(QStringLiteral("INSERT INTO DOCPRTCL (DocID,CreateDate,UserName,Protocol) "
                                   "SELECT DOCID, :WHEN, :USERNAME, :TEXT FROM DOCUMENT WHERE DOCID >= :FIRST AND DOCID < :LAST"),
                    {{QStringLiteral("WHEN"), when},
                     {QStringLiteral("USERNAME"), QVariant(CurrentUserName)},
                     {QStringLiteral("TEXT"), QVariant(QStringLiteral("Datensatz importiert"))},
                     {QStringLiteral("FIRST"), QVariant(First)},
                     {QStringLiteral("LAST"), QVariant(qint64(First) + m_reserved)}});
    }
    transaction.Commit();
}

void TRecordImport::IndexImportedDocuments()
{
    if (Stored == 0)
        return;
    TQuery &q = m_dm.DokSQL;
    const QStringList before = q.SQL;
    const auto restore = onScopeExit([&] {
        q.Close();
        q.SQL = before;
    });
    q.Close();
    q.SQL = {QStringLiteral("SELECT * FROM DOCUMENT"), QStringLiteral("WHERE (DOCID>") + QString::number(First - 1)
                                                            + QStringLiteral(") AND (DOCID<") + QString::number(qint64(First) + m_reserved)
                                                            + u')'};
    q.Open();
    m_dm.IndexAllDocuments(true);
}
