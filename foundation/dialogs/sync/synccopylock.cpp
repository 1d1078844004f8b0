// The lock of a synchronisation copy's folder and the clearing of a killed
// copy (see synccopylock.h).
#include "foundation/dialogs/sync/synccopylock.h"

#include "foundation/dmodul/accessfile.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/db/sqlstatement.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/programlock.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/fileops.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>

namespace {

// Every table of database dropped (a table file goes with its last table).
void syncCopyDropTables(TDatabase &database)
{
    for (const QString &table : database.GetTableNames())
        database.DeleteTable(table);
}

// The folders below root that are empty, deepest first.
void syncCopyRemoveEmptyFolders(const QString &root)
{
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : std::as_const(folders))
        QDir().rmdir(folder);   // only an empty one goes
    QDir().rmdir(root);
}

const QLatin1StringView ProtocolMark("Protokoll ab ");
const QString ProtocolMomentFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// The moment a mark's text names; invalid for an empty mark or any other text.
QDateTime syncCopyProtocolMoment(const QByteArray &text)
{
    const QString line = QString::fromUtf8(text).trimmed();
    if (!line.startsWith(ProtocolMark))
        return {};
    return QDateTime::fromString(line.mid(ProtocolMark.size()), ProtocolMomentFormat);
}

} // namespace

TSyncCopyFolderLock::TSyncCopyFolderLock(const QString &folder)
{
    shell::makePath(folder);
    const QString dir = IncludeTrailingPathDelimiter(folder);
    m_lock = std::make_unique<QLockFile>(dir + QStringLiteral(".synccopy.lock"));
    // A copy takes as long as its files: only a lock whose program is gone is stale.
    if (TryLockWhileProgramRuns(*m_lock, 0)) {
        m_mark = dir + QStringLiteral(".synccopy.unfertig");
        m_deadCopy = QFileInfo::exists(m_mark);
        // Kept as it is: the moment of the protocol lines it may name holds
        // until a copy finishes.
        QFile mark(m_mark);
        if (m_deadCopy && mark.open(QIODevice::ReadOnly))
            m_deadProtocolFrom = syncCopyProtocolMoment(mark.read(200));
        return;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        m_busy = true;
        qint64 pid = 0;
        QString host, program;
        if (m_lock->getLockInfo(&pid, &host, &program))
            m_holder = program + QStringLiteral(" (") + QString::number(pid) + QStringLiteral(") auf ") + host;
    }
    // Otherwise the folder cannot take the lock file (no rights, a full or
    // write-protected disk): the copy goes on without it and meets the same
    // trouble with its first table, whose message tells the user.
}

TSyncCopyFolderLock::~TSyncCopyFolderLock() = default;

void TSyncCopyFolderLock::Begin()
{
    if (m_mark.isEmpty() || m_deadCopy)
        return;
    // Made before the first table: a kill right after that table leaves a
    // folder the next copy knows to be its own. A folder that takes no file
    // takes no table either, whose message tells the user.
    QFile mark(m_mark);
    if (mark.open(QIODevice::WriteOnly))
        mark.close();
}

bool SyncCopyFolderHoldsDatabase(TDatabase &database, const QString &folder)
{
    if (!database.GetTableNames().isEmpty())
        return true;
    const QString applFolder = IncludeTrailingPathDelimiter(folder) + QStringLiteral("appl/");
    if (!QFileInfo(applFolder).isDir())
        return false;
    TSession session;
    TDatabase appl(&session);
    SetParadoxParams(appl, applFolder);
    appl.Open();
    const bool tables = !appl.GetTableNames().isEmpty();
    appl.Close();
    return tables;
}

void TSyncCopyFolderLock::ProtocolFrom(const QDateTime &now)
{
    if (m_mark.isEmpty())
        return;
    // Whole seconds, as the protocol lines keep them.
    const QDateTime from = m_deadProtocolFrom.isValid()
                               ? m_deadProtocolFrom
                               : WholeSecondsOf(now);
    try {
        WriteBinaryFile(m_mark, (ProtocolMark + from.toString(ProtocolMomentFormat) + u'\n').toUtf8());
    } catch (const Exception &) {
        // The lines are written all the same: only a kill right after their
        // commit would then leave them to be written twice.
    }
}

void TSyncCopyFolderLock::Finished()
{
    if (!m_mark.isEmpty())
        QFile::remove(m_mark);
}

void RemoveDeadSyncCopy(TDatabase &database, const QString &folder)
{
    const QString dir = IncludeTrailingPathDelimiter(folder);
    const QString docFolder = dir + QStringLiteral("doc");
    // The files the copy wrote are those its rows name below its doc folder
    // (the rows are committed before the first file is copied).
    if (database.TableExists(QStringLiteral("DOCUMENT"))) {
        TSqlResult names = database.execute(QStringLiteral("SELECT FILENAME FROM DOCUMENT"));
        while (names.next()) {
            const QString file = names.value(0).toString().trimmed();
            if (file.startsWith(docFolder + u'/'))
                QFile::remove(file);
        }
    }
    shell::removeUnfinishedCopies(dir);
    // Settings and field files the copy wrote beside its tables.
    RemoveUnfinishedWrites(dir);
    syncCopyRemoveEmptyFolders(docFolder);
    syncCopyDropTables(database);

    // The application database of a copy that works without the network.
    const QString applFolder = dir + QStringLiteral("appl/");
    if (QFileInfo(applFolder).isDir()) {
        TSession session;
        TDatabase appl(&session);
        SetParadoxParams(appl, applFolder);
        appl.Open();
        syncCopyDropTables(appl);
        appl.Close();
        RemoveUnfinishedWrites(applFolder);
    }
}
