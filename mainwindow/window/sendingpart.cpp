// TSendingPart (sendingpart.h): one document to a file, the selected
// documents into a folder or onto the first removable medium, and as
// attachments of a new mail of the desktop's mail program, or through the
// send-mail dialog when admin.ini [eMail] MailClient is "MAPI".
#include "mainwindow/window/sendingpart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/windowprompts.h"
#include "dbgrid/dbgrid.h"
#include "documents/handling/docexec.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/dialogs/views/textint.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The type letter of the current document: "D" file, "M" mail, "W" address,
// "O" internal text; a blank when its type is not found.
QChar currentTypeLetter(TDModul &dm)
{
    if (!dm.LocateDocumentType())
        return u' ';
    const QString type = dm.ApplTable.FieldByName(QStringLiteral("DOCTYPE"))->AsString().trimmed();
    return type.isEmpty() ? QChar(u' ') : type.at(0).toUpper();
}

// What a target held before a copy, to tell afterwards whether the copy
// arrived there (a target the user kept is not counted).
struct TargetState
{
    bool existed = false;
    QDateTime modified;
    qint64 size = -1;
};

TargetState stateOf(const QString &path)
{
    const QFileInfo info(path);
    TargetState s;
    s.existed = info.exists();
    if (s.existed) {
        s.modified = info.lastModified();
        s.size = info.size();
    }
    return s;
}

bool arrived(const QString &source, const QString &target, const TargetState &before)
{
    const QFileInfo now(target), src(source);
    if (!now.exists() || now.size() != src.size())
        return false;
    return !before.existed || now.lastModified() != before.modified || before.size != now.size()
        || now.lastModified() >= src.lastModified();
}

// The first removable medium the desktop mounted for the user.
QString removableMediumFolder()
{
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    for (const QString &base : {QStringLiteral("/media/"), QStringLiteral("/run/media/")}) {
        const QDir dir(base + user);
        if (user.isEmpty() || !dir.exists())
            continue;
        const QStringList media = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!media.isEmpty())
            return dir.filePath(media.constFirst()) + QLatin1Char('/');
    }
    return QString();
}

} // namespace

TSendingPart::TSendingPart(TFormMain &window)
    : m_window(window), m_dm(window.DM())
{
}

TSendingPart::~TSendingPart() = default;

void TSendingPart::ActDocSendToExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1) || !m_window.DokDBGrid())
        return;
    const int selected = m_window.DokDBGrid()->GetSelectedCount();
    if (selected == 1)
        SendDocumentToFile();
    else if (selected > 1)
        SendDocumentsToFolder(QString());
}

void TSendingPart::ActDocSendToDiskExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    // The first removable medium; without one the user picks the folder.
    SendDocumentsToFolder(removableMediumFolder());
}

void TSendingPart::SendDocumentToFile()
{
    const QChar letter = currentTypeLetter(m_dm);
    const int id = m_dm.GetCurrentDocId();
    if (letter == u'O') {
        SaveRtfTextToFile(m_dm.DokSQL, m_dm.QueryBlobs, QString());
        m_dm.WriteProtocol(id, QStringLiteral("Als Datei gespeichert (Senden an)"));
        return;
    }
    if (letter != u'D' && letter != u'M' && letter != u'W')
        return;
    const QString file = m_dm.GetDocFileName();
    if (!FileExists(file)) {
        MessageDlg(QStringLiteral("Datei \"") + file + QStringLiteral("\" nicht vorhanden"), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    const QFileInfo info(file);
    QFileDialog dialog(&m_window, QStringLiteral("Dokument senden an"), info.absolutePath(), BuildExportFilter(m_dm));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(info.suffix());
    dialog.selectFile(info.completeBaseName());
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString target = dialog.selectedFiles().constFirst();
    m_window.repaint();
    MacroDest.FileName = target;
    if (QFileInfo(target).absoluteFilePath().compare(info.absoluteFilePath(), Qt::CaseInsensitive) == 0) {
        MessageDlg(QStringLiteral("Quell- und Zieldatei sind gleich."), mtInformation, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    const TargetState before = stateOf(target);
    // Only a copy that arrived is written down (an export command of a
    // further extension writes a file of its own, of another size).
    ExportDocumentFile(m_dm, file, target);
    const TargetState after = stateOf(target);
    if (after.existed && (!before.existed || after.modified != before.modified || after.size != before.size))
        m_dm.WriteProtocol(id, QStringLiteral("Datei nach ") + target + QStringLiteral(" kopiert"));
}

QString TSendingPart::SaveInternalTextForSending()
{
    QString name;
    MakeValidFileName(ExpandMacroString(AdminCfg.DefaultFileName), true, name);
    name = name.trimmed();
    if (name.isEmpty())
        name = QString::number(m_dm.GetCurrentDocId());
    // Two texts of the same name must not overwrite each other's file.
    QString file = TempPath + name + QStringLiteral(".txt");
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = TempPath + name + QStringLiteral(" (%1).txt").arg(n);
    SaveRtfTextToFile(m_dm.DokSQL, m_dm.QueryBlobs, file);
    return file;
}

void TSendingPart::SendDocumentsToFolder(const QString &givenFolder)
{
    QString folder = givenFolder;
    if (folder.isEmpty()) {
        BrowseForFolder(0, QString(), QStringLiteral("Zielverzeichnis wählen"), folder);
        if (folder.isEmpty())
            return;
        MacroDest.FileName = folder;
    }
    folder = IncludeTrailingPathDelimiter(folder);
    struct Sent { int id; QString file; bool temporary; };
    QList<Sent> sent;
    QStringList missing;
    m_window.Documents().ForEachSelectedDocument([&] {
        const int id = m_dm.GetCurrentDocId();
        const QChar letter = currentTypeLetter(m_dm);
        if (letter == u'D' || letter == u'M' || letter == u'W') {
            const QString file = m_dm.GetDocFileName();
            if (FileExists(file))
                sent.append({id, file, false});
            else if (letter == u'D')
                missing << file;
        } else if (letter == u'O') {
            sent.append({id, SaveInternalTextForSending(), true});
        }
    });
    QStringList files;
    QList<TargetState> before;
    for (const Sent &s : sent) {
        files << s.file;
        before << stateOf(folder + ExtractFileName(s.file));
    }
    if (!files.isEmpty())
        CopyFilesToFolderShell(files, folder);
    // A line for each file that arrived; the files that did not stay unwritten.
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const Sent &s = sent.at(i);
        const QString target = folder + ExtractFileName(s.file);
        if (!arrived(s.file, target, before.at(i)))
            continue;
        m_dm.WriteProtocol(s.id, s.temporary ? QStringLiteral("Als Datei gespeichert (Senden an)")
                                             : QStringLiteral("Datei nach \"") + folder + QStringLiteral("\" kopiert"));
    }
    for (const Sent &s : sent)
        if (s.temporary)
            QFile::remove(s.file);
    if (!missing.isEmpty()) {
        QString text;
        for (const QString &m : missing)
            text += QStringLiteral("Datei \"") + m + QStringLiteral("\" nicht vorhanden\r");
        MessageDlg(text.trimmed(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
}

void TSendingPart::ActDocSendToEMailExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    QStringList messages, attachments, lines;
    QList<int> attachedIds;
    m_window.Documents().ForEachSelectedDocument([&] {
        const QChar letter = currentTypeLetter(m_dm);
        QString file;
        if (letter == u'D') {
            file = m_dm.GetDocFileName();
        } else if (letter == u'O') {
            file = SaveInternalTextForSending();
        } else {
            return;
        }
        if (FileExists(file)) {
            attachments << file;
            attachedIds << m_dm.GetCurrentDocId();
            lines << QStringLiteral(" -Projekt ") + m_dm.DokSQL.fieldText(QStringLiteral("PROJECT")) + QStringLiteral(", Dokument ")
                         + m_dm.DokSQL.fieldText(QStringLiteral("NAME")) + QStringLiteral(" (") + ExtractFileName(file)
                         + QStringLiteral(")");
        } else {
            messages << QStringLiteral("Datei nicht gefunden: ") + file;
        }
    });
    if (!messages.isEmpty()
        && MessageDlg(QStringLiteral("Meldungen:\r") + messages.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\rMöchten Sie fortfahren?"),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
               != mrYes)
        return;
    QStringList body;
    const QString bodyTemplate = CommonFilesPath() + QStringLiteral("sendmail.txt");
    QFile bodyFile(bodyTemplate);
    if (bodyFile.open(QIODevice::ReadOnly)) {
        body = QString::fromUtf8(bodyFile.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
        if (!body.isEmpty() && body.constLast().isEmpty())
            body.removeLast();   // the file's last line end
    } else {
        body << QStringLiteral("Sehr geehrte Damen und Herren,") << QStringLiteral("mit dieser Mail erhalten Sie folgende Dokumente:");
    }
    body << lines;
    const QString text = body.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    bool sentOrCreated = false;
    if (AdminCfg.MailClient.compare(QLatin1String("Outlook.Application"), Qt::CaseInsensitive) == 0) {
        // The desktop's mail program gets a new mail with the attachments.
        QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Dokumente"),
                              QStringLiteral("--body"), text};
        for (const QString &a : attachments)
            arguments << QStringLiteral("--attach") << a;
        sentOrCreated = ShellExecuteFile(m_dm, QStringLiteral("open"), QStringLiteral("xdg-email"), arguments, 1, QString()) > 32;
    } else if (AdminCfg.MailClient.compare(QLatin1String("MAPI"), Qt::CaseInsensitive) == 0) {
        // The send-mail dialog of the "MAPI" mail setting.
        sentOrCreated = WindowPrompts().SendMail(attachments, text, QStringLiteral("Dokumente"));
    }
    if (!sentOrCreated)
        return;
    for (int id : attachedIds)
        m_dm.WriteProtocol(id, QStringLiteral("Datei per EMail gesendet"));
}
