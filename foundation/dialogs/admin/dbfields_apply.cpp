// The field dialog's checks and changes: a new column, a changed column
// (structure and description), a deleted column and the database login.
#include "foundation/dialogs/admin/dbfields.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/dmodul/userfields.h"
#include "mainwindow/common/warten.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

namespace {

const QString kElsewhere = QStringLiteral("Stellen Sie sicher, dass die Dokumentdatenbank auf keinem anderen Arbeitsplatz geöffnet ist.");

// The field type of an entry of the data-type list.
TFieldType fieldTypeOfIndex(int index)
{
    static const TFieldType types[] = {ftString, ftMemo,    ftFmtMemo,  ftInteger,    ftFloat,
                                       ftBoolean, ftGraphic, ftDateTime, ftParadoxOle, ftBlob};
    return index >= 0 && index < 10 ? types[index] : ftString;
}

// The type a column of that entry gets by SQL: OLE is a plain blob there.
TFieldType sqlFieldTypeOfIndex(int index) { return index == 8 ? ftBlob : fieldTypeOfIndex(index); }

// The progress window of a column change: one step of the bar for each of
// the statements after the first, with the step's caption and what it does;
// in test mode each statement is shown before it runs.
class TFieldChangeProgress
{
public:
    explicit TFieldChangeProgress(QWidget *parent) : m_window(parent)
    {
        m_window.LabelTop->setVisible(true);
        m_window.LabelBottom->setVisible(true);
        m_window.BtnCancel->hide();
        m_window.SetBottomText(QStringLiteral("(Satusbalken bewegt sich bei großen Daenbanken nur selten)"));
        m_window.ProgressBar->setRange(0, 6);
        m_window.ProgressBar->setValue(0);
    }
    TFieldChangeObserver observer()
    {
        TFieldChangeObserver o;
        o.Step = [this](int step, const QString &caption, const QString &line) {
            m_window.setWindowTitle(caption);
            m_window.SetTopText(line);
            if (step == 1) {
                m_window.show();
            } else {
                m_window.StepProgress();
            }
            m_window.repaint();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (step > 1)
                QThread::msleep(200);
        };
        o.ShowSql = [](const QString &sql) {
            if (TestMode)
                MessageDlg(sql, mtInformation, TMsgDlgButtons{mbOK}, 0);
        };
        return o;
    }

private:
    TWartenForm m_window;
};

bool askYes(const QString &text, TMsgDlgType type)
{
    return MessageDlg(text, type, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
}

class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void TFormDBFields::failed(QWidget *page, QWidget *control, const QString &message)
{
    MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, 0);
    PageControl->setCurrentWidget(page);
    control->setFocus();
}

bool TFormDBFields::validate(bool &structureChanges)
{
    if (EditFieldCaption->text().isEmpty()
        && !askYes(QStringLiteral("Sie haben keine Feldbezeichnung angegeben. Soll das Feld wirklich ohne Bezeichnung "
                                  "gespeichert werden?"),
                   mtConfirmation)) {
        PageControl->setCurrentWidget(TabShView);
        EditFieldCaption->setFocus();
        return false;
    }
    const QString name = EditFieldName->text().trimmed();
    structureChanges = m_newField || (EditFieldSize->isEnabled() && EditFieldSize->text() != m_snapshot.SizeText)
                       || name.compare(m_snapshot.Name, Qt::CaseInsensitive) != 0
                       || ComboboxFieldType->currentText() != m_snapshot.TypeText;
    if (!structureChanges)
        return true;
    if (ComboboxFieldType->currentIndex() < 0) {
        failed(TabShField, ComboboxFieldType, QStringLiteral("Wählen Sie den Datentyp aus."));
        return false;
    }
    if (ComboboxFieldType->currentIndex() == 0) {
        bool ok = false;
        const int size = EditFieldSize->text().trimmed().toInt(&ok);
        if (!ok || size < 1 || size > 254) {
            failed(TabShField, EditFieldSize, QStringLiteral("Geben Sie für die Feldgröße eine gültige Zahl zwischen 1 und 254 ein."));
            return false;
        }
        TField *old = m_newField ? nullptr : m_dm.DokSQL.FindField(m_snapshot.Name);
        if (old && old->DataType() == ftString && size < old->Size()
            && !askYes(QStringLiteral("Möglicher Datenverlust, da die Länge des Feldes gekürzt wurde. Möchten Sie fortfahren?"),
                       mtWarning))
            return false;
    }
    if (!IsValidIdentifier(name)) {
        failed(TabShField, EditFieldName,
               QStringLiteral("Geben Sie bitte einen gültigen Feldnamen ein.\nMögliche Zeichen: 'A'-'Z', '_', '0'-'9'"));
        return false;
    }
    if (IsSqlReservedWord(name, true)) {
        failed(TabShField, EditFieldName,
               u'"' + name + QStringLiteral("\" ist ein reserviertes SQL-Wort. Geben Sie bitte einen anderen Feldnamen ein."));
        return false;
    }
    if (name.compare(QLatin1String(kTempFieldName), Qt::CaseInsensitive) == 0) {
        failed(TabShField, EditFieldName,
               QStringLiteral("\"QVTMPFIELD\" ist ein reserviertes Feld. Geben Sie bitte einen anderen Feldnamen ein."));
        return false;
    }
    if ((m_newField || name.compare(m_snapshot.Name, Qt::CaseInsensitive) != 0) && m_dm.DokSQL.FindField(name)) {
        failed(TabShField, EditFieldName, QStringLiteral("Ein Feld mit dem Namen \"%1\" existiert bereits.").arg(name));
        return false;
    }
    return true;
}

void TFormDBFields::reopenQuery()
{
    if (m_dm.DokSQL.Active())
        m_dm.DokSQL.Close();
    m_dm.DokSQL.SQL = m_querySql;
    m_dm.DokSQL.Open();
}

bool TFormDBFields::changeStructure(const QString &oldName, const QString &newName, int dataType, int size)
{
    if (newName.compare(oldName, Qt::CaseInsensitive) != 0) {
        if (!askYes(QStringLiteral("Änderungen des Feldnamen haben Einfluß auf die Layouts, Makros und CAD-Schriftköpfe. "
                                   "Möchten Sie den Feldnamen wirklich ändern ?\nWenn Sie nur die im Programm sichtbare "
                                   "Bezeichnung ändern möchten, dann klicken Sie jetzt auf \"Nein\" und geben Sie die "
                                   "Änderung im Eingabefeld \"Bezeichnung\" ein.\n\n")
                        + kElsewhere,
                    mtWarning)) {
            EditFieldName->setText(oldName);
            PageControl->setCurrentWidget(TabShView);
            EditFieldCaption->setFocus();
            return false;
        }
    } else if (ComboboxFieldType->currentText() != m_snapshot.TypeText) {
        if (!askYes(QStringLiteral("Änderungen des Feldtypen können zu Datenverlusten führen! Möchten Sie den Feldtypen "
                                   "wirklich ändern ?\n\n")
                        + kElsewhere,
                    mtWarning))
            return false;
    } else if (!askYes(QStringLiteral("Soll das Datenbankfeld \"%1\" geändert werden?\n").arg(oldName) + kElsewhere,
                       mtConfirmation)) {
        return false;
    }
    StructureChanged = true;
    TWaitCursor wait;
    m_dm.DokSQL.Close();
    TFieldChangeProgress progress(this);
    ChangeDocumentField(m_dm.DatabaseDoc, oldName, newName, sqlFieldTypeOfIndex(dataType), size, progress.observer());
    return true;
}

void TFormDBFields::BtnDoChangesClick()
{
    bool structureChanges = false;
    if (!validate(structureChanges))
        return;
    const QString name = EditFieldName->text().trimmed().toUpper();
    const int dataType = ComboboxFieldType->currentIndex();
    const int size = qMax(1, EditFieldSize->text().trimmed().toInt());
    const int style = StyleCodeShown();
    const int page = ComboBoxEditFormSite->currentIndex() - 1;
    const bool visible = !CBUnVisible->isChecked();
    const bool search = CBSearchMenu->isChecked();
    bool done = false;
    try {
        if (m_newField) {
            if (!askYes(QStringLiteral("Soll das Datenbankfeld \"%1\" hinzugefügt werden?\n").arg(name) + kElsewhere,
                        mtConfirmation))
                return;
            TWaitCursor wait;
            StructureChanged = true;
            m_dm.DokSQL.Close();
            AddDocumentField(m_dm.DatabaseDoc, name, sqlFieldTypeOfIndex(dataType), dataType == 0 ? size : 0);
            m_dm.QvDBFields->AddDBField(name, EditFieldCaption->text(), style, page, search, visible);
            done = true;
        } else {
            const QString oldName = m_snapshot.Name;
            if (!structureChanges || changeStructure(oldName, name, dataType, dataType == 0 ? size : 0)) {
                const int index = m_dm.QvDBFields->IndexOfField(oldName);
                if (index >= 0)
                    m_dm.QvDBFields->SetDBField(index, name, style, page, search, visible, EditFieldCaption->text());
                else
                    m_dm.QvDBFields->AddDBField(name, EditFieldCaption->text(), style, page, search, visible);
                if (name != m_snapshot.Name || EditFieldCaption->text() != m_snapshot.Caption || style != m_snapshot.Style
                    || visible != m_snapshot.Visible)
                    LayoutAffected = true;
                done = true;
            }
        }
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Fehler beim Ausführen der Änderung, Meldung:\n\n") + e.message(), 8001);
        try {
            reopenQuery();
        } catch (const Exception &) {
        }
        return;
    }
    if (!done)
        return;
    DescriptionsSaved = true;
    try {
        m_dm.QvDBFields->SaveToFile(m_fldPath);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
    setChangeButtons(false);
    if (StructureChanged && !m_dm.DokSQL.Active()) {
        if (!reopenQueryOrClose())
            return;
        fillList();
        selectColumn(name);
    } else {
        m_current = m_dm.QvDBFields->GetDBField(name);
    }
    takeSnapshot();
}

void TFormDBFields::BtnDeleteClick()
{
    const int row = ListBoxFields->currentRow();
    if (m_newField || row < 0 || isProtected(row))
        return;
    const QString name = columnName(row);
    if (!askYes(QStringLiteral("Soll das Datenbankfeld \"%1\" gelöscht werden? Alle Daten in diesem Feld gehen dann verloren.\n\n")
                        .arg(name)
                    + kElsewhere,
                mtWarning))
        return;
    try {
        TWaitCursor wait;
        StructureChanged = true;
        LayoutAffected = true;
        m_dm.DokSQL.Close();
        DropDocumentField(m_dm.DatabaseDoc, name);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Fehler beim Ausführen der Änderung, Meldung:\n\n") + e.message(), 8001);
        try {
            reopenQuery();
        } catch (const Exception &) {
        }
        return;
    }
    DescriptionsSaved = true;
    m_dm.QvDBFields->DeleteDBField(name);
    try {
        m_dm.QvDBFields->SaveToFile(m_fldPath);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
    const QString list = m_dm.LocateDescriptionFile(name + QStringLiteral(".itm"));
    if (FileExists(list) && askYes(QStringLiteral("Soll auch die Auswahlliste \"%1\" gelöscht werden ?").arg(list), mtConfirmation))
        DeleteFilesShell({list}, false);
    if (!reopenQueryOrClose())
        return;
    fillList();
    const int next = qMin(row, ListBoxFields->count() - 1);
    setChangeButtons(false);
    const bool was = m_suppress;
    m_suppress = true;
    ListBoxFields->setCurrentRow(next);
    m_suppress = was;
    if (next >= 0)
        showColumn(next);
}

void TFormDBFields::BtnDbLoginClick()
{
    DescriptionsSaved = true;
    try {
        m_dm.DokSQL.Close();
        m_dm.DatabaseDoc.Close();
        const bool prompt = m_dm.DatabaseDoc.LoginPrompt;
        const auto restore = onScopeExit([&] { m_dm.DatabaseDoc.LoginPrompt = prompt; });
        m_dm.DatabaseDoc.LoginPrompt = true;
        m_dm.DatabaseDoc.Open();
        reopenQuery();
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
}

bool TFormDBFields::reopenQueryOrClose()
{
    try {
        reopenQuery();
        return true;
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Fehler beim Öffnen der Datenbank. Das Fenster wird geschlossen.\n")
                         + AdminCfg.ErrorMessage + u'\n' + e.message());
        reject();
        return false;
    }
}
