// Document records: the rules that hold for every change of a row of DOCUMENT,
// whoever makes it. A new record gets its key from the DOCID counter, the
// current user, its type code, a number and an automatic file name; a file can
// follow its automatic name when the fields that make the name change; the
// full-text index is told which words changed once the row is stored; a
// deleted record takes its tasks, versions, protocol, words and rich text with
// it in one transaction. On SQL servers the cached changes are written back
// through update statements built from the table's columns.
#include "foundation/dmodul/dmodul.h"

#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "capture/fulltext/ftiwriter.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/dmodul/userfields.h"
#include "foundation/dmodul/convertfiles.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/base/qvmessages.h"
#include "platform/db/dberrors.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QThread>


namespace {

const QString DocIdName = QStringLiteral("DOCID");
// A delete that meets a lock is tried this often, with this pause between.
constexpr int DeleteLockAttempts = 6;
constexpr int DeleteLockPauseMilliseconds = 50;
const QString InternalDocumentFileName = QStringLiteral("(internes Dokument)");
const QString SupportContact = QStringLiteral("Ihren Systembetreuer.");
// A new record posted again after its key was found taken: not again.
thread_local bool t_postingAgain = false;
const QString KeyRepairedMessage = QStringLiteral(
    "Bei Speichern des neuen Datensatzes ist ein Indexfehler aufgetreten. Die Ursache lag in der Datenbanktabelle IDENTNO. "
    "Das Problem wurde behoben, der Fehler sollte jetzt nicht mehr auftreten.");

QString firstLetter(const TField *f)
{
    const QString s = f ? f->AsString() : QString();
    return s.isEmpty() ? QString() : s.left(1).toUpper();
}

// As TDModul::repairNewDocId, for a new record whose key is drawn again: the
// next draw gives the table's largest key + 1 (shown).
bool repairCounterAfterTakenKey(TDModul &dm, qint64 failedId)
{
    const qint64 m = GetMaxId(dm.DatabaseDoc, QStringLiteral("DOCUMENT"), DocIdName);
    if (failedId >= m || !dm.SetNextId(DocIdName, qint32(m)))
        return false;
    ShowErrorMessage(KeyRepairedMessage, 0);
    return true;
}

} // namespace

void TDModul::installDocRecordEvents()
{
    DokSQL.AfterInsert = [this](TDataSet &ds) { DokSQLAfterInsert(ds); };
    DokSQL.BeforeEdit = [this](TDataSet &ds) { DokSQLBeforeEdit(ds); };
    DokSQL.BeforePost = [this](TDataSet &ds) { DokSQLBeforePost(ds); };
    DokSQL.OnPostError = [this](TDataSet &ds, EDatabaseError &e, TDataAction &a) { DokSQLPostError(ds, e, a); };
    DokSQL.AfterPost = [this](TDataSet &ds) { DokSQLAfterPost(ds); };
    DokSQL.BeforeDelete = [this](TDataSet &ds) { DokSQLBeforeDelete(ds); };
    DokSQL.OnDeleteError = [this](TDataSet &ds, EDatabaseError &e, TDataAction &a) { DokSQLDeleteError(ds, e, a); };
    DokSQL.AfterDelete = [this](TDataSet &ds) { DokSQLAfterDelete(ds); };
    DokSQL.BeforeOpen = [this](TDataSet &) {
        // A field change a killed program left on a server is settled before
        // the document query sees the table (userfields.h), and so are the
        // files of a killed conversion (convertfiles.h); failures are logged
        // and tried again at the next opening.
        try {
            if (DatabaseDoc.driverKind() == TDriverKind::Standard) {
                // Files a conversion killed after its commit left beside the old ones.
                if (!DatabaseDoc.Connected())
                    DatabaseDoc.Open();
                FinishDocumentConversionFiles(*this);
            } else {
                FinishPendingFieldChange(DatabaseDoc);
            }
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("Offene Feldänderung: ") + e.message());
        }
    };
    DokSQL.AfterOpen = [this](TDataSet &ds) { DokSQLAfterOpen(ds); };
    DokSQL.AfterScroll = [](TDataSet &) {};
    DokDataSource.OnDataChange = [this](TDataSource &s, TField *f) { DokDataSourceDataChange(s, f); };
}

// ---------------------------------------------------------------------------
// Editing and posting

void TDModul::DokSQLAfterInsert(TDataSet &dataSet)
{
    if (TField *f = dataSet.FindField(QStringLiteral("FILENAME")))
        f->setAsString(AutoFileNameTag);
}

void TDModul::DokSQLBeforeEdit(TDataSet &dataSet)
{
    if (CurrCfg.FtiCreateMode == 0)
        return;
    if (!EditStartValues)
        EditStartValues = std::make_unique<TStringList>();
    EditStartValues->Clear();
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField *f = dataSet.Fields(i);
        if (IsIndexableField(*f))
            EditStartValues->SetValue(f->FieldName(), f->AsString());
    }
}

qint32 TDModul::drawNewDocId()
{
    // The new row, its index job and its protocol line are stored by one
    // commit: a program killed in between leaves all of them or none. On the
    // embedded driver the draw opens that transaction (one commit instead of
    // three, and a key that is drawn again when the row cannot be stored); a
    // server keeps the draw's own short transaction, so that other programs
    // do not wait for the counter while this post runs. A transaction of the
    // caller's keeps everything in it.
    if (DatabaseDoc.InTransaction())
        return GetNextId(DocIdName);
    bool stored = false;
    qint32 id = 0;
    if (DatabaseDoc.driverKind() == TDriverKind::Standard) {
        id = drawIdInTransaction(DocIdName, stored);
        if (!stored || !DatabaseDoc.InTransaction())
            return id;
    } else {
        id = GetNextId(DocIdName);
        if (id <= 0)
            return id;
        try {
            DatabaseDoc.StartTransaction();
        } catch (const Exception &e) {
            // The connection broke after the draw: the row's own write fails
            // the same way and puts it back with what was typed.
            writeErrorLogQuietly(QStringLiteral("Neuer Datensatz: Transaktion konnte nicht begonnen werden: ") + e.message());
            return id;
        }
    }
    m_newDocTransaction = true;
    // The counter is held until the commit: nobody waits for it while a
    // question to the user is open.
    // When its commit fails it is rolled back: the row is then stored on its
    // own, and a key drawn twice is repaired when the row is posted.
    m_newDocDialogTicket = CallBeforeNextDialog([this] {
        m_newDocDialogTicket = 0;
        finishNewDocTransaction();
    });
    return id;
}

void TDModul::endNewDocTransaction(bool commit)
{
    if (!m_newDocTransaction)
        return;
    m_newDocTransaction = false;
    if (m_newDocDialogTicket)
        ForgetBeforeNextDialog(std::exchange(m_newDocDialogTicket, 0));
    if (!DatabaseDoc.InTransaction())
        return;
    if (!commit) {
        DatabaseDoc.RollbackQuietly();
        return;
    }
    // A commit that reaches the server and fails there may have stored the
    // row all the same (the server died in it); one of a transaction the
    // server has undone already stores nothing.
    const bool sent = !DatabaseDoc.transactionLost();
    try {
        DatabaseDoc.Commit();
    } catch (const Exception &) {
        m_newDocCommitFailed = sent;
        DatabaseDoc.RollbackQuietly();
        throw;
    }
}

void TDModul::finishNewDocTransaction()
{
    try {
        endNewDocTransaction(true);
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Neuer Datensatz: Transaktion konnte nicht abgeschlossen werden: ") + e.message());
    }
}

void TDModul::DokSQLBeforePost(TDataSet &dataSet)
{
    endNewDocTransaction(true);   // left over from a post that ended without its events
    m_reservedFile.clear();
    m_newDocCommitFailed = false;
    // On failure, what was drawn and written so far stays, as if each had its own commit.
    const auto keepDrawn = onScopeFailure([this] { endNewDocTransaction(true); });
    const auto releaseFile = onScopeFailure([this] { releaseReservedFile(); });
    prepareRecordForPost(dataSet);
    m_postedDocId = dataSet.FieldByName(DocIdName)->AsInteger();
    // What was typed, taken from the edit buffer now: should the row not be
    // written after the post (cached updates, or the new record's commit), it
    // is put back with these values. Read after the post they would cost a
    // read of the rows around the posted one.
    m_postValues.clear();
    if (dataSet.CachedUpdates() || m_newDocTransaction) {
        m_postValues.reserve(dataSet.FieldCount());
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            m_postValues.append({dataSet.Fields(i)->FieldName(), dataSet.Fields(i)->Value()});
    }
}

void TDModul::reserveAutoFileName(TField &fileName)
{
    const QString tag = fileName.AsString();
    {
        // The name is noted before the file is made: a program killed before
        // its row is stored leaves a file its next start can report.
        // A hook the caller set (a take-over that records its steps) hears of the name too.
        const std::function<void(const QString &)> outer = OnReservingDocumentFile;
        const QScopedValueRollback hook(OnReservingDocumentFile,
                                        std::function<void(const QString &)>([this, outer](const QString &file) {
                                            noteReservedDocumentFile(file);
                                            if (outer)
                                                outer(file);
                                        }));
        ResolveAutoFileName();
    }
    const QString resolved = fileName.AsString();
    if (resolved != tag) {
        m_reservedFile = resolved;
        m_reservedFileTag = tag;
    }
}

void TDModul::releaseReservedFile()
{
    // The post failed: the empty file made for it goes, and the row gets its
    // automatic name again, to be resolved anew by the next post.
    if (m_reservedFile.isEmpty())
        return;
    const QString file = std::exchange(m_reservedFile, QString());
    // A file that cannot go (a folder write-protected meanwhile, or content
    // of a template in it) stays noted for the next start to report.
    if (!ReleaseReservedFile(file) && QFileInfo::exists(file))
        keepReservedFileNoted(file);
    if ((DokSQL.State() == dsInsert || DokSQL.State() == dsEdit))
        if (TField *f = DokSQL.FindField(QStringLiteral("FILENAME")))
            f->setAsString(m_reservedFileTag);
}

// A stored record whose data the user changed (in the record editor, the
// grid, by a drop) gets the moment of the change as its edit date, as
// opening its file gives it one: a synchronisation tells by it that a record
// was changed on both sides since its last run. An edit date assigned with
// the change (a synchronisation taking the other side's) stays; values not
// read yet (a memo never shown) count as unchanged.
void TDModul::stampChangedRecord(TDataSet &dataSet)
{
    TField *editDate = dataSet.FindField(QStringLiteral("EDITDATE"));
    if (!editDate || Variant::compare(editDate->Value(), editDate->OldValue()) != 0)
        return;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField *f = dataSet.Fields(i);
        if (f == editDate || f->FieldName().compare(QLatin1String("FTIUPDATE"), Qt::CaseInsensitive) == 0)
            continue;
        const Variant before = f->OldValue();
        if (before.isEmpty())
            continue;
        const Variant now = f->Value();
        if (Variant::compare(now, before) != 0 && !(now.isEmptyOrNull() && before.isEmptyOrNull())) {
            editDate->setAsDateTime(Now());
            return;
        }
    }
}

void TDModul::prepareRecordForPost(TDataSet &dataSet)
{
    m_ftiHandOff = TFtiHandOff::None;
    m_postedWords.reset();
    TField *docId = dataSet.FieldByName(DocIdName);
    // A key given before the post (SetKeyOfNewRecord) is a new record's too.
    m_postingGivenKey = m_keyOfNewRecord > 0 && dataSet.State() == dsInsert && docId->AsInteger() == m_keyOfNewRecord;
    const bool isNew = IsNullOrZero(*docId) || m_postingGivenKey;
    m_postingNew = isNew;
    ++MyInfoRec.CountPosted;

    // The engine writes a blob only when it was assigned.
    if (AdminCfg.BNF_WorkAround || DatabaseDoc.DriverName.compare(QLatin1String("INTRBASE"), Qt::CaseInsensitive) == 0) {
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            TField *f = dataSet.Fields(i);
            if (f->IsBlob())
                f->setValue(f->Value());
        }
    }

    TField *fileName = dataSet.FindField(QStringLiteral("FILENAME"));
    TField *number = dataSet.FindField(QStringLiteral("NUMBER"));
    if (isNew) {
        ++MyInfoRec.CountNewDoc;
        if (docId->DataType() == ftAutoInc)
            ShowErrorMessage(QStringLiteral("TDModul.QueryDocBeforePost: DocID ist vom Typ ftAutoInc die DB-Tabelle ist "
                                            "scheinbar im Format einer älteren Version"),
                             0);
        if (m_postingGivenKey) {
            NewDocId = m_keyOfNewRecord;
        } else {
            {
                // The user gave up waiting for the counter: the new row goes.
                const auto cancel = onScopeFailure([&] { dataSet.Cancel(); });
                NewDocId = drawNewDocId();
            }
            // The counter could not be stored (its message has been shown): the
            // row stays in insert state and nothing is written under a false key.
            if (NewDocId <= 0)
                Abort();
        }
        // With cached updates the row reaches the table only after this post,
        // where a failed insert can no longer be repaired as a failed post
        // is. In the new record's own transaction a taken key fails the
        // insert, which is rolled back and posted again with a repaired
        // counter (DokSQLAfterPost): no look-up per post. Otherwise a key
        // the table holds already is repaired here.
        if (!m_postingGivenKey && dataSet.CachedUpdates() && !m_newDocTransaction && docIdTaken(dataSet, NewDocId))
            repairNewDocId(dataSet, NewDocId);
        docId->setAsInteger(NewDocId);
        if (TField *user = dataSet.FindField(QStringLiteral("USERNAME")))
            user->setAsString(CurrentUserName);
        if (LocateDocumentType()) {
            TField *typeCode = dataSet.FindField(QStringLiteral("DOCTYPE"));
            TField *applCode = ApplTable.FindField(QStringLiteral("DOCTYPE"));
            if (typeCode && applCode)
                typeCode->setAsString(applCode->AsString());
        }
        if (AdminCfg.CreateDocNumber && number
            && (!AdminCfg.AllowEditDocNumber || number->AsString().trimmed().isEmpty()))
            number->setAsString(ExpandMacroString(AdminCfg.DefaultDocNumber));
        if (fileName) {
            if (firstLetter(dataSet.FindField(QStringLiteral("DOCTYPE"))) == QLatin1String("O"))
                fileName->setAsString(InternalDocumentFileName);
            else if (fileName->AsString().startsWith(AutoFileNameTag))
                reserveAutoFileName(*fileName);
        }
    }

    if (AdminCfg.NoUppercase && number && !number->IsNull())
        number->setAsString(number->AsString().toUpper());

    if (!isNew && dataSet.State() == dsEdit && AdminCfg.DocUpdateEditDate)
        stampChangedRecord(dataSet);

    // The file follows its automatic name.
    TField *applName = dataSet.FindField(QStringLiteral("APPLNAME"));
    if (AdminCfg.DefaultForExistingFile && fileName
        && !(applName && !applName->AsString().isEmpty() && AdminCfg.DocTypeIgnoreDFEF.contains(applName->AsString()))) {
        const QString current = fileName->AsString();
        if (!current.isEmpty() && FileExists(current)) {
            QString newName = GetAutoFileName();
            newName = ChangeFileExt(newName, ExtractFileExt(current));
            if (!newName.isEmpty() && !IsSameFileLoose(newName, current)) {
                MakeUniqueFileName(newName);
                fileName->setAsString(newName);
                for (;;) {
                    if (MoveFileShell(current, newName, true)) {
                        WriteProtocol(docId->AsInteger(),
                                      QStringLiteral("Datei wurde wegen Attributänderung umbenannt/verschoben"));
                        break;
                    }
                    if (WarnFileCopyMoveFailed(current) != mrOk) {
                        fileName->setAsString(current);
                        WriteProtocol(docId->AsInteger(),
                                      QStringLiteral("Datei sollte wegen Attributänderung verschoben werden. "
                                                     "Verschieben ist gescheitert."));
                        break;
                    }
                }
            }
        }
    }

    // What the full-text index is to be told; done after the row is stored,
    // so a failed post changes no words and a repaired key is the one indexed.
    if (CurrCfg.FtiCreateMode > 0) {
        if (isNew) {
            m_ftiHandOff = TFtiHandOff::NewDocument;
        } else if (EditStartValues) {
            if (CurrCfg.FtiCreateMode == 2 && firstLetter(dataSet.FindField(QStringLiteral("DOCTYPE"))) == QLatin1String("O")
                && dataSet.FindField(QStringLiteral("RTFTEXT")) && InternalTextModified) {
                m_ftiHandOff = TFtiHandOff::InternalText;
            } else {
                for (int i = 0; i < dataSet.FieldCount(); ++i) {
                    TField *f = dataSet.Fields(i);
                    if (IsIndexableField(*f) && f->AsString() != EditStartValues->Values(f->FieldName())) {
                        m_ftiHandOff = TFtiHandOff::ChangedWords;
                        m_postedWords = postedFieldWords(dataSet);
                        break;
                    }
                }
            }
        }
    }
    // The need to index is stored before the change: in the new document's
    // own transaction, so that a program dying before the words are written
    // leaves the job for its next start.
    if (m_ftiHandOff != TFtiHandOff::None)
        recordIndexJob(isNew ? NewDocId : docId->AsInteger());
}

void TDModul::DokSQLPostError(TDataSet &dataSet, EDatabaseError &, TDataAction &action)
{
    // Only a key the table holds already is repaired: a post that failed for
    // another reason (a lock held by another program, a full disk) keeps its
    // key, even when other programs stored higher keys meanwhile.
    const auto keyTaken = [&](qint64 id) {
        try {
            return docIdTaken(dataSet, id);
        } catch (const Exception &) {
            return false;   // the post's own error is the one the caller sees
        }
    };
    // A key given by the caller is never exchanged: the caller has noted it elsewhere.
    if (!m_postingGivenKey && dataSet.State() == dsInsert && dataSet.Database()
        && keyTaken(dataSet.FieldByName(DocIdName)->AsLargeInt())
        && repairNewDocId(dataSet, dataSet.FieldByName(DocIdName)->AsLargeInt())) {
        action = daRetry;
        return;
    }
    // The post fails: the drawn key is kept, as a key of its own would be;
    // the post's own error is the one the caller sees.
    finishNewDocTransaction();
    releaseReservedFile();
    // The row stays in insert state: posted again it is a new document again,
    // with a key, a file name, a protocol line and its words of its own (as a
    // row put back after a failed commit is).
    if (m_postingNew && !m_postingGivenKey && dataSet.State() == dsInsert)
        dataSet.FieldByName(DocIdName)->Clear();
}

bool TDModul::repairNewDocId(TDataSet &dataSet, qint64 failedId)
{
    const qint64 m = GetMaxId(*dataSet.Database(), QStringLiteral("DOCUMENT"), DocIdName);
    if (failedId >= m || !SetNextId(DocIdName, qint32(m + 1)))
        return false;
    dataSet.FieldByName(DocIdName)->setAsInteger(int(m));
    NewDocId = qint32(m);
    ShowErrorMessage(KeyRepairedMessage, 0);
    return true;
}

bool TDModul::docIdTaken(TDataSet &dataSet, qint64 id)
{
    TSqlResult q = dataSet.Database()->execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = :DOCID"),
                                              {{DocIdName, id}});
    return q.next() && q.value(0).toInt() > 0;
}

void TDModul::writeNewDocProtocol(int docId)
{
    for (const QString &line : std::exchange(m_newDocProtocol, QStringList()))
        WriteProtocol(docId, line);
}

void TDModul::DokSQLAfterPost(TDataSet &dataSet)
{
    const TFtiHandOff handOff = m_ftiHandOff;
    m_ftiHandOff = TFtiHandOff::None;
    const bool postedNew = m_postingNew;
    m_postingNew = false;
    const bool givenKey = std::exchange(m_postingGivenKey, false);
    const bool ownTransaction = m_newDocTransaction;
    if (DokSQL.CachedUpdates() || ownTransaction) {
        // With cached updates the row reaches the table only now; in the new
        // record's transaction it is stored only by the commit. When it cannot
        // be written it is put back into its edit state, as a failed post
        // leaves it on the embedded driver: nothing typed is lost and later
        // posts are not held up by a change that cannot be written.
        const int postedId = m_postedDocId;
        const QList<std::pair<QString, Variant>> values = std::exchange(m_postValues, {});
        const QStringList protocol = m_newDocProtocol;
        try {
            const auto putBack = onScopeFailure([&] {
                endNewDocTransaction(false);
                if (ownTransaction) {
                    try {
                        DokSQL.Refresh();   // the rolled-back row is gone from the table
                    } catch (const std::exception &) {
                    }
                }
                restoreUnwrittenRow(postedNew, postedId, values);
            });
            DokSQLApplyUpdates();
            if (postedNew)
                writeNewDocProtocol(postedId);
            endNewDocTransaction(true);
        } catch (const EDBEngineError &e) {
            // The new record's key was taken (the counter fell behind the
            // table): everything of the post is rolled back and the row is
            // back in insert state. With the counter repaired it is posted
            // again, once, with its protocol line.
            if (!postedNew || !ownTransaction || !DokSQL.CachedUpdates() || e.firstCode() != DBIERR_KEYVIOL || t_postingAgain
                || DokSQL.State() != dsInsert || !repairCounterAfterTakenKey(*this, postedId))
                throw;
            const QScopedValueRollback again(t_postingAgain, true);
            m_newDocProtocol = protocol;
            const auto dropProtocol = onScopeExit([this] { m_newDocProtocol.clear(); });
            DokSQL.Post();
            return;
        }
    }
    if (givenKey)
        m_keyOfNewRecord = 0;   // stored: the key is used
    // The key posted: after the post the dataset may stand on another row
    // (one that the query's condition keeps when the posted one left it).
    if (postedNew)
        writeNewDocProtocol(m_postedDocId);
    const int docId = handOff == TFtiHandOff::NewDocument ? NewDocId : m_postedDocId;
    switch (handOff) {
    case TFtiHandOff::NewDocument: IndexDocument(docId, true, true); break;
    case TFtiHandOff::InternalText: IndexDocument(docId, false, true); break;
    case TFtiHandOff::ChangedWords: UpdateDocumentWords(docId, true, std::exchange(m_postedWords, std::nullopt)); break;
    case TFtiHandOff::None: break;
    }
    // The database took the post: protocol lines that waited for it follow.
    if (AdminCfg.Protocol && !m_pendingProtocolLines.isEmpty())
        writePendingProtocol();
}

void TDModul::restoreUnwrittenRow(bool isNew, int docId, QList<std::pair<QString, Variant>> values)
{
    const bool commitFailed = std::exchange(m_newDocCommitFailed, false);
    if (isNew && !m_reservedFile.isEmpty()) {
        // The file made for the new record goes before the row is put back:
        // putting it back may fail (the dataset cannot reach a server that
        // died), and the file must not stay behind for that. A commit that
        // failed may still have stored the row (the server died in it): its
        // file stays, noted, and the next start reports it when no row names
        // it. The row put back gets its automatic name again either way.
        const QString tag = m_reservedFileTag;
        if (commitFailed && DatabaseDoc.driverKind() != TDriverKind::Standard)
            keepReservedFileNoted(std::exchange(m_reservedFile, QString()));
        else
            releaseReservedFile();
        for (auto &[name, value] : values)
            if (name.compare(QLatin1String("FILENAME"), Qt::CaseInsensitive) == 0)
                value = Variant(tag);
    }
    try {
        DokSQL.CancelUpdates();
        if (isNew) {
            DokSQL.Append();
        } else {
            if (!DokSQL.Locate(DocIdName, Variant(docId)))
                return;   // removed meanwhile: there is nothing to edit
            DokSQL.Edit();
        }
        for (const auto &[name, value] : values) {
            TField *f = DokSQL.FindField(name);
            // A new record draws its key again when it is posted again, unless
            // the caller gave it its key.
            if (f && !(isNew && name.compare(DocIdName, Qt::CaseInsensitive) == 0 && docId != m_keyOfNewRecord))
                f->setValue(value);
        }
    } catch (const std::exception &) {
        // The first error is the one the caller sees.
    }
}

void TDModul::DokSQLApplyUpdates()
{
    if (!DokSQL.CachedUpdates())
        return;
    BuildDocUpdateSql();
    DokSQL.ApplyUpdates();
}

// ---------------------------------------------------------------------------
// Deleting

void TDModul::DokSQLBeforeDelete(TDataSet &dataSet)
{
    finishNewDocTransaction();   // the delete runs in a transaction of its own
    if (m_discardingNewDocument) {
        // the program takes back a document it has just stored: not the user's delete
    } else if (AdminCfg.HideDocDelete && !IsAdmin) {
        MessageDlg(QStringLiteral("Die Funktion Datensatz-Löschen wurde vom Administrator gesperrt"), mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
        Abort();
    }
    if (!m_discardingNewDocument && !CanDeleteDocument()) {
        const TField *name = dataSet.FindField(QStringLiteral("NAME"));
        ShowErrorMessage(u'\'' + (name ? name->AsString() : QString())
                             + QStringLiteral("' wurde nicht gelöscht, Sie dürfen nur Ihre eigenen Dokumente löschen."),
                         0);
        Abort();
    }

    // The side rows and then the record itself go in one transaction: a
    // failure anywhere leaves every row as it was.
    const int docId = dataSet.FieldByName(DocIdName)->AsInteger();
    TDatabase &db = *dataSet.Database();
    m_deleteTransaction.reset();   // left over from a delete that ended without its events
    // The tables are looked up before the transaction: the look-up reads
    // every table file, and a file read in a transaction cannot be written
    // there while another writer commits it (the engine refuses at once).
    const QStringList tables = db.GetTableNames();
    m_deletingDocId = docId;
    m_deleteHadWords = tables.contains(QStringLiteral("FTIWID"));
    const TSqlParams key{{DocIdName, docId}};
    const auto deleteSideRows = [&] {
        for (const char *table : {"TODO", "DOCVERS", "DOCPRTCL"}) {
            const QString name = QString::fromLatin1(table);
            if (tables.contains(name))
                db.execute(QStringLiteral("DELETE FROM ") + name + QStringLiteral(" WHERE DOCID = :DOCID"), key);
        }
        if (tables.contains(QStringLiteral("FTIWID"))) {
            try {
                db.execute(QStringLiteral("DELETE FROM FTIWID WHERE DOCID = :DOCID"), key);
            } catch (const EDBEngineError &e) {
                if (e.firstCode() == DBIERR_LOCKED)
                    throw;
                writeErrorLogQuietly(e.message());
                throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Die Wörter des Dokumentes %1 konnten nicht aus dem "
                                                                    "Volltextindex gelöscht werden.").arg(docId));
            }
        }
        if (tables.contains(QStringLiteral("DOCBLOBS")))
            db.execute(QStringLiteral("DELETE FROM DOCBLOBS WHERE DOCID = :DOCID"), key);
        // On a server the words are looked for once more after the commit
        // (below). Until that look is done a job of the document stands for
        // it: a program or server that dies in between leaves the job, and
        // the next start removes what an index thread wrote beside the delete.
        if (m_deleteHadWords && db.driverKind() != TDriverKind::Standard && tables.contains(QStringLiteral("INDEXER")))
            recordIndexJob(docId, DeleteJobOperation);
    };
    // Another writer committing right now (another program, the own index
    // thread) makes the engine refuse at once: the delete is tried again after
    // a moment, for a few hundred milliseconds, before it is refused.
    for (int attempt = 1;; ++attempt) {
        auto transaction = std::make_unique<TTransactionScope>(db);
        try {
            deleteSideRows();
            m_deleteTransaction = std::move(transaction);   // the record's delete and its events end it
            return;
        } catch (const EDBEngineError &e) {
            if (e.firstCode() != DBIERR_LOCKED || !transaction->ownsTransaction() || attempt >= DeleteLockAttempts)
                throw;
        }
        transaction.reset();
        QThread::msleep(DeleteLockPauseMilliseconds);
    }
}

bool TDModul::DiscardNewDocument(int docId)
{
    try {
        if (!DokSQL.Active() || (DokSQL.FieldByName(DocIdName)->AsInteger() != docId
                                 && !DokSQL.Locate(DocIdName, Variant(docId))))
            return false;
        const QScopedValueRollback discarding(m_discardingNewDocument, true);
        DokSQL.Delete();
    } catch (const std::exception &e) {
        writeErrorLogQuietly(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TDModul::DokSQLDeleteError(TDataSet &dataSet, EDatabaseError &, TDataAction &)
{
    // The record could not be deleted: its side rows come back too.
    m_deleteTransaction.reset();
}

void TDModul::DokSQLAfterDelete(TDataSet &dataSet)
{
    // On failure the transaction is rolled back first, then the row shown again.
    const auto showAgain = onScopeFailure([this] {
        if (DokSQL.CachedUpdates() && DokSQL.UpdatesPending()) {
            DokSQL.CancelUpdates();   // the row is shown again, as it still is
            return;
        }
        // The delete was written but its commit refused (another program
        // reading for longer than the lock wait): the row is still there
        // once the transaction is rolled back, and is read and shown again.
        try {
            DokSQL.Refresh();
            DokSQL.Locate(DocIdName, Variant(m_deletingDocId));
        } catch (const std::exception &e) {
            writeErrorLogQuietly(QString::fromUtf8(e.what()));
        }
    });
    const std::unique_ptr<TTransactionScope> transaction = std::move(m_deleteTransaction);
    DokSQLApplyUpdates();
    if (transaction)
        transaction->Commit();
    // On a server an index thread's transaction running beside the delete
    // neither saw it nor had its pairs seen by it: looked for once more now
    // (the thread looks once more after its own commit, so the later of the
    // two finds the other's work).
    if (TDatabase *db = dataSet.Database(); db && db->driverKind() != TDriverKind::Standard && m_deleteHadWords) {
        try {
            db->execute(QStringLiteral("DELETE FROM FTIWID WHERE DOCID = :DOCID"), {{DocIdName, m_deletingDocId}});
            removeIndexJob(m_deletingDocId, DeleteJobOperation);
        } catch (const EDBEngineError &e) {
            writeErrorLogQuietly(e.message());   // the job stays for the next start
        }
    }
    // Words still queued for the deleted document are never written, nor
    // the pairs a full build keeps for it.
    if (FtiUpdateQueue)
        FtiUpdateQueue->RemoveDocument(m_deletingDocId);
    if (m_ftiBuildWriter)
        m_ftiBuildWriter->ForgetDocument(m_deletingDocId);
    writeErrorLogQuietly(QStringLiteral("Dokument ") + QString::number(m_deletingDocId) + QStringLiteral(" gelöscht"));
}

// ---------------------------------------------------------------------------
// Update statements of the SQL drivers

void TDModul::BuildDocUpdateSql()
{
    if (!DocUpdateSQL.ModifySQL.isEmpty())
        return;
    try {
        QStringList columns, params, assignments;
        for (int i = 0; i < DokSQL.FieldCount(); ++i) {
            const QString name = DokSQL.Fields(i)->FieldName();
            if (name.toUpper() == DocIdName)
                continue;
            columns << name;
            params << u':' + name;
            assignments << name + QStringLiteral(" = :") + name;
        }
        if (!DokSQL.FindField(DocIdName))
            throw Exception(QStringLiteral("Die Tabelle DOCUMENT hat keine Spalte DOCID."));
        const QString sep = QStringLiteral(", ");
        DocUpdateSQL.DeleteSQL = {QStringLiteral("DELETE FROM DOCUMENT"), QStringLiteral("WHERE DOCID = :OLD_DOCID")};
        DocUpdateSQL.InsertSQL = {QStringLiteral("INSERT INTO DOCUMENT"),
                                  QStringLiteral("(DOCID") + (columns.isEmpty() ? QString() : sep + columns.join(sep)) + u')',
                                  QStringLiteral("VALUES"),
                                  QStringLiteral("(:DOCID") + (params.isEmpty() ? QString() : sep + params.join(sep)) + u')'};
        QStringList modify{QStringLiteral("UPDATE DOCUMENT"), QStringLiteral("SET")};
        if (assignments.isEmpty())
            modify << QStringLiteral("DOCID = :DOCID");
        for (int i = 0; i < assignments.size(); ++i)
            modify << assignments[i] + (i + 1 < assignments.size() ? sep : QString());
        modify << QStringLiteral("WHERE DOCID = :OLD_DOCID");
        DocUpdateSQL.ModifySQL = modify;
    } catch (const std::exception &e) {
        ClearDocUpdateSql();
        ShowErrorMessage(QStringLiteral("Beim Erstellen des SQL-Codes für die indirekte Aktualisierung der Dokumentdatenbank "
                                        "ist ein Fehler aufgetreten:\n")
                             + QString::fromUtf8(e.what())
                             + QStringLiteral("\nEine Aktualisierung der Datenbank ist nicht möglich. Wenden Sie sich mit "
                                              "dieser Fehlermeldung bitte an ")
                             + SupportContact,
                         0);
    }
}

void TDModul::ClearDocUpdateSql()
{
    DocUpdateSQL.DeleteSQL.clear();
    DocUpdateSQL.InsertSQL.clear();
    DocUpdateSQL.ModifySQL.clear();
}

// ---------------------------------------------------------------------------
// Opening and the current record

void TDModul::DokSQLAfterOpen(TDataSet &dataSet)
{
    // A database of the older format gets its files from its conversion.
    if (DatabaseDoc.driverKind() != TDriverKind::Standard || !dataSet.FindField(QStringLiteral("DocImage"))) {
        ProvideDefaultDescriptions();
        return;
    }
    if (!Host().ConvertsDocumentDatabase()) {
        writeErrorLogQuietly(QStringLiteral("Die Dokumentdatenbank hat das Format einer älteren Version und wurde nicht umgewandelt."));
        return;
    }
    const int result = Host().ConvertDocumentDatabase();
    if (result == -1) {
        DokSQL.Close();
        return;
    }
    if (CurrCfg.FtiCreateMode != 0 && result != 5)
        RebuildFullTextIndex();
}

void TDModul::DokDataSourceDataChange(TDataSource &, TField *)
{
    if (DokSQL.State() != dsBrowse)
        return;
    Host().DocRecordChanged();
    InternalTextModified = false;
}

// ---------------------------------------------------------------------------
// Rights

namespace {
bool isOwnDocument(TDataSet &doc)
{
    const TField *user = doc.Active() ? doc.FindField(QStringLiteral("USERNAME")) : nullptr;
    return user && user->AsString().compare(CurrentUserName, Qt::CaseInsensitive) == 0;
}
} // namespace

bool TDModul::CanEditDocument()
{
    return IsAdmin || AdminCfg.AllowEditAll || isOwnDocument(DokSQL);
}

bool TDModul::CanDeleteDocument()
{
    if (IsAdmin)
        return true;
    if (AdminCfg.HideDocDelete)
        return false;
    return AdminCfg.AllowDeleteAll || isOwnDocument(DokSQL);
}

bool TDModul::CanDeleteDocumentFile()
{
    return IsAdmin || AdminCfg.AllowDeleteFile;
}
