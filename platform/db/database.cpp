#include "database.h"
#include "servererrors.h"
#include "datasetcursor.h"
#include "enginemessages.h"
#include "firebird.h"
#include "session.h"
#include "sqlitefuncs.h"
#include "sqlitereadhold.h"
#include "sqlitereadscope.h"
#include "sqlitecloseguard.h"
#include "sqlitememory.h"
#include "sqlitestep.h"
#include "sqllikerange.h"
#include "sqlrewrite.h"
#include "sqlrewritecolumns.h"
#include "sqltokenizer.h"
#include "statementlog.h"
#include "superjournals.h"
#include "tablefolder.h"
#include "userslock.h"
#include "platform/runtime/scopeguard.h"
#include <QAtomicInt>
#include <QScopedValueRollback>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QAtomicInt g_connectionCounter;

// How long a statement waits for a lock another connection holds, and the
// first statement of an immediate transaction.
constexpr int LockWaitMilliseconds = 2000;
constexpr int ImmediateLockWaitMilliseconds = 300;
// Between two attempts to open a connection the server ended again.
constexpr int ReopenPauseMilliseconds = 500;

// The engine's wait for a lock: it looks again every millisecond until the
// limit. SQLite's own wait backs off to 100 ms between looks, and a program
// that commits often takes the lock again in the gaps, so the waiter would
// see a lock all the time that is free most of the time.
int pollWhileBusy(void *context, int attempt)
{
    auto *wait = static_cast<TDatabase::TBusyWait *>(context);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        wait->since = now;
    if (now - wait->since >= std::chrono::milliseconds(wait->limitMilliseconds))
        return 0;
    // The lock may be one a search of this program keeps across keystrokes.
    if (attempt == 0)
        endSqliteReadHolds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// The schema name SQLite gives the main database file.
const QString MainSchema = QStringLiteral("main");

// Device and inode of a file, 0 when it does not exist: tells a file made anew
// under an old name from the one a connection attached.
quint64 fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return TTableFolder::identity(quint64(st.st_dev), quint64(st.st_ino));
}

} // namespace

// The attached table files as the folder lists them: each file's name as
// the folder's entry spells it, with the identity it had when attached. Made
// again when the attached files change (the maps it copies are then no
// longer shared with the database's).
struct TDatabase::TAttachedEntries
{
    QMap<QString, QString> files;
    QMap<QString, quint64> identities;
    struct Entry
    {
        QByteArray name;     // as listed: no folder
        QString schema;      // empty for the main file
        quint64 identity = 0;
        quint64 listed = 0;  // identity of the entry seen in the look now
    };
    std::vector<Entry> entries;

    bool fits(const QMap<QString, QString> &f, const QMap<QString, quint64> &ids) const
    {
        return files.isSharedWith(f) && identities.isSharedWith(ids);
    }
};

namespace {

bool endsWithDb(const char *entry, size_t length)
{
    return length >= 3 && entry[length - 3] == '.' && (entry[length - 2] | 0x20) == 'd' && (entry[length - 1] | 0x20) == 'b';
}

} // namespace

// Whether the table files of the folder are those attached: no file of
// another name, none missing, none replaced by a file made anew under its
// name. Only the folder's list is read: its entries carry the files' inode
// numbers, which with the folder's device give the identities fileIdentity
// gives. A file whose entry does not tell (another device mounted on it, a
// file system whose list numbers differ) is looked at itself. An entry named
// as an attached file is known by its bytes; any other goes the long way.
bool TDatabase::tableFilesAsAttached() const
{
    if (!m_attachedEntries || !m_attachedEntries->fits(m_schemaFiles, m_schemaFileIds)) {
        auto made = std::make_unique<TAttachedEntries>();
        made->files = m_schemaFiles;
        made->identities = m_schemaFileIds;
        // A file elsewhere than right in the folder has no entry to match:
        // it is looked at itself.
        for (auto it = m_schemaFiles.cbegin(); it != m_schemaFiles.cend(); ++it) {
            const bool inFolder = it.value().startsWith(m_folder) && it.value().indexOf(u'/', m_folder.size()) < 0;
            made->entries.push_back({inFolder ? QFile::encodeName(it.value().mid(m_folder.size())) : QByteArray(),
                                     it.key() == MainSchema ? QString() : it.key(), m_schemaFileIds.value(it.key())});
        }
        m_attachedEntries = std::move(made);
    }
    TAttachedEntries &attached = *m_attachedEntries;
    const QString &folder = m_folder;
    const QString &mainBase = m_mainBase;
    for (auto &e : attached.entries)
        e.listed = 0;
    const bool known = m_tableFolder->list([&](const char *entry, quint64 identity) {
        const size_t length = std::strlen(entry);
        if (!endsWithDb(entry, length))
            return true;
        for (auto &e : attached.entries)
            if (size_t(e.name.size()) == length && std::memcmp(e.name.constData(), entry, length) == 0) {
                e.listed = identity;
                return true;
            }
        const QString name = QFile::decodeName(entry);
        const QString schema = name.first(name.size() - 3).toUpper();
        if (schema == mainBase)
            return true;
        if (!attached.files.contains(schema))
            return false;
        if (attached.files.value(schema) == folder + name)
            for (auto &e : attached.entries)
                if (e.schema == schema)
                    e.listed = identity;
        return true;
    });
    if (!known)
        return false;
    for (const auto &e : attached.entries)
        if (!e.schema.isEmpty() && e.listed != e.identity && fileIdentity(attached.files.value(e.schema)) != e.identity)
            return false;
    return true;
}

namespace {

// Whether a file is an SQLite table file (or an empty one). The header is read
// through SQLite's own file layer, never through a descriptor of our own:
// closing any descriptor of a file drops every POSIX lock this process holds
// on it, the locks of the other connections (another thread's) included, and
// another program would then write the file at the same time. SQLite's layer
// keeps the descriptor of a file closed while locks are held open until they
// go. The file is opened through that layer alone, as a connection opens
// its main file, without a connection (which sets up its functions, modules
// and page cache for a look at sixteen bytes).
// rollbackJournal, where given: whether a connection opens the file in the
// rollback-journal mode the program keeps its files in (DELETE, a new
// connection's mode), so that setting that mode would change nothing: its
// header says so and no write-ahead log lies beside it (whose presence makes
// the engine open the file in WAL mode whatever the header says). False for
// an empty file and wherever that is not certain.
bool isSqliteFile(const QString &path, bool *rollbackJournal = nullptr)
{
    if (rollbackJournal)
        *rollbackJournal = false;
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return false;
    // The layer's file object, aligned as SQLite allocates it.
    std::vector<sqlite3_int64> block(size_t(vfs->szOsFile) / sizeof(sqlite3_int64) + 1);
    auto *file = reinterpret_cast<sqlite3_file *>(block.data());
    file->pMethods = nullptr;
    // The full name, as SQLite hands it to the layer.
    QByteArray name(vfs->mxPathname + 1, '\0');
    if (vfs->xFullPathname(vfs, QFile::encodeName(path).constData(), int(name.size()), name.data()) != SQLITE_OK)
        return false;
    int outFlags = 0;
    const int rc = vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &outFlags);
    const auto close = onScopeExit([file] {
        if (file->pMethods)
            file->pMethods->xClose(file);
    });
    if (rc != SQLITE_OK || !file->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    if (size == 0)
        return true;
    // The magic text, then the file format's write and read versions (1:
    // rollback journal, 2: write-ahead log). A file shorter than the
    // versions reads as zeros past its end.
    char header[20] = {};
    const int read = file->pMethods->xRead(file, header, sizeof header, 0);
    if ((read != SQLITE_OK && !(read == SQLITE_IOERR_SHORT_READ && size >= 16))
        || std::memcmp(header, "SQLite format 3\0", 16) != 0)
        return false;
    if (rollbackJournal && read == SQLITE_OK && header[18] == 1 && header[19] == 1) {
        int walExists = 1;
        const QByteArray wal = QByteArray(name.constData()) + "-wal";
        *rollbackJournal = vfs->xAccess(vfs, wal.constData(), SQLITE_ACCESS_EXISTS, &walExists) == SQLITE_OK && !walExists;
    }
    return true;
}

// A German text naming the cause of an SQLite error a user can do something
// about (room, write protection, access rights, a damaged file); empty for
// the others. native: the engine's (extended) result code.
QString sqliteCauseText(int native, const QString &lowerText)
{
    switch (native & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("Der Datenträger ist voll: Die Änderung konnte nicht gespeichert werden.");
    case SQLITE_READONLY:
        return QStringLiteral("Die Datenbank ist schreibgeschützt: Die Änderung konnte nicht gespeichert werden.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return QStringLiteral("Kein Zugriff auf eine Datei der Datenbank: Die Datei kann nicht geöffnet werden.");
    case SQLITE_IOERR:
        return QStringLiteral("Fehler beim Lesen oder Schreiben einer Datei der Datenbank (Datenträger oder Netzwerk).");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("Eine Datei der Datenbank ist beschädigt.");
    default:
        break;
    }
    // Errors whose code the driver did not hand on.
    if (lowerText.contains(QLatin1String("disk is full")))
        return sqliteCauseText(SQLITE_FULL, {});
    if (lowerText.contains(QLatin1String("readonly database")))
        return sqliteCauseText(SQLITE_READONLY, {});
    if (lowerText.contains(QLatin1String("unable to open database")))
        return sqliteCauseText(SQLITE_CANTOPEN, {});
    return {};
}

// A server database's parameters without the name of the database: the
// access file lacks its section of parameters or the line.
QString missingDatabaseName(const QString &key)
{
    return QStringLiteral("Für die Datenbank ist kein Datenbankname angegeben: Die Parameter der Zugriffsdatei "
                          "(Sektion \"..._Params\") brauchen die Zeile \"%1=\".")
        .arg(key);
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

TDatabase::TDatabase(TSession *session) : m_session(session ? session : &TSession::Default())
{
    m_session->m_databases.append(this);
}

TDatabase::~TDatabase()
{
    Close();
    m_session->m_databases.removeAll(this);
}

QString TDatabase::paramValue(const QString &name) const
{
    for (const QString &p : Params) {
        const int eq = int(p.indexOf(u'='));
        const QString key = (eq < 0 ? p : p.left(eq)).trimmed();
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : p.mid(eq + 1).trimmed();
    }
    return {};
}

void TDatabase::setParamValue(const QString &name, const QString &value)
{
    for (QString &p : Params) {
        const int eq = int(p.indexOf(u'='));
        if ((eq < 0 ? p : p.left(eq)).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            p = name + u'=' + value;
            return;
        }
    }
    Params << name + u'=' + value;
}

TDriverKind TDatabase::driverKindOf(const QString &driverName)
{
    const QString d = driverName.trimmed().toUpper();
    if (d.isEmpty() || d == QLatin1String("STANDARD") || d == QLatin1String("PARADOX") || d == QLatin1String("DBASE")
        || d == QLatin1String("FOXPRO"))
        return TDriverKind::Standard;
    if (d == QLatin1String("INTRBASE") || d == QLatin1String("INTERBASE") || d == QLatin1String("FIREBIRD"))
        return TDriverKind::InterBase;
    return TDriverKind::Other;
}

TDriverKind TDatabase::driverKind() const
{
    // Asked by every statement: the kind of the name last asked for is kept.
    // (At first no name, which is the kind STANDARD, as an empty one.)
    if (DriverName != m_kindOfDriverName) {
        m_kindOfDriverName = DriverName;
        m_kindOfDriver = driverKindOf(DriverName);
    }
    return m_kindOfDriver == TDriverKind::Other && m_postgres ? TDriverKind::Postgres : m_kindOfDriver;
}

bool TDatabase::Connected() const
{
    return !m_connectionName.isEmpty() && QSqlDatabase::database(m_connectionName, false).isOpen();
}

void TDatabase::reopenIfLost() const
{
    if (!m_connectionLost || m_reopening)
        return;
    // The server is asked again; while it stays away the open fails, the
    // connection stays lost and the next use tries once more, after a pause.
    const QScopedValueRollback<bool> reopening(m_reopening, true);
    const auto pause = std::chrono::milliseconds(ReopenPauseMilliseconds);
    const auto since = std::chrono::steady_clock::now() - m_lastReopen;
    if (since < pause)
        std::this_thread::sleep_for(pause - since);
    m_lastReopen = std::chrono::steady_clock::now();
    auto *self = const_cast<TDatabase *>(this);
    self->Close();
    self->Open();
    m_connectionLost = false;
}

TSqliteReadHold &TDatabase::readHold() const
{
    if (!m_readHold)
        m_readHold = std::make_unique<TSqliteReadHold>(this);
    return *m_readHold;
}

sqlite3 *TDatabase::sqliteConnection() const
{
    if (!m_sqliteConnection || m_connectionLost) {
        m_sqliteConnection = sqliteHandle(connection());
        return m_sqliteConnection;
    }
    endHeldRead();
    return m_sqliteConnection;
}

void TDatabase::endHeldRead() const
{
    if (m_readHold)
        m_readHold->end();
}

QSqlDatabase TDatabase::connection() const
{
    // Whatever runs on the connection from here on runs outside the read
    // transaction a search kept open.
    endHeldRead();
    reopenIfLost();
    return m_connectionName.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_connectionName, false);
}

QString TDatabase::folder() const { return m_folder; }

QString TDatabase::readOnlyNote() const
{
    if (!m_readOnly)
        return {};
    return QStringLiteral("Die Datenbank im Verzeichnis \"%1\" ist schreibgeschützt (schreibgeschützter Datenträger "
                          "oder kein Schreibrecht) und wird nur zum Lesen geöffnet. Änderungen können nicht "
                          "gespeichert werden.").arg(QDir::toNativeSeparators(m_folder));
}

void TDatabase::Open()
{
    if (Connected())
        return;
    if (m_connectionLost && !m_reopening) {
        reopenIfLost();   // with its pause after a failed attempt
        return;
    }
    QString user = paramValue(QStringLiteral("USER NAME"));
    QString password = paramValue(QStringLiteral("PASSWORD"));
    if (LoginPrompt && driverKind() != TDriverKind::Standard && openWithPrompt(user, password))
        return;
    openConnection(user, password);
}

bool TDatabase::onServer() const
{
    switch (driverKind()) {
    case TDriverKind::Standard:
        return false;
    case TDriverKind::InterBase: {
        const QString name = paramValue(QStringLiteral("SERVER NAME"));
        return isFirebirdServerName(name.isEmpty() ? paramValue(QStringLiteral("DATABASE NAME")) : name);
    }
    default:
        return true;
    }
}

namespace {

// The server refused the user name or password (not: unreachable, no such database).
bool loginRefusedBy(const EDBEngineError &e)
{
    QString low;
    for (int i = 0; i < e.ErrorCount(); ++i)
        low += e.Errors(i).Message.toLower() + u' ';
    return serverLoginRefused(low);
}

} // namespace

QString TDatabase::loginKey(const QString &user) const
{
    // The server a login belongs to: a Firebird server's host (and port), an
    // ODBC connection's server and port, or its data source. A database file
    // of the embedded engine has no server and shares no login.
    QString server;
    if (driverKind() == TDriverKind::InterBase) {
        if (!onServer())
            return {};
        QString name = paramValue(QStringLiteral("SERVER NAME"));
        if (name.isEmpty())
            name = paramValue(QStringLiteral("DATABASE NAME"));
        server = name.left(name.indexOf(u':')).trimmed().toLower();
    } else {
        QString dsn = paramValue(QStringLiteral("ODBC DSN"));
        if (dsn.isEmpty())
            dsn = paramValue(QStringLiteral("DATABASE NAME"));
        if (dsn.isEmpty())
            dsn = paramValue(QStringLiteral("SERVER NAME"));
        QStringList parts;
        for (const QString &item : dsn.split(u';', Qt::SkipEmptyParts)) {
            const QString key = item.section(u'=', 0, 0).trimmed().toUpper();
            if (key == QLatin1String("SERVER") || key == QLatin1String("HOST") || key == QLatin1String("PORT"))
                parts << item.trimmed().toLower();
        }
        server = parts.isEmpty() ? dsn.trimmed() : parts.join(u';');
    }
    if (server.isEmpty())
        return {};
    return DriverName.toUpper() + u'|' + server + u'|' + user.trimmed().toUpper();
}

bool TDatabase::openWithPrompt(QString &user, QString &password)
{
    const QString key = loginKey(user);
    // A login given for this server and user already: this database's own
    // (reconnecting after the server came back) or one of a database of the
    // session that is connected with it.
    if (!key.isEmpty()) {
        const TDatabase *lender = m_loginKey == key && m_reopening ? this : nullptr;
        for (const TDatabase *other : m_session->m_databases)
            if (!lender && other != this && other->m_loginKey == key && other->Connected())
                lender = other;
        if (lender) {
            const QString lentUser = lender->m_loginUser;
            const QString lentPassword = lender->m_loginPassword;
            try {
                openConnection(lentUser, lentPassword);
                m_loginKey = key;
                m_loginUser = lentUser;
                m_loginPassword = lentPassword;
                return true;
            } catch (const EDBEngineError &e) {
                if (!loginRefusedBy(e))
                    throw;
            }
        }
    }
    m_loginRefusal.clear();
    const auto &prompt = OnLogin ? OnLogin : m_session->OnLogin;
    for (int attempt = 1;; ++attempt) {
        QStringList login{QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + password};
        if (!prompt || !prompt(*this, login))
            throw EDatabaseError(QStringLiteral("Anmeldung an der Datenbank \"%1\" abgebrochen.").arg(DatabaseName));
        for (const QString &l : login) {
            const QString k = l.section(u'=', 0, 0).trimmed().toUpper();
            if (k == QLatin1String("USER NAME"))
                user = l.section(u'=', 1);
            else if (k == QLatin1String("PASSWORD"))
                password = l.section(u'=', 1);
        }
        try {
            openConnection(user, password);
        } catch (const EDBEngineError &e) {
            if (attempt >= LoginAttempts || !loginRefusedBy(e))
                throw;
            m_loginRefusal = e.message();
            password.clear();
            continue;
        }
        m_loginRefusal.clear();
        m_loginKey = key;
        m_loginUser = user;
        m_loginPassword = password;
        return true;
    }
}

void TDatabase::openConnection(const QString &user, const QString &password)
{
    m_connectionName = QStringLiteral("qvdb_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    ++m_connectionSerial;
    ++m_keptGeneration;
    const auto closeAgain = onScopeFailure([this] { Close(); });
    switch (driverKind()) {
    case TDriverKind::Standard:
        openStandard();
        break;
    case TDriverKind::InterBase:
        openInterBase(user, password);
        break;
    case TDriverKind::Other:
    case TDriverKind::Postgres:
        openOther(user, password);
        break;
    }
}

void TDatabase::Close()
{
    if (m_connectionName.isEmpty())
        return;
    m_sqliteConnection = nullptr;
    if (m_readHold)
        m_readHold->connectionClosing();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        forgetReusedStatements();   // their queries go before the connection
        if (db.isOpen() && m_inTransaction)
            db.rollback();
        TRowCursor::ConnectionClosing(sqliteHandle(db));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    m_schemaFiles.clear();
    m_schemaFileIds.clear();
    m_mainBase.clear();
    m_readOnly = false;
    m_singleFile = false;
    m_folderStamp = 0;
    m_tableFolder.reset();
    m_inTransaction = false;
    m_transactionLost = false;
    m_firstStatementNoWait = false;
    m_users.reset();
    m_serverExclusive = false;
}

void TDatabase::openStandard()
{
    configureSqliteMemory();     // before SQLite starts up
    installSqliteCloseGuard();   // before the first connection of the program
    QString path = paramValue(QStringLiteral("PATH"));
    if (path.isEmpty())
        path = QDir::currentPath();
    QFileInfo fi(path);
    if (fi.isFile() || (!fi.exists() && (path.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))))
        fi = QFileInfo(fi.absolutePath());
    if (!fi.isDir())
        throw EDBEngineError(DBIERR_INVALIDDIR, QStringLiteral("Verzeichnis \"%1\" nicht vorhanden.").arg(path));
    if (!fi.isReadable() || !fi.isExecutable())
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Kein Zugriff auf das Verzeichnis der Datenbank \"%1\".").arg(path));
    m_folder = fi.canonicalFilePath();
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
    if (paramValue(QStringLiteral("OPEN MODE")).compare(QLatin1String("READ ONLY"), Qt::CaseInsensitive) == 0) {
        openSingleFileForReading(path);
        return;
    }

    // A folder this program cannot write (a read-only medium, no write
    // right) is opened for reading: no users lock, and the engine opens every
    // table file read-only.
    m_readOnly = ::access(QFile::encodeName(m_folder).constData(), W_OK) != 0;
    if (!m_readOnly)
        m_users = std::make_unique<TUsersLock>(m_folder + QStringLiteral("QVUSERS"), m_session->UserName());

    // The folder's main table file is the main database and the other files
    // are attached to it: SQLite then commits a transaction that wrote several
    // files through a super-journal beside the main file, all or nothing. A
    // folder without one (a new one, an export target) gets an in-memory main
    // database until it is opened again.
    // One look at the folder chooses the main file and the files attached to
    // it; the folder's time is taken before it (see attachFolder).
    m_tableFolder = std::make_unique<TTableFolder>(m_folder);
    const qint64 listedAt = m_tableFolder->changeTime();
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name);
    bool mainRollbackJournal = false;
    const QString mainPath = mainTableFile(path, files, &mainRollbackJournal);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(mainPath.isEmpty() ? QStringLiteral(":memory:") : mainPath);
    if (m_readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        raiseError(db.lastError(), QStringLiteral("Öffnen der Datenbank"));
    registerSqliteFunctions(sqliteHandle(db));
    countSqliteTransactions(sqliteHandle(db));   // what other connections read goes stale at once
    sqlite3_busy_handler(sqliteHandle(db), pollWhileBusy, &m_busyWait);
    setBusyWait(true);
    if (!mainPath.isEmpty()) {
        m_mainBase = QFileInfo(mainPath).completeBaseName().toUpper();
        m_schemaFiles.insert(MainSchema, mainPath);
        m_schemaFileIds.insert(MainSchema, fileIdentity(mainPath));
        // The program keeps its files in rollback-journal mode; a file another
        // program left in WAL mode is put back (a file already in that mode
        // needs no statement).
        if (!mainRollbackJournal)
            runSimple(QStringLiteral("PRAGMA main.journal_mode=DELETE"));
    }
    attachFolder(&files, listedAt);
    removeStaleSuperJournals();
    addSpeedIndexes();
}

void TDatabase::openSingleFileForReading(const QString &path)
{
    // Another program's file: neither its journal mode nor its folder is
    // touched; a damaged file beside it is never opened.
    const QFileInfo file(path);
    if (!file.isFile() || !isSqliteFile(file.absoluteFilePath()))
        throw EDBEngineError(DBIERR_NOSUCHTABLE,
                             QStringLiteral("Die Datei \"%1\" ist keine Tabelle einer Datenbank.").arg(path));
    m_readOnly = true;
    m_singleFile = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(file.absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        raiseError(db.lastError(), QStringLiteral("Öffnen der Datenbank"));
    registerSqliteFunctions(sqliteHandle(db));
    countSqliteTransactions(sqliteHandle(db));
    sqlite3_busy_handler(sqliteHandle(db), pollWhileBusy, &m_busyWait);
    setBusyWait(true);
    m_mainBase = file.completeBaseName().toUpper();
    m_schemaFiles.insert(MainSchema, file.absoluteFilePath());
    m_schemaFileIds.insert(MainSchema, fileIdentity(file.absoluteFilePath()));
}

void TDatabase::removeStaleSuperJournals() const
{
    // Super-journals of commits a killed program left behind: removed while
    // this connection holds every table file of the folder for writing (no
    // commit of another program is under way then, and every hot journal has
    // been rolled back, which lets go of the super-journals it names). Busy
    // files leave them for the next opening.
    if (m_readOnly || m_schemaFiles.isEmpty() || superJournalsIn(m_folder).isEmpty())
        return;
    setBusyWait(false);
    const auto restore = onScopeExit([this] { setBusyWait(true); });
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    q.finish();
    removeUnnamedSuperJournals(m_folder);
    QSqlQuery end(connection());
    end.exec(QStringLiteral("ROLLBACK"));
}

void TDatabase::addSpeedIndexes()
{
    if (m_inTransaction)
        return;
    try {
        ensureSpeedIndexes();
    } catch (const EDBEngineError &) {
        // Read-only folders and servers without the right to create indexes
        // work on without them.
    }
}

void TDatabase::openInterBase(const QString &user, const QString &password)
{
    QString name = paramValue(QStringLiteral("SERVER NAME"));
    if (name.isEmpty())
        name = paramValue(QStringLiteral("DATABASE NAME"));
    if (name.isEmpty())
        name = paramValue(QStringLiteral("PATH"));
    if (name.trimmed().isEmpty())
        throw EDBEngineError(DBIERR_GENERAL, missingDatabaseName(QStringLiteral("SERVER NAME")));
    if (!isFirebirdServerName(name)) {
        QFileInfo fi(name);
        if (!QFileInfo(fi.absolutePath()).isDir())
            throw EDBEngineError(DBIERR_INVALIDDIR, QStringLiteral("Verzeichnis \"%1\" nicht vorhanden.").arg(fi.absolutePath()));
        if (!fi.exists())
            throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Datenbank \"%1\" nicht vorhanden.").arg(name));
        m_folder = fi.absolutePath() + u'/';
        m_users = std::make_unique<TUsersLock>(fi.absoluteFilePath() + QStringLiteral(".users"), m_session->UserName());
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    db.setDatabaseName(name);
    db.setUserName(user.isEmpty() ? QStringLiteral("SYSDBA") : user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        raiseError(db.lastError(), QStringLiteral("Öffnen der Datenbank"));
    // The access file's isolation for every transaction on this attachment.
    if (const QVariant handle = db.driver()->handle(); handle.isValid() && handle.metaType().sizeOf() == sizeof(unsigned))
        setFirebirdTransactionIsolation(*static_cast<const unsigned *>(handle.constData()), int(TransIsolation));
    addSpeedIndexes();
}

void TDatabase::openOther(const QString &user, const QString &password)
{
    QString dsn = paramValue(QStringLiteral("ODBC DSN"));
    if (dsn.isEmpty())
        dsn = paramValue(QStringLiteral("DATABASE NAME"));
    if (dsn.isEmpty())
        dsn = paramValue(QStringLiteral("SERVER NAME"));
    if (dsn.trimmed().isEmpty())
        throw EDBEngineError(DBIERR_GENERAL, missingDatabaseName(QStringLiteral("ODBC DSN")));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
    if (!db.isValid())
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Der Datenbanktreiber \"%1\" ist nicht installiert.").arg(DriverName));
    db.setDatabaseName(dsn);
    db.setUserName(user);
    db.setPassword(password);
    m_postgres = false;
    if (!db.open())
        raiseError(db.lastError(), QStringLiteral("Öffnen der Datenbank"));
    m_postgres = db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    if (m_postgres) {
        // Date literals are written day first ("05.03.2024 14:30:00"), as the
        // other engines read them.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET DateStyle = 'ISO, DMY'")))
            raiseError(q.lastError(), QStringLiteral("Öffnen der Datenbank"));
        addSpeedIndexes();
    }
}

// ---------------------------------------------------------------------------
// STANDARD table files

QString TDatabase::tableFileBase(const QString &table)
{
    static const QStringList documentFamily{QStringLiteral("DOCUMENT"), QStringLiteral("DOCVERS"), QStringLiteral("DOCPRTCL"),
                                            QStringLiteral("DOCBLOBS"), QStringLiteral("TODO"), QStringLiteral("IDENTNO")};
    static const QStringList applFamily{QStringLiteral("APPL"), QStringLiteral("APPLCMD"), QStringLiteral("APPLEXT"),
                                        QStringLiteral("TEMPLATE")};
    const QString t = bareTableName(table).toUpper();
    if (documentFamily.contains(t))
        return QStringLiteral("DOCUMENT");
    if (applFamily.contains(t))
        return QStringLiteral("APPL");
    return t;
}

QString TDatabase::tableFilePath(const QString &table) const
{
    const QString base = tableFileBase(table);
    const QString wanted = base + QStringLiteral(".DB");
    const QStringList files = QDir(m_folder).entryList(QDir::Files);
    for (const QString &f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return m_folder + f;
    return m_folder + wanted;
}

void TDatabase::runSimple(const QString &sql) const
{
    QSqlQuery q(connection());
    if (!q.exec(sql))
        raiseError(q.lastError(), sql);
}

namespace {

// What the tables of every schema of an embedded connection declare for a
// column name: a date or time column where any table has it so.
// The names of the connection's databases: main and every attached one.
QStringList attachedSchemas(const QSqlDatabase &db)
{
    QStringList schemas;
    QSqlQuery list(db);
    if (list.exec(QStringLiteral("PRAGMA database_list")))
        while (list.next())
            schemas << list.value(1).toString();
    return schemas;
}

TColumnKind embeddedColumnKind(const QSqlDatabase &db, const QString &column)
{
    if (column.isEmpty())
        return TColumnKind::Unknown;
    const QStringList schemas = attachedSchemas(db);
    TColumnKind kind = TColumnKind::Unknown;
    for (const QString &schema : schemas) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT UPPER(p.type) FROM %1.sqlite_master m, pragma_table_info(m.name, ?) p "
                                 "WHERE m.type = 'table' AND p.name = ? COLLATE NOCASE")
                      .arg(sqlQuoteName(schema)));
        q.addBindValue(schema);
        q.addBindValue(column);
        if (!q.exec())
            continue;
        while (q.next()) {
            const QString type = q.value(0).toString();
            if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
                return TColumnKind::DateTime;
            kind = TColumnKind::Other;
        }
    }
    return kind;
}

// Whether an index of the connection's databases is built on the column in
// capitals (qv_upper(column), as ensureSpeedIndexes makes it).
bool embeddedUpperIndexed(const QSqlDatabase &db, const QString &column)
{
    static const QRegularExpression re(QStringLiteral("%1\\s*\\(\\s*(\"?)([^\")]+)\\1\\s*\\)")
                                           .arg(QLatin1String(kUpperIndexFunction)),
                                       QRegularExpression::CaseInsensitiveOption);
    const QStringList schemas = attachedSchemas(db);
    for (const QString &schema : std::as_const(schemas)) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'index' AND sql IS NOT NULL")
                        .arg(sqlQuoteName(schema))))
            continue;
        while (q.next())
            for (const QRegularExpressionMatch &m : re.globalMatch(q.value(0).toString()))
                if (m.captured(2).trimmed().compare(column, Qt::CaseInsensitive) == 0)
                    return true;
    }
    return false;
}

} // namespace

QString TDatabase::mainTableFile(const QString &pathParam, const QFileInfoList &files, bool *rollbackJournal) const
{
    // The preferred file first, then a table file named in PATH; else
    // DOCUMENT.DB, else APPL.DB.
    QStringList wanted;
    const QString preferred = PreferredMainFile.toUpper();
    if (!preferred.isEmpty())
        wanted << preferred;
    const QFileInfo named(pathParam);
    if (named.isFile())
        wanted << named.fileName().toUpper();
    wanted << QStringLiteral("DOCUMENT.DB") << QStringLiteral("APPL.DB");
    for (const QString &name : std::as_const(wanted)) {
        if (name != QLatin1String("DOCUMENT.DB") && name != QLatin1String("APPL.DB") && name != preferred)
            continue;
        for (const QFileInfo &fi : files)
            if (fi.fileName().compare(name, Qt::CaseInsensitive) == 0 && isSqliteFile(fi.absoluteFilePath(), rollbackJournal))
                return fi.absoluteFilePath();
    }
    return {};
}

QString TDatabase::attachFile(const QString &path, bool rollbackJournal) const
{
    const QString schema = QFileInfo(path).completeBaseName().toUpper();
    if (!m_mainBase.isEmpty() && schema == m_mainBase)
        return MainSchema;
    if (m_schemaFiles.contains(schema))
        return schema;
    // The identity of the file the engine opened, looked at before and after
    // the ATTACH: another program may put a new file in its place between the
    // two (a table dropped and made anew). Where they differ it is not known
    // which one the engine holds, and the next look at the folder attaches the
    // file again; a file the ATTACH made is known by the look after it.
    const quint64 before = fileIdentity(path);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + sqlQuoteName(schema));
    q.addBindValue(path);
    if (!q.exec())
        raiseError(q.lastError(), QStringLiteral("Öffnen der Tabellendatei \"%1\"").arg(path));
    const quint64 after = fileIdentity(path);
    m_schemaFiles.insert(schema, path);
    m_schemaFileIds.insert(schema, before == 0 || before == after ? after : 0);
    if (!rollbackJournal)
        runSimple(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(sqlQuoteName(schema)));
    return schema;
}

bool TDatabase::attachFolder(const QFileInfoList *listed, qint64 listedAt) const
{
    if (m_singleFile)
        return false;
    if (!m_tableFolder)
        m_tableFolder = std::make_unique<TTableFolder>(m_folder);
    m_folderStamp = listed ? listedAt : m_tableFolder->changeTime();
    // File times tick coarsely (a few milliseconds, seconds on some shares):
    // a file made by another program just after this look may leave the
    // folder's time as it is now. A time that recent is not trusted: the
    // folder is looked at again next time.
    constexpr qint64 CoarseTimeNanoseconds = 2000000000;
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    if (std::abs(now - m_folderStamp) < CoarseTimeNanoseconds)
        m_folderStamp = -1;
    if (m_inTransaction)
        return false;   // files cannot be attached or detached inside a transaction: they are picked up after it
    // Each commit makes and removes a journal beside the table files, which
    // changes the folder's time: mostly the table files are those attached.
    // (A look just taken tells what to attach.)
    if (!listed && tableFilesAsAttached())
        return false;
    bool changed = false;
    // Files other connections removed, or replaced: a table that another
    // connection dropped and made anew lives in a new file under the old name,
    // while this connection still holds the deleted one.
    for (auto it = m_schemaFiles.begin(); it != m_schemaFiles.end();) {
        if (it.key() == MainSchema) {   // the main file stays for the life of the connection
            ++it;
            continue;
        }
        const quint64 id = fileIdentity(it.value());
        if (id != m_schemaFileIds.value(it.key()))
            forgetReusedStatements();   // none may run on the file let go
        QSqlQuery q(connection());
        if (id != m_schemaFileIds.value(it.key()) && q.exec(QStringLiteral("DETACH DATABASE ") + sqlQuoteName(it.key()))) {
            m_schemaFileIds.remove(it.key());
            it = m_schemaFiles.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    const QFileInfoList files = listed ? *listed : QDir(m_folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        if (fi.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) != 0)
            continue;
        const QString schema = fi.completeBaseName().toUpper();
        bool rollbackJournal = false;
        if (schema == m_mainBase || m_schemaFiles.contains(schema) || !isSqliteFile(fi.absoluteFilePath(), &rollbackJournal))
            continue;
        forgetReusedStatements();
        attachFile(fi.absoluteFilePath(), rollbackJournal);
        changed = true;
    }
    return changed;
}

QString TDatabase::schemaOf(const QString &table) const
{
    const QString t = bareTableName(table);
    sqlite3 *h = sqliteHandle(connection());
    for (auto it = m_schemaFiles.cbegin(); it != m_schemaFiles.cend(); ++it) {
        bool found = false;
        sqliteExecRows(h, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE").arg(sqlQuoteName(it.key())),
                       {QVariant(t)}, [&found](sqlite3_stmt *) { found = true; });
        if (found)
            return it.key();
    }
    return {};
}

QString TDatabase::ensureSchemaFor(const QString &table) const
{
    if (m_singleFile)
        return MainSchema;
    return attachFile(tableFilePath(table));
}

void TDatabase::afterDropTable(const QString &schema) const
{
    if (schema.isEmpty() || schema == MainSchema || m_inTransaction)
        return;
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table'").arg(sqlQuoteName(schema))) || !q.next())
        return;
    if (q.value(0).toInt() > 0)
        return;
    q.finish();
    const QString path = m_schemaFiles.value(schema);
    QSqlQuery d(connection());
    if (!d.exec(QStringLiteral("DETACH DATABASE ") + sqlQuoteName(schema)))
        return;
    m_schemaFiles.remove(schema);
    m_schemaFileIds.remove(schema);
    QFile::remove(path);
}

// ---------------------------------------------------------------------------
// SQL

QString TDatabase::prepareSql(const QString &sql, bool checkParams) const
{
    switch (driverKind()) {
    case TDriverKind::Standard: {
        QList<TSqlToken> tokens;
        return prepareSql(sql, checkParams, tokens);
    }
    case TDriverKind::InterBase:
        return rewriteInterBaseSql(sql, checkParams);
    case TDriverKind::Postgres:
        return rewritePostgresSql(sql, checkParams);
    case TDriverKind::Other:
        break;
    }
    return sql;
}

QString TDatabase::prepareSql(const QString &sql, bool checkParams, QList<TSqlToken> &tokens) const
{
    if (driverKind() != TDriverKind::Standard) {
        const QString prepared = prepareSql(sql, checkParams);
        tokens = TSqlTokenizer::tokenize(prepared, checkParams);
        return prepared;
    }
    // Inside a transaction no file can be attached or let go: the folder
    // is looked at when it begins, not again for every statement.
    // A stamp of -1 was not trusted (see attachFolder): looked at without asking.
    if (Connected() && !m_inTransaction && !m_folder.isEmpty()
        && (m_folderStamp == -1 || !m_tableFolder || m_tableFolder->changeTime() != m_folderStamp))
        attachFolder();
    // No text: only the look at the folder was wanted.
    if (sql.isEmpty()) {
        tokens.clear();
        return QString();
    }
    tokens = TSqlTokenizer::tokenize(sql, checkParams);
    rewriteStandardSql(tokens, [this](const QString &column) {
        return Connected() ? embeddedColumnKind(connection(), column) : TColumnKind::Unknown;
    });
    addUpperLikeRanges(tokens, [this](const QString &column) {
        return Connected() && embeddedUpperIndexed(connection(), column);
    });
    return joinSqlTokens(tokens);
}

QStringList TDatabase::paramNames(const QString &sql)
{
    QStringList names;
    for (const TSqlToken &t : TSqlTokenizer::tokenize(sql, true))
        if (t.Kind == TSqlTokenKind::Param)
            names << t.value();
    return names;
}

QString TDatabase::positionalSql(const QString &sql, QStringList *names)
{
    return positionalSql(TSqlTokenizer::tokenize(sql, true), names);
}

QString TDatabase::positionalSql(const QList<TSqlToken> &tokens, QStringList *names)
{
    QString out;
    for (const TSqlToken &t : tokens) {
        if (t.Kind == TSqlTokenKind::Param) {
            out += u'?';
            if (names)
                names->append(t.value());
        } else {
            out += t.Text;
        }
    }
    return out;
}

TSqlStatement &TDatabase::reusedStatement(const QString &sql, bool checkParams)
{
    if (!Connected())
        Open();
    // Outside a transaction table files another program made or replaced
    // are looked for as for any statement (which lets go of the kept ones
    // when a file changed); inside one, the files stay as they were.
    if (driverKind() == TDriverKind::Standard && !m_inTransaction)
        prepareSql(QString());
    const auto key = std::make_pair(sql, checkParams);
    if (const auto it = m_reused.find(key); it != m_reused.end())
        return *it->second;
    // Preparing may attach table files, which lets go of the kept statements.
    auto statement = std::make_unique<TSqlStatement>(*this, sql, checkParams);
    return *m_reused.emplace(key, std::move(statement)).first->second;
}

TSqlResult TDatabase::execute(const QString &sqlText, const TSqlParams &params, bool checkParams)
{
    QString prepared;
    if (checkParams)
        if (std::shared_ptr<QSqlQuery> kept = executeKept(sqlText, params, prepared))
            return TSqlResult(std::move(kept), this, prepared);
    auto query = std::make_shared<QSqlQuery>(executeQuery(sqlText, params, checkParams, &prepared));
    return TSqlResult(std::move(query), this, prepared);
}

std::shared_ptr<QSqlQuery> TDatabase::executeKept(const QString &sqlText, const TSqlParams &params, QString &preparedSql)
{
    // Over ODBC a statement prepared for one run costs the server a round
    // trip to parse it and one to let go of it: a statement with parameters
    // stays prepared for its next run with other values. One still read by
    // an earlier result is not taken (a fresh one runs beside it); a change
    // of structure and the connection's end let go of them all.
    if (!Connected())
        Open();
    if (driverKind() != TDriverKind::Postgres)
        return {};
    checkTransactionUsable();
    const QString sql = prepareSql(sqlText, true);
    if (classifySql(sql).kind != TSqlStatementInfo::Other)
        return {};
    QStringList names;
    const QString positional = positionalSql(sql, &names);
    if (names.isEmpty())
        return {};
    constexpr std::size_t KeptLimit = 64;
    const auto prepared = [&] {
        auto made = std::make_shared<QSqlQuery>(connection());
        made->setForwardOnly(true);
        if (!made->prepare(positional))
            raiseError(made->lastError(), sqlText);
        return made;
    };
    const auto bindAll = [&](QSqlQuery &query) {
        for (int i = 0; i < names.size(); ++i) {
            QVariant v;
            for (const TSqlParam &p : params)
                if (p.Name.compare(names[i], Qt::CaseInsensitive) == 0) {
                    v = p.Value;
                    break;
                }
            query.bindValue(i, v);
        }
    };
    std::shared_ptr<QSqlQuery> q;
    const auto it = m_kept.find(positional);
    const bool reused = it != m_kept.end() && it->second.use_count() == 1;
    if (reused) {
        q = it->second;
        q->finish();
    } else {
        q = prepared();
        if (it == m_kept.end()) {
            if (m_kept.size() >= KeptLimit)
                std::erase_if(m_kept, [](const auto &entry) { return entry.second.use_count() == 1; });
            m_kept.emplace(positional, q);
        }
    }
    bindAll(*q);
    const auto noWaitEnd = onScopeExit([this] { endFirstStatementNoWait(); });
    NoteStatement(this, positional);
    if (!q->exec()) {
        const QSqlError error = q->lastError();
        q->finish();
        // A kept statement the server no longer takes as it was prepared (a
        // table another program changed) is let go and made anew once, where
        // no transaction of the caller's depends on its failure.
        if (const auto kept = m_kept.find(positional); kept != m_kept.end() && kept->second == q)
            m_kept.erase(kept);
        if (!reused || m_inTransaction)
            raiseError(error, sqlText);
        q = prepared();
        bindAll(*q);
        NoteStatement(this, positional);
        if (!q->exec())
            raiseError(q->lastError(), sqlText);
    }
    preparedSql = sql;
    return q;
}

QSqlQuery TDatabase::executeQuery(const QString &sqlText, const TSqlParams &params, bool checkParams, QString *preparedSql)
{
    if (!Connected())
        Open();
    checkTransactionUsable();
    QString sql = prepareSql(sqlText, checkParams);
    const TSqlStatementInfo info = classifySql(sql);
    QString dropSchema;
    // A change of structure: statements kept prepared are made anew.
    if (info.kind == TSqlStatementInfo::CreateTable || info.kind == TSqlStatementInfo::CreateIndex
        || info.kind == TSqlStatementInfo::DropTable || info.kind == TSqlStatementInfo::DropIndex
        || info.kind == TSqlStatementInfo::AlterTable)
        forgetReusedStatements();
    if (driverKind() == TDriverKind::Standard) {
        if (info.kind == TSqlStatementInfo::CreateTable && info.qualifyPos >= 0) {
            sql.insert(info.qualifyPos, sqlQuoteName(ensureSchemaFor(info.table)) + u'.');
        } else if (info.kind == TSqlStatementInfo::CreateIndex && info.qualifyPos >= 0) {
            QString schema = schemaOf(info.table);
            if (schema.isEmpty())
                schema = ensureSchemaFor(info.table);
            sql.insert(info.qualifyPos, sqlQuoteName(schema) + u'.');
        } else if (info.kind == TSqlStatementInfo::DropTable) {
            dropSchema = schemaOf(info.table);
        }
    }
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    // Only the first statement of an immediate transaction fails at once.
    struct NoWaitEnd
    {
        TDatabase *db;
        ~NoWaitEnd() { db->endFirstStatementNoWait(); }
    } noWaitEnd{this};
    if (preparedSql)
        *preparedSql = sql;
    QStringList names;
    if (checkParams)
        sql = positionalSql(sql, &names);
    NoteStatement(this, sql);
    NotePrepared();   // exec prepares it too
    if (names.isEmpty()) {
        if (!q.exec(sql)) {
            if (!rescanAfterMissingTable(q.lastError()) || !q.exec(sql))
                raiseError(q.lastError(), sqlText);
        }
    } else {
        if (!q.prepare(sql) && (!rescanAfterMissingTable(q.lastError()) || !q.prepare(sql)))
            raiseError(q.lastError(), sqlText);
        for (const QString &n : names) {
            QVariant v;
            for (const TSqlParam &p : params)
                if (p.Name.compare(n, Qt::CaseInsensitive) == 0) {
                    v = p.Value;
                    break;
                }
            q.addBindValue(v);
        }
        if (!q.exec())
            raiseError(q.lastError(), sqlText);
    }
    if (!dropSchema.isEmpty()) {
        q.finish();
        afterDropTable(dropSchema);
    }
    if ((info.kind == TSqlStatementInfo::CreateTable || info.kind == TSqlStatementInfo::AlterTable)
        && QStringList({QStringLiteral("DOCPRTCL"), QStringLiteral("DOCVERS"), QStringLiteral("FTIWID"), QStringLiteral("DOCUMENT")})
               .contains(info.table.toUpper()))
        addSpeedIndexes();
    return q;
}

bool TDatabase::rescanAfterMissingTable(const QSqlError &e) const
{
    // Folder times may be too coarse to show a table file another program
    // created a moment ago: look again once before giving up.
    if (driverKind() != TDriverKind::Standard || m_inTransaction
        || engineErrors(driverKind(), e).first().ErrorCode != DBIERR_NOSUCHTABLE)
        return false;
    return attachFolder();
}

// ---------------------------------------------------------------------------
// Transactions

void TDatabase::StartTransaction(bool immediate)
{
    if (!Connected())
        Open();
    if (m_inTransaction)
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Es ist bereits eine Transaktion aktiv."));
    if (m_readHold)
        m_readHold->end(true);
    if (driverKind() == TDriverKind::Standard) {
        prepareSql(QString());   // notice new table files before the snapshot
        // BEGIN IMMEDIATE would lock every attached table file at once; a
        // deferred transaction locks a file when it is first written, and the
        // first statement alone runs without the busy wait.
        NoteStatement(this, QStringLiteral("BEGIN"));
        if (QSqlError error; !runTransactionStatement(QStringLiteral("BEGIN"), error))
            raiseError(error, QStringLiteral("Transaktion"));
        if (immediate) {
            setBusyWait(false);
            m_firstStatementNoWait = true;
        }
    } else {
        QSqlDatabase db = connection();
        NoteStatement(this, QStringLiteral("BEGIN"));
        if (!db.transaction())
            raiseError(db.lastError(), QStringLiteral("Transaktion"));
    }
    m_inTransaction = true;
    ++m_transactionSerial;
}

void TDatabase::takeWriteLocks(const QStringList &tables)
{
    if (!m_inTransaction || driverKind() != TDriverKind::Standard)
        return;
    // One table per file, the files in the order of their names: connections
    // taking the locks of the same files wait for each other in one order.
    QMap<QString, QString> tableOfFile;
    for (const QString &table : tables)
        tableOfFile.insert(tableFileBase(table), table);
    for (const QString &table : std::as_const(tableOfFile)) {
        // A write that changes nothing: SQLite locks the file for writing
        // when the statement begins, waiting as for any lock. Nothing else
        // is asked first: a look at a file in the transaction would keep
        // its read lock, and the write lock could no longer be waited for.
        try {
            execute(QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(sqlQuoteName(table)), {}, false);
        } catch (const EDBEngineError &e) {
            if (e.firstCode() != DBIERR_NOSUCHTABLE)
                throw;
        }
    }
}

bool TDatabase::runTransactionStatement(const QString &sql, QSqlError &error) const
{
    // Run a thousand times a minute by a busy import: parsed once.
    std::shared_ptr<QSqlQuery> &q = m_transactionStatements[sql];
    sqlite3_stmt *st = q ? sqliteStatementOf(*q) : nullptr;
    if (!st) {
        q = std::make_shared<QSqlQuery>(connection());
        if (!q->prepare(sql)) {
            error = q->lastError();
            q.reset();
            return false;
        }
        st = sqliteStatementOf(*q);
        if (!st) {
            // Not held by the driver as expected: run as any statement.
            const bool ran = q->exec();
            error = q->lastError();
            q.reset();
            return ran;
        }
    }
    return sqliteStepAll(st, {}, &error) == SQLITE_DONE;
}

void LockRetryPause(int attempt)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 10 * std::min(attempt, 20)));
}

void TDatabase::setBusyWait(bool on) const
{
    // The first statement of an immediate transaction waits a moment only, as
    // long as another program's commit takes: a lock held longer is reported
    // at once to the caller's retry loop, which decides whether to ask.
    m_busyWait.limitMilliseconds = on ? LockWaitMilliseconds : ImmediateLockWaitMilliseconds;
}

void TDatabase::endFirstStatementNoWait()
{
    if (!m_firstStatementNoWait)
        return;
    m_firstStatementNoWait = false;
    if (Connected())
        setBusyWait(true);
}

void TDatabase::Commit()
{
    checkTransactionUsable();
    if (!m_inTransaction)
        return;
    endFirstStatementNoWait();
    if (driverKind() == TDriverKind::Standard) {
        NoteStatement(this, QStringLiteral("COMMIT"));
        if (QSqlError error; !runTransactionStatement(QStringLiteral("COMMIT"), error))
            raiseError(error, QStringLiteral("Commit"));
    } else {
        QSqlDatabase db = connection();
        NoteStatement(this, QStringLiteral("COMMIT"));
        if (!db.commit())
            raiseError(db.lastError(), QStringLiteral("Commit"));
    }
    m_inTransaction = false;
    ++m_transactionSerial;
}

void TDatabase::Rollback()
{
    if (m_transactionLost) {
        m_transactionLost = false;   // the engine has undone it already
        m_transactionLostCause.clear();
        endFirstStatementNoWait();
        return;
    }
    if (!m_inTransaction)
        return;
    endFirstStatementNoWait();
    m_inTransaction = false;
    ++m_transactionSerial;
    if (driverKind() == TDriverKind::Standard) {
        NoteStatement(this, QStringLiteral("ROLLBACK"));
        if (QSqlError error; !runTransactionStatement(QStringLiteral("ROLLBACK"), error))
            raiseError(error, QStringLiteral("Rollback"));
    } else {
        QSqlDatabase db = connection();
        NoteStatement(this, QStringLiteral("ROLLBACK"));
        if (!db.rollback())
            raiseError(db.lastError(), QStringLiteral("Rollback"));
    }
}

void TDatabase::RollbackQuietly() noexcept
{
    try {
        Rollback();
    } catch (const std::exception &) {
    }
}

// ---------------------------------------------------------------------------
// Errors

QList<TDBError> TDatabase::engineErrors(TDriverKind kind, const QSqlError &e, const QString &context)
{
    const QString driverText = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    const QString low = driverText.toLower() + u' ' + e.driverText().toLower();
    const int native = e.nativeErrorCode().toInt();
    int code = DBIERR_GENERAL;
    QString main;
    if (low.contains(QLatin1String("unique constraint")) || low.contains(QLatin1String("is not unique"))
        || low.contains(QLatin1String("primary or unique key")) || (kind == TDriverKind::InterBase && native == -803)) {
        code = DBIERR_KEYVIOL;
        main = QStringLiteral("Schlüsselverletzung.");
    } else if (low.contains(QLatin1String("no such table")) || low.contains(QLatin1String("table unknown"))
               || (low.contains(QLatin1String("relation ")) && low.contains(QLatin1String("does not exist")))) {
        code = DBIERR_NOSUCHTABLE;
        main = QStringLiteral("Tabelle nicht vorhanden.");
    } else if (low.contains(QLatin1String("database is locked")) || low.contains(QLatin1String("table is locked"))
               || low.contains(QLatin1String("lock conflict")) || low.contains(QLatin1String("deadlock"))
               || low.contains(QLatin1String("update conflict")) || low.contains(QLatin1String("could not serialize"))
               || low.contains(QLatin1String("lock timeout")) || low.contains(QLatin1String("could not obtain lock"))) {
        code = DBIERR_LOCKED;
        main = QStringLiteral("Datensatz oder Tabelle ist von einem anderen Benutzer gesperrt.");
    } else if (const QString cause = kind == TDriverKind::Standard ? sqliteCauseText(native, low) : serverCauseText(low);
               !cause.isEmpty()) {
        main = cause;
    } else {
        main = germanEngineMessage(driverText);
    }
    // A server's failures of the connection, its files and locks quote the
    // server's words after the German text: the administrator looks them up.
    if (kind != TDriverKind::Standard && (code == DBIERR_LOCKED || (code == DBIERR_GENERAL && !serverCauseText(low).isEmpty())))
        main = withEngineText(main, driverText);
    QList<TDBError> list{{code, main}};
    // The engine's own text stays beside a German one, for the error log.
    if (code != DBIERR_GENERAL || !context.isEmpty() || main != driverText)
        list.append({native, driverText});
    if (!context.isEmpty())
        list.append({0, context});
    return list;
}

void TDatabase::raiseError(const QSqlError &e, const QString &context) const
{
    noticeLostTransaction();
    noticeLostConnection(e);
    throw EDBEngineError(engineErrors(driverKind(), e, context));
}

void TDatabase::noticeLostTransaction() const
{
    // SQLite rolls the whole transaction back by itself on some errors (disk
    // full, I/O errors, out of memory) and goes on in autocommit mode: the
    // transaction is over, though the caller has not ended it yet.
    if (!m_inTransaction || driverKind() != TDriverKind::Standard || !Connected())
        return;
    sqlite3 *h = sqliteHandle(connection());
    if (h && sqlite3_get_autocommit(h)) {
        m_inTransaction = false;
        m_transactionLost = true;
    }
}

void TDatabase::noticeLostConnection(const QSqlError &e) const
{
    if (driverKind() == TDriverKind::Standard)
        return;
    const QString low = (e.databaseText() + u' ' + e.driverText()).toLower();
    if (!serverConnectionLost(low))
        return;
    m_connectionLost = true;
    // The server has rolled back what the transaction wrote.
    if (m_inTransaction) {
        m_inTransaction = false;
        m_transactionLost = true;
        m_transactionLostCause = serverCauseText(low);
    }
}

void TDatabase::checkTransactionUsable() const
{
    // Called before every statement runs (kept ones too).
    endHeldRead();
    if (!m_transactionLost)
        return;
    if (!m_transactionLostCause.isEmpty())
        throw EDBEngineError(DBIERR_GENERAL, m_transactionLostCause);
    throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Die Transaktion wurde nach einem Fehler der Datenbank "
                                                        "abgebrochen; die Änderungen darin wurden nicht gespeichert."));
}
