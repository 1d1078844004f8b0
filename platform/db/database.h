#pragma once
// An engine database: a named (aliased) connection with a driver, parameters,
// a login prompt and an isolation level.
//
//  "STANDARD": the folder of the PATH parameter (or the folder of a
//   DOCUMENT.DB / APPL.DB file given there). The folder's DOCUMENT.DB (else its
//   APPL.DB) is the connection's main database and every other SQLite table
//   file of the folder is ATTACHed to it under its file's base name in
//   capitals, so unqualified table names resolve across them and a commit
//   that wrote several files is atomic (SQLite's super-journal beside the main
//   file). A folder with neither file has an in-memory main database until it
//   is opened again. The
//   document tables (DOCUMENT, DOCVERS, DOCPRTCL, DOCBLOBS, TODO, IDENTNO) live
//   in DOCUMENT.DB, the document-type tables (APPL, APPLCMD, APPLEXT, TEMPLATE)
//   in APPL.DB, every other table in NAME.DB. File names are matched ignoring
//   case. With the parameter "OPEN MODE=READ ONLY" and a table file named in
//   PATH, that file alone is opened, for reading: no other file of the folder
//   is looked at, and nothing is written there (no users lock, no journal
//   mode, no index).
//  "INTRBASE": Firebird; parameter SERVER NAME is a file path (embedded, no
//   server) or "host:path"; USER NAME (default SYSDBA) and PASSWORD.
//  any other driver: ODBC; parameter ODBC DSN (else DATABASE NAME), USER NAME,
//   PASSWORD.
#include "dberrors.h"
#include "fieldtypes.h"
#include "sqlstatement.h"
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QFileInfo;
using QFileInfoList = QList<QFileInfo>;

class TSession;
struct TSqlToken;
class TTableFolder;
class TUsersLock;
class TSqliteReadHold;
struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QSqlRecord;

// Other: a server reached through ODBC; Postgres: an ODBC connection whose
// server turned out to be PostgreSQL when it was opened (its dialect).
enum class TDriverKind { Standard, InterBase, Other, Postgres };
enum TTransIsolation { tiDirtyRead, tiReadCommitted, tiRepeatableRead };

// One parameter of a statement: its name (without colon) and value.
struct TSqlParam
{
    QString Name;
    QVariant Value;
};
using TSqlParams = QList<TSqlParam>;

class TDatabase
{
public:
    explicit TDatabase(TSession *session = nullptr);   // nullptr: the default session
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // Settings; they take effect at the next Open.
    QString DatabaseName;            // the alias datasets name
    QString DriverName = QStringLiteral("STANDARD");
    QStringList Params;              // "NAME=value" lines
    // Embedded engine: the table file opened as the main database when the
    // folder has it ("FTIWID.DB"), before DOCUMENT.DB and APPL.DB. A statement
    // over a table-valued function (json_each) read-locks the main file until
    // its transaction ends, so a connection that writes only some table files
    // makes one of them its main file: its transactions then never keep the
    // documents' file from being committed.
    QString PreferredMainFile;
    bool LoginPrompt = false;
    bool HandleShared = false;
    TTransIsolation TransIsolation = tiReadCommitted;
    // Login prompt of this database: fills in USER NAME and PASSWORD; false cancels.
    // With LoginPrompt it is asked once per server and user: a database of the
    // same session already connected to that server as that user lends its
    // login. A login the server refuses is asked again, LoginAttempts times
    // in all; loginRefusal() then holds the server's answer for the prompt.
    std::function<bool(TDatabase &db, QStringList &loginParams)> OnLogin;
    static constexpr int LoginAttempts = 3;
    QString loginRefusal() const { return m_loginRefusal; }

    TSession &session() const { return *m_session; }
    QString paramValue(const QString &name) const;     // name ignoring case; empty when missing
    void setParamValue(const QString &name, const QString &value);

    void Open();
    void Close();
    bool Connected() const;
    void setConnected(bool on) { on ? Open() : Close(); }

    TDriverKind driverKind() const;
    // By the driver name alone: never Postgres.
    static TDriverKind driverKindOf(const QString &driverName);
    // STANDARD: the database folder (with trailing "/"); INTRBASE embedded: the
    // folder of the file; else empty.
    QString folder() const;
    // Reached through a server (a Firebird server's host, ODBC), not in a
    // folder or file of this computer.
    bool onServer() const;
    // STANDARD: a folder this program cannot write is opened read-only (no
    // users lock, every change fails with "schreibgeschützt"); the German note
    // for the user, empty when the database is writable.
    bool isReadOnly() const { return m_readOnly; }
    QString readOnlyNote() const;

    // Driver rewriting of a statement (see sqlrewrite.h). On STANDARD it also
    // notices table files other connections created since the last look
    // (outside a transaction; a transaction looks once when it begins).
    QString prepareSql(const QString &sql, bool checkParams = true) const;
    // The same, and the tokens of the statement it gives (read once on
    // STANDARD: the rewrites work on the tokens).
    QString prepareSql(const QString &sql, bool checkParams, QList<TSqlToken> &tokens) const;

    // Transactions. immediate: the first statement of the transaction takes
    // its lock at once, waiting a moment (300 ms, as long as another
    // program's commit takes) and then failing ("locked", DBIERR_LOCKED) when
    // another connection holds it; later statements and the commit wait as
    // usual. On
    // STANDARD only the table files a statement writes are locked, so a
    // writer of one file never shuts out the writers of the others.
    void StartTransaction(bool immediate = false);
    // STANDARD, right after StartTransaction: takes the write locks of the
    // files of these tables now, each waiting as long as any statement waits
    // for a lock (a table that does not exist is passed over). A transaction
    // takes a file's write lock when it first writes there; one that has
    // read the file before fails at once when another connection holds that
    // lock (waiting could not help: the other one's commit waits for this
    // one's read), so a transaction that reads a file and then writes it
    // beside other writers takes the lock first. Raises DBIERR_LOCKED when
    // a lock stays held; the locks taken stay with the transaction. Other
    // drivers: nothing (their statements wait for the rows they write).
    void takeWriteLocks(const QStringList &tables);
    void Commit();
    void Rollback();
    // Rollback on an error path: nothing when no transaction is open, and an
    // error while undoing is dropped, so the first error is the one reported.
    void RollbackQuietly() noexcept;
    // Also true while a transaction the engine ended by itself (a full disk,
    // an I/O error) waits for its Rollback: until then every statement and the
    // Commit fail, so nothing is written statement by statement outside it.
    bool InTransaction() const { return m_inTransaction || m_transactionLost; }
    bool transactionLost() const { return m_transactionLost; }

    // Runs a statement given as one text or as a list of lines (joined by line
    // breaks). checkParams: ":NAME" marks a parameter, bound from params by name
    // (ignoring case; a missing one is bound as null); off: colons are text.
    // CREATE TABLE / CREATE INDEX go to the right table file, DROP TABLE of the
    // last table of a file removes the file. Errors raise EDBEngineError.
    // A statement run many times is better prepared once (TSqlStatement).
    TSqlResult execute(const QString &sql, const TSqlParams &params = {}, bool checkParams = true);
    TSqlResult execute(const QStringList &lines, const TSqlParams &params = {}, bool checkParams = true)
    {
        return execute(lines.join(u'\n'), params, checkParams);
    }
    // The statement of that text kept prepared on this connection, for code
    // that runs the same short statement very often (a counter draw) on the
    // embedded engine (a server's prepared statement belongs to the
    // transaction it was prepared in and is not kept this way): made at
    // its first use, let go when the connection closes, the table files
    // change or a structure changes. Its result must be read to its end or
    // finished before the same text is asked for again.
    TSqlStatement &reusedStatement(const QString &sql, bool checkParams = true);
    // Names of the ":NAME" parameters of a statement in order of appearance.
    static QStringList paramNames(const QString &sql);
    // A statement whose parameters have become "?" in order, and their names.
    static QString positionalSql(const QString &sql, QStringList *names);
    static QString positionalSql(const QList<TSqlToken> &tokens, QStringList *names);

    // Tables.
    // Upper-case names, sorted. Fails (EDBEngineError) when a table file
    // cannot be read, rather than leaving its tables out.
    QStringList GetTableNames() const;
    QStringList primaryKeyOf(const QString &table) const;
    bool TableExists(const QString &table) const;
    TFieldDefs fieldDefsOf(const QString &table) const; // types derived from the declared types
    QString declaredTypeOf(const QString &table, const QString &column) const;
    // Creates a table from field definitions (SqlFieldType of the driver, key
    // columns NOT NULL on SQL drivers).
    void CreateTable(const QString &table, const TFieldDefs &defs, const QStringList &primaryKey = {});
    void DeleteTable(const QString &table);
    void EmptyTable(const QString &table);
    // Structure changes; they need exclusive use (taken and given back when not
    // held). ChangeField changes name (empty: kept), type and size; on
    // STANDARD by rebuilding the table in one transaction.
    void AddField(const QString &table, const TFieldDef &def);
    void RenameField(const QString &table, const QString &oldName, const QString &newName);
    void ChangeField(const QString &table, const QString &fieldName, const TFieldDef &newDef);
    // Removes a column (its name quoted for the driver, never qualified by the
    // table). On STANDARD the column's own indexes go with it.
    void DropField(const QString &table, const QString &fieldName);
    // VACUUM of every table file (STANDARD); needs exclusive use.
    void Pack();
    // VACUUM of the one table file that holds the table (with the other
    // tables of that file); nothing on servers. Needs exclusive use.
    void PackTable(const QString &table);
    // The engine's own check of every table file (STANDARD: SQLite's integrity
    // check per file; Firebird: the online validation of the server or the
    // embedded engine); the problems it reports, empty when all is sound.
    QStringList checkIntegrity();
    // The indexes the layer adds for speed, created when missing.
    void ensureSpeedIndexes();
    // STANDARD: drops those of the table (a bulk load writes fewer trees and
    // makes them with ensureSpeedIndexes at its end, sorted once); other
    // engines keep theirs.
    void dropSpeedIndexes(const QString &table);
    // The engine this database runs on and its version: "SQLite 3.40.1",
    // "Firebird 3.0.11" (the server's or the embedded engine's), "PostgreSQL
    // 15.18"; opens the database when closed. SQLite's when called for none.
    QString engineVersionText();
    static QString sqliteVersionText();

    // The value as the datasets show it: string fields without trailing blanks.
    static QVariant readValue(const QVariant &v, TFieldType type);
    static Variant readValue(const Variant &v, TFieldType type);

    // Exclusive use: fails (DBIERR_LOCKED) while another program is connected
    // to the same database; other databases of this program do not count. A
    // Firebird server database has no users folder: there the server's list
    // of attachments (MON$ATTACHMENTS) is asked once, attachments of this
    // process left out; nothing keeps others from connecting afterwards.
    void acquireExclusive();
    void releaseExclusive();
    bool isExclusive() const;
    // The users connected to this database ("user@computer"), this program included.
    QStringList connectedUsers() const;

    // STANDARD: the file a table lives or would live in (full path).
    QString tableFilePath(const QString &table) const;
    // STANDARD: the family file base name for a table (DOCUMENT, APPL or the name).
    static QString tableFileBase(const QString &table);

    // STANDARD: how long the engine waits for a lock held by another
    // connection, and since when the present wait runs.
    struct TBusyWait
    {
        int limitMilliseconds = 0;
        std::chrono::steady_clock::time_point since;
    };

private:
    friend class TSession;
    // The dataset side and the statements reach the Qt connection; nothing
    // above the engine layer does.
    friend class TSqlStatement;
    friend class TSqlResult;
    friend class TRowCursor;
    friend class TBatchMove;
    QSqlDatabase connection() const;
    [[noreturn]] void raiseError(const QSqlError &e, const QString &context = {}) const;
    static QList<TDBError> engineErrors(TDriverKind kind, const QSqlError &e, const QString &context = {});
    // Column types for a result: declared types where the column comes from a
    // table column, else from the values' kind.
    TFieldDefs describeResult(const QString &preparedSql, const QSqlRecord &record) const;
    // The same for a query that ran preparedSql: SQLite's declared types come
    // from the statement the query holds.
    TFieldDefs describeResult(const QSqlQuery &query, const QString &preparedSql) const;
    TFieldDefs describeColumns(const QStringList &declared, const QSqlRecord &record) const;
    // SQLite: what describeResult gives for the empty result the statement
    // ran to (its step done), from the statement itself, without the record
    // the driver makes of each column.
    TFieldDefs describeEmptyResult(sqlite3_stmt *stmt) const;
    // The type of a column its declared type does not tell, from the type
    // the driver reports (and the length, -1 when not known).
    void typeFromDriver(TFieldDef &def, int metaTypeId, qsizetype length) const;
    // execute() on the Qt query; preparedSql receives the text as run.
    QSqlQuery executeQuery(const QString &sql, const TSqlParams &params, bool checkParams, QString *preparedSql = nullptr);
    void openStandard();
    void openSingleFileForReading(const QString &path);
    void openInterBase(const QString &user, const QString &password);
    void openOther(const QString &user, const QString &password);
    // True when a file was attached or let go. listed: the folder's files as
    // a look taken at listedAt (its time then) gave them.
    bool attachFolder(const QFileInfoList *listed = nullptr, qint64 listedAt = 0) const;
    // Returns the schema name. rollbackJournal: the file is known to open in
    // the rollback-journal mode already (isSqliteFile), which is then not set.
    QString attachFile(const QString &path, bool rollbackJournal = false) const;
    // Among the folder's files; empty when it has none; rollbackJournal as
    // isSqliteFile gives it.
    QString mainTableFile(const QString &pathParam, const QFileInfoList &files, bool *rollbackJournal = nullptr) const;
    QString schemaOf(const QString &table) const;     // empty when the table is nowhere
    QString ensureSchemaFor(const QString &table) const;
    void afterDropTable(const QString &schema) const;
    void runSimple(const QString &sql) const;
    void removeStaleSuperJournals() const;      // at opening a folder of table files
    void addSpeedIndexes();
    // SQLite: whether the schemas the engine holds have the table (1) or
    // none has it (0); -1 where one cannot tell (sqliteSchemaHasTable).
    int schemasHoldTable(const char *table) const;
    bool rescanAfterMissingTable(const QSqlError &e) const;
    void setBusyWait(bool on) const;
    // After a failed statement: notices a transaction the engine rolled back.
    void noticeLostTransaction() const;
    // Before a statement: fails while the transaction is lost.
    void checkTransactionUsable() const;
    // After an error: a connection the server ended is noted, with the
    // transaction that was open on it.
    void noticeLostConnection(const QSqlError &e) const;
    void reopenIfLost() const;
    void endFirstStatementNoWait();

    TSession *m_session;
    QString m_connectionName;
    QString m_folder;
    mutable qint64 m_folderStamp = 0;
    mutable std::unique_ptr<TTableFolder> m_tableFolder;   // STANDARD: the folder, looked at before transactions
    struct TAttachedEntries;   // the attached files as the folder's list names them
    mutable std::unique_ptr<TAttachedEntries> m_attachedEntries;
    bool tableFilesAsAttached() const;
    mutable QMap<QString, QString> m_schemaFiles;     // schema -> file path
    mutable QMap<QString, quint64> m_schemaFileIds;   // schema -> device and inode of the attached file
    bool m_readOnly = false;
    bool m_singleFile = false;                        // STANDARD: the PATH file alone, read-only
    bool m_postgres = false;                          // ODBC: the server opened is PostgreSQL
    mutable QString m_kindOfDriverName;               // driverKind(): the name its kind was found for
    mutable TDriverKind m_kindOfDriver = TDriverKind::Standard;
    QString m_mainBase;                               // base name of the main file ("DOCUMENT"), empty: in memory
    mutable bool m_inTransaction = false;
    mutable bool m_transactionLost = false;   // the engine rolled the open transaction back
    mutable QString m_transactionLostCause;   // why, when not the engine's own rollback
    // A server ended the connection: the next use opens it again, and every
    // use after a failed attempt tries once more, never sooner than
    // ReopenPauseMilliseconds after the last attempt (a caller that retries at
    // once waits instead of spinning).
    mutable bool m_connectionLost = false;
    mutable bool m_reopening = false;
    // The login given at the prompt: the server and user it was asked for
    // (empty: none asked, or no server), and what was entered.
    QString m_loginKey;
    QString m_loginUser;
    QString m_loginPassword;
    QString m_loginRefusal;
    QString loginKey(const QString &user) const;
    bool openWithPrompt(QString &user, QString &password);
    void openConnection(const QString &user, const QString &password);
    mutable std::chrono::steady_clock::time_point m_lastReopen;
    // Counts the opens: a prepared statement of an earlier connection is made anew.
    quint64 m_connectionSerial = 0;
    // Counts the starts and ends of transactions. A Firebird statement works
    // in the transaction that was open (or one of its own) when it was
    // prepared: TSqlStatement prepares it again when this has changed.
    quint64 m_transactionSerial = 0;
    bool m_firstStatementNoWait = false;   // STANDARD: the busy wait is short until one statement ran
    mutable TBusyWait m_busyWait;
    std::unique_ptr<TUsersLock> m_users;
    bool m_serverExclusive = false;   // a server database without users folder: no other attachment was found
    mutable std::map<std::pair<QString, bool>, std::unique_ptr<TSqlStatement>> m_reused;   // reusedStatement's
    // PostgreSQL: execute()'s statements with parameters, kept prepared by
    // their text as run (executeKept).
    mutable std::map<QString, std::shared_ptr<QSqlQuery>> m_kept;
    // Counts the times the kept statements were let go: the cursors keep
    // their own statements of a post (TRowCursor::runKept) for one generation.
    mutable quint64 m_keptGeneration = 1;
    // STANDARD: BEGIN, COMMIT and ROLLBACK, prepared once per connection and
    // stepped straight through the engine.
    mutable std::map<QString, std::shared_ptr<QSqlQuery>> m_transactionStatements;
    void forgetReusedStatements() const
    {
        m_reused.clear();
        m_kept.clear();
        m_transactionStatements.clear();
        ++m_keptGeneration;
    }
    // Runs one of them; false with the engine's error.
    bool runTransactionStatement(const QString &sql, QSqlError &error) const;
    // execute() on PostgreSQL for a statement with parameters (no change of
    // structure): null when it is not one.
    std::shared_ptr<QSqlQuery> executeKept(const QString &sql, const TSqlParams &params, QString &preparedSql);
    // STANDARD: the read transaction an incremental search keeps open across
    // keystrokes (sqlitereadhold.h), made when first asked for; ended before
    // anything else runs on the connection.
    mutable std::unique_ptr<TSqliteReadHold> m_readHold;
    TSqliteReadHold &readHold() const;
    void endHeldRead() const;
    // STANDARD: the engine's handle of the open connection, as
    // sqliteHandle(connection()) gives it (the read held ended first), looked
    // up by the connection's name once and kept until it closes: the lookup
    // costs more than a keystroke search that its memo answers. Null for the
    // other drivers.
    sqlite3 *sqliteConnection() const;
    mutable sqlite3 *m_sqliteConnection = nullptr;
};
