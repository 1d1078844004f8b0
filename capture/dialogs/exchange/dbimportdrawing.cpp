// The record import's conversion of a drawing list (".tks") into the
// temporary table "TextImp.db", which is then imported like any table.
#include "capture/dialogs/exchange/dbimportform.h"
#include "capture/dialogs/exchange/recordimport.h"
#include "capture/tools/drawinglist.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/fieldtypes.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

namespace {

const QString drawingListLogPrefix = QStringLiteral("Import der Zeichnungsliste: ");

// The value stored for a column: dates as the table files keep them, empty
// ones as null; a text that is no date raises.
QVariant drawingListValue(const TDrawingListColumn &column, const QString &value)
{
    if (column.size > 0)
        return value;
    if (value.trimmed().isEmpty())
        return {};
    TDateTime date;
    if (!TryStrToDate(value.trimmed(), date))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiges Datum.").arg(value.trimmed()));
    return DateTimeToQt(date).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The user's correction after a record could not be stored: characters to
// shift the next record to the left (anything but a number counts as 0).
int askShift()
{
    QInputDialog box;
    box.setWindowTitle(QStringLiteral("Korrekturmöglichkeit"));
    box.setLabelText(QStringLiteral("Zeichen nach links verschieben"));
    box.setTextValue(QStringLiteral("0"));
    if (ShowModal(box) != QDialog::Accepted)
        return 0;
    bool ok = false;
    const int shift = box.textValue().trimmed().toInt(&ok);
    return ok ? shift : 0;
}

} // namespace

QString TFormDBImport::ReadDrawingList(const QString &textFile)
{
    if (MessageDlg(QStringLiteral("Soll die Zeichnungsliste \"") + textFile
                       + QStringLiteral("\" jetzt in eine temporäre Tabelle übernommen werden?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return {};
    QString folder = TempPath.isEmpty() ? QDir::tempPath() : TempPath;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    ForceDirectories(folder);
    QString text;
    std::unique_ptr<TDatabase> db;
    QString table = QStringLiteral("TextImp");
    try {
        text = DecodeText(ReadBinaryFile(textFile));
        db = OpenTableFolder(m_dm.Session(), folder, "QVP_DrawingList");
        for (int i = 1; db->TableExists(table) || QFileInfo::exists(db->tableFilePath(table)); ++i)
            table = QStringLiteral("TextImp") + QString::number(i);
        TFieldDefs defs;
        for (const TDrawingListColumn &c : DrawingListColumns()) {
            TFieldDef d;
            d.Name = QLatin1String(c.field);
            d.DataType = c.size > 0 ? ftString : ftDateTime;
            d.Size = c.size;
            defs << d;
        }
        db->CreateTable(table, defs);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        return {};
    }
    bool finished = false;
    const auto dropUnfinished = onScopeExit([&] {
        try {
            if (!finished && db->TableExists(table))
                db->DeleteTable(table);
        } catch (const Exception &e) {
            writeErrorLogQuietly(e.message());
        }
        db->Close();
    });

    QStringList names, marks, sets;
    for (const TDrawingListColumn &c : DrawingListColumns()) {
        names << QLatin1String(c.field);
        marks << QStringLiteral("?");
        sets << QLatin1String(c.field) + QStringLiteral(" = ?");
    }
    TSqlStatement insert(*db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')), false);
    TSqlStatement update(*db,
                         QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT MAX(rowid) FROM %1)").arg(table, sets.join(u',')),
                         false);

    TDrawingListReader reader(text);
    int records = 0, errors = 0, duplicates = 0, shift = 0;
    bool all = false;
    QString lastFileName;
    bool haveLast = false;
    bool busy = false;   // the hourglass while no box is shown
    const auto restoreCursor = onScopeExit([&] {
        if (busy)
            QApplication::restoreOverrideCursor();
    });
    while (!reader.AtEnd()) {
        const QString record = reader.NextRecord(shift);
        shift = 0;
        if (record.trimmed().isEmpty())
            continue;   // the line break after the last record
        const QStringList lines = DrawingListFieldValues(record);
        if (!all) {
            const int answer = MessageDlg(lines.join(u'\r'), mtConfirmation, TMsgDlgButtons{mbOK, mbCancel, mbAll}, 0);
            if (answer == mrCancel)
                return {};
            if (answer == mrAll) {
                all = true;
                QApplication::setOverrideCursor(Qt::WaitCursor);
                busy = true;
            }
        }
        const QString fileName = lines.constFirst().section(u'=', 1);
        const bool duplicate = haveLast && fileName.compare(lastFileName, Qt::CaseInsensitive) == 0;
        try {
            TSqlStatement &statement = duplicate ? update : insert;
            const QList<TDrawingListColumn> &columns = DrawingListColumns();
            for (int i = 0; i < columns.size(); ++i)
                statement.bindValue(i, drawingListValue(columns[i], lines[i].section(u'=', 1)));
            statement.execute().finish();
            duplicates += duplicate;
            lastFileName = fileName;
            haveLast = true;
            ++records;
        } catch (const Exception &e) {
            ++errors;
            writeErrorLogQuietly(drawingListLogPrefix + record);
            if (busy) {
                QApplication::restoreOverrideCursor();
                busy = false;
            }
            const int answer = MessageDlg(QStringLiteral("Fehler beim Speichern in temporäre Datenbank:\r") + e.message()
                                              + QStringLiteral("\rDateiname: ") + fileName
                                              + QStringLiteral("\rSoll der Import fortgesetzt werden?"),
                                          mtError, TMsgDlgButtons{mbYes, mbNo}, 0);
            if (answer != mrYes)
                return {};
            all = false;
            shift = askShift();
        }
    }
    finished = true;
    MessageDlg(QStringLiteral("Die Zeichnungsliste wurde in eine temporäre Tabelle importiert. Ordnen Sie jetzt die Felder zu "
                              "und klicken Sie dann auf \"Importieren\".\r")
                   + QStringLiteral("Anzahl Datensätze: ") + QString::number(records) + u'\r'
                   + QStringLiteral("Anzahl Fehler: ") + QString::number(errors) + u'\r'
                   + QStringLiteral("Anzahl entfernte Doppelte: ") + QString::number(duplicates),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    return db->tableFilePath(table);
}
