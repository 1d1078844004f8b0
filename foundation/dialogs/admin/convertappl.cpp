// The conversion of an older application database (see convertappl.h).
#include "foundation/dialogs/admin/convertappl.h"
#include "foundation/dialogs/admin/convertdoc.h"
#include "foundation/dialogs/admin/convertprogress.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/convertfiles.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {

bool applHas(TDatabase &db, const QString &table, const QString &column, TFieldType *type = nullptr)
{
    for (const TFieldDef &def : db.fieldDefsOf(table))
        if (def.Name.compare(column, Qt::CaseInsensitive) == 0) {
            if (type)
                *type = def.DataType;
            return true;
        }
    return false;
}

// "Open.ApplExe" -> "Open_ApplExe" and the rest of the prefix's columns; the
// two newer ones added when the table lacks them.
void renameCommandColumns(TDatabase &db, const QString &table, const QString &prefix, TConversionProgress &progress)
{
    progress.SetTop(QStringLiteral("Befehl ") + prefix.toUpper());
    for (const char *suffix : {"Visible", "DDE", "DdeSynchron", "ApplExe", "Param", "Wait", "DdeApplication", "DdeTopic",
                               "DdeCommand", "ComObject", "FileAsParam"}) {
        const QString old = prefix + u'.' + QLatin1String(suffix);
        if (applHas(db, table, old))
            db.RenameField(table, old, prefix + u'_' + QLatin1String(suffix));
    }
    if (applHas(db, table, prefix + QStringLiteral("_CreateNewProc")))
        return;
    for (const char *suffix : {"CreateNewProc", "ExecMacro"}) {
        const QString old = prefix + u'.' + QLatin1String(suffix);
        if (applHas(db, table, old))
            db.RenameField(table, old, prefix + u'_' + QLatin1String(suffix));
        else
            db.AddField(table, {prefix + u'_' + QLatin1String(suffix), ftBoolean, 0, false});
        progress.Step();
    }
}

void booleansToText(TDatabase &db, const QString &table, bool skipOther, TConversionProgress &progress)
{
    for (const TFieldDef &def : db.fieldDefsOf(table))
        if (def.DataType == ftBoolean && !(skipOther && def.Name.contains(QLatin1String("Other."), Qt::CaseInsensitive))) {
            progress.SetTop(QStringLiteral("Feld ") + def.Name + QStringLiteral(" konvertieren"));
            db.ChangeField(table, def.Name, {QString(), ftString, 1, false});
            progress.Step();
        }
}

} // namespace

bool ConvertApplicationDatabase(TDModul &dm, QWidget *parent)
{
    TDatabase &db = dm.DatabaseAppl;
    const QString file = CurrCfg.ApplDbFile.isEmpty() ? db.folder() : CurrCfg.ApplDbFile;
    for (;;) {
        if (MessageDlg(QStringLiteral("Neues Datenbankformat.\nDie Anwendungsdatenbank \"%1\" wird jetzt in das aktuelle "
                                      "Format konvertiert.\nBeenden Sie alle anderen %2-Sitzungen, die auf die Datenbank "
                                      "zugreifen!\n")
                               .arg(file, ProductName)
                           + AdminCfg.ErrorMessage,
                       mtInformation, TMsgDlgButtons{mbOK, mbCancel, mbHelp}, 501)
            == mrOk)
            break;
        if (MessageDlg(QStringLiteral("Achtung, der %1 muss die Daten konvertieren!\nMöchten Sie wirklich abbrechen?\n").arg(ProductTitle)
                           + AdminCfg.ErrorMessage,
                       mtWarning, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 501)
            != mrNo)
            return false;
        break;
    }
    TConversionProgress progress(parent, QStringLiteral("konvertiere Anwendungsdatenbank..."), 103);
    progress.SetPosition(1);
    writeErrorLogQuietly(QStringLiteral("Konvertierung der Anwendungsdatenbank %1 in das Format der Version 5").arg(file));

    // The tables are opened again at the end, the event that started this
    // one included (it does not run twice).
    dm.ApplTable.Close();
    dm.ApplCmdTable.Close();
    dm.FileExtTable.Close();
    dm.TemplateTable.Close();
    const auto reopen = onScopeExit([&] {
        try {
            dm.ApplTable.Open();
            dm.ApplCmdTable.Open();
            dm.FileExtTable.Open();
            dm.TemplateTable.Open();
        } catch (const Exception &e) {
            writeErrorLogQuietly(e.message());
        }
    });
    if (!OpenExclusiveForConversion(db, QStringLiteral("APPL")))
        return false;
    const auto release = onScopeExit([&] { db.releaseExclusive(); });

    const QString folder = IncludeTrailingPathDelimiter(db.folder());
    const QString defFields = folder + QStringLiteral("DefField.fvl");
    try {
        TTransactionScope transaction(db);
        if (db.TableExists(QStringLiteral("APPLCMD"))) {
            progress.SetBottom(folder + QStringLiteral("applcmd.db"));
            renameCommandColumns(db, QStringLiteral("APPLCMD"), QStringLiteral("Cmd"), progress);
            booleansToText(db, QStringLiteral("APPLCMD"), false, progress);
        }
        for (const auto &[table, fileName] : {std::pair{"APPLEXT", "ApplExt.db"}, std::pair{"TEMPLATE", "template.db"}})
            if (db.TableExists(QLatin1String(table))) {
                progress.SetBottom(folder + QLatin1String(fileName));
                booleansToText(db, QLatin1String(table), false, progress);
            }
        progress.SetBottom(folder + QStringLiteral("appl.db"));
        for (const QString &prefix : {QStringLiteral("New"), QStringLiteral("Open"), QStringLiteral("Print")})
            renameCommandColumns(db, QStringLiteral("APPL"), prefix, progress);
        const bool otherColumns = applHas(db, QStringLiteral("APPL"), QStringLiteral("Other.FileAsParam"));
        booleansToText(db, QStringLiteral("APPL"), true, progress);
        if (otherColumns) {
            for (const char *column : {"Other.DDE", "Other.DdeSynchron", "Other.ApplExe", "Other.Param", "Other.DdeApplication",
                                       "Other.DdeTopic", "Other.DdeCommand", "Other.ComObject", "Other.FileAsParam"})
                if (applHas(db, QStringLiteral("APPL"), QLatin1String(column))) {
                    progress.SetTop(QStringLiteral("lösche ") + QLatin1String(column));
                    db.DropField(QStringLiteral("APPL"), QLatin1String(column));
                    progress.Step(2);
                }
        } else {
            progress.Step(18);
        }
        if (applHas(db, QStringLiteral("APPL"), QStringLiteral("ApplID"))) {
            progress.SetTop(QStringLiteral("lösche ApplID"));
            db.DropField(QStringLiteral("APPL"), QStringLiteral("ApplID"));
        }
        progress.Step();
        progress.SetBottom(QStringLiteral("Gemeinsam genutzte Dateien"));
        progress.SetTop(QStringLiteral("Konvertiere DEFFIELD"));

        // The field defaults of the older table, beside the file they go to.
        if (!FileExists(defFields) && db.TableExists(QStringLiteral("DEFFIELD"))) {
            QStringList lines{QStringLiteral("[Default]")};
            TSqlResult q = db.execute(QStringLiteral("SELECT * FROM DEFFIELD"));
            if (q.next()) {
                const TFieldDefs defs = q.fieldDefs();
                for (int i = 0; i < defs.size(); ++i) {
                    const QString name = defs[i].Name;
                    const QString value = q.value(i).toString().trimmed();
                    if (!value.isEmpty() && name.compare(QLatin1String("DOCID"), Qt::CaseInsensitive) != 0
                        && name.compare(QLatin1String("KEY"), Qt::CaseInsensitive) != 0)
                        lines << name + u'=' + value;
                }
            }
            q.finish();
            WriteTextFile(defFields + ConversionFileSuffix(), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        }
        transaction.Commit();
    } catch (const Exception &e) {
        // Rolled back: the database stays in its older layout, no file moved.
        QFile::remove(defFields + ConversionFileSuffix());
        ShowErrorMessage(QStringLiteral("Fehler bei der Konvertierung der Anwendungsdatenbank:\n") + e.message());
        return false;
    }
    PlaceConvertedFiles(folder);
    // Shared files under their newer names, where the newer name is free.
    for (const auto &[from, to] : {std::pair{"group.itm", "category.itm"}, std::pair{"zformat.itm", "ZchngFormat.itm"},
                                   std::pair{"zwrkst.itm", "ZchngWrkst.itm"}, std::pair{"users.lns", "users.itm"}}) {
        const QString oldName = folder + QLatin1String(from), newName = folder + QLatin1String(to);
        progress.SetTop(QLatin1String(from));
        if (FileExists(oldName) && !FileExists(newName))
            QFile::rename(oldName, newName);
        progress.Step();
    }
    progress.SetPosition(progress.Maximum());
    progress.SetTop(QStringLiteral("Fertig"));
    progress.SetBottom(QString());
    QEventLoop pause;
    QTimer::singleShot(1000, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}
