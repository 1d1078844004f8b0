// A program of the desktop (a file type and the program that opens it)
// registered as a document type: its APPL row, its further file types and
// its PDF conversion commands, stored together or not at all.
#include "foundation/dmodul/dmodul.h"

#include "foundation/base/apitools.h"
#include "foundation/base/regappllist.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QBuffer>
#include <QStandardPaths>

namespace {

const QString kApplNameField = QStringLiteral("APPLNAME");

void setFieldText(TDataSet &ds, const QString &field, const QString &value)
{
    if (TField *f = ds.FindField(field))
        f->setAsString(f->Size() > 0 ? value.left(f->Size()) : value);
}

void setFieldBool(TDataSet &ds, const QString &field, bool value)
{
    if (TField *f = ds.FindField(field))
        f->setAsBoolean(value);
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// The name a type gets: the entry's caption, cut to the column.
QString typeName(const TDataSet &appl, const QString &caption)
{
    TField *f = appl.FindField(kApplNameField);
    return f && f->Size() > 0 ? caption.left(f->Size()) : caption;
}

void fillVerb(TDataSet &ds, const QString &prefix, const TRegApplicationInfo::TCommandRec &cmd)
{
    setFieldText(ds, prefix + QStringLiteral("_DDE"), cmd.Dde ? QStringLiteral("D") : QStringLiteral("K"));
    setFieldText(ds, prefix + QStringLiteral("_APPLEXE"), cmd.Program);
    setFieldText(ds, prefix + QStringLiteral("_PARAM"), cmd.Parameters);
    setFieldText(ds, prefix + QStringLiteral("_DDEAPPLICATION"), cmd.DdeApplication);
    setFieldText(ds, prefix + QStringLiteral("_DDETOPIC"), cmd.DdeTopic);
    setFieldText(ds, prefix + QStringLiteral("_DDECOMMAND"), cmd.DdeCommand);
    setFieldBool(ds, prefix + QStringLiteral("_FILEASPARAM"), false);
}

void fillApplRow(TDataSet &ds, const TRegApplicationInfo &entry, const QString &name)
{
    setFieldText(ds, kApplNameField, name);
    setFieldText(ds, QStringLiteral("APPLINTERN"), entry.ProgId);
    setFieldText(ds, QStringLiteral("DOCTYPE"), entry.FileExt.toLower() == QLatin1String(".htm") ? QStringLiteral("W")
                                                                                              : QStringLiteral("D"));
    setFieldText(ds, QStringLiteral("FILEEXT"), entry.FileExt.mid(1));
    setFieldText(ds, QStringLiteral("APPLEXE"), entry.OpenCommand.Program);
    setFieldText(ds, QStringLiteral("SHELLNEWVALUE"), entry.ShellNewValue);
    setFieldText(ds, QStringLiteral("SHELLNEWDATA"), entry.ShellNewData);
    setFieldText(ds, QStringLiteral("CLSID"), entry.ClsId);
    setFieldText(ds, QStringLiteral("ICONFILE"), entry.IconFile);
    if (!entry.SmallBitmap.isNull())
        if (TField *f = ds.FindField(QStringLiteral("APPLIMAGE"))) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            entry.SmallBitmap.save(&buffer, "PNG");
            f->setValue(Variant(png));
        }
    fillVerb(ds, QStringLiteral("NEW"), entry.NewCommand);
    fillVerb(ds, QStringLiteral("OPEN"), entry.OpenCommand);
    fillVerb(ds, QStringLiteral("PRINT"), entry.PrintCommand);
}

} // namespace

QString TDModul::PdfToTextProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

QStringList TDModul::ApplTypeExtensions()
{
    QStringList extensions;
    TSqlResult q = DatabaseAppl.execute(QStringLiteral("SELECT FILEEXT FROM APPL"));
    while (q.next()) {
        const QString ext = TDatabase::readValue(q.value(0), ftString).toString().trimmed();
        if (!ext.isEmpty())
            extensions << u'.' + ext;
    }
    return extensions;
}

bool TDModul::HasDocTypeLetter(const QString &docType)
{
    TSqlResult q = DatabaseAppl.execute(QStringLiteral("SELECT COUNT(*) FROM APPL WHERE DOCTYPE = :D"),
                                        {{QStringLiteral("D"), docType}});
    return q.next() && q.value(0).toInt() > 0;
}

TDModul::TRegistration TDModul::RegisterApplication(const TRegApplicationInfo &entry)
{
    const QString caption = entry.Caption;
    const QString program = entry.OpenCommand.Program;
    if (!FileExists(program)) {
        QString system;
        GetSystemDir(system);
        if (program.isEmpty() || !FileExists(IncludeTrailingPathDelimiter(system) + program)) {
            if (MessageDlg(QStringLiteral("Die Programmdatei ") + quoted(program)
                               + QStringLiteral(" wurde nicht gefunden. Soll die Anwendung ") + quoted(caption)
                               + QStringLiteral(" trotzdem registriert werden?"),
                           mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
                != mrYes)
                return TRegistration::Skipped;
        }
    }

    const QString ext = entry.FileExt.toLower();
    if (ext == QLatin1String(".dwg") || ext == QLatin1String(".prt")) {
        if (Host().HasCadSetup())
            return Host().SetupCadFromAssistant(ext, program) ? TRegistration::Registered : TRegistration::Skipped;
        MessageDlg(QStringLiteral("Die Einrichtung von ")
                       + (ext == QLatin1String(".dwg") ? QStringLiteral("AutoCAD") : QStringLiteral("MegaCAD"))
                       + QStringLiteral(" ist hier nicht verfügbar. Die Anwendung ") + quoted(caption)
                       + QStringLiteral(" wird übersprungen."),
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
        return TRegistration::Skipped;
    }

    const auto failed = [&](const Exception &e) {
        MessageDlg(QStringLiteral("Die Anwendung ") + quoted(caption) + QStringLiteral(" konnte nicht registriert werden.\n")
                       + e.message(),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return TRegistration::Refused;
    };
    // What other programs stored meanwhile is looked at; the question is
    // asked before the tables are held.
    QString name;
    bool update = false;
    try {
        ApplTable.CheckBrowseMode();
        ApplTable.Refresh();
        name = typeName(ApplTable, caption);
        update = ApplTable.Locate(kApplNameField, Variant(name), loCaseInsensitive);
    } catch (const EAbort &) {
        return TRegistration::Refused;
    } catch (const Exception &e) {
        return failed(e);
    }
    if (update
        && MessageDlg(QStringLiteral("Die Anwendung ") + quoted(name)
                          + QStringLiteral(" ist bereits registriert. Möchten Sie die Eigenschaften ")
                          + QStringLiteral("der Anwendung aktualisieren?"),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
               != mrYes)
        return TRegistration::Skipped;
    const QString storedName = update ? ApplTable.FieldByName(kApplNameField)->AsString() : name;

    // Left by an error: the rows not stored are given up and the tables read
    // what the database holds (runs after the transaction's rollback).
    bool stored = false;
    const auto restore = onScopeExit([&] {
        if (stored)
            return;
        for (TTable *t : {&ApplCmdTable, &FileExtTable, &ApplTable}) {
            try {
                if (t->Active()) {
                    t->Cancel();
                    t->Refresh();
                }
            } catch (const Exception &) {
            }
        }
        if (ApplTable.Active())
            ApplTable.Locate(kApplNameField, Variant(storedName), loCaseInsensitive);
    });
    try {
        TTransactionScope transaction(DatabaseAppl, true);
        if (update) {
            ApplTable.Locate(kApplNameField, Variant(storedName));
            ApplTable.Edit();
        } else {
            ApplTable.Append();
        }
        fillApplRow(ApplTable, entry, storedName);
        ApplTable.Post();
        ApplTable.Locate(kApplNameField, Variant(storedName));   // the details follow it

        const auto addExtension = [&](const char *fileExt, const QString &filterName) {
            FileExtTable.Append();
            setFieldText(FileExtTable, kApplNameField, storedName);
            setFieldText(FileExtTable, QStringLiteral("FILEEXT"), QLatin1String(fileExt));
            setFieldText(FileExtTable, QStringLiteral("DLGFILTERNAME"), filterName);
            FileExtTable.Post();
        };
        if (ext == QLatin1String(".htm")) {
            addExtension("html", QStringLiteral("HTML-Datei"));
            addExtension("url", QStringLiteral("Internetverknüpfung"));
        } else if (ext == QLatin1String(".doc")) {
            addExtension("rtf", QStringLiteral("Rich Text Format"));
        }

        const QString pdfToText = PdfToTextProgram();
        if (ext == QLatin1String(".pdf") && !pdfToText.isEmpty()) {
            const struct { const char *command, *options; } commands[] = {{"PdfToText", "-eol dos "},
                                                                         {"PdfToHtml", "-htmlmeta -eol dos "}};
            for (const auto &c : commands) {
                const QString command = QLatin1String(c.command);
                if (ApplCmdTable.Locate(QStringLiteral("APPLNAME;COMMANDNAME"), {Variant(storedName), Variant(command)},
                                        loCaseInsensitive))
                    ApplCmdTable.Edit();
                else
                    ApplCmdTable.Append();
                setFieldText(ApplCmdTable, kApplNameField, storedName);
                setFieldText(ApplCmdTable, QStringLiteral("COMMANDNAME"), command);
                setFieldBool(ApplCmdTable, QStringLiteral("VISIBLE"), false);
                setFieldBool(ApplCmdTable, QStringLiteral("CMD_CREATENEWPROC"), true);
                setFieldBool(ApplCmdTable, QStringLiteral("CMD_FILEASPARAM"), false);
                setFieldText(ApplCmdTable, QStringLiteral("CMD_DDE"), QStringLiteral("K"));
                setFieldBool(ApplCmdTable, QStringLiteral("CMD_DDESYNCHRON"), false);
                setFieldBool(ApplCmdTable, QStringLiteral("CMD_EXECMACRO"), false);
                setFieldText(ApplCmdTable, QStringLiteral("CMD_APPLEXE"),
                        QStringLiteral("{MinimizeApplication:") + pdfToText + u'}');
                setFieldText(ApplCmdTable, QStringLiteral("CMD_PARAM"),
                        QLatin1String(c.options) + quoted(QStringLiteral("{Doc:FileName}")) + u' '
                            + quoted(QStringLiteral("{SaveDlg:FileName}")));
                setFieldBool(ApplCmdTable, QStringLiteral("CMD_WAIT"), false);
                ApplCmdTable.Post();
            }
        }
        transaction.Commit();
        stored = true;
    } catch (const EAbort &) {
        return TRegistration::Refused;   // the table's check has shown its message
    } catch (const Exception &e) {
        return failed(e);
    }
    return TRegistration::Registered;
}
