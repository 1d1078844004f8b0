// Document files made for a post that never finished. A new document's file
// is made (empty, exclusively) while its row is posted; a post that fails
// removes it again, but a program that is killed or loses its power before
// the row is stored leaves the file behind. So the name is noted first, in a
// small file of this program (one per program: "<computer>.<process id>.lst"
// in the data folder, with the document database it belongs to), and the next
// start looks at the notes of programs that no longer run: a file that
// exists, but that no document row names, is reported in the error log. It is
// never deleted: the user may have put something into it meanwhile.
#include "foundation/dmodul/dmodul.h"

#include "foundation/base/globals.h"
#include "platform/runtime/paths.h"
#include "platform/shell/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {

QString notesFolder()
{
    return DataFolder() + QStringLiteral("reserved/");
}

QString hostName()
{
    // Asked once: a post notes its file under this name.
    static const QString name = [] {
        QString host = QSysInfo::machineHostName();
        host.replace(u'/', u'_').replace(u'.', u'_');
        return host.isEmpty() ? QStringLiteral("localhost") : host;
    }();
    return name;
}

// Which document database a note belongs to.
QString databaseIdentity(const TDatabase &db)
{
    if (db.driverKind() == TDriverKind::Standard && !db.folder().isEmpty())
        return QStringLiteral("STANDARD|") + db.folder();
    return db.DriverName.toUpper() + u'|' + db.Params.join(u'|');
}

} // namespace

void TDModul::TReservedNoteRemover::operator()(QFile *note) const
{
    note->remove();
    delete note;
}

void TDModul::noteReservedDocumentFile(const QString &fileName)
{
    // Only the file of the post under way is noted: an earlier post has ended,
    // its row names its file or its file was removed.
    const QString folder = notesFolder();
    const QString path = folder + QStringLiteral("%1.%2.lst").arg(hostName()).arg(shell::currentProcessId());
    // The open note is used again while it is still the file of that name.
    if (!m_reservedNote || m_reservedNote->fileName() != path || !QFileInfo::exists(path)) {
        m_reservedNote.reset();
        if (!ForceDirectories(folder))
            return;
        auto note = std::make_unique<QFile>(path);
        if (!note->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;   // without the note only a kill at this moment would go unreported
        m_reservedNote.reset(note.release());
    }
    const QByteArray text = (databaseIdentity(DatabaseDoc) + u'\n' + fileName + u'\n').toUtf8();
    // The note is written from its start each time: it ends where the last
    // one written ended, and is cut when the new one is shorter.
    const qint64 before = m_reservedNote->pos();
    // Handed to the system before the file is made: a program killed then
    // leaves the whole note behind.
    if (!m_reservedNote->seek(0) || m_reservedNote->write(text) != text.size()
        || (before > text.size() && !m_reservedNote->resize(text.size())) || !m_reservedNote->flush())
        m_reservedNote.reset();
}

int TDModul::ReportOrphanDocumentFiles()
{
    if (!DatabaseDoc.Connected())
        return 0;
    const QString identity = databaseIdentity(DatabaseDoc);
    const QString prefix = hostName() + u'.';
    int orphans = 0;
    const QFileInfoList notes = QDir(notesFolder()).entryInfoList({QStringLiteral("*.lst")}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : notes) {
        // Only notes of this computer's programs that have ended.
        if (!info.fileName().startsWith(prefix))
            continue;
        bool numeric = false;
        const qint64 pid = info.completeBaseName().mid(prefix.size()).toLongLong(&numeric);
        if (!numeric || shell::isProcessAlive(pid))
            continue;
        QFile note(info.absoluteFilePath());
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(note.readAll()).split(u'\n', Qt::SkipEmptyParts);
        note.close();
        if (lines.isEmpty() || lines.first() != identity)
            continue;   // another database's: left for the start that opens it
        bool checked = true;
        for (int i = 1; i < lines.size(); ++i) {
            const QString fileName = lines[i];
            if (!FileExists(fileName))
                continue;
            try {
                TSqlResult r = DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE FILENAME = :F OR FILENAME = :Q"),
                                                   {{QStringLiteral("F"), fileName}, {QStringLiteral("Q"), u'"' + fileName + u'"'}});
                if (r.next() && r.value(0).toInt() == 0) {
                    ++orphans;
                    writeErrorLogQuietly(QStringLiteral("Dokumentdatei ohne Dokument (das Programm wurde beim Speichern "
                                                        "beendet): %1")
                                             .arg(fileName));
                }
            } catch (const std::exception &) {
                checked = false;   // looked at again at the next start
            }
        }
        if (checked)
            QFile::remove(info.absoluteFilePath());
    }
    return orphans;
}
