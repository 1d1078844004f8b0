// The data module's side tables of a document: protocol lines, versions, the
// rich-text rows of DOCBLOBS and tasks, and the choice lists it keeps in
// memory for tasks, users, mandatory fields and document fields.
#include "foundation/base/config.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/dmodul/sidetables.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"

#include <utility>
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QFile>

namespace {

// The contents of a list file; empty when it cannot be read.
QByteArray readListFile(const QString &fileName)
{
    if (fileName.isEmpty() || !FileExists(fileName))
        return {};
    try {
        return ReadBinaryFile(fileName);
    } catch (const Exception &) {
        return {};
    }
}

// Writes a list file after a backup copy of the old one; a failed write raises.
void writeListFile(const QString &fileName, const QByteArray &contents)
{
    if (FileExists(fileName))
        CreateBackupCopy(fileName);
    WriteBinaryFile(fileName, contents);
}

} // namespace

// ---------------------------------------------------------------------------
// Events

void TDModul::setupSideTableEvents()
{
    UpdateSQLToDo.setDataSet(&QueryToDo);
    UpdateSQLToDo.ModifySQL = ToDoModifySql();
    UpdateSQLToDo.InsertSQL = ToDoInsertSql();
    UpdateSQLToDo.DeleteSQL = ToDoDeleteSql();

    QueryToDo.BeforePost = [this](TDataSet &ds) {
        TField *id = ds.FindField(QStringLiteral("TODOID"));
        if (!id)
            return;
        if (id->DataType() == ftAutoInc) {
            writeErrorLogQuietly(QStringLiteral("TDModul.QueryToDoBeforePost: TodoID ist vom Typ ftAutoInc die DB-Tabelle "
                                      "ist scheinbar im Format der Version 4.1 "));
            return;
        }
        if (!IsNullOrZero(*id))
            return;
        const qint32 next = GetNextId(QStringLiteral("TODOID"));
        if (next < 0) {
            // A task without a key of its own would collide with the next one.
            ShowErrorMessage(QStringLiteral("Für die Aufgabe konnte keine neue Nummer (TODOID) vergeben werden. "
                                            "Die Aufgabe wurde nicht gespeichert."),
                             0);
            Abort();
        }
        id->setAsInteger(next);
    };
    const auto applyUpdates = [this](TDataSet &) {
        if (!QueryToDo.RequestLive && QueryToDo.CachedUpdates() && QueryToDo.UpdatesPending()) {
            QueryToDo.ApplyUpdates();
            QueryToDo.CommitUpdates();
        }
    };
    QueryToDo.AfterPost = applyUpdates;
    QueryToDo.AfterDelete = applyUpdates;

    QueryBlobs.BeforePost = [this](TDataSet &ds) {
        // The server takes a blob only when its value was assigned in this edit.
        if (AdminCfg.BNF_WorkAround || DatabaseDoc.driverKind() == TDriverKind::InterBase) {
            for (int i = 0; i < ds.FieldCount(); ++i) {
                TField *field = ds.Fields(i);
                if (field->IsBlob())
                    field->setAsString(field->AsString());
            }
        }
        // The words follow the stored text: the index job is stored before
        // the text, so that a program dying between the text and its words
        // leaves the job for its next start, and the words are read from the
        // row once it is stored.
        m_blobTextDocId = 0;
        TField *docId = ds.FindField(QStringLiteral("DOCID"));
        if (CurrCfg.FtiCreateMode == 2 && ds.FindField(QStringLiteral("RTFTEXT")) && InternalTextModified && docId) {
            m_blobTextDocId = docId->AsInteger();
            recordIndexJob(m_blobTextDocId);
        }
    };
    QueryBlobs.AfterPost = [this](TDataSet &) {
        if (const int docId = std::exchange(m_blobTextDocId, 0); docId > 0)
            IndexDocument(docId, false, true);
    };
}

// ---------------------------------------------------------------------------
// Protocol and versions

void TDModul::WriteProtocol(int docId, const QString &text)
{
    WriteProtocol(QList<int>{docId}, text);
}

void TDModul::WriteProtocol(const QList<int> &docIds, const QString &text)
{
    if (!AdminCfg.Protocol)
        return;
    writePendingProtocol();
    const TDateTime moment = Now();
    bool unreachable = false;
    const QList<int> failed = docIds.size() == 1
        ? (AddProtocolEntry(docIds.first(), text, QueryInsertDocPrtcl, moment, &unreachable) ? QList<int>{} : docIds)
        : AddProtocolEntries(docIds, text, QueryInsertDocPrtcl, moment, &unreachable);
    keepProtocolLines(failed, text, moment, unreachable);
}

void TDModul::keepProtocolLines(const QList<int> &docIds, const QString &text, TDateTime moment, bool unreachable)
{
    // Only a line the server could not be reached for waits; one the
    // database refuses stays in the error log. A line written in a
    // transaction (a new document's) stands or falls with it: the change it
    // records is gone when the transaction is.
    if (docIds.isEmpty() || !unreachable || DatabaseDoc.InTransaction())
        return;
    const bool firstWaiting = m_pendingProtocolLines.isEmpty();
    for (int docId : docIds)
        m_pendingProtocolLines.append({docId, text, moment});
    if (firstWaiting)
        ShowErrorMessage(QStringLiteral("Die Protokollzeile \"%1\" zu Datensatz %2 konnte nicht gespeichert werden, die "
                                        "Datenbank ist nicht erreichbar. Sie wird nachgetragen, sobald die Datenbank "
                                        "wieder erreichbar ist.")
                             .arg(ProtocolLineText(text))
                             .arg(docIds.first()),
                         0);
}

void TDModul::writePendingProtocol()
{
    if (DatabaseDoc.InTransaction())
        return;   // not into another change's transaction
    // In their order; the first that fails again keeps itself and the rest.
    while (!m_pendingProtocolLines.isEmpty()) {
        const TPendingProtocolLine &line = m_pendingProtocolLines.constFirst();
        if (!AddProtocolEntry(line.DocId, line.Text, QueryInsertDocPrtcl, line.Moment))
            return;
        m_pendingProtocolLines.removeFirst();
    }
}

void TDModul::OpenDocProtocol(int docId)
{
    QueryDocPrtcl.Close();
    QueryDocPrtcl.SQL = {QStringLiteral("SELECT * FROM DOCPRTCL"), QStringLiteral("WHERE DOCID = ") + QString::number(docId)};
    QueryDocPrtcl.Open();
}

void TDModul::OpenDocVersions(int docId)
{
    QueryDocVers.Close();
    QueryDocVers.SQL = {QStringLiteral("SELECT * FROM DOCVERS"), QStringLiteral("WHERE DOCID = ") + QString::number(docId)};
    QueryDocVers.Open();
}

int TDModul::GetMaxDocVersion(int docId)
{
    // The maximum is read by a plain statement: the versions query is left
    // closed, and callers open it again with OpenDocVersions.
    QueryDocVers.Close();
    TSqlResult q = DatabaseDoc.execute(QStringList{QStringLiteral("SELECT MAX(DOCVERS) AS MAX_DOCVERS FROM DOCVERS"),
                                                  QStringLiteral("WHERE DOCID = ") + QString::number(docId)});
    if (!q.next() || q.value(0).isNull())
        return 0;
    bool ok = false;
    const int max = q.value(0).toString().trimmed().toInt(&ok);
    return ok ? max : 0;
}

bool TDModul::LocateDocVersion(int docId, int version)
{
    const bool found = QueryDocVers.Active()
                    && QueryDocVers.Locate(QStringLiteral("DOCID;DOCVERS"), {Variant(docId), Variant(version)});
    if (!found)
        writeErrorLogQuietly(QStringLiteral("Dokumentdatensatz ") + QString::number(docId) + QStringLiteral(" nicht gefunden"));
    return found;
}

// ---------------------------------------------------------------------------
// Rich text

bool TDModul::OpenDocBlob(int docId)
{
    const QStringList sql{QStringLiteral("SELECT * FROM DOCBLOBS"), QStringLiteral("WHERE DOCID = ") + QString::number(docId)};
    if (!QueryBlobs.Active() || QueryBlobs.SQL != sql) {
        QueryBlobs.Close();
        QueryBlobs.SQL = sql;
        QueryBlobs.Open();
    }
    return !QueryBlobs.IsEmpty();
}

TField *TDModul::GetRtfTextField(int docId)
{
    if (!GotoDocument(docId))
        return nullptr;
    if (TField *field = DokSQL.FindField(QStringLiteral("RTFTEXT")))
        return field;
    if (OpenDocBlob(docId))
        return QueryBlobs.FindField(QStringLiteral("RTFTEXT"));
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tasks

void TDModul::OpenToDoQuery(bool allDocuments, bool allUsers)
{
    QueryToDo.Close();
    QStringList conditions;
    if (!allDocuments)
        conditions << QStringLiteral("DOCID = ") + QString::number(GetCurrentDocId());
    if (!allUsers)
        conditions << QStringLiteral("UPPER(USERNAME) = ") + QuoteSqlValue(CurrentUserName.toUpper());
    else if (!IsAdmin)
        conditions << ToDoVisibilityCondition(CurrentUserName);
    QStringList sql{QStringLiteral("SELECT * FROM TODO")};
    for (int i = 0; i < conditions.size(); ++i)
        sql << (i == 0 ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + conditions[i];
    QueryToDo.SQL = sql;
    QueryToDo.Open();
}

bool TDModul::PostToDo(bool isNew, bool isPrivate, int docId, const QString &todoType, const QString &userName,
                       const QString &todoName)
{
    if (!QueryToDo.Active())
        OpenToDoQuery(true, true);
    if (isNew) {
        QueryToDo.Append();
        QueryToDo.FieldByName(QStringLiteral("HINTDATE"))->setAsDateTime(Now());
        QueryToDo.FieldByName(QStringLiteral("PERIOD"))->setAsString(QStringLiteral("5"));
        QueryToDo.FieldByName(QStringLiteral("PRIORITY"))->setAsString(QStringLiteral("Mittel"));
    } else {
        QueryToDo.Edit();
    }
    QueryToDo.FieldByName(QStringLiteral("TODONAME"))->setAsString(todoName);
    QueryToDo.FieldByName(QStringLiteral("USERNAME"))->setAsString(userName);
    QueryToDo.FieldByName(QStringLiteral("PRIVAT"))->setAsBoolean(isPrivate);
    QueryToDo.FieldByName(QStringLiteral("CREATORNAME"))->setAsString(CurrentUserName);
    QueryToDo.FieldByName(QStringLiteral("TODOTYPE"))->setAsString(todoType);
    QueryToDo.FieldByName(QStringLiteral("DOCID"))->setAsInteger(docId);
    QueryToDo.Post();
    return true;
}

bool TDModul::DeactivateToDo()
{
    const QString name = QueryToDo.FieldByName(QStringLiteral("TODONAME"))->AsString();
    if (MessageDlg(QStringLiteral("Tätigkeit \"") + name + QStringLiteral("\" deaktivieren?"), mtConfirmation,
                   TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return false;
    const int docId = QueryToDo.FieldByName(QStringLiteral("DOCID"))->AsInteger();
    if (docId > 0) {
        if (GotoDocument(docId))
            WriteProtocol(docId, QStringLiteral("Erledigt: ") + QueryToDo.FieldByName(QStringLiteral("TODOTYPE"))->AsString()
                                     + u' ' + u'"' + name + u'"');
        else
            MessageDlg(QStringLiteral("Das zugeordnete Dokument mit dem Schlüssel \"") + QString::number(docId)
                           + QStringLiteral("\" wurde nicht gefunden."),
                       mtWarning, TMsgDlgButtons{mbOK}, 0);
    }
    QueryToDo.Delete();
    return true;
}

// ---------------------------------------------------------------------------
// Choice lists

void TDModul::LoadToDoItemLists()
{
    ToDoTypeList = readListFile(LocateDescriptionFile(QStringLiteral("todotype.itm")));
    ToDoNameList = readListFile(LocateDescriptionFile(QStringLiteral("todoname.itm")));
    ToDoPriorityList = readListFile(LocateDescriptionFile(QStringLiteral("todoprt.itm")));
    ToDoDoneList = readListFile(LocateDescriptionFile(QStringLiteral("todook.itm")));
    RequiredFieldList = readListFile(RequiredFieldsFilePath());
}

void TDModul::LoadUserList()
{
    UserList = readListFile(UsersListPath());
}

void TDModul::ApplyToDoListsToForms()
{
    const auto lines = [](const QByteArray &stream) {
        TStringList list;
        list.SetText(DecodeText(stream));
        return list.toQStringList();
    };
    Host().ApplyRecordEditorToDoLists(lines(ToDoNameList), lines(ToDoPriorityList), lines(ToDoTypeList), lines(UserList));
    Host().ReloadToDoWindowLists();
}

void TDModul::SaveItemLists()
{
    for (int i = 0; i < FieldItemListNames.Count() && i < int(FieldItemLists.size()); ++i)
        writeListFile(LocateDescriptionFile(FieldItemListNames[i] + QStringLiteral(".itm")), FieldItemLists[size_t(i)]);
    writeListFile(LocateDescriptionFile(QStringLiteral("todotype.itm")), ToDoTypeList);
    writeListFile(LocateDescriptionFile(QStringLiteral("todoname.itm")), ToDoNameList);
    writeListFile(LocateDescriptionFile(QStringLiteral("todoprt.itm")), ToDoPriorityList);
    writeListFile(LocateDescriptionFile(QStringLiteral("todook.itm")), ToDoDoneList);
    writeListFile(RequiredFieldsFilePath(), RequiredFieldList);
}

void TDModul::AddFieldValuesToItemList(const QString &fieldName)
{
    int index = -1;
    for (int i = 0; i < FieldItemListNames.Count(); ++i)
        if (FieldItemListNames[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0 || index >= int(FieldItemLists.size())) {
        MessageDlg(QStringLiteral("Für das Feld \"") + fieldName + QStringLiteral("\" existiert keine Auswahlliste"),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    if (MessageDlg(QStringLiteral("Alle Daten des Feldes \"") + fieldName + QStringLiteral("\" der Auswahlliste ")
                       + QStringLiteral("hinzufügen? (Es wird nur die aktuelle Suche berücksichtig)"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return;

    TStringList list;
    list.SetCaseSensitive(false);
    list.SetDuplicates(dupIgnore);
    list.SetSorted(true);
    TStringList current;
    current.SetText(DecodeText(FieldItemLists[size_t(index)]));
    for (int i = 0; i < current.Count(); ++i)
        if (!current[i].isEmpty())
            list.Add(current[i]);
    TField *field = DokSQL.FieldByName(fieldName);
    {
        TControlsDisabled quiet(DokSQL);
        DokSQL.First();
        while (!DokSQL.Eof()) {
            const QString value = field->AsString();
            if (!value.isEmpty())
                list.Add(value);
            DokSQL.Next();
        }
    }
    FieldItemLists[size_t(index)] = list.Text().toUtf8();
    SaveItemLists();
    ApplyToDoListsToForms();
}
