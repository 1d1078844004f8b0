// The record editor's OK and its checks for document records, the document
// file (file button, file dialog, dropped files, taking over an existing
// file), and document numbers from the number menu.
#include "documents/dialogs/forms/dbedit.h"
#include "documents/handling/doccommands.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString AutomaticValue = QStringLiteral("[automatisch]");

// "Name (*.a)|*.a|Alle Dateien (*.*)|*.*" as the file dialog's filter list.
QString dialogFilter(const QString &pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        if (!name.contains(u'('))
            name += QStringLiteral(" (") + patterns + u')';
        filters << name;
    }
    return filters.join(QStringLiteral(";;"));
}

QString typeLetterOf(TDModul &dm, const QString &type)
{
    if (type.isEmpty() || !dm.ApplTable.Active() || !dm.ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(type), loCaseInsensitive))
        return QStringLiteral(" ");
    const QString code = dm.ApplTable.FieldByName(QStringLiteral("DOCTYPE"))->AsString().toUpper();
    return code.isEmpty() ? QStringLiteral(" ") : code.left(1);
}

} // namespace

// ---------------------------------------------------------------------------
// OK

void TFormDBEdit::BtnOkClick()
{
    // The control being edited hands its value to the record first.
    if (!BtnOk->hasFocus())
        BtnOk->setFocus();
    const int mode = DBEditMode;
    switch (mode) {
    case dmEdit:
    case dmFileImport:
    case dmDropImport:
        if (CheckRequiredFields())
            done(mrOk);
        return;
    case dmNew:
    case dmScan: {
        if (!CheckRequiredFields())
            return;
        const QString file = GetFieldValue(QStringLiteral("FILENAME"));
        if (!file.isEmpty() && !file.startsWith(AutomaticValue) && FileExists(file)) {
            if (ImportDocumentFile())
                done(mrOk);
            return;
        }
        if (mode == dmScan && CoBoxImageFormat->isVisibleTo(this) && CoBoxImageFormat->currentIndex() == 1
            && EditFileName->text().compare(AutomaticValue, Qt::CaseInsensitive) == 0)
            SetFieldValue(QStringLiteral("FILENAME"), AutomaticValue + QStringLiteral(".jpg"));
        const QString type = GetFieldValue(QStringLiteral("APPLNAME"));
        const QString templ = GetFieldValue(QStringLiteral("TEMPLATE"));
        if (!m_dm.CanCreateNewDocuments(type) && !(!templ.isEmpty() && FileExists(templ))) {
            MessageDlg(QStringLiteral("Mit dem Dokumenttyp \"") + type + QStringLiteral("\" können keine neuen Dokumente erstellt, ")
                           + QStringLiteral("sondern nur bestehende übernommen werden."),
                       mtError, TMsgDlgButtons{mbOK, mbHelp}, 90007);
            return;
        }
        done(mrOk);
        return;
    }
    case dmFieldDefaults:
    case dmExtendedSearch:
    case dmTakeoverValues:
    case dmReplaceValues:
        ValuesOkClick();
        return;
    default:
        if (!CloseRefused())
            done(mrOk);
        return;
    }
}

bool TFormDBEdit::CheckRequiredFields()
{
    const QString type = GetFieldValue(QStringLiteral("APPLNAME"));
    if (type.isEmpty() || !m_dm.ApplTable.Active()
        || !m_dm.ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(type), loCaseInsensitive)) {
        MessageDlg(QStringLiteral("Der Dokumenttyp muss zugewiesen werden!") + u'\n' + AdminCfg.ErrorMessage, mtError,
                   TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    bool passed = true;
    TDataSet *ds = DBEditDataSource.DataSet();
    const QStringList names = DecodeText(m_dm.RequiredFieldList).split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                                   Qt::SkipEmptyParts);
    for (QString name : names) {
        name = name.trimmed();
        if (name.isEmpty() || !ds || !ds->FindField(name))
            continue;
        if (!GetFieldValue(name).trimmed().isEmpty())
            continue;
        QString caption = m_dm.QvDBFields ? m_dm.QvDBFields->GetFieldCaption(name.toUpper()) : QString();
        if (caption.isEmpty())
            caption = name;
        MessageDlg(QStringLiteral("Das Feld \"") + caption + QStringLiteral("\" ist ein Pflichtfeld. ")
                       + QStringLiteral("Geben Sie bitte die entsprechenden Daten ein.") + u'\n' + AdminCfg.ErrorMessage,
                   mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 212);
        passed = false;
    }
    return passed;
}

bool TFormDBEdit::ImportDocumentFile()
{
    const QString file = GetFieldValue(QStringLiteral("FILENAME"));
    const QString type = GetFieldValue(QStringLiteral("APPLNAME"));
    typeLetterOf(m_dm, type);   // the type row is the current one of ApplTable
    const int accepted = m_dm.CheckTypeExtension(ExtractFileExt(file));
    if (accepted == 0)
        return MessageDlg(file + u'\n' + QStringLiteral("ist für den Dokumenttyp ") + type + QStringLiteral(" nicht registriert.")
                              + u'\n' + QStringLiteral("Möchten Sie die Datei übernehmen?"),
                          mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
               == mrYes;
    if (accepted != 3)
        return true;
    // A further extension with an import command: the file is converted.
    const QString ext = ExtractFileExt(file);
    if (!m_dm.FileExtTable.Active()
        || !m_dm.FileExtTable.Locate(QStringLiteral("APPLNAME;FILEEXT"), {Variant(type), Variant(ext.mid(1))}, loCaseInsensitive))
        return true;
    TField *active = m_dm.FileExtTable.FindField(QStringLiteral("CMDIMPORTACTIVE"));
    if (!active || !active->AsBoolean())
        return true;
    const QString targetExt = m_dm.ApplTable.FieldByName(QStringLiteral("FILEEXT"))->AsString().trimmed();
    QString target = IncludeTrailingPathDelimiter(GetDocumentFolder()) + ChangeFileExt(ExtractFileName(file), u'.' + targetExt);
    if (MessageDlg(file + u'\n' + QStringLiteral(" wird konvertiert zu") + target + u'\n' + QStringLiteral("Möchten Sie fortfahren?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return false;
    MakeUniqueFileName(target);
    // Written under the record's key once it is posted.
    m_pendingProtocol << QStringLiteral("Datei importiert von: ") + file;
    MacroSource.FileName = file;
    CurrDocFileName = target;
    SetFieldValue(QStringLiteral("FILENAME"), target);
    QString quoted;
    QuoteIfBlank(target, quoted);
    ExecuteCommand(m_dm, quoted, m_dm.FileExtTable.FieldByName(QStringLiteral("CMDIMPORT"))->AsString());
    return true;
}

// ---------------------------------------------------------------------------
// The document file

bool TFormDBEdit::canChangeFileName() const { return AdminCfg.AllowEditFilename || IsAdmin; }

void TFormDBEdit::ShowFileNameLockedMessage()
{
    MessageDlg(QStringLiteral("Der Administraotor hat Änderungen an den Dateinamen untersagt.") + u'\n' + AdminCfg.ErrorMessage,
               mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 1994);
}

void TFormDBEdit::BtnFileDlgClick()
{
    const int mode = DBEditMode;
    if (mode == dmLayout || PanelBtnAutoSuche->isVisibleTo(this))
        return;
    const QString file = GetFieldValue(QStringLiteral("FILENAME"));
    if (currentTypeLetter() == QLatin1String("W")) {
        if (OnEditAddress) {
            QString address = file;
            OnEditAddress(address);
            SetFieldValue(QStringLiteral("FILENAME"), address);
        }
        return;
    }
    if (!canChangeFileName() && (FileExists(file) || mode != dmEdit)) {
        ShowFileNameLockedMessage();
        return;
    }
    if (mode < dmNew || mode > dmDropImport || file.contains(AutomaticValue)) {
        SelectDocumentFile();
        return;
    }
    PopupDocFilename->popup(BtnFileDlg->mapToGlobal(QPoint(9, 9)));
}

void TFormDBEdit::SelectDocumentFile()
{
    const int mode = DBEditMode;
    if (mode == dmLayout)
        return;
    const QString type = GetFieldValue(QStringLiteral("APPLNAME"));
    const QString current = GetFieldValue(QStringLiteral("FILENAME"));
    QFileDialog dialog(this, QStringLiteral("Dokumentdatei"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!type.isEmpty()) {
        typeLetterOf(m_dm, type);
        dialog.setDefaultSuffix(m_dm.ApplTable.FieldByName(QStringLiteral("FILEEXT"))->AsString().trimmed());
        dialog.setNameFilter(dialogFilter(m_dm.BuildTypeFileFilter(type) + QStringLiteral("|Alle Dateien (*.*)|*.*")));
    } else {
        dialog.setNameFilter(dialogFilter(QStringLiteral("Alle Dateien (*.*)|*.*")));
    }
    if (current.compare(AutomaticValue, Qt::CaseInsensitive) != 0 && !current.isEmpty()) {
        dialog.setDirectory(ExtractFilePath(current));
        if (!current.startsWith(QLatin1String("http://")))
            dialog.selectFile(current);
    } else {
        dialog.setDirectory(GetDocumentFolder());
    }
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        if (mode >= dmNew && mode <= dmDropImport && !current.contains(AutomaticValue)
            && MessageDlg(QStringLiteral("Soll der Dateiname wieder automatisch gewählt werden?"), mtConfirmation,
                          TMsgDlgButtons{mbYes, mbNo}, 0)
                   == mrYes)
            setFileNameField(AutomaticValue);
        return;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    if (canChangeFileName()) {
        if ((mode == dmFileImport || mode == dmDropImport) && FileExists(chosen)) {
            MessageDlg(u'\'' + chosen + QStringLiteral("' ist bereits vorhanden."), mtError, TMsgDlgButtons{mbOK}, 0);
            return;
        }
    } else if (!FileExists(chosen)) {
        ShowFileNameLockedMessage();
        return;
    }
    setFileNameField(chosen);
    // The type by the file's extension.
    const QString ext = ExtractFileExt(chosen);
    const QString found = m_dm.TypeNameByExtension(ext);
    if (type.isEmpty()) {
        if (!found.isEmpty()) {
            SetFieldValue(QStringLiteral("APPLNAME"), found);
            ApplyDocumentType();
        }
    } else if (!found.isEmpty() && typeLetterOf(m_dm, type) == QLatin1String("D") && m_dm.CheckTypeExtension(ext) == 0) {
        if (MessageDlg(QStringLiteral("Dies ist ein(e) ") + found + QStringLiteral(". Soll der Dokumenttyp angepaßt werden?"),
                       mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
            == mrYes) {
            SetFieldValue(QStringLiteral("APPLNAME"), found);
            ApplyDocumentType();
        } else {
            MessageDlg(chosen + QStringLiteral(" ist kein(e) ") + type, mtWarning, TMsgDlgButtons{mbOK}, 0);
        }
    }
    if (mode != dmEdit)
        return;
    // A relinked document may take its file along: copied now, the old one
    // goes into the trash only once the record is posted.
    if (FileExists(current) && !IsSameFile(current, chosen) && !FileExists(chosen)
        && MessageDlg(QStringLiteral("Soll die Dokumentdatei kopiert werden ? (Kopiere ") + current + QStringLiteral(" nach ") + chosen,
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 1020)
               == mrYes
        && CopyFileChecked(current, chosen, 0, true)
        && MessageDlg(QStringLiteral("Soll die alte Dokumentdatei ") + current + QStringLiteral(" gelöscht werden ?"), mtConfirmation,
                      TMsgDlgButtons{mbYes, mbNo, mbHelp}, 1020)
               == mrYes)
        m_oldFileToTrash = current;
}

void TFormDBEdit::DropFile(const QString &fileName)
{
    const int mode = DBEditMode;
    if (mode != dmEdit)
        return;
    const QString current = GetFieldValue(QStringLiteral("FILENAME"));
    if (IsSameFile(current, fileName))
        return;
    // The file button's rule: without the right only a missing file may be relinked.
    if (!canChangeFileName() && FileExists(current)) {
        ShowFileNameLockedMessage();
        return;
    }
    if (FileExists(current)
        && MessageDlg(QStringLiteral("Möchten Sie die Dateiverknüpfung von \"") + current + QStringLiteral("\" nach \"") + fileName
                          + QStringLiteral("\" ändern?"),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
               != mrYes)
        return;
    setFileNameField(fileName);
    if (GetFieldValue(QStringLiteral("APPLNAME")).isEmpty()) {
        const QString found = m_dm.TypeNameByExtension(ExtractFileExt(fileName));
        if (!found.isEmpty()) {
            SetFieldValue(QStringLiteral("APPLNAME"), found);
            ApplyDocumentType();
        }
    }
}

// ---------------------------------------------------------------------------
// Document numbers

void TFormDBEdit::BuildDocNumberMenu()
{
    delete m_numberMenu;
    m_numberMenu = nullptr;
    m_numberPatterns.clear();
    const QString name = AdminCfg.MenuCreateDocNumber.trimmed();
    if (name.isEmpty())
        return;
    m_numberMenu = new QMenu(this);
    m_numberMenu->setObjectName(QStringLiteral("NumberMenu"));
    const QString file = ExtractFilePath(name).isEmpty() ? CommonFilesPath() + name : name;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    // A menu is a handful of entries: a damaged or huge file stops at 200
    // entries (and is read no further than its first megabyte). Files of
    // older installations are in Windows-1252.
    constexpr int MaxEntries = 200;
    const QStringList lines = DecodeText(in.read(1 << 20)).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        if (m_numberPatterns.size() >= MaxEntries)
            break;
        if (line.trimmed().isEmpty() || line.startsWith(u';'))
            continue;
        const int bar = line.indexOf(QStringLiteral(" | "));
        const QString caption = bar < 0 ? line : line.left(bar);
        const QString pattern = bar < 0 ? QString() : line.mid(bar + 3);
        const int entry = m_numberPatterns.size();
        m_numberPatterns << pattern;
        QAction *action = m_numberMenu->addAction(caption);
        action->setToolTip(pattern);
        action->setStatusTip(pattern);
        connect(action, &QAction::triggered, this, [this, entry] { DoCreateDocNumber(entry); });
    }
}

void TFormDBEdit::DoCreateDocNumber(int entry)
{
    if (!m_numberControl || entry < 0 || entry >= m_numberPatterns.size())
        return;
    repaint();
    if (m_numberCreated) {
        MessageDlg(QStringLiteral("Dokumentnummer wurde bereits erzeugt"), mtInformation, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    const QString pattern = m_numberPatterns[entry];
    TDataSet *ds = DBEditDataSource.DataSet();
    if (pattern.contains(QStringLiteral("{doc:docid}"), Qt::CaseInsensitive) && ds && ds->State() == dsInsert) {
        if (MessageDlg(QStringLiteral("Schlüsselfeld erforderlich.") + u'\n' + QStringLiteral("Der Datensatz muss jetzt gespeichert werden."),
                       mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
            != mrOk)
            return;
        ds->Post();
        // Deleted again when the editor is cancelled.
        if (ds == &m_dm.DokSQL)
            m_postedDocId = m_dm.GetCurrentDocId();
        ds->Edit();
    }
    QString number = ExpandMacroString(pattern);
    if (AdminCfg.NoUppercase)
        number = number.toUpper();
    SetFieldValue(QStringLiteral("NUMBER"), number);
    m_numberCreated = true;
}
