// The record editor in the modes that do not edit a document: field defaults,
// the values of taken-over documents, the extended search and the replacement
// in the current search.
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/formshost.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/docpostgroup.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "mainwindow/common/layoutfile.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/stringlist.h"
#include "documents/placeholders/macroexpand.h"
#include "mainwindow/common/warten.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

void TFormDBEdit::ValuesOkClick()
{
    switch (DBEditMode) {
    case dmFieldDefaults:
        if (SaveFieldValues(DefaultValuesFilePath(), QStringLiteral("Default"), true))
            done(mrOk);
        return;
    case dmExtendedSearch:
        if (SaveFieldValues(SearchExFilePath(), QStringLiteral("Default"), false))
            done(mrOk);
        return;
    case dmTakeoverValues:
        if (GetFieldValue(QStringLiteral("APPLNAME")).trimmed().isEmpty()) {
            MessageDlg(QStringLiteral("Der Dokumenttyp muss zugewiesen werden!") + u'\n' + AdminCfg.ErrorMessage, mtError,
                       TMsgDlgButtons{mbOK}, 0);
            return;
        }
        if (SaveFieldValues(SearchHdFilePath(), QStringLiteral("Default"), true))
            done(mrOk);
        return;
    case dmReplaceValues:
        ReplaceFieldsInSearch();
        return;
    default:
        done(mrOk);
        return;
    }
}

bool TFormDBEdit::SaveFieldValues(const QString &fileName, const QString &section, bool copyableOnly)
{
    // The values by field: the bound row's fields, each as the control shows it.
    QList<std::pair<QString, QString>> values;
    const auto put = [&values](const QString &field, const QString &value) {
        for (auto &entry : values)
            if (entry.first.compare(field, Qt::CaseInsensitive) == 0) {
                entry.second = value;
                return;
            }
        values.append({field, value});
    };
    TDataSet *ds = DBEditDataSource.DataSet();
    if (ds && ds->Active()) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField *f = ds->Fields(i);
            const QString name = f->FieldName();
            if (f->DataType() == ftBoolean) {
                if (!f->IsNull())
                    put(name, f->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
                continue;
            }
            const QString value = f->AsString();
            if (value.isEmpty() || (copyableOnly && !IsCopyableField(name.toUpper())))
                continue;
            if (f->DataType() == ftMemo || f->DataType() == ftFmtMemo) {
                // A memo is one key: its lines as comma text, which the reader splits again.
                TStringList lines;
                lines.SetText(value);
                put(name, lines.CommaText());
            } else {
                put(name, value);
            }
        }
    }
    try {
        if (FileExists(fileName))
            CreateBackupCopy(fileName);
        TMemIniFile ini(fileName);
        ini.EraseSection(section);
        for (const auto &[name, value] : values)
            ini.WriteString(section, name, value);
        ini.UpdateFile();
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Replacing in the current search

namespace {

bool isBlank(const TField &f) { return f.AsString().trimmed().isEmpty(); }

// A number as SQL takes it: digits with an optional sign and, for floats, one
// decimal point or comma (written as a point); "" for anything else.
QString sqlNumber(const QString &input, bool decimals)
{
    static const QRegularExpression integer(QStringLiteral("^\\s*([+-]?\\d+)\\s*$"));
    static const QRegularExpression real(QStringLiteral("^\\s*([+-]?\\d+(?:[.,]\\d+)?)\\s*$"));
    const QRegularExpressionMatch m = (decimals ? real : integer).match(input);
    return m.hasMatch() ? m.captured(1).replace(u',', u'.') : QString();
}

} // namespace

void TFormDBEdit::ReplaceFieldsInSearch()
{
    TDataSet *row = DBEditDataSource.DataSet();
    if (!row || !row->Active())
        return;
    QStringList lines;
    for (int i = 0; i < row->FieldCount(); ++i) {
        TField *f = row->Fields(i);
        if (isBlank(*f))
            continue;
        if (f->FieldName().compare(QLatin1String("FILENAME"), Qt::CaseInsensitive) == 0) {
            if (!IsAdmin) {
                MessageDlg(QStringLiteral("Für die Änderung der Dateinamen aller Dokumente der aktuellen Suche benötigen Sie "
                                          "Administrator- Rechte! (Tipp: Siehe auch Funktion \"Dateipfade ändern\")"),
                           mtError, TMsgDlgButtons{mbOK, mbHelp}, 5400);
                return;
            }
            if (MessageDlg(QStringLiteral("Sie möchten den Dateinamen aller Dokumente der aktuellen Suche ändern. Sind Sie wirklich "
                                          "sicher, dass Sie fortfahren möchten?(Tipp: Siehe auch Funktion \"Dateipfade ändern\")"),
                           mtWarning, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 5400)
                != mrYes)
                return;
        }
        lines << QStringLiteral("- ") + f->FieldName() + QStringLiteral(" = ") + f->AsString();
    }
    if (lines.isEmpty()) {
        if (MessageDlg(QStringLiteral("Es werden keine Änderungen durchgeführt."), mtInformation,
                       TMsgDlgButtons{mbOK, mbCancel, mbHelp}, 320)
            == mrOk)
            done(mrOk);
        return;
    }
    const QString question = QStringLiteral("Folgende Daten von ") + QString::number(m_dm.DokSQL.RecordCount())
                             + QStringLiteral(" Dokumenten werden geändert:") + u'\n' + lines.join(u'\n') + u'\n' + u'\n'
                             + QStringLiteral("Möchten Sie fortfahren?");
    if (MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 320) != mrYes)
        return;
    ReplaceInFoundDocuments();
    done(mrOk);
}

int TFormDBEdit::ReplaceInFoundDocuments()
{
    writeErrorLogQuietly(QStringLiteral("Funktion Bearbeiten-Ersetzen ausgeführt"));
    TQuery &doc = m_dm.DokSQL;
    // The documents first: a post may move a document out of the result or
    // into another place of it, so walking the live result would skip some
    // and change others twice.
    QList<int> ids;
    {
        TControlsDisabled quiet(doc);
        for (doc.First(); !doc.Eof(); doc.Next())
            ids << doc.FieldByName(QStringLiteral("DOCID"))->AsInteger();
    }
    const int total = int(ids.size());
    TWartenForm *busy = WartenForm;
    if (busy) {
        busy->setWindowTitle(QStringLiteral("Felder ersetzen..."));
        busy->LabelTop->setVisible(true);
        busy->BtnCancel->setVisible(true);
        busy->BtnCancel->setEnabled(true);
        busy->Cancelled = false;
        busy->ProgressBar->setMaximum(qMax(1, total));
        busy->ProgressBar->setValue(0);
        busy->show();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PanelBtn->setEnabled(false);
    int count = 0;     // stored
    int posted = 0;    // posted in the open group
    bool finished = false;
    const auto report = qScopeGuard([&] {
        PanelBtn->setEnabled(true);
        if (busy)
            busy->close();
        QApplication::restoreOverrideCursor();
        MessageDlg((finished ? QStringLiteral("Ersetzungen durchgeführt. ") : QStringLiteral("Ersetzungen abgebrochen. "))
                       + QString::number(count) + QStringLiteral(" Dokumenteinträge wurden geändert"),
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
    });
    // Only the progress is painted while the run goes: the main window (its
    // grid of the found documents) is painted once at the end, not at every
    // look at the progress.
    QList<QPointer<QWidget>> unpainted;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != busy && w->isVisible() && w->updatesEnabled()) {
            w->setUpdatesEnabled(false);
            unpainted << w;
        }
    const auto paintAgain = qScopeGuard([&unpainted] {
        for (const QPointer<QWidget> &w : std::as_const(unpainted))
            if (w)
                w->setUpdatesEnabled(true);
    });
    // The main window's information on the current document follows once at
    // the end, not at every document the run passes.
    class TRecordChangesHeld : public TDataModuleHostOverride
    {
    public:
        using TDataModuleHostOverride::TDataModuleHostOverride;
        void DocRecordChanged() override {}
    };
    std::optional<TRecordChangesHeld> held(std::in_place, m_dm);
    const auto showRecord = qScopeGuard([&] {
        held.reset();
        try {
            if (doc.State() == dsBrowse)
                m_dm.Host().DocRecordChanged();
        } catch (const std::exception &e) {
            writeErrorLogQuietly(QString::fromUtf8(e.what()));
        }
    });
    TDocPostGroup group(m_dm);
    // A group that fails is rolled back whole: the query reads its rows
    // again, as they are stored.
    const auto showStored = onScopeFailure([&] {
        if (doc.State() == dsEdit)
            doc.Cancel();
        group.Rollback();
        if (posted == 0)
            return;
        try {
            doc.Refresh();
        } catch (const std::exception &e) {
            writeErrorLogQuietly(QString::fromUtf8(e.what()));
        }
    });
    const auto store = [&] {
        group.Commit();
        count += std::exchange(posted, 0);
    };
    // The progress is painted and the cancel button looked at a few times a
    // second (and after the first document): painting after each one would
    // take longer than storing it.
    QElapsedTimer sinceShown;
    int groupStart = 0;
    int lockRetries = 0;
    for (int i = 0; i < total; ++i) {
        const int id = ids.at(i);
        if (!group.Active()) {
            group.Begin();
            groupStart = i;
        }
        try {
            // Mostly the document is the row after the one posted before.
            bool onIt = false;
            if (!doc.Eof()) {
                doc.Next();
                onIt = !doc.Eof() && doc.FieldByName(QStringLiteral("DOCID"))->AsInteger() == id;
            }
            if (!onIt && !doc.Locate(QStringLiteral("DOCID"), Variant(id)))
                continue;   // gone meanwhile
            doc.Edit();
            CopyReplaceValues();
            doc.Post();
            if (++posted >= ReplaceGroupSize) {
                store();
                lockRetries = 0;
            }
        } catch (const EDBEngineError &e) {
            // Another writer (the index's own thread, another program) held
            // the database longer than a statement waits: the group is
            // rolled back and done again, a few times.
            if (e.firstCode() != DBIERR_LOCKED || ++lockRetries > ReplaceLockRetries)
                throw;
            if (doc.State() == dsEdit)
                doc.Cancel();
            group.Rollback();
            posted = 0;
            doc.Refresh();
            i = groupStart - 1;
            QThread::msleep(100);
            continue;
        }
        if (busy && (!sinceShown.isValid() || sinceShown.elapsed() >= 100)) {
            busy->SetTopText(QString::number(count + posted) + QStringLiteral(" von ") + QString::number(total));
            busy->ProgressBar->setValue(count + posted);
            QApplication::processEvents();
            sinceShown.start();
            if (busy->Cancelled) {
                store();
                return count;
            }
        }
    }
    store();
    finished = true;
    return count;
}

void TFormDBEdit::CopyReplaceValues()
{
    TDataSet *row = DBEditDataSource.DataSet();
    if (!row)
        return;
    for (int i = 0; i < row->FieldCount(); ++i) {
        TField *f = row->Fields(i);
        if (isBlank(*f))
            continue;
        TField *target = m_dm.DokSQL.FindField(f->FieldName());
        if (!target)
            continue;
        const QString value = f->AsString();
        if (value.toUpper() == QLatin1String("<<LEER>>")) {
            target->setAsString(QString());
            continue;
        }
        // A value may be built from the document's own fields; what a user
        // types never runs a placeholder that acts.
        target->setAsString(IsAdmin ? ExpandMacroString(value) : ExpandDataMacroString(value));
    }
}

// ---------------------------------------------------------------------------
// The extended search

void TFormDBEdit::MakeSQLBtnClick()
{
    TDocFormsHost *host = TDocFormsHostScope::Current();
    if (!host)
        return;
    QString where;
    BuildWhereClause(where);
    if (!host->MakeSql({QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"), where, QString()}))
        return;
    // The query ran: the values are kept for the next search, and the
    // search runs no query of its own.
    SaveFieldValues(SearchExFilePath(), QStringLiteral("Default"), false);
    done(mrCancel);
}

void TFormDBEdit::BuildWhereClause(QString &where)
{
    where = QStringLiteral("WHERE ");
    const auto quoted = [](const QString &text) { return QuoteSqlValue(text); };
    if (DokVorlageGroup->isVisibleTo(this) || DBEditMode == dmExtendedSearch) {
        if (!DVdokCB->isChecked())
            where += QStringLiteral("DV <> ") + quoted(QStringLiteral("D")) + QStringLiteral(" AND ");
        if (!DVvorlageCB->isChecked())
            where += QStringLiteral("DV <> ") + quoted(QStringLiteral("V")) + QStringLiteral(" AND ");
    }
    TDataSet *row = DBEditDataSource.DataSet();
    // What is still in a field the user has not left (a typed date) first.
    if (row && row->Active() && (row->State() == dsEdit || row->State() == dsInsert))
        row->UpdateRecord();
    for (int i = 0; row && row->Active() && i < row->FieldCount(); ++i) {
        TField *f = row->Fields(i);
        const QString name = f->FieldName();
        if (isBlank(*f) || name.compare(QLatin1String("DV"), Qt::CaseInsensitive) == 0)
            continue;
        const QString value = f->AsString();
        const bool negated = value.startsWith(u'!');
        const QString rest = value.mid(1).left(255);
        switch (f->DataType()) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
            if (f->Size() == 1)
                where += name + QStringLiteral(" = ") + quoted(value);
            else if (negated)
                where += QStringLiteral("UPPER(") + name + QStringLiteral(") NOT LIKE ") + quoted(WildcardsToSql(rest.toUpper()) + u'%');
            else
                where += QStringLiteral("UPPER(") + name + QStringLiteral(") LIKE ") + quoted(WildcardsToSql(value.toUpper()) + u'%');
            break;
        case ftBoolean:
            where += SqlBooleanCondition(*f, f->AsBoolean());
            break;
        case ftDate:
        case ftDateTime: {
            // A day typed ("17.12.2026") finds that day's documents, whatever
            // time a timestamp holds; a time typed with it, that moment.
            const QDateTime moment = DateTimeToQt(f->AsDateTime());
            if (f->DataType() == ftDate || moment.time() == QTime(0, 0))
                where += SqlDayCondition(name, moment.date());
            else
                where += name + QStringLiteral(" = ") + quoted(value);
            break;
        }
        case ftTime:
            where += negated ? name + QStringLiteral(" != ") + quoted(rest) : name + QStringLiteral(" = ") + quoted(value);
            break;
        case ftMemo:
        case ftFmtMemo: {
            const QString text = negated ? value.trimmed().mid(1) : value.trimmed();
            where += name + (negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "))
                     + quoted(u'%' + WildcardsToSql(text) + u'%');
            break;
        }
        default: {
            // Numbers reach the SQL unquoted only as numbers; anything else is no condition.
            const bool decimals = f->DataType() == ftFloat || f->DataType() == ftCurrency || f->DataType() == ftBCD;
            const QString number = sqlNumber(negated ? rest : value, decimals);
            if (number.isEmpty())
                continue;
            where += name + (negated ? QStringLiteral(" != ") : QStringLiteral(" = ")) + number;
            break;
        }
        }
        where += QStringLiteral(" AND ");
    }
    if (where.endsWith(QLatin1String(" AND ")))
        where.chop(5);
    if (where.endsWith(QLatin1String("WHERE ")))
        where.chop(6);
}

void TFormDBEdit::BtnResetClick()
{
    if (MessageDlg(QStringLiteral("Alle Eingabefelder löschen?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (TDataSet *row = DBEditDataSource.DataSet()) {
        for (int i = 0; i < row->FieldCount(); ++i)
            if (row->Fields(i)->DataType() != ftAutoInc)
                row->Fields(i)->Clear();
    }
    if (DokVorlageGroup->isVisibleTo(this)) {
        DVdokCB->setChecked(true);
        DVvorlageCB->setChecked(true);
    }
}
