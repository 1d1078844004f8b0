#pragma once
// TDModul: the program's one data module. It owns the two engine databases
// ("QVP_Doc" for the documents, "QVP_Appl" for the document types), every
// dataset, data source and update object that the rest of the program works
// on, and the lists that live as long as the program. Its members are split by
// topic over several files:
//   dmodul.cpp       creation, destruction, closing and opening, description files
//   dmodul_open.cpp  access files, database parameters, net and private folders
//   dmodul_ids.cpp   the id counters of IDENTNO
//   dmodul_doctypes.cpp  the document-type tables: their rules and lookups
//   dmodul_docops.cpp    operations on the current document: locating, adding,
//                        field-default files, export
//   dmodul_macros.cpp     the placeholder expander's view of the datasets
//   dmodul_fulltext.cpp   indexing a document's words, refreshing from files
//   dmodul_ftisearch.cpp  full-text search condition and statistics (forwarding
//                         to capture/fulltext/ftisearch.*), full build, rebuild
//   dmodul_prtcl.cpp protocol, versions, blobs, tasks and choice lists
//   dmodul_create.cpp creating the document database, TEMPDOC, sample documents
//   dmodul_dialogs.cpp dialogs and patterns the module offers (dmshared.h: free helpers)
//   dmodul_records.cpp document records: posting, deleting, rights
#include "documents/placeholders/appexec.h"
#include "foundation/dmodul/dmhost.h"
#include "foundation/dmodul/docsearch.h"
#include "foundation/base/qvdbfields.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/db/updatesql.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/stringlist.h"
#include "platform/widgets/imagelist.h"
#include <optional>
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

class TCustomIniFile;
class TRegApplicationInfo;
class EDBEngineError;
class QProgressBar;
class TFtiWordWriter;
namespace shell {
class TLockedFile;
}

enum class TAccessFilePath { NewFolder, AsItStands };

class TDModul
{
public:
    // session: the engine session of both databases (nullptr: the default one).
    explicit TDModul(TSession *session = nullptr);
    ~TDModul();
    TDModul(const TDModul &) = delete;
    TDModul &operator=(const TDModul &) = delete;

    TSession &Session() const { return *m_session; }

    // ---- life cycle
    // Sets the program-wide values, the registry root ("REGISTRY=" arguments)
    // and the engine's private folder of this instance; opens no database.
    // instanceId names the private folder (the main window's handle in the
    // original; the process id here when 0).
    void DModulCreate(const QStringList &arguments, quint64 instanceId = 0);
    // The file in an instance's private folder that it holds locked while it runs.
    static QString PrivateFolderLockName() { return QStringLiteral("QVINSTANCE.LCK"); }
    void DataModuleDestroy();

    // ---- databases
    void CloseDocDB();
    void ConnectDocDB();
    void CloseApplDB();
    void OpenApplDB();

    // ---- description files beside the databases
    QString LocateDescriptionFile(const QString &fileName) const;
    QString DocumentLayoutPath(bool reportMissing) const;
    QString FieldDescriptionFilePath() const;
    QString UsersListPath() const;
    // Copies the shared configuration files (choice lists, layouts, menus, ini,
    // field-default and list files) and the template folder "Template" of the
    // common files folder into a new database folder (dmodul_configfiles.cpp).
    bool CopyConfigFiles(const QString &destFolder);

    // Data sources and datasets by the table names of layout files and placeholders.
    TDataSource *DataSourceByTableName(const QString &name, const void *requester = nullptr) const;
    TDataSet *DataSetByTableName(const QString &name) const;
    // The record editor's data source, handed out when it asks for DOC/DOCUMENT.
    const void *RecordEditor = nullptr;
    TDataSource *RecordEditorDataSource = nullptr;

    // ---- access files and opening (dmodul_open.cpp)
    void OpenDatabaseFile(const QString &fileName);
    // A database's section without a Path gets the folder beside the file
    // (NewFolder); AsItStands leaves the section's Path as it is (changing a
    // connection does not move the documents' folder).
    void WriteAccessFile(const QString &fileName, const QString &caption, TDatabase *docDatabase,
                         TDatabase *applDatabase, TAccessFilePath path = TAccessFilePath::NewFolder) const;
    void SetNetDir(const QString &folder, bool reopen);
    void SetPrivateDir(const QString &folder, bool reopen);
    void ReadCommandLineDatabases(const QStringList &arguments);
    void SetCachedUpdatesByDriver(TDatabase &database);

    // What the module asks of the window above it (dmhost.h); without an
    // installed host, what the module does on its own.
    TDataModuleHost &Host() const;

    // ---- id counters (dmodul_ids.cpp)
    // The next key of the counter (a missing row starts at 1), or -1 when the
    // counter could not be stored. Raises the engine error when the user gives
    // up waiting for a counter another program holds.
    qint32 GetNextId(const QString &counterName);
    // Sets the counter's next value; false when it could not be stored.
    bool SetNextId(const QString &counterName, qint32 value);
    // Reserves count keys of DOCID in one step, never below MAX(DOCID) + 1
    // (the counter may lag behind the table): the first of them, or -1 when
    // the reservation failed or the user gave up waiting for a counter
    // another program holds (tried every 100 ms, asked after ten tries).
    qint32 ReserveDocIdRange(qint32 count);
    // A new record of DokSQL given the key docId before its post (drawn by
    // the caller, e.g. with ReserveDocIdRange(1)): its post stores it under
    // that key with the rules of a new record (user, document type, number,
    // automatic file name, index job), as one with an empty DOCID. A failed
    // post keeps the key; the next post of that key uses it again. 0 forgets it.
    void SetKeyOfNewRecord(qint32 docId) { m_keyOfNewRecord = docId; }

    // ---- document types: the rules of APPL, APPLCMD, APPLEXT and TEMPLATE and
    // the lookups of a document's type (dmodul_doctypes.cpp)
    QString EditedApplName;          // APPLNAME of the APPL row when its edit began
    bool ApplChanged = false;        // an APPL row was posted or deleted
    QString ImageTypeFilter;         // filter of the types that accept images
    // The pictures a document type can be given by index (0 the default
    // picture of a new type, 20 the one of mail types).
    TImageList DocImages;

    // The column's text when it holds no comma or names an existing file;
    // else the first item of the comma text that is an existing file (empty
    // when none is).
    QString GetExistingFileField(const TDataSet &table, const QString &column) const;
    // First letter of the document's DOCTYPE / DOCPREVIEW (a blank when empty),
    // '9' when the document or its type is not found.
    QChar GetDocTypeLetter(int docId);
    QChar GetPreviewLetter(int docId);
    // ".ext=APPLNAME" for every further and then every main extension.
    void ListExtensionTypes(TStringList &strings);
    // 0 not the type's extension, 1 its main extension, 2..4 a further one
    // (2 no export, 3 with its export command, 4 a command that is missing).
    int CheckTypeExtension(const QString &extension);
    // Puts ApplTable on the type of the extension: the first whose main
    // extension it is, else the first it is a further extension of. While a
    // TTypeLookupRun lives the answer for each extension is remembered.
    bool FindTypeByExtension(const QString &extension);
    // Forgets the remembered answers (the types or their extensions changed).
    void ForgetTypeLookups() { m_typeByExtension.clear(); }
    QString TypeNameByExtension(const QString &extension);
    void FilterImageTypes();
    QString CheckScanDocType();
    // A type for scanned pages (JPEG pictures opened by the desktop's
    // program); its name, unique among the types, or empty when not stored.
    QString CreateScanDocumentType();
    bool AddFileExtension(const QString &extension, const QString &filterName, const QString &typeName);
    bool AdoptWindowsApplication(const QString &fileName, bool ask);

    // ---- a program of the desktop registered as a document type
    // (dmodul_registration.cpp)
    enum class TRegistration { Registered, Skipped, Refused };
    // The entry's APPL row (new, or the type of the same name updated when the
    // user agrees), its further file types and, for PDF with pdftotext
    // installed, the two conversion commands, in one transaction of the
    // application database. Skipped: the user declined (a missing program, a
    // type of that name). Refused: a check of the tables or the database
    // refused it; its message was shown, nothing of the entry is stored and
    // the tables stand in browse mode.
    TRegistration RegisterApplication(const TRegApplicationInfo &entry);
    // The PDF text extractor on the PATH; empty when it is not installed.
    static QString PdfToTextProgram();
    // "." + FILEEXT of every APPL row in table order (empty ones left out).
    QStringList ApplTypeExtensions();
    // Whether an APPL row has exactly this DOCTYPE.
    bool HasDocTypeLetter(const QString &docType);
    bool CreateMailDocumentType(const QString &name);
    bool CanCreateNewDocuments(const QString &typeName);
    // Positions ApplTable on the current document's type, with the fallbacks
    // by extension and by the desktop's program; false when none is found.
    bool LocateDocumentType();
    bool FindMailDocumentType();
    // Renames a type in APPLCMD, APPLEXT, TEMPLATE and DOCUMENT in one
    // transaction of each database: a failure changes nothing and is raised.
    void ChangeDocumentTypeName(const QString &oldName, const QString &newName);

    void ApplTableAfterOpen(TDataSet &dataSet);
    void ApplTableAfterInsert(TDataSet &dataSet);
    void ApplTableAfterEdit(TDataSet &dataSet);
    void ApplTableBeforePost(TDataSet &dataSet);
    void ApplTableAfterPost(TDataSet &dataSet);
    void ApplTableBeforeCancel(TDataSet &dataSet);
    void ApplTableBeforeDelete(TDataSet &dataSet);
    void ApplTableAfterDelete(TDataSet &dataSet);
    void ApplTablePostError(TDataSet &dataSet, EDatabaseError &error, TDataAction &action);
    void ApplCmdTableAfterInsert(TDataSet &dataSet);
    void ApplCmdTableBeforePost(TDataSet &dataSet);
    void ApplCmdTablePostError(TDataSet &dataSet, EDatabaseError &error, TDataAction &action);
    void FileExtTableAfterInsert(TDataSet &dataSet);
    void FileExtTableBeforePost(TDataSet &dataSet);
    void FileExtTablePostError(TDataSet &dataSet, EDatabaseError &error, TDataAction &action);
    void TemplateTablePostError(TDataSet &dataSet, EDatabaseError &error, TDataAction &action);


    // ---- operations on the current document (dmodul_docops.cpp)
    int GetCurrentDocId();
    bool LocateDocId(int docId);
    bool HasSearchCondition();
    // The WHERE line of a typed search on the fields of DokSQL, with the
    // full-text index's condition for its words (docsearch.h).
    TSearchWhere SearchWhere(const TDocumentSearch &search);
    QString SqlWithExtraDocId(int docId);
    QString SqlWithDocIds(const QString &idList);
    // Positions DokSQL on the document, widening a search with a condition
    // by the document when it is not in the result.
    bool GotoDocument(int docId);
    void ShowNewDocumentInSearch();
    // The documents a batch added join the current search result at once.
    void ShowNewDocumentsInSearch(const QList<int> &docIds);
    bool FindDocumentByFieldValue(const QString &fieldName, const QString &value);
    QString GetDocFileName();
    // A new row of DokSQL from "NAME=value" lines: APPLNAME names the type
    // (found ignoring case; the row gets its exact name and its DV), the
    // dates come from the file FILENAME names. False, with a message and no
    // row, when the type is not there. The interactive sequence around it is
    // TDocumentCreation (documents/handling/doccreate.h).
    bool AppendDocumentRow(const TStringList &values);
    // Posts DokSQL's new row with its protocol lines, written in the same
    // transaction as the row where the driver allows.
    void PostNewDocument(const QStringList &protocol);
    // AppendDocumentRow and PostNewDocument with "Dokument erstellt" and
    // extraProtocol (when given): a document stored without the editor.
    bool AddDocumentToTable(const TStringList &values, const QString &extraProtocol = QString());
    // Deletes a document this program has just stored when what it was stored
    // for failed (its file could not be made), whatever the user may delete;
    // false when the document is not in the search or cannot be deleted.
    bool DiscardNewDocument(int docId);
    bool ChangeDocumentType(const QString &applName, bool ask);
    void UpdateEditDate();
    void InitDocumentDates(const QString &fileName);
    // Field-default files (*.fvl): one key per DOCUMENT column in section.
    void LoadFieldValueFromIni(TCustomIniFile &ini, const QString &section, bool expand, TField &field);
    void LoadFieldValuesFromIni(TDataSet &dataSet, const QString &iniFile, bool expand, const QString &section);
    void ApplyDefaultFieldValues();
    void ApplyImportDefaultFields(const QString &sourceFile);
    // Copies the rows of the current search into tableName ("DOCUMENT" when
    // empty) of the folder databasePath; never into the open DOCUMENT itself.
    bool ExportDocumentsToTable(const QString &databasePath, const QString &tableName);
    // source 0 the program's icon, 1 a picture file the user picks, n >= 2
    // image n - 2 of DocImages.
    void SetDocTypeImage(int source, TField &dbImage);

    // While set, the record editor shows its take-over buttons (OK,
    // Verwerfen, Alle übernehmen, Abbrechen) instead of its normal ones:
    // files taken over one by one.
    bool RecordEditorTakeOverButtons = false;
    // The record editor's answer to the last new document that showed it.
    int LastRecordEditorResult = 0;

    // ---- full-text index (dmodul_fulltext.cpp, dmodul_ftisearch.cpp)
    // Positions DokSQL on the document (the current row when it has it) and
    // hands its words to the index: a job row for the index server, or the
    // words of its indexable fields (and, in full-text mode 2, of its file)
    // queued for the update thread (which reads the file itself, so that no
    // converter holds up the window) or written at once. isNew: the document
    // has no words yet. Failures are logged, never raised.
    void IndexDocument(int docId, bool isNew, bool useThread);
    // After an edit: the words of the changed indexable fields (against
    // EditStartValues) are deleted and the new ones added. newWords: the
    // words of the row as it was posted (postedFieldWords); without them,
    // those of DokSQL's current row.
    void UpdateDocumentWords(int docId, bool useThread, std::optional<QStringList> newWords = std::nullopt);
    // The words of the indexable fields of a row being posted.
    static QStringList postedFieldWords(const TDataSet &dataSet);
    // Collects and writes the words of DokSQL's current row; raises on a file
    // that cannot be read.
    void IndexDocumentWords(int docId, bool isNew, bool useThread);
    void UpdateChangedWords(int docId, bool useThread, std::optional<QStringList> newWords = std::nullopt);
    // Queues the words of the document as stored, read by a query of its
    // own (deleteOld: its present words go first), and starts the thread
    // when start is set; false when there is no such document.
    bool queueStoredDocument(int docId, bool deleteOld, bool start = true);
    // The pairs of a document that is gone (none when it is still there);
    // false when they could not be removed (logged).
    bool removeWordsOfDeletedDocument(int docId);
    // The word list of a document row: its indexable fields and, in full-text
    // mode 2, its file (stampFileTime: FTIUPDATE takes the file's time). With
    // fileForThread the file is not read: its name is put there (empty when
    // there is none to read), for the update thread to read it.
    QString documentWordList(TDataSet &ds, bool stampFileTime, QString *fileForThread = nullptr);
    // Index jobs of the program itself (INDEXER rows with IndexJobOperation):
    // recorded before a document's change is stored (in the new document's
    // transaction), removed with its last words; the start hands the words
    // of every document left with a job to the update thread again and
    // returns how many. Jobs are kept only without the index server.
    // A delete on a server records a job of its own (DeleteJobOperation).
    void recordIndexJob(int docId);
    void removeIndexJob(int docId);
    void recordIndexJob(int docId, int operation);
    void removeIndexJob(int docId, int operation);
    int ResumeIndexJobs();
    // Document files made for a post (dmodul_docfiles.cpp): their names are
    // noted in a small file per program before they are made; the start
    // reports, in the error log, every such file of a program that ended
    // without closing that no document row names (it never deletes them) and
    // returns how many.
    void noteReservedDocumentFile(const QString &fileName);
    // A file a failed post could not remove: it stays in the note (written
    // out now, reported in the error log at once when no note can be
    // written), and the note stays when the module ends.
    void keepReservedFileNoted(const QString &fileName);
    // The note with the files left behind and fileName (none when empty);
    // false when it could not be written.
    bool writeReservedNote(const QString &fileName);
    // The note file, kept open from one post to the next: it is rewritten
    // in place instead of being made anew for every new document; its path
    // and first line are made again only when the data folder or the
    // database changed. Removed when the module ends (or the note is given
    // up): only a program that did not end, or one whose failed posts left
    // files behind, leaves its note behind.
    struct TReservedNote;
    struct TReservedNoteRemover
    {
        void operator()(TReservedNote *note) const;
    };
    std::unique_ptr<TReservedNote, TReservedNoteRemover> m_reservedNote;
    int ReportOrphanDocumentFiles();
    void reserveAutoFileName(TField &fileName);
    void releaseReservedFile();
    // Indexes the current document again when its file changed since
    // FTIUPDATE; errors are logged.
    void UpdateFtiOfCurrentFile();
    // The same for every row of DokSQL; the bar steps once per row.
    void UpdateFtiOfAllFiles(QProgressBar *progressBar = nullptr);
    // Indexes every row of DokSQL without the thread; false when cancelled.
    bool IndexAllDocuments(bool isNew);
    // Empties and rebuilds the whole index; refused while the thread runs.
    void RebuildFullTextIndex();
    // A condition on DOCID for the words of text: "DOCID=0", "DOCID=n" or
    // "DOCID IN (...)". mode "AND": documents holding every word; "OR": any.
    QString BuildFullTextCondition(const QString &text, const QString &mode = QStringLiteral("OR"));
    QString GetFtiStatistics();
    // The jobs waiting for the index server and the date of the first one.
    QString GetIndexerStatistics();
    QString GetDocumentWordList(int docId);
    bool UsesCorvane() const;
    void SetWordChars(bool ignoreDigits);
    // Adds the column FTIUPDATE (date and time of the last indexing) to the
    // document table, with its description "letzte Indexierung" in
    // document.fld and in QvDBFields (dmodul_ftifield.cpp). DokSQL is closed
    // and keeps its SQL text; errors pass to the caller. True when done.
    bool AddFtiUpdateField();
    bool IsFtiThreadRunning() const;
    // The top line of a full build's progress: "Datensatz n von m " + text.
    // The user's cancel there is kept in m_ftiBuildCancelled.
    void ShowFtiProgressText(const QString &text);
    bool m_ftiBuildCancelled = false;
    // The words of a document file (its side file's, else its text's) added
    // to list. In a full build behind its busy window the file is read beside
    // the window, which stays responsive, and its Cancel stops a converter
    // under way.
    void readDocumentFileWords(const QString &fileName, QString &list);
    // IndexDocument in a transaction of its own (joined when one is open); a
    // failed commit is logged and rolled back.
    void indexDocumentInTransaction(int docId, bool isNew);
    // A full build of new documents over an empty pair table: the writer
    // keeps the pairs until the build's end (and knows every word is new
    // when the word table is empty too), and the pair table's index on DOCID
    // goes until then; true when it went.
    bool prepareBuildOverEmptyIndex(TFtiWordWriter &writer);
    void CreateFtiTables(TDatabase &database);
    void CreateIndexerTable(TDatabase &database);

    // ---- placeholder expander (dmodul_macros.cpp)
    // The dataset behind a data object of the expander ("doc", "appl", ...);
    // the blob query is positioned on the current document first.
    TDataSet *MacroDataSetOf(const QString &object);

    // ---- protocol, versions, blobs, tasks and choice lists (dmodul_prtcl.cpp);
    //      creating the document database, TEMPDOC, sample documents (dmodul_create.cpp)
    // Protocol lines go through QueryInsertDocPrtcl, only when [Admin] Protocol is on.
    // A line the database does not take because the server is out of reach,
    // outside a transaction, is kept with its moment and written before the next line
    // and after the next post; the user is told once that lines wait. A line
    // of a transaction (a new document's) fails with it.
    void WriteProtocol(int docId, const QString &text);
    // The same line for many documents (stamped with one moment, within the
    // caller's transaction).
    void WriteProtocol(const QList<int> &docIds, const QString &text);
    // The protocol lines that wait for the database.
    int PendingProtocolLines() const { return int(m_pendingProtocolLines.size()); }
    void OpenDocProtocol(int docId);
    void OpenDocVersions(int docId);
    // The highest version number of the document, 0 when it has none.
    int GetMaxDocVersion(int docId);
    bool LocateDocVersion(int docId, int version);
    // Opens QueryBlobs on the document's DOCBLOBS row; true when the row exists.
    bool OpenDocBlob(int docId);
    // The rich text of the document: DOCUMENT.RTFTEXT when the table has it,
    // else the DOCBLOBS row's; nullptr when neither (or no such document).
    TField *GetRtfTextField(int docId);
    // Sets and opens the task query: all documents or the current one, all
    // visible users' tasks or the current user's.
    void OpenToDoQuery(bool allDocuments, bool allUsers);
    bool PostToDo(bool isNew, bool isPrivate, int docId, const QString &todoType, const QString &userName,
                  const QString &todoName);
    // Asks, writes "Erledigt: ..." into the document's protocol and deletes the current task.
    bool DeactivateToDo();
    void LoadToDoItemLists();
    void LoadUserList();
    // Hands the task and user lists to the record editor's task grid and lets
    // the task window and task editor reload theirs, through the host.
    void ApplyToDoListsToForms();
    // Writes every field choice list, the four task lists and reqfield.itm
    // back to their files, each after a backup copy; a failed write raises.
    void SaveItemLists();
    void AddFieldValuesToItemList(const QString &fieldName);

    // Creating the document database. CreateDocumentTable takes the columns of
    // the open DOCUMENT, else "newdocumenttable.sql" of the common files
    // folder, else the built-in script; errors are raised.
    void CreateDocumentTable(TDatabase &database, const QString &tableName);
    // Every table of a document database in database and the description
    // files in folder; false (after the message) when a table failed.
    bool CreateDocumentDatabase(TDatabase &database, const QString &folder);
    // An index on DOCUMENT(FILENAME) where the engine lets us add one unasked.
    void EnsureFileNameIndex();
    // The open document database's folder gets the shipped layout and field
    // descriptions where it has none (a server database made by the table
    // script, a folder whose files were lost), as a new database gets them.
    // Once per folder and run; a failure goes to the error log.
    void ProvideDefaultDescriptions();
    void CreateTempDocTable();
    // TEMPDOC made again with the columns DokSQL has now (after a change of
    // DOCUMENT's columns): the one this program made in its private folder
    // is dropped first.
    void RecreateTempDocTable();
    // DOCUMENT.ini and document.fld of the open document database from its columns.
    void ExportFieldDescriptions();
    // Adds the sample documents that are not there yet.
    void AddDemoDocuments();
    // A new database's project choice list: the projects of its documents with
    // every parent level, in tree order. Writes "PROJECT.itm" beside the
    // document database unless a project list is found; true when written.
    bool WriteProjectListOfDocuments();

    // Start (dmodul_start.cpp): opens the access file of the command line, the
    // application and the document database of CurrCfg. On a first start,
    // when the embedded default databases of the user's data folder do not
    // exist yet, creates them (with their description files and the sample
    // documents) and opens them. report gets one German line per step; false
    // when a database could not be created or opened. Without countDocuments
    // the report leaves out the number of documents (a COUNT over the whole
    // table), for a caller that shows the count itself.
    bool OpenStartDatabases(QStringList &report, bool countDocuments = true);

    // ---- shared operations: dialogs and patterns offered to dialogs (dmodul_dialogs.cpp)
    // The folder dialog for the default document folder; start when cancelled.
    QString BrowseDocumentFolder(const QString &start);
    // The automatic file-name pattern of a kind: 1 "{Doc:Number}",
    // 2 "{Doc:Number}_{Doc:DocID}", 3 and 4 "{Doc:Name,Validate}", else "{Doc:DocID}".
    static QString GetDocFileNamePattern(int kind);
    // The open dialog for a program file (starting at fileName); true and the
    // chosen file in fileName when the user chose one.
    bool SelectApplicationFile(QString &fileName);
    // The file filter of a document type: its own extension, then those of APPLEXT.
    QString BuildTypeFileFilter(const QString &applName);

    // ---- document records: posting, deleting, rights (dmodul_records.cpp)
    // The event handlers of DokSQL and DokDataSource (installed by the constructor).
    void DokSQLAfterInsert(TDataSet &dataSet);
    void DokSQLBeforeEdit(TDataSet &dataSet);
    // Key, user, type code, number and file name of a new record; a file moved
    // to its automatic name; the full-text hand-off, which runs once the row
    // is stored. A counter that cannot be drawn aborts the post.
    void DokSQLBeforePost(TDataSet &dataSet);
    // A new record whose key fell behind the table's largest: the counter is
    // repaired and the post retried.
    void DokSQLPostError(TDataSet &dataSet, EDatabaseError &error, TDataAction &action);
    // Rights, then the document's tasks, versions, protocol, words and rich
    // text are deleted in the transaction that then deletes the record.
    void DokSQLBeforeDelete(TDataSet &dataSet);
    void DokSQLAfterPost(TDataSet &dataSet);
    void DokSQLAfterDelete(TDataSet &dataSet);
    void DokSQLDeleteError(TDataSet &dataSet, EDatabaseError &error, TDataAction &action);
    // SQL drivers: writes and commits the cached changes of DokSQL.
    void DokSQLApplyUpdates();
    void DokSQLAfterOpen(TDataSet &dataSet);
    void DokDataSourceDataChange(TDataSource &source, TField *field);
    // The update statements of DocUpdateSQL from DokSQL's columns, built once.
    void BuildDocUpdateSql();
    void ClearDocUpdateSql();
    bool CanEditDocument();
    bool CanDeleteDocument();
    bool CanDeleteDocumentFile();

    // ---- components of the document database "QVP_Doc"
    TDatabase DatabaseDoc;
    TQuery DokSQL;
    TDataSource DokDataSource;
    TUpdateSQL DocUpdateSQL;
    TQuery QueryDocVers;
    TDataSource DataSourceDocVers;
    TQuery QueryDocPrtcl;
    TDataSource DataSourcePrtcl;
    TQuery QueryInsertDocPrtcl;
    TQuery QueryToDo;
    TDataSource ToDoDataSource;
    TUpdateSQL UpdateSQLToDo;
    TQuery QueryBlobs;
    TTable TableID;
    TQuery QueryFtiWord;
    TQuery QueryFtiID;
    TQuery QueryFtiIndexer;

    // ---- components of the application database "QVP_Appl"
    TDatabase DatabaseAppl;
    TTable ApplTable;
    TDataSource ApplDataSource;
    TTable ApplCmdTable;
    TDataSource ApplCmdDataSource;
    TTable FileExtTable;
    TDataSource FileExtDataSource;
    TTable TemplateTable;
    TDataSource TemplateDataSource;

    // ---- program launchers: document commands, and the PDF text extractor
    TAppExec AppExec;
    TAppExec AppExecPDF{false, true, TAppWindowState::wsMinimized};

    // ---- datasets without a fixed database
    TTable TableTmp;
    TQuery QueryTmp;
    TTable TableExport;

    // ---- lists that live as long as the module
    TStringList SearchSql;
    TStringList PrevDocSql;
    QByteArray ToDoTypeList, ToDoNameList, ToDoPriorityList, ToDoDoneList;
    QByteArray RequiredFieldList;
    QByteArray UserList;
    TStringList FieldItemListNames;
    std::vector<QByteArray> FieldItemLists;
    TStringList FtiMemWordList;
    TStringList FtiMemIdList;
    std::unique_ptr<TQvDBFields> QvDBFields;
    qint32 NewDocId = 0;
    std::unique_ptr<TStringList> EditStartValues;   // created on first use

private:
    friend class TDataModuleHostScope;
    friend class TTypeLookupRun;
    TDataModuleHost *m_host = nullptr;   // installed by TDataModuleHostScope
    // FindTypeByExtension's answers in a run of many files: the folded
    // extension to the type's name (empty: none), valid while ApplTable's
    // rows are as they were (its DataVersion).
    int m_typeLookupRuns = 0;
    QHash<QString, QString> m_typeByExtension;
    quint64 m_typeByExtensionVersion = 0;
    bool findTypeByExtensionNow(const QString &ext);
    // The start without a window: its report, while OpenStartDatabases runs
    // (the module builds its own view and applies admin.ini itself).
    QStringList *m_startReport = nullptr;
    QString m_defaultDescriptionsFolder;   // the folder ProvideDefaultDescriptions looked at last
    void applyStartAdminIni(QStringList &report);
    void LoadAccessFile(const QString &fileName);
    void loadAccessFile(const QString &fileName, QStringList &chain);
    void openDatabaseFile(const QString &fileName, QStringList &chain);
    void closeDocDatabaseForOpen();
    // The view of a newly configured document database is built under the
    // admin.ini of its place (read again first when that is another file).
    void buildDocView();
    void applyAdminIniIfChanged();
    // One attempt loop on a counter row: set nullptr draws the next value.
    // keepTransaction: each attempt runs in a transaction of its own, and the
    // one that succeeds is left open for the caller.
    qint32 takeCounter(const QString &counterName, const qint32 *setValue, int askAfter, bool &stored,
                       bool keepTransaction = false);
    // GetNextId whose transaction is left open when the draw succeeded.
    qint32 drawIdInTransaction(const QString &counterName, bool &stored);
    // The key of a new record. On the embedded driver its draw, the row and
    // AddDocumentToTable's protocol line are one transaction, which the post
    // ends, or any dialog before it (dmodul_ids.cpp).
    qint32 drawNewDocId();
    void endNewDocTransaction(bool commit);   // commit raises (rolled back) when it fails
    void finishNewDocTransaction();           // commits one left open; a failure is logged
    bool m_newDocTransaction = false;
    int m_newDocDialogTicket = 0;
    QStringList m_newDocProtocol;             // protocol lines written with the new row
    struct TPendingProtocolLine
    {
        int DocId;
        QString Text;
        TDateTime Moment;
    };
    QList<TPendingProtocolLine> m_pendingProtocolLines;   // not yet taken by the database
    void writePendingProtocol();
    void keepProtocolLines(const QList<int> &docIds, const QString &text, TDateTime moment, bool unreachable);
    void writeNewDocProtocol(int docId);      // and emptied

    // Document records (dmodul_records.cpp).
    void installDocRecordEvents();
    // The word writer of a full build in progress (dmodul_ftisearch.cpp);
    // null otherwise, when each document gets a writer of its own.
    TFtiWordWriter *m_ftiBuildWriter = nullptr;
    enum class TFtiHandOff { None, NewDocument, InternalText, ChangedWords };
    TFtiHandOff m_ftiHandOff = TFtiHandOff::None;   // decided before a post, done after it
    int m_blobTextDocId = 0;   // the document whose DOCBLOBS text is being posted, indexed after the post
    std::unique_ptr<TTransactionScope> m_deleteTransaction;   // a document delete runs in a transaction
    int m_deletingDocId = 0;
    bool m_discardingNewDocument = false;   // DiscardNewDocument at work
    bool m_deleteHadWords = false;   // the deleted document's database has a pair table
    QString m_reservedFile;      // the file made for the automatic name of the post under way
    QString m_reservedFileTag;   // the FILENAME it replaced ("[automatisch]...")
    // A new record's key failedId is not above the table's largest: the
    // counter is set past it and the record gets the largest + 1 (shown).
    bool repairNewDocId(TDataSet &dataSet, qint64 failedId);
    bool docIdTaken(TDataSet &dataSet, qint64 id);
    bool m_postingNew = false;   // the post under way stores a new record
    qint32 m_keyOfNewRecord = 0;   // SetKeyOfNewRecord's key, until its record is stored
    bool m_postingGivenKey = false;   // the post under way stores a new record under that key
    qint32 m_postedDocId = 0;    // the key of the post under way
    // The field values of the post under way, for restoreUnwrittenRow.
    QList<std::pair<QString, Variant>> m_postValues;
    // The words of an edited row as it is posted: the query may stand on
    // another row once it is stored.
    std::optional<QStringList> m_postedWords;
    void prepareRecordForPost(TDataSet &dataSet);   // DokSQLBeforePost's work
    void stampChangedRecord(TDataSet &dataSet);     // EDITDATE := now when its data changed
    // SQL drivers: a posted row whose cached change could not be written goes
    // back into insert or edit state with its values.
    // A new record's file goes first (or stays noted when the failed commit
    // may have stored the row), and the row gets its automatic name again.
    void restoreUnwrittenRow(bool isNew, int docId, QList<std::pair<QString, Variant>> values);
    bool m_newDocCommitFailed = false;   // the commit of the new record's transaction raised

    void InitDocTypeTables();   // binds the events of the four tables
    // A rename of the edited APPL row runs in a transaction of both databases
    // that the row's post commits.
    void beginTypeRename(const QString &oldName, const QString &newName);
    void endTypeRename(bool commit);
    std::unique_ptr<TTransactionScope> m_typeRenameAppl, m_typeRenameDoc;   // a rename waiting for the post
    bool m_inApplAfterOpen = false;

    // Events of the task, blob and TEMPDOC datasets (dmodul_prtcl.cpp, dmodul_create.cpp).
    void setupSideTableEvents();
    void setupTempDocEvents();
    std::unique_ptr<TDatabase> m_privateDatabase;   // the private folder that holds TEMPDOC
    // Held while the instance runs: the clean-up of the temporary folder
    // leaves a locked instance folder alone (PrivateFolderLockName).
    std::unique_ptr<shell::TLockedFile> m_privateFolderLock;
    QString m_privateFolderLockPath;

    TSession *m_session;
    void installMacroSeams();   // the newest module serves the placeholder expander
    void removeMacroSeams();
};

// A run over many files (an import, a take-over of a watched folder): for
// its length FindTypeByExtension answers an extension it was asked before
// without reading the types again; the type is put current only when it is
// not already. Runs nest.
class TTypeLookupRun
{
public:
    explicit TTypeLookupRun(TDModul &dm);
    ~TTypeLookupRun();
    TTypeLookupRun(const TTypeLookupRun &) = delete;
    TTypeLookupRun &operator=(const TTypeLookupRun &) = delete;

private:
    TDModul &m_dm;
};

// A DOCUMENT column that feeds the full-text index: a string or memo column
// longer than [FullTextIndex] IgnoreLength and not named "DV", or NOTE.
bool IsIndexableField(const TField &field);

// The one data module of the program (nullptr before it is created).
extern TDModul *DModul;

// Description files found beside the databases (document-database folder,
// application-database folder, then the common files folder).
QString AdminIniPath();
QString DefaultValuesFilePath();
QString SearchHdFilePath();
QString SearchExFilePath();
QString RequiredFieldsFilePath();

// Handles an engine error raised while the databases are opened at start;
// true when the caller should try again.
bool HandleDatabaseError(const EDBEngineError &engineError);
