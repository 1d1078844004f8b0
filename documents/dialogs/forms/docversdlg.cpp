#include "documents/dialogs/forms/docversdlg.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/layoutdatalink.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/fileops.h"
#include "platform/shell/regularfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString AutomaticVersion = QStringLiteral("[automatisch]");
const QString DefaultPattern =
    QStringLiteral("{Doc:FileName,FilePath}{Doc:FileName,Name}_Vers{DocVers:DocVers}.{Doc:FileName,FileExt}");

QString versionField(TDModul &dm, const QString &name)
{
    TField *f = dm.QueryDocVers.Active() ? dm.QueryDocVers.FindField(name) : nullptr;
    return f ? f->AsString() : QString();
}

void setVersionField(TDModul &dm, const QString &name, const Variant &value)
{
    if (dm.QueryDocVers.State() != dsEdit && dm.QueryDocVers.State() != dsInsert)
        dm.QueryDocVers.Edit();
    dm.QueryDocVers.FieldByName(name)->setValue(value);
}

} // namespace

TFormDocVers::TFormDocVers(TDModul &dm, int mode, QWidget *parent) : QDialog(parent), m_dm(dm), m_mode(mode)
{
    setObjectName(QStringLiteral("FormDocVers"));
    setWindowTitle(QStringLiteral("Dokumentversion"));
    auto *grid = new QGridLayout(this);
    const auto edit = [&](QLineEdit *&e, const char *field, const QString &caption, int row, bool readOnly) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(field));
        e->setReadOnly(readOnly);
        BindLayoutControl(*e, 110, &m_dm.DataSourceDocVers, QLatin1String(field));
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(e, row, 1);
    };
    edit(DBEditName, "NAME", QStringLiteral("Name"), 0, false);
    edit(DBEditFileName, "FILENAME", QStringLiteral("Dateiname"), 1, true);
    BtnSearch = new QToolButton(this);
    BtnSearch->setText(QStringLiteral("..."));
    grid->addWidget(BtnSearch, 1, 2);
    edit(DBEditVersion, "DOCVERS", QStringLiteral("Version"), 2, true);
    edit(DBEditUser, "USERNAME", QStringLiteral("Benutzer"), 3, true);
    edit(DBEditDate, "CREATEDATE", QStringLiteral("Erstellt"), 4, true);
    edit(DBEditDocID, "DOCID", QStringLiteral("Dok-ID"), 5, true);
    for (QLineEdit *e : {DBEditVersion, DBEditUser, DBEditDate, DBEditDocID})
        e->setEnabled(false);
    DBEditFileName->setMinimumWidth(360);
    CBFileReadOnly = new QCheckBox(QStringLiteral("&Schreibschutz"), this);
    grid->addWidget(CBFileReadOnly, 6, 1);
    auto *buttons = new QHBoxLayout();
    BtnOk = new QPushButton(QStringLiteral("&OK"), this);
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    BtnHelp = new QPushButton(QStringLiteral("&Überblick"), this);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    grid->addLayout(buttons, 7, 0, 1, 3);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(2200); });
    connect(BtnSearch, &QToolButton::clicked, this, [this] { BtnSearchClick(); });
}

namespace {

QString missingFileMessage(int docId, const QString &file)
{
    return QStringLiteral("Dokument ") + QString::number(docId) + QStringLiteral(": Die zugeordnete Datei \"") + file
           + QStringLiteral("\" ist nicht vorhanden. Es kann keine Version archiviert werden.");
}

} // namespace

TFormDocVers::~TFormDocVers() = default;

QString TFormDocVers::docFileName() { return m_dm.GetDocFileName(); }

bool TFormDocVers::AppendVersion(int docId, int versionNo)
{
    const QString file = docFileName();
    const bool exists = !file.isEmpty() && FileExists(file);
    if (!exists && m_dm.GetDocTypeLetter(docId) == u'D') {
        ShowErrorMessage(missingFileMessage(docId, file));
        return false;
    }
    // A FIFO or a device in the file's place has no contents to archive.
    if (exists && shell::fileKind(file) == shell::TFileKind::NotRegular) {
        ShowErrorMessage(QStringLiteral("Dokument ") + QString::number(docId) + QStringLiteral(": \"") + file
                         + QStringLiteral("\" ist keine gewöhnliche Datei (") + shell::fileKindText(file)
                         + QStringLiteral("). Es kann keine Version archiviert werden."));
        return false;
    }
    TQuery &q = m_dm.QueryDocVers;
    q.Append();
    q.FieldByName(QStringLiteral("DOCID"))->setAsInteger(docId);
    q.FieldByName(QStringLiteral("DOCVERS"))->setAsInteger(versionNo);
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QString());
    q.FieldByName(QStringLiteral("CREATEDATE"))->setAsDateTime(Now());
    q.FieldByName(QStringLiteral("USERNAME"))->setAsString(CurrentUserName);
    q.FieldByName(QStringLiteral("FILENAME"))->setAsString(exists ? AutomaticVersion : file);
    return true;
}

void TFormDocVers::GetVersionFileName(QString &fileName)
{
    fileName = versionField(m_dm, QStringLiteral("FILENAME"));
    if (fileName != AutomaticVersion || !FileExists(docFileName()))
        return;
    const QString pattern = AdminCfg.DocVersFileName.trimmed().isEmpty() ? DefaultPattern : AdminCfg.DocVersFileName;
    MakeValidFileName(ExpandMacroString(pattern), false, fileName);
    MakeUniqueFileName(fileName);
}

int TFormDocVers::Execute()
{
    const QString file = m_mode == NewVersion ? docFileName() : versionField(m_dm, QStringLiteral("FILENAME"));
    const bool exists = !file.isEmpty() && FileExists(file);
    CBFileReadOnly->setEnabled(exists);
    if (m_mode == NewVersion)
        CBFileReadOnly->setChecked(exists);
    else
        CBFileReadOnly->setChecked(exists && shell::isFileReadOnly(file).value_or(false));
    return ShowModal(*this);
}

// Copies source into a file made exclusively under target; a name another
// program took meanwhile gives way to the next free one (target tells which).
bool TFormDocVers::makeVersionFile(const QString &source, QString &target)
{
    // Never waits on the source: a FIFO or a device put in the document's
    // place is refused at once, inside the version's transaction.
    shell::TRegularFile in;
    if (in.open(source) != shell::TFileKind::Regular)
        return false;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (!FileExists(target))
                return false;   // the folder refuses new files
            MakeUniqueFileName(target);
            continue;
        }
        const auto removeHalf = onScopeFailure([&out] { out.remove(); });
        bool ok = true;
        for (QByteArray chunk; ok;) {
            ok = in.read(1 << 20, chunk);
            if (chunk.isEmpty())
                break;
            ok = ok && out.write(chunk) == chunk.size();
        }
        ok = ok && out.flush();
        if (!ok) {
            out.remove();
            return false;
        }
        return true;
    }
    return false;
}

// One try at storing the new version in one transaction: its number drawn
// again, its file copied (when copy), the row posted; false when the copy
// could not be made (nothing stays then).
bool TFormDocVers::storeVersion(int docId, const QString &source, bool copy, bool automatic, QString &file)
{
    TQuery &q = m_dm.QueryDocVers;
    QString made;
    TTransactionScope transaction(m_dm.DatabaseDoc, true);
    const auto removeMade = onScopeFailure([&made] {
        if (!made.isEmpty())
            QFile::remove(made);
    });
    // Another program may have archived a version since the number was drawn.
    TSqlResult max = m_dm.DatabaseDoc.execute(QStringLiteral("SELECT MAX(DOCVERS) FROM DOCVERS WHERE DOCID = ")
                                              + QString::number(docId));
    const int highest = max.next() ? max.value(0).toString().trimmed().toInt() : 0;
    if (q.FieldByName(QStringLiteral("DOCVERS"))->AsInteger() <= highest)
        q.FieldByName(QStringLiteral("DOCVERS"))->setAsInteger(highest + 1);
    if (automatic)
        GetVersionFileName(file);
    if (copy) {
        if (!makeVersionFile(source, file)) {
            transaction.Rollback();
            return false;
        }
        made = file;
    }
    m_versionFile = file;
    q.FieldByName(QStringLiteral("FILENAME"))->setAsString(file);
    q.Post();
    transaction.Commit();
    return true;
}

bool TFormDocVers::CreateVersionFile()
{
    TQuery &q = m_dm.QueryDocVers;
    const QString source = docFileName();
    const bool sourceExists = !source.isEmpty() && FileExists(source);
    QString file = versionField(m_dm, QStringLiteral("FILENAME"));
    const bool automatic = file == AutomaticVersion;
    // A file of the chosen name is not archived over: the user takes it as it is, or not.
    const bool takeOver = !automatic && sourceExists && FileExists(file);
    if (takeOver
        && MessageDlg(QStringLiteral("Die Datei \"") + file
                          + QStringLiteral("\" ist bereits vorhanden. Soll sie unverändert als Version übernommen werden?"),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
               != mrYes)
        return false;
    const int docId = q.FieldByName(QStringLiteral("DOCID"))->AsInteger();
    // The document's file may have gone since the dialog opened: a version
    // row without its copy would name a file that was never made.
    if (!sourceExists && m_dm.GetDocTypeLetter(docId) == u'D') {
        ShowErrorMessage(missingFileMessage(docId, source));
        return false;
    }
    bool copyFailed = false;
    // Another program archiving (or storing anything) holds the database for
    // a moment: the store is tried again, with the number drawn afresh,
    // for a few seconds before the error is the user's.
    const QDeadlineTimer patience(10000);
    for (int attempt = 0;; ++attempt) {
        try {
            copyFailed = !storeVersion(docId, source, sourceExists && !takeOver, automatic, file);
            break;
        } catch (const EDBEngineError &e) {
            if (e.firstCode() != DBIERR_LOCKED || patience.hasExpired() || q.State() != dsInsert)
                throw;
            if (automatic)
                q.FieldByName(QStringLiteral("FILENAME"))->setAsString(AutomaticVersion);
            LockRetryPause(attempt);
        }
    }
    if (copyFailed) {
        q.FieldByName(QStringLiteral("FILENAME"))->setAsString(automatic ? AutomaticVersion : file);
        ShowErrorMessage(QStringLiteral("Dokumentversion konnte nicht erstellt werden."));
        return false;
    }
    const QString number = versionField(m_dm, QStringLiteral("DOCVERS"));
    m_dm.WriteProtocol(docId, QStringLiteral("Dokumentversion ") + number
                                  + (takeOver ? QStringLiteral(" übernommen, Datei: ") : QStringLiteral(" archiviert, Datei: ")) + file);
    return true;
}

bool TFormDocVers::postEditedVersion()
{
    TQuery &q = m_dm.QueryDocVers;
    if (!m_movedFrom.isEmpty()) {
        const QString target = versionField(m_dm, QStringLiteral("FILENAME"));
        if (!MoveFileShell(m_movedFrom, target, false)) {
            MessageDlg(QStringLiteral("Datei konnte nicht verschoben werden."), mtError, TMsgDlgButtons{mbOK}, 0);
            setVersionField(m_dm, QStringLiteral("FILENAME"), Variant(m_movedFrom));
        }
        m_movedFrom.clear();
    }
    const QString number = versionField(m_dm, QStringLiteral("DOCVERS"));
    const int docId = q.FieldByName(QStringLiteral("DOCID"))->AsInteger();
    m_versionFile = versionField(m_dm, QStringLiteral("FILENAME"));
    if (q.State() == dsEdit || q.State() == dsInsert)
        q.Post();
    m_dm.WriteProtocol(docId, QStringLiteral("Dokumentversion ") + number + QStringLiteral(", Datensatz bearbeitet"));
    return true;
}

void TFormDocVers::BtnOkClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_versionFile = versionField(m_dm, QStringLiteral("FILENAME"));
    const auto readOnly = qScopeGuard([this] {
        if (FileExists(m_versionFile))
            SetReadOnlyAttr(m_versionFile, CBFileReadOnly->isChecked() ? 1 : 0);
    });
    if (m_mode == NewVersion ? CreateVersionFile() : postEditedVersion())
        done(mrOk);
}

void TFormDocVers::reject()
{
    TQuery &q = m_dm.QueryDocVers;
    if (q.State() == dsEdit || q.State() == dsInsert)
        q.Cancel();
    m_movedFrom.clear();
    done(mrCancel);
}

void TFormDocVers::BtnSearchClick()
{
    const QString docFile = docFileName();
    const QChar letter = m_dm.GetDocTypeLetter(versionField(m_dm, QStringLiteral("DOCID")).toInt());
    if (letter == u'W') {
        QString address = versionField(m_dm, QStringLiteral("FILENAME"));
        if (OnEditAddress)
            OnEditAddress(address);
        setVersionField(m_dm, QStringLiteral("FILENAME"), Variant(address));
        return;
    }
    if (letter != u'D')
        return;
    if (!AdminCfg.AllowEditFilename) {
        MessageDlg(QStringLiteral("Der Administraotor hat Änderungen an den Dateinamen untersagt.") + u'\n' + AdminCfg.ErrorMessage,
                   mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 1994);
        return;
    }
    const QString ext = ExtractFileExt(docFile).mid(1);
    QString start = versionField(m_dm, QStringLiteral("FILENAME"));
    if (start == AutomaticVersion)
        GetVersionFileName(start);
    QFileDialog dialog(this, QStringLiteral("Dokumentversion"), ExtractFilePath(start));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(ext);
    const QString typeName = m_dm.ApplTable.Active() ? m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString() : QString();
    dialog.setNameFilters({typeName + QStringLiteral(" (*.") + ext + u')', QStringLiteral("Alle Dateien (*.*)")});
    dialog.selectFile(start);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString chosen = dialog.selectedFiles().constFirst();
    if (ExtractFileExt(chosen).isEmpty() && !ext.isEmpty())
        chosen += u'.' + ext;
    const QString old = versionField(m_dm, QStringLiteral("FILENAME"));
    setVersionField(m_dm, QStringLiteral("FILENAME"), Variant(chosen));
    // Edit mode: the file follows its new name when the row is stored.
    if (m_mode == EditVersion && !IsSameFile(old, chosen) && !FileExists(chosen) && FileExists(old))
        m_movedFrom = old;
}
