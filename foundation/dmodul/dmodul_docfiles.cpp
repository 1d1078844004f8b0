// Document files made for a post that never finished. A new document's file
// is made (empty, exclusively) while its row is posted; a post that fails
// removes it again, but a program that is killed or loses its power before
// the row is stored leaves the file behind. So the name is noted first, in a
// small file of this program (one per program: "<computer>.<process id>.lst"
// in the data folder, with the document database it belongs to), and the next
// start looks at the notes of programs that no longer run: a file that
// exists, but that no document row names, is reported in the error log. It is
// never deleted: the user may have put something into it meanwhile. A file
// that a failed post could not remove (its folder became write-protected),
// or must not (the commit failed on a server that may have stored the row
// before it died), stays in the note, and the note stays when the program
// ends, so that the next start reports that file as well when no row names it.
#include "foundation/dmodul/dmodul.h"

#include "foundation/base/globals.h"
#include "platform/runtime/datafolderwatch.h"
#include "platform/runtime/paths.h"
#include "platform/shell/smallfile.h"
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

// This program's note in the notes folder: "<computer>.<process id>.lst".
const QString &noteName()
{
    static const QString name = hostName() + u'.' + QString::number(shell::currentProcessId()) + QStringLiteral(".lst");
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

struct TDModul::TReservedNote
{
    shell::TRewrittenFile file;
    TDataFolderWatch dataFolder;
    // The note's first line (UTF-8, with its line end) and what it was made
    // of: the identity of the database.
    QByteArray identityLine;
    QString driverName;
    QStringList params;
    QString databaseFolder;
    bool identityKnown = false;
    // The files failed posts left behind, one line each, and the first line
    // of the database they belong to.
    QByteArray leftLines;
    QByteArray leftIdentity;

    // The note file goes: the module ends, or the note is given up. A note
    // that names files left behind stays for the next start.
    void discard()
    {
        if (!file.isOpen())
            return;
        const QString path = file.fileName();
        file.close();
        if (leftLines.isEmpty())
            QFile::remove(path);
    }

    const QByteArray &identityOf(const TDatabase &db)
    {
        if (!identityKnown || db.DriverName != driverName || db.Params != params || db.folder() != databaseFolder) {
            driverName = db.DriverName;
            params = db.Params;
            databaseFolder = db.folder();
            identityLine = (databaseIdentity(db) + u'\n').toUtf8();
            identityKnown = true;
        }
        return identityLine;
    }
};

void TDModul::TReservedNoteRemover::operator()(TReservedNote *note) const
{
    note->discard();
    delete note;
}

bool TDModul::writeReservedNote(const QString &fileName)
{
    if (!m_reservedNote)
        m_reservedNote.reset(new TReservedNote);
    TReservedNote &note = *m_reservedNote;
    const QByteArray &identity = note.identityOf(DatabaseDoc);
    if (!note.leftLines.isEmpty() && note.leftIdentity != identity) {
        // Files of another database: its rows cannot be asked here, so they
        // are reported now.
        for (const QByteArray &line : note.leftLines.split('\n'))
            if (!line.isEmpty())
                writeErrorLogQuietly(QStringLiteral("Dokumentdatei ohne Dokument (nach einem fehlgeschlagenen Speichern "
                                                    "nicht entfernt): %1")
                                         .arg(QString::fromUtf8(line)));
        note.leftLines.clear();
    }
    bool folderChanged = false;
    const QString &dataFolder = note.dataFolder.folder(&folderChanged);
    // The open note is used again while it is in the data folder of now and
    // has not been removed meanwhile (one fstat).
    if (folderChanged || !note.file.stillNamed()) {
        note.discard();
        const QString folder = dataFolder + QStringLiteral("reserved/");
        if (!ForceDirectories(folder) || !note.file.open(folder + noteName()))
            return false;
    }
    // The note is written from its start each time, in one write handed to
    // the system before the file is made (a program killed then leaves the
    // whole note behind), and cut when the new one is shorter.
    QByteArray text;
    text.reserve(identity.size() + note.leftLines.size() + fileName.size() * 3 + 1);
    text += identity;
    text += note.leftLines;
    if (!fileName.isEmpty()) {
        text += fileName.toUtf8();
        text += '\n';
    }
    if (note.file.rewrite(text))
        return true;
    note.discard();
    return false;
}

void TDModul::noteReservedDocumentFile(const QString &fileName)
{
    // Only the file of the post under way is noted (besides the files failed
    // posts left behind): an earlier post has ended, its row names its file
    // or its file was removed. Without the note only a kill at this moment
    // would go unreported.
    writeReservedNote(fileName);
}

void TDModul::keepReservedFileNoted(const QString &fileName)
{
    if (!m_reservedNote)
        m_reservedNote.reset(new TReservedNote);
    TReservedNote &note = *m_reservedNote;
    note.leftIdentity = note.identityOf(DatabaseDoc);
    note.leftLines += fileName.toUtf8() + '\n';
    if (!writeReservedNote(QString())) {
        // No note to be had: the file is reported now.
        note.leftLines.chop(fileName.toUtf8().size() + 1);
        writeErrorLogQuietly(QStringLiteral("Dokumentdatei ohne Dokument (nach einem fehlgeschlagenen Speichern nicht "
                                            "entfernt): %1")
                                 .arg(fileName));
    }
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
