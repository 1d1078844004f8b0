// The synchronisation run (see syncrun.h).
#include "foundation/dialogs/sync/syncrun.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/sqltokenizer.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/fileops.h"

#include <QDateTime>
#include <QFileInfo>
#include <memory>

namespace {

const QString SyncDocIdName = QStringLiteral("SYNCDOCID");
const QString SyncKeyName = QStringLiteral("DOCID");

// Values as compared: null and empty text are alike, trailing blanks of a
// fixed-width column do not count.
QString syncComparable(const Variant &v)
{
    if (v.isEmptyOrNull())
        return QString();
    QString s = v.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
    return s;
}

bool syncSameValue(const Variant &a, const Variant &b)
{
    return syncComparable(a) == syncComparable(b);
}

// A date as a day count in milliseconds: a date, a day count, or a text as
// the embedded tables may hold it ("2026-12-14 17:32:00"); false for anything else.
bool syncMilliseconds(const Variant &v, qint64 &ms)
{
    if (v.type() == VarType::String) {
        const QString text = v.toString().trimmed();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        if (!dt.isValid())
            return false;
        ms = qRound64(DateTimeFromQt(dt) * 86400000.0);
        return true;
    }
    try {
        ms = qRound64(v.toDouble() * 86400000.0);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// A column of a record against the value read from the other table: dates
// and times compare as points in time (the dataset holds a date, a
// statement's result the day count or a text), to the millisecond.
// The other table's value as the field takes it: a date held as a text becomes a date.
Variant syncValueFor(const TField &field, const Variant &other)
{
    const TFieldType type = field.DataType();
    qint64 ms = 0;
    if ((type == ftDate || type == ftTime || type == ftDateTime) && other.type() == VarType::String && syncMilliseconds(other, ms))
        return Variant::fromDate(double(ms) / 86400000.0);
    return other;
}

bool syncSameFieldValue(const TField &field, const Variant &other)
{
    const TFieldType type = field.DataType();
    if (type == ftDate || type == ftTime || type == ftDateTime) {
        const Variant mine = field.Value();
        if (mine.isEmptyOrNull() || other.isEmptyOrNull())
            return mine.isEmptyOrNull() == other.isEmptyOrNull();
        qint64 a = 0, b = 0;
        if (syncMilliseconds(mine, a) && syncMilliseconds(other, b))
            return a == b;
    }
    return syncSameValue(field.Value(), other);
}

// Columns of a record that count as its data.
bool syncComparedColumn(const QString &upperName, bool compareEditDate)
{
    static const QStringList skipped = {QStringLiteral("DOCID"),    QStringLiteral("FILENAME"),
                                        QStringLiteral("SYNCDOCID"), QStringLiteral("FTIUPDATE"),
                                        QStringLiteral("TODOID")};
    if (skipped.contains(upperName))
        return false;
    return compareEditDate || upperName != QLatin1String("EDITDATE");
}

// The rows of a statement as upper-case name -> value, each value read as
// its column's type.
QList<TSyncRowValues> syncReadRows(TDatabase &db, const QString &sql, const TSqlParams &params = {})
{
    QList<TSyncRowValues> rows;
    TSqlResult r = db.execute(sql, params);
    const TFieldDefs defs = r.fieldDefs();
    while (r.next()) {
        TSyncRowValues row;
        for (int i = 0; i < defs.size(); ++i)
            row.insert(defs.at(i).Name.toUpper(), TDatabase::readValue(r.value(i), defs.at(i).DataType));
        rows.append(std::move(row));
    }
    return rows;
}

QStringList syncColumnsOf(TDatabase &db, const QString &table)
{
    QStringList names;
    for (const TFieldDef &d : db.fieldDefsOf(table))
        if (d.DataType != ftAutoInc)
            names << d.Name.toUpper();
    return names;
}

QString syncInsertSql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral(":P%1").arg(i);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u','));
}

TSqlParams syncParams(const QStringList &columns, const std::function<Variant(const QString &)> &valueOf)
{
    TSqlParams params;
    params.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        params.append({QStringLiteral("P%1").arg(i), valueOf(columns.at(i)).toQVariant()});
    return params;
}

bool isAbsoluteFileName(const QString &fileName)
{
    return fileName.startsWith(u'/');
}

} // namespace

TSyncRun::TSyncRun(TDModul &dm, TDatabase &syncDb, const QString &accessFile, const QString &syncDocFolder,
                   const TSyncOptions &options)
    : m_dm(dm), m_sync(syncDb), m_accessFile(accessFile), m_syncDocFolder(syncDocFolder), m_options(options)
{
}

TSyncRun::~TSyncRun() = default;

qint64 TSyncRun::FileStamp(const QString &fileName)
{
    if (fileName.isEmpty())
        return -1;
    const QFileInfo info(fileName);
    if (!info.isFile())
        return -1;
    return info.lastModified().toMSecsSinceEpoch() / 2000;
}

QString TSyncRun::SyncFileNameOf(const QString &syncDocFolder, const QString &fileName)
{
    if (!isAbsoluteFileName(fileName))
        return QString();
    QString folder = syncDocFolder;
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder + fileName;
}

void TSyncRun::log(const QString &line)
{
    if (OnLog)
        OnLog(line);
}

void TSyncRun::status(const QString &text)
{
    if (OnStatus)
        OnStatus(text);
}

void TSyncRun::step()
{
    if (OnStep)
        OnStep();
}

void TSyncRun::failed(int docId, const QString &text)
{
    if (docId > 0 && !m_failed.contains(docId))
        m_failed.append(docId);
    log(QStringLiteral("Fehler: ") + text + QStringLiteral(", Datensatz ") + QString::number(docId));
}

int TSyncRun::CountNewSyncRecords()
{
    TSqlResult r = m_sync.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE SYNCDOCID IS NULL OR SYNCDOCID < 1"));
    return r.next() ? r.value(0).toInt() : 0;
}

bool TSyncRun::readSyncRecord(int openDocId, TSyncRowValues &row)
{
    // Minus the key: a record of the copy whose taking over a stopped run
    // left after storing it here. Its pairing is finished now.
    if (!m_pairQuery)
        m_pairQuery = std::make_unique<TSqlStatement>(
            m_sync, QStringLiteral("SELECT * FROM DOCUMENT WHERE SYNCDOCID = :ID OR SYNCDOCID = :MARK ORDER BY SYNCDOCID DESC"));
    m_pairQuery->bindValue(QStringLiteral("ID"), openDocId);
    m_pairQuery->bindValue(QStringLiteral("MARK"), -openDocId);
    {
        TSqlResult r = m_pairQuery->execute();
        if (!r.next())
            return false;
        if (m_pairColumns.isEmpty()) {
            for (const TFieldDef &d : r.fieldDefs()) {
                m_pairColumns << d.Name.toUpper();
                m_pairTypes << int(d.DataType);
            }
        }
        row.clear();
        for (int i = 0; i < m_pairColumns.size(); ++i)
            row.insert(m_pairColumns.at(i), TDatabase::readValue(r.value(i), TFieldType(m_pairTypes.at(i))));
        r.finish();
    }
    if (row.value(SyncDocIdName).toInt() < 0) {
        // As the taking over ends: the copy takes the record as stored here
        // (DokSQL stands on it), whatever the priorities say.
        TQuery &docs = m_dm.DokSQL;
        const QStringList columns = m_comparedDoc + QStringList{SyncDocIdName};
        updateSyncRow(QStringLiteral("DOCUMENT"), QStringLiteral("DOCID=:K_DOCID"),
                      {{QStringLiteral("K_DOCID"), row.value(QStringLiteral("DOCID"))}}, columns,
                      [&](const QString &c) { return c == SyncDocIdName ? Variant(openDocId) : docs.FieldByName(c)->Value(); });
        for (const QString &c : std::as_const(m_comparedDoc))
            row.insert(c, docs.FieldByName(c)->Value());
        row.insert(SyncDocIdName, openDocId);
        log(QStringLiteral("neuen Datensatz ") + QString::number(openDocId) + QStringLiteral(" in geöffnete Datenbank kopiert"));
    }
    return true;
}

void TSyncRun::findUnchangedPairs()
{
    m_unchanged.clear();
    TDatabase &open = m_dm.DatabaseDoc;
    if (open.driverKind() != TDriverKind::Standard || m_sync.driverKind() != TDriverKind::Standard || m_sync.InTransaction())
        return;
    // Alike as the pairs are compared: the same stored value, or nothing on
    // both sides (null or empty). Whatever else is alike when compared (blanks
    // at the end, a date in other words) is left to the comparison of the pair.
    const QStringList openColumns = syncColumnsOf(open, QStringLiteral("DOCUMENT"));
    QStringList alike;
    for (const QString &c : std::as_const(m_comparedDoc)) {
        if (!openColumns.contains(c))
            return;   // a column of the search that the table does not have
        alike << QStringLiteral("(C.%1 IS O.%1 OR (COALESCE(C.%1, '') = '' AND COALESCE(O.%1, '') = ''))").arg(sqlQuoteName(c));
    }
    const QString schema = QStringLiteral("QVSYNCOPEN");
    m_sync.execute(QStringLiteral("ATTACH DATABASE :F AS ") + schema, {{QStringLiteral("F"), open.tableFilePath(QStringLiteral("DOCUMENT"))}});
    const auto detach = onScopeExit([&] {
        try {
            m_sync.execute(QStringLiteral("DETACH DATABASE ") + schema);
        } catch (const Exception &) {
            // Let go with the connection at the latest.
        }
    });
    // A document that has a second record in the copy (a mark of a stopped
    // taking over) is paired the long way.
    TSqlResult r = m_sync.execute(
        QStringLiteral("SELECT O.DOCID, C.DOCID, C.FILENAME FROM DOCUMENT C JOIN %1.DOCUMENT O ON O.DOCID = C.SYNCDOCID "
                       "WHERE NOT EXISTS (SELECT 1 FROM DOCUMENT C2 WHERE C2.SYNCDOCID IN (O.DOCID, -O.DOCID) AND C2.DOCID <> C.DOCID)")
                .arg(schema)
            + (alike.isEmpty() ? QString() : QStringLiteral(" AND ") + alike.join(QStringLiteral(" AND "))));
    while (r.next())
        m_unchanged.insert(r.value(0).toInt(), TUnchangedPair{r.value(1).toInt(), r.value(2).toString()});
}

void TSyncRun::insertSyncRow(const QString &table, const TSyncRowValues &values)
{
    const QStringList columns = values.keys();
    m_sync.execute(syncInsertSql(table, columns), syncParams(columns, [&](const QString &c) { return values.value(c); }));
}

void TSyncRun::updateSyncRow(const QString &table, const QString &where, const TSyncRowValues &keys,
                             const QStringList &columns, const std::function<Variant(const QString &)> &valueOf)
{
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i)
        sets << columns.at(i) + QStringLiteral("=:P%1").arg(i);
    TSqlParams params = syncParams(columns, valueOf);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        params.append({it.key(), it.value().toQVariant()});
    m_sync.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(u','), where), params);
}

// ---------------------------------------------------------------------------
// The run

void TSyncRun::SynchronizeDocuments()
{
    TQuery &docs = m_dm.DokSQL;
    m_syncDocColumns = syncColumnsOf(m_sync, QStringLiteral("DOCUMENT"));
    m_comparedDoc.clear();
    for (int i = 0; i < docs.FieldCount(); ++i) {
        const TField *f = docs.Fields(i);
        const QString name = f->FieldName().toUpper();
        if (f->DataType() != ftAutoInc && m_syncDocColumns.contains(name)
            && syncComparedColumn(name, m_options.CompareEditDate))
            m_comparedDoc << name;
    }

    m_pairQuery.reset();
    m_pairColumns.clear();
    m_pairTypes.clear();
    m_comparedFields.clear();
    for (const QString &c : std::as_const(m_comparedDoc))
        m_comparedFields << docs.FieldByName(c);
    const auto docIdsOf = [](TDatabase &d, const QString &table, QSet<qint64> &ids) {
        ids.clear();
        TSqlResult r = d.execute(QStringLiteral("SELECT DISTINCT DOCID FROM ") + table);
        while (r.next())
            ids.insert(r.value(0).toInt64());
    };
    m_openBlobIds.clear();
    m_syncBlobIds.clear();
    if (m_options.SyncBlobs) {
        docIdsOf(m_dm.DatabaseDoc, QStringLiteral("DOCBLOBS"), m_openBlobIds);
        docIdsOf(m_sync, QStringLiteral("DOCBLOBS"), m_syncBlobIds);
    }
    m_openTaskIds.clear();
    m_syncTaskIds.clear();
    if (m_options.SyncTodos) {
        docIdsOf(m_dm.DatabaseDoc, QStringLiteral("TODO"), m_openTaskIds);
        docIdsOf(m_sync, QStringLiteral("TODO"), m_syncTaskIds);
    }
    findUnchangedPairs();

    status(QStringLiteral("Synchronisiere Dokument unabhängige Tätigkeiten..."));
    if (m_options.SyncTodos)
        syncTasks(0, 0);
    step();
    step();

    // The records of the current search.
    const int count = docs.Active() ? docs.RecordCount() : 0;
    int n = 0;
    // The key and file name of the search's records, looked up once (the
    // fields stay while the search is open, as m_comparedFields).
    TField *const keyField = docs.Active() ? docs.FieldByName(SyncKeyName) : nullptr;
    TField *const fileField = docs.Active() ? docs.FieldByName(QStringLiteral("FILENAME")) : nullptr;
    if (docs.Active())
        docs.First();
    while (docs.Active() && !docs.Eof() && !m_cancelled) {
        ++n;
        if (OnStatus)
            status(QStringLiteral("Datensatz ") + QString::number(n) + QStringLiteral(" von ") + QString::number(count)
                   + QStringLiteral(" der Quelldatenbank"));
        const int docId = keyField->AsInteger();
        try {
            TSyncRowValues syncRow;
            int syncDocId = 0;
            QString syncFile;
            const auto unchanged = m_unchanged.constFind(docId);
            bool paired = unchanged != m_unchanged.cend();
            if (paired) {
                // Record data alike: the blob row, file and tasks as for any pair.
                syncDocId = unchanged->SyncDocId;
                syncFile = unchanged->FileName;
            } else if ((paired = readSyncRecord(docId, syncRow))) {
                syncDocId = syncRow.value(QStringLiteral("DOCID")).toInt();
                syncFile = syncRow.value(QStringLiteral("FILENAME")).toString();
                syncPairRecord(syncRow);
                if (keyField->AsInteger() != docId)
                    docs.Locate(SyncKeyName, Variant(docId));
            }
            if (paired) {
                if (m_options.SyncBlobs)
                    syncBlob(docId, syncDocId, m_options.DataPriority == 0,
                             m_options.DataPriority == 0 ? QStringLiteral(" in Synchrondatenbank aktualisiert")
                                                         : QStringLiteral(" in geöffneter Datenbank aktualisiert"));
                try {
                    syncPairFile(fileField->AsString(), syncFile);
                } catch (const Exception &e) {
                    failed(docId, QStringLiteral("Datei konnte nicht synchronisiert werden: ") + e.message());
                }
            } else {
                copyNewToSync();
                if (readSyncRecord(docId, syncRow))
                    syncDocId = syncRow.value(QStringLiteral("DOCID")).toInt();
            }
            if (m_options.SyncTodos && syncDocId > 0 && (m_openTaskIds.contains(docId) || m_syncTaskIds.contains(syncDocId)))
                syncTasks(docId, syncDocId);
        } catch (const Exception &e) {
            if (docs.State() == dsEdit || docs.State() == dsInsert)
                docs.Cancel();
            failed(docId, e.message());
        }
        step();
        if (OnIdle)
            OnIdle();
        if (docs.Active() && keyField->AsInteger() != docId)
            docs.Locate(SyncKeyName, Variant(docId));
        docs.Next();
    }
    if (m_cancelled)
        return;

    status(QStringLiteral("Alle Daten der Quelldatenbank abfragen..."));
    docs.Close();
    docs.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    docs.Open();
    step();
    step();
    status(QStringLiteral("Neue Daten der Synchrondatenbank abfragen..."));
    const QList<TSyncRowValues> news =
        syncReadRows(m_sync, QStringLiteral("SELECT * FROM DOCUMENT WHERE SYNCDOCID IS NULL OR SYNCDOCID < 1"));
    step();
    step();
    n = 0;
    for (const TSyncRowValues &row : news) {
        ++n;
        status(QStringLiteral("Neuer Datensatz ") + QString::number(n) + QStringLiteral(" von ")
               + QString::number(news.size()) + QStringLiteral(" der Synchrondatenbank"));
        takeOverFromSync(row);
        if (OnIdle)
            OnIdle();
        step();
        if (m_cancelled)
            break;
    }
}

// ---------------------------------------------------------------------------
// Pairs

bool TSyncRun::changedOnBothSides(const TSyncRowValues &syncRow) const
{
    // Known only by the records' change dates against the last run's moment.
    if (m_options.LastRun <= 0)
        return false;
    const TField *openEdit = m_dm.DokSQL.FindField(QStringLiteral("EDITDATE"));
    qint64 lastRun = 0, openMs = 0, syncMs = 0;
    return openEdit && syncMilliseconds(Variant::fromDate(m_options.LastRun), lastRun)
        && syncMilliseconds(openEdit->Value(), openMs) && syncMilliseconds(syncRow.value(QStringLiteral("EDITDATE")), syncMs)
        && openMs > lastRun && syncMs > lastRun;
}

void TSyncRun::syncPairRecord(TSyncRowValues &syncRow)
{
    TQuery &docs = m_dm.DokSQL;
    const int docId = docs.FieldByName(SyncKeyName)->AsInteger();
    // Each differing column with both values: what is overwritten stays in the log.
    QStringList differences;
    for (int i = 0; i < m_comparedDoc.size(); ++i) {
        const QString &column = m_comparedDoc.at(i);
        if (syncSameFieldValue(*m_comparedFields.at(i), syncRow.value(column)))
            continue;
        const QString syncText = syncValueFor(*m_comparedFields.at(i), syncRow.value(column)).toString();
        differences << QStringLiteral("  %1: geöffnete Datenbank \"%2\", Synchrondatenbank \"%3\"")
                           .arg(column, m_comparedFields.at(i)->AsString(), syncText);
    }
    if (differences.isEmpty())
        return;
    bool fromOpen = m_options.DataPriority == 0;
    if (changedOnBothSides(syncRow)) {
        // Changed in both databases since the last run: the priority (or the
        // user, where files are asked for) decides, and the run keeps both values.
        if (m_options.FilePriority == 0 && OnAskRecord) {
            switch (OnAskRecord(docId, differences)) {
            case sfcOpened: fromOpen = true; break;
            case sfcSync: fromOpen = false; break;
            default:
                m_conflicts << QStringLiteral("Datensatz %1 in beiden Datenbanken geändert, nicht abgeglichen:").arg(docId)
                            << differences;
                log(m_conflicts.constLast());
                return;
            }
        }
        const QString kept = fromOpen ? QStringLiteral("Werte der geöffneten Datenbank übernommen")
                                      : QStringLiteral("Werte der Synchrondatenbank übernommen");
        m_conflicts << QStringLiteral("Datensatz %1 in beiden Datenbanken geändert, %2:").arg(docId).arg(kept) << differences;
        log(QStringLiteral("Konflikt: Datensatz %1 wurde in beiden Datenbanken geändert (%2)").arg(docId).arg(kept));
    }
    try {
        if (fromOpen) {
            updateSyncRow(QStringLiteral("DOCUMENT"), QStringLiteral("DOCID=:K_DOCID"),
                          {{QStringLiteral("K_DOCID"), syncRow.value(QStringLiteral("DOCID"))}}, m_comparedDoc,
                          [&](const QString &c) { return docs.FieldByName(c)->Value(); });
            for (const QString &c : std::as_const(m_comparedDoc))
                syncRow.insert(c, docs.FieldByName(c)->Value());
            log(QStringLiteral("Datensatz ") + QString::number(docId) + QStringLiteral(" in Synchrondatenbank aktualisiert"));
        } else {
            docs.Edit();
            for (const QString &c : std::as_const(m_comparedDoc))
                docs.FieldByName(c)->setValue(syncValueFor(*docs.FieldByName(c), syncRow.value(c)));
            docs.Post();
            log(QStringLiteral("Datensatz ") + QString::number(docId) + QStringLiteral(" in geöffneter Datenbank aktualisiert"));
        }
        for (const QString &line : std::as_const(differences))
            log(line);
    } catch (const Exception &e) {
        if (docs.State() == dsEdit)
            docs.Cancel();
        failed(docId, QStringLiteral("Dokument-Datensatz konnte nicht synchronisiert werden: ") + e.message());
    }
}

void TSyncRun::syncBlob(int openDocId, int syncDocId, bool fromOpen, const QString &logText)
{
    TDatabase &open = m_dm.DatabaseDoc;
    // Most documents have no blob row on either side: nothing to read then.
    if (!m_openBlobIds.contains(openDocId) && !m_syncBlobIds.contains(syncDocId))
        return;
    try {
        const QString sql = QStringLiteral("SELECT * FROM DOCBLOBS WHERE DOCID = :ID");
        const QList<TSyncRowValues> openRows = syncReadRows(open, sql, {{QStringLiteral("ID"), openDocId}});
        const QList<TSyncRowValues> syncRows = syncReadRows(m_sync, sql, {{QStringLiteral("ID"), syncDocId}});
        const QList<TSyncRowValues> &sourceRows = fromOpen ? openRows : syncRows;
        const QList<TSyncRowValues> &destRows = fromOpen ? syncRows : openRows;
        if (sourceRows.isEmpty())
            return;
        TDatabase &dest = fromOpen ? m_sync : open;
        const int destId = fromOpen ? syncDocId : openDocId;
        QStringList columns;
        for (const QString &c : sourceRows.first().keys())
            if (c != QLatin1String("DOCID") && (destRows.isEmpty() || destRows.first().contains(c)))
                columns << c;
        if (!destRows.isEmpty()) {
            QStringList changed;
            for (const QString &c : std::as_const(columns))
                if (!syncSameValue(sourceRows.first().value(c), destRows.first().value(c)))
                    changed << c;
            if (changed.isEmpty())
                return;
            columns = changed;
        }
        if (destRows.isEmpty()) {
            (fromOpen ? m_syncBlobIds : m_openBlobIds).insert(destId);
            const QStringList all = QStringList{QStringLiteral("DOCID")} + columns;
            dest.execute(syncInsertSql(QStringLiteral("DOCBLOBS"), all), syncParams(all, [&](const QString &c) {
                             return c == QLatin1String("DOCID") ? Variant(destId) : sourceRows.first().value(c);
                         }));
        } else {
            QStringList sets;
            for (int i = 0; i < columns.size(); ++i)
                sets << columns.at(i) + QStringLiteral("=:P%1").arg(i);
            TSqlParams params = syncParams(columns, [&](const QString &c) { return sourceRows.first().value(c); });
            params.append({QStringLiteral("K_DOCID"), destId});
            dest.execute(QStringLiteral("UPDATE DOCBLOBS SET %1 WHERE DOCID=:K_DOCID").arg(sets.join(u',')), params);
        }
        log(QStringLiteral("Blob-Datensatz ") + QString::number(openDocId) + logText);
    } catch (const Exception &e) {
        failed(openDocId, QStringLiteral("Blob-Daten konnten nicht synchronisiert werden: ") + e.message());
    }
}

void TSyncRun::syncPairFile(const QString &openedFile, const QString &syncFile)
{
    // Names that are no files (addresses, internal documents) are not synchronised.
    if (!isAbsoluteFileName(openedFile) || !isAbsoluteFileName(syncFile))
        return;
    const qint64 openStamp = FileStamp(openedFile);
    const qint64 syncStamp = FileStamp(syncFile);
    if (openStamp == syncStamp)
        return;
    if (openStamp < 0) {
        copyDocumentFile(syncFile, openedFile);
        return;
    }
    if (syncStamp < 0) {
        copyDocumentFile(openedFile, syncFile);
        return;
    }
    int choice = sfcDontCopy;
    switch (m_options.FilePriority) {
    case 0:
        choice = OnAskFile ? OnAskFile(openedFile, syncFile) : sfcDontCopy;
        if (choice == sfcCancel) {
            m_cancelled = true;
            return;
        }
        break;
    case 1: choice = sfcNewer; break;
    case 2: choice = sfcOpened; break;
    case 3: choice = sfcSync; break;
    default: break;
    }
    if (choice == sfcNewer)
        choice = syncStamp >= openStamp ? sfcSync : sfcOpened;
    if (choice == sfcOpened)
        copyDocumentFile(openedFile, syncFile);
    else if (choice == sfcSync)
        copyDocumentFile(syncFile, openedFile);
}

// Whether the newest backup of file ("_Copy", "_Copy1", ... beside it, the
// last of them) holds its bytes: a run stopped between its backup and the
// copy left it, and the next run makes no second one.
bool TSyncRun::isLatestBackupOf(const QString &file)
{
    const QString latest = LatestFileCopyName(file);
    if (latest.isEmpty() || QFileInfo(latest).size() != QFileInfo(file).size())
        return false;
    QFile a(file), b(latest);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    while (!a.atEnd())
        if (a.read(1 << 16) != b.read(1 << 16))
            return false;
    return true;
}

bool TSyncRun::copyDocumentFile(const QString &source, const QString &dest)
{
    if (!IsSameFileNameLoose(source, dest)) {
        const int answer = MessageDlg(QStringLiteral("Die synchronen Datensätze verweisen auf unterschiedliche Dateien:\r Datei ")
                                          + source + QStringLiteral("\r") + QStringLiteral(" nach ") + dest
                                          + QStringLiteral(" kopieren?") + QStringLiteral("\r")
                                          + QStringLiteral("Klicken Sie auf Abbrechen, wenn Sie nicht sicher sind, dass die "
                                                           "Datenbanken synchron sind."),
                                      mtWarning, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbHelp}, 5602);
        if (answer == mrCancel) {
            m_cancelled = true;
            log(QStringLiteral("Unterschiedliche Dateinamen: Abgleich wurde von Benutzer abgebrochen."));
            return false;
        }
        if (answer != mrYes) {
            log(QStringLiteral("Unterschiedliche Dateinamen: Datei wurde nicht kopiert."));
            return false;
        }
        log(QStringLiteral("Unterschiedliche Dateinamen: Datei wurde kopiert."));
    }
    if (m_options.BackupFile && FileExists(dest) && !isLatestBackupOf(dest)) {
        QString copyName;
        MakeFileCopy(dest, copyName);
        if (copyName.isEmpty()
            && MessageDlg(QStringLiteral("Sicherungskopie von ") + dest + QStringLiteral(" konnte nicht erstellt werden. \r")
                              + QStringLiteral("Soll die Datei trotzdem durch ") + source + QStringLiteral(" ersetzt werden?"),
                          mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0)
                   != mrYes)
            return false;
    }
    status(QStringLiteral("Kopiere ") + source + QStringLiteral(" nach ") + dest);
    // Onto the destination record's own name: written beside it and put in
    // place, so that a failed copy leaves the old file whole.
    if (!shell::makePath(ExtractFilePath(dest)) || !shell::copyFile(source, dest, true))
        throw Exception(QStringLiteral("Datei \"") + source + QStringLiteral("\" konnte nicht nach \"") + dest
                        + QStringLiteral("\" kopiert werden: ") + LastFileErrorText());
    log(QStringLiteral("Datei \"") + source + QStringLiteral("\" nach \"") + dest + QStringLiteral("\" kopiert"));
    status(QString());
    return true;
}

// ---------------------------------------------------------------------------
// Records on one side only

void TSyncRun::copyNewToSync()
{
    TQuery &docs = m_dm.DokSQL;
    const int docId = docs.FieldByName(SyncKeyName)->AsInteger();
    TSyncRowValues values;
    for (int i = 0; i < docs.FieldCount(); ++i) {
        const TField *f = docs.Fields(i);
        const QString name = f->FieldName().toUpper();
        if (f->DataType() != ftAutoInc && m_syncDocColumns.contains(name) && name != QLatin1String("DOCID"))
            values.insert(name, f->Value());
    }
    values.insert(SyncDocIdName, docId);
    const QString fileName = docs.FieldByName(QStringLiteral("FILENAME"))->AsString();
    const QString syncName = SyncFileNameOf(m_syncDocFolder, fileName);
    if (!syncName.isEmpty() && FileExists(fileName)) {
        if (!shell::makePath(ExtractFilePath(syncName)) || !shell::copyFile(fileName, syncName, true))
            throw Exception(QStringLiteral("Datei \"") + fileName + QStringLiteral("\" konnte nicht nach \"") + syncName
                            + QStringLiteral("\" kopiert werden: ") + LastFileErrorText());
        values.insert(QStringLiteral("FILENAME"), syncName);
        log(QStringLiteral("neue Datei \"") + fileName + QStringLiteral("\" nach \"") + syncName + QStringLiteral("\" kopiert"));
    }
    // The copy is held exclusively: its largest key is free.
    const qint64 syncDocId = GetMaxId(m_sync, QStringLiteral("DOCUMENT"), QStringLiteral("DOCID"));
    values.insert(QStringLiteral("DOCID"), syncDocId);
    insertSyncRow(QStringLiteral("DOCUMENT"), values);   // with its SYNCDOCID: paired from now on
    if (m_options.SyncBlobs)
        syncBlob(docId, int(syncDocId), true, QStringLiteral(" in Synchrondatenbank kopiert"));
    m_dm.WriteProtocol(docId, QStringLiteral("Dokument in Synchrondatenbank kopiert"));
    log(QStringLiteral("neuen Datensatz ") + QString::number(docId) + QStringLiteral(" in Synchrondatenbank \"") + m_accessFile
        + QStringLiteral("\" kopiert"));
}

void TSyncRun::takeOverFromSync(const TSyncRowValues &syncRow)
{
    TQuery &docs = m_dm.DokSQL;
    TDatabase &open = m_dm.DatabaseDoc;
    const int syncDocId = syncRow.value(QStringLiteral("DOCID")).toInt();
    const qint64 mark = syncRow.value(SyncDocIdName).isEmptyOrNull() ? 0 : syncRow.value(SyncDocIdName).toInt64();
    int key = mark < 0 ? int(-mark) : 0;
    try {
        bool stored = false;
        if (key > 0) {
            // A run stopped after marking: the record may be stored already.
            TSqlResult r = open.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = :ID"), {{QStringLiteral("ID"), key}});
            stored = r.next() && r.value(0).toInt() > 0;
        } else {
            key = m_dm.ReserveDocIdRange(1);
            if (key <= 0)
                throw Exception(QStringLiteral("Für den Datensatz konnte keine neue Nummer (DOCID) vergeben werden."));
            // Marked before the open record is stored: a run killed in between
            // stores it under this key, never a second time.
            m_sync.execute(QStringLiteral("UPDATE DOCUMENT SET SYNCDOCID = :MARK WHERE DOCID = :ID"),
                           {{QStringLiteral("MARK"), -key}, {QStringLiteral("ID"), syncDocId}});
        }
        if (!stored) {
            const auto cancelInsert = onScopeFailure([&docs] {
                if (docs.State() == dsInsert)
                    docs.Cancel();
            });
            docs.Append();
            for (int i = 0; i < docs.FieldCount(); ++i) {
                TField *f = docs.Fields(i);
                const QString name = f->FieldName().toUpper();
                if (f->DataType() != ftAutoInc && name != QLatin1String("DOCID") && name != SyncDocIdName
                    && syncRow.contains(name))
                    f->setValue(syncValueFor(*f, syncRow.value(name)));
            }
            docs.FieldByName(SyncKeyName)->setAsInteger(key);
            const QString source = syncRow.value(QStringLiteral("FILENAME")).toString();
            if (isAbsoluteFileName(source) && FileExists(source)) {
                QString folder;
                const QString applName = syncRow.value(QStringLiteral("APPLNAME")).toString();
                if (m_dm.ApplTable.Active() && !applName.isEmpty()
                    && m_dm.ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(applName))) {
                    folder = GetDocumentFolder();
                } else {
                    log(QStringLiteral("Dokument ") + QString::number(key) + QStringLiteral(": Dokumenttyp \"") + applName
                        + QStringLiteral("\" nicht gefunden"));
                    folder = IncludeTrailingPathDelimiter(AdminCfg.DefaultFilePath.isEmpty() ? CurrCfg.DocDbPath
                                                                                            : AdminCfg.DefaultFilePath);
                }
                QString target = folder + ExtractFileName(source);
                if (IsSameFile(source, target)) {
                    log(QStringLiteral("neue Datei \"") + source + QStringLiteral("\" wurde nicht kopiert, da sie bereits im Zielverzeichnis ")
                        + QStringLiteral("liegt. Beide Datenbanken verweisen jetzt auf die gleiche Datei!"));
                } else {
                    // A copy a stopped run left under this name is taken as it is.
                    const QFileInfo sourceInfo(source);
                    const QFileInfo left(target);
                    const bool leftByStoppedRun = mark < 0 && left.isFile() && left.size() == sourceInfo.size()
                                                  && FileStamp(target) == FileStamp(source);
                    if (!leftByStoppedRun) {
                        MakeUniqueFileName(target);
                        if (!shell::makePath(ExtractFilePath(target)) || !shell::copyFile(source, target, false))
                            throw Exception(QStringLiteral("Datei \"") + source + QStringLiteral("\" konnte nicht nach \"")
                                            + target + QStringLiteral("\" kopiert werden: ") + LastFileErrorText());
                    }
                    docs.FieldByName(QStringLiteral("FILENAME"))->setAsString(target);
                    log(QStringLiteral("neue Datei \"") + source + QStringLiteral("\" nach \"") + target + QStringLiteral("\" kopiert "));
                }
            }
            m_dm.SetKeyOfNewRecord(key);
            const auto forgetKey = onScopeExit([this] { m_dm.SetKeyOfNewRecord(0); });
            docs.Post();
            m_dm.WriteProtocol(key, QStringLiteral("Dokument aus Synchrondatenbank übernommen"));
        }
        if (m_options.SyncTodos)
            syncTasks(key, syncDocId);
        if (m_options.SyncBlobs)
            syncBlob(key, syncDocId, false, QStringLiteral(" in geöffnete Datenbank kopiert"));
        // The copy takes the record as it is stored here (its user, number and
        // type set by the rules of a new record) with its pairing: the next
        // run finds them equal.
        if (!docs.Locate(SyncKeyName, Variant(key)))
            throw Exception(QStringLiteral("Datensatz ") + QString::number(key) + QStringLiteral(" nicht gefunden"));
        const QStringList columns = m_comparedDoc + QStringList{SyncDocIdName};
        updateSyncRow(QStringLiteral("DOCUMENT"), QStringLiteral("DOCID=:K_DOCID"), {{QStringLiteral("K_DOCID"), syncDocId}},
                      columns, [&](const QString &c) { return c == SyncDocIdName ? Variant(key) : docs.FieldByName(c)->Value(); });
        log(QStringLiteral("neuen Datensatz ") + QString::number(key) + QStringLiteral(" in geöffnete Datenbank kopiert"));
    } catch (const Exception &e) {
        failed(key, e.message());
    }
}

// ---------------------------------------------------------------------------
// Tasks

void TSyncRun::syncTasks(int openDocId, int syncDocId)
{
    TDatabase &open = m_dm.DatabaseDoc;
    const QString sql = QStringLiteral("SELECT * FROM TODO WHERE DOCID = :ID");
    QList<TSyncRowValues> openTasks, syncTasks;
    try {
        openTasks = syncReadRows(open, sql, {{QStringLiteral("ID"), openDocId}});
        syncTasks = syncReadRows(m_sync, sql, {{QStringLiteral("ID"), syncDocId}});
    } catch (const Exception &e) {
        failed(openDocId, QStringLiteral("Tätigkeit konnte nicht synchronisiert werden: ") + e.message());
        return;
    }
    const auto taskKey = [](const TSyncRowValues &t) {
        return syncComparable(t.value(QStringLiteral("CREATORNAME"))).toLower() + u'\n'
               + syncComparable(t.value(QStringLiteral("TODONAME"))).toLower();
    };
    const auto comparedOf = [](const TSyncRowValues &a, const TSyncRowValues &b) {
        QStringList columns;
        for (const QString &c : a.keys())
            if (c != QLatin1String("DOCID") && c != QLatin1String("TODOID") && b.contains(c))
                columns << c;
        return columns;
    };
    // Pairs within the paired documents: each task of the copy pairs once.
    QList<bool> syncPaired(syncTasks.size(), false);
    for (const TSyncRowValues &task : std::as_const(openTasks)) {
        const int todoId = task.value(QStringLiteral("TODOID")).toInt();
        const QString label = QString::number(openDocId) + u'.' + QString::number(todoId);
        try {
            int pair = -1;
            for (int i = 0; i < syncTasks.size() && pair < 0; ++i)
                if (!syncPaired.at(i) && taskKey(syncTasks.at(i)) == taskKey(task))
                    pair = i;
            if (pair >= 0) {
                syncPaired[pair] = true;
                const TSyncRowValues &other = syncTasks.at(pair);
                QStringList changed;
                for (const QString &c : comparedOf(task, other))
                    if (!syncSameValue(task.value(c), other.value(c)))
                        changed << c;
                if (changed.isEmpty())
                    continue;
                const bool fromOpen = m_options.DataPriority == 0;
                const TSyncRowValues &source = fromOpen ? task : other;
                const TSyncRowValues &dest = fromOpen ? other : task;
                QStringList sets;
                for (int i = 0; i < changed.size(); ++i)
                    sets << changed.at(i) + QStringLiteral("=:P%1").arg(i);
                TSqlParams params = syncParams(changed, [&](const QString &c) { return source.value(c); });
                params.append({QStringLiteral("K_DOCID"), dest.value(QStringLiteral("DOCID")).toQVariant()});
                params.append({QStringLiteral("K_TODOID"), dest.value(QStringLiteral("TODOID")).toQVariant()});
                (fromOpen ? m_sync : open)
                    .execute(QStringLiteral("UPDATE TODO SET %1 WHERE DOCID=:K_DOCID AND TODOID=:K_TODOID").arg(sets.join(u',')),
                             params);
                log(QStringLiteral("Tätigkeit ") + label
                    + (fromOpen ? QStringLiteral(" in Synchrondatenbank aktualisiert") : QStringLiteral(" in geöffneter Datenbank aktualisiert")));
            } else {
                TSyncRowValues copy;
                const QStringList syncColumns = syncColumnsOf(m_sync, QStringLiteral("TODO"));
                for (auto it = task.begin(); it != task.end(); ++it)
                    if (syncColumns.contains(it.key()))
                        copy.insert(it.key(), it.value());
                copy.insert(QStringLiteral("DOCID"), syncDocId);
                const qint64 newId = GetMaxId(m_sync, QStringLiteral("TODO"), QStringLiteral("TODOID"));
                copy.insert(QStringLiteral("TODOID"), newId);
                insertSyncRow(QStringLiteral("TODO"), copy);
                log(QStringLiteral("neue Tätigkeit ") + QString::number(openDocId) + u'.' + QString::number(newId)
                    + QStringLiteral(" in Synchrondatenbank kopiert"));
            }
        } catch (const Exception &e) {
            failed(openDocId, QStringLiteral("Tätigkeit konnte nicht synchronisiert werden: ") + e.message());
        }
    }
    // Tasks of the copy without a pair go to the open database.
    for (int i = 0; i < syncTasks.size(); ++i) {
        if (syncPaired.at(i))
            continue;
        try {
            TSyncRowValues copy;
            const QStringList openColumns = syncColumnsOf(open, QStringLiteral("TODO"));
            for (auto it = syncTasks.at(i).begin(); it != syncTasks.at(i).end(); ++it)
                if (openColumns.contains(it.key()))
                    copy.insert(it.key(), it.value());
            const qint32 newId = m_dm.GetNextId(QStringLiteral("TODOID"));
            if (newId <= 0)
                throw Exception(QStringLiteral("Für die Tätigkeit konnte keine neue Nummer (TODOID) vergeben werden."));
            copy.insert(QStringLiteral("DOCID"), openDocId);
            copy.insert(QStringLiteral("TODOID"), newId);
            const QStringList columns = copy.keys();
            open.execute(syncInsertSql(QStringLiteral("TODO"), columns),
                         syncParams(columns, [&](const QString &c) { return copy.value(c); }));
            log(QStringLiteral("neue Tätigkeit ") + QString::number(openDocId) + u'.' + QString::number(newId)
                + QStringLiteral(" in geöffnete Datenbank kopiert"));
        } catch (const Exception &e) {
            failed(openDocId, QStringLiteral("Tätigkeit konnte nicht synchronisiert werden: ") + e.message());
        }
    }
}
