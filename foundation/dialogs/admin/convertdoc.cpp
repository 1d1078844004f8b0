// The conversion of an older document database (see convertdoc.h).
#include "foundation/dialogs/admin/convertdoc.h"
#include "foundation/dialogs/admin/convertprogress.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/convertfiles.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/sidetables.h"
#include "mainwindow/common/infoform.h"
#include "platform/runtime/inifile.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/fileops.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QFile>
#include <QHash>

namespace {

bool convHas(const TFieldDefs &defs, const QString &name, TFieldType *type = nullptr)
{
    for (const TFieldDef &def : defs)
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0) {
            if (type)
                *type = def.DataType;
            return true;
        }
    return false;
}

QString convName(const TFieldDefs &defs, const QString &name)
{
    for (const TFieldDef &def : defs)
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return def.Name;
    return name;
}

// A date, time or date-time as stored (ISO text) or bound.
QDate convDate(const QVariant &v)
{
    if (v.userType() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.userType() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QTime convTime(const QVariant &v)
{
    if (v.userType() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (v.userType() == QMetaType::QTime)
        return v.toTime();
    const QString text = v.toString();
    const qsizetype t = text.indexOf(u'T');
    return QTime::fromString((t >= 0 ? text.mid(t + 1) : text).left(8), Qt::ISODate);
}

// A date-time as the table files store it.
QVariant convStored(const QDate &date, const QTime &time)
{
    return QDateTime(date, time.isValid() ? time : QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}


// The new description file beside the old one (written before the commit).
void writeDescriptionsBeside(TDModul &dm, TDatabase &db, QStringList &errors)
{
    const QString fld = dm.FieldDescriptionFilePath();
    if (!FileExists(fld)) {
        QString source = ShareFolder() + QStringLiteral("Update3to5/FieldsV3.fld");
        if (!FileExists(source))
            source = ShareFolder() + QStringLiteral("FieldsV3.fld");
        if (!FileExists(source)) {
            errors << source + QStringLiteral(" nicht gefunden");
            return;
        }
        // Under the name the data module reads it by (letter case counts here).
        const QString target = fld + ConversionFileSuffix();
        QFile::remove(target);
        if (!shell::copyFile(source, target, false))
            errors << QStringLiteral("Die Feldbeschreibungsdatei konnte nicht kopiert werden: ") + target;
        return;
    }
    TQvDBFields fields;
    fields.LoadFromFile(fld);
    for (const char *gone : {"DocImage", "CreateTime", "EditTime", "Protocol"})
        fields.DeleteDBField(QString::fromLatin1(gone));
    if (!fields.GetDBField(QStringLiteral("DOCTYPE")))
        fields.AddDBField(QStringLiteral("DOCTYPE"), QStringLiteral("Typ"), esEdit, -1, false, false);
    if (!fields.GetDBField(QStringLiteral("FTIUPDATE")))
        fields.AddDBField(QStringLiteral("FTIUPDATE"), QStringLiteral("letzte Indexierung"), esDateTime, 6, false, false);
    const TFieldDefs defs = db.fieldDefsOf(QStringLiteral("DOCUMENT"));
    for (int i = 0; i < fields.Count(); ++i) {
        TQvDBField *f = fields.Items(i);
        TFieldType type = ftUnknown;
        if (!convHas(defs, f->FieldName, &type))
            continue;
        switch (type) {
        case ftBoolean: f->EditStyle = esCheckBox; break;
        case ftDateTime: f->EditStyle = esDateTime; break;
        case ftMemo: f->EditStyle = esMemo; break;
        case ftGraphic: f->EditStyle = esGraphic; break;
        case ftFmtMemo: f->EditStyle = esRichMemo; break;
        case ftParadoxOle: f->EditStyle = esOleContainer; break;
        default: break;
        }
        if (f->FieldName == QLatin1String("USERNAME"))
            f->EditStyle = esCheckBox;
    }
    fields.SaveToFile(fld + ConversionFileSuffix());
    // The description file names the version that wrote it.
    TMemIniFile ini(fld + ConversionFileSuffix());
    ini.WriteString(QStringLiteral("Program"), QStringLiteral("Version"), VersionString);
    ini.UpdateFile();
}

// The new layout file beside the old one.
void writeLayoutBeside(TDModul &dm, TDatabase &db, QStringList &errors)
{
    const QString layout = dm.DocumentLayoutPath(false);
    if (!FileExists(layout)) {
        QString source = ShareFolder() + QStringLiteral("Update3to5/LayoutV3.lay");
        if (!FileExists(source))
            source = ShareFolder() + QStringLiteral("LayoutV3.lay");
        if (!FileExists(source)) {
            errors << source + QStringLiteral(" nicht gefunden");
            return;
        }
        const QString target = IncludeTrailingPathDelimiter(db.folder()) + QStringLiteral("DOCUMENT.lay") + ConversionFileSuffix();
        QFile::remove(target);
        if (!shell::copyFile(source, target, false))
            errors << QStringLiteral("Die Layoutdatei konnte nicht kopiert werden: ") + target;
        return;
    }
    QStringList lines = ReadTextFile(layout).split(u'\n');
    for (QString &line : lines) {
        for (const auto &[from, to] : {std::pair{"Doc,CreateTime", "Doc,CreateDate"}, std::pair{"Doc,EditTime", "Doc,EditDate"}}) {
            const qsizetype at = line.indexOf(QLatin1String(from), 0, Qt::CaseInsensitive);
            if (at >= 0)
                line.replace(at, qsizetype(strlen(from)), QLatin1String(to));
        }
    }
    WriteTextFile(layout + ConversionFileSuffix(), lines.join(u'\n'));
}

// The reminder's date and its time of the older layout in the one column.
void mergeHintTimes(TDatabase &db)
{
    QList<QVariantList> rows;
    {
        TSqlResult q = db.execute(QStringLiteral("SELECT DOCID, TODOID, HINTDATE, HINTTIME FROM TODO"));
        while (q.next())
            rows << QVariantList{q.value(0).toQVariant(), q.value(1).toQVariant(), q.value(2).toQVariant(), q.value(3).toQVariant()};
    }
    for (const QVariantList &row : rows) {
        const QDate date = convDate(row[2]);
        if (!date.isValid())
            continue;
        db.execute(QStringLiteral("UPDATE TODO SET HINTDATE = :D WHERE DOCID = :DOC AND TODOID = :ID"),
                   {{QStringLiteral("D"), convStored(date, convTime(row[3]))}, {QStringLiteral("DOC"), row[0]}, {QStringLiteral("ID"), row[1]}});
    }
}

// The closing list in the text window, modal.
void showConversionMessages(QWidget *parent, const QStringList &lines)
{
    TInfoForm info(parent);
    info.setWindowTitle(QStringLiteral("Fehler-Liste"));
    info.InfoMemo->setPlainText(lines.join(u'\n'));
    ShowModal(info);
}

} // namespace

bool SplitProtocolLine(const QString &line, QString &dateTime, QString &user, QString &text)
{
    if (line.size() <= 9)
        return false;
    const qsizetype end = line.indexOf(QLatin1String("]:"));
    const qsizetype open = line.indexOf(u'[');
    if (end < 0 || open < 0 || open > end)
        return false;
    text = line.mid(end + 2).trimmed();
    text.remove(u'"');
    text.remove(u'\'');
    const QString head = line.mid(open + 1, end - open - 1);
    const qsizetype firstBlank = head.indexOf(u' ');
    const qsizetype secondBlank = firstBlank < 0 ? -1 : head.indexOf(u' ', firstBlank + 1);
    if (firstBlank < 0 || secondBlank < 0)
        return false;
    dateTime = head.left(secondBlank);
    user = head.mid(secondBlank + 1).trimmed();
    return true;
}

int ConvertDocumentDatabase(TDModul &dm, QWidget *parent)
{
    TDatabase &db = dm.DatabaseDoc;
    const QString file = CurrCfg.DocDbFile.isEmpty() ? db.folder() : CurrCfg.DocDbFile;
    if (MessageDlg(QStringLiteral("Neues Datenbankformat.\nDie Dokumentdatenbank \"%1\" wird jetzt in das aktuelle Format "
                                  "konvertiert.\nBeenden Sie alle anderen %2-Sitzungen, die auf die Datenbank zugreifen!\n")
                           .arg(file, ProductName)
                       + AdminCfg.ErrorMessage,
                   mtInformation, TMsgDlgButtons{mbOK, mbCancel, mbHelp}, 501)
        != mrOk)
        return -1;
    if (!dm.ApplTable.Active()) {
        ShowErrorMessage(QStringLiteral("Anwendungsdatenbank ist geschlossen, Konvertierung nicht möglich."));
        return -1;
    }

    // The document query is opened again with its open event at the end.
    const auto afterOpen = dm.DokSQL.AfterOpen;
    dm.DokSQL.AfterOpen = nullptr;
    for (TDataSet *ds : {static_cast<TDataSet *>(&dm.DokSQL), static_cast<TDataSet *>(&dm.QueryToDo),
                         static_cast<TDataSet *>(&dm.QueryDocVers), static_cast<TDataSet *>(&dm.QueryFtiWord),
                         static_cast<TDataSet *>(&dm.QueryFtiID)})
        ds->Close();
    const auto reopen = onScopeExit([&] {
        try {
            dm.DokSQL.Open();
        } catch (const Exception &e) {
            writeErrorLogQuietly(e.message());
        }
        dm.DokSQL.AfterOpen = afterOpen;
    });
    if (!OpenExclusiveForConversion(db, QStringLiteral("DOCUMENT")))
        return -1;
    const auto release = onScopeExit([&] { db.releaseExclusive(); });
    writeErrorLogQuietly(QStringLiteral("Konvertierung der Dokumentdatenbank %1 in das Format der Version 5").arg(file));

    TFieldDefs defs = db.fieldDefsOf(QStringLiteral("DOCUMENT"));
    TFieldType keyType = ftUnknown;
    const bool hasDocId = convHas(defs, QStringLiteral("DOCID"), &keyType);
    const int level = !hasDocId ? 3 : keyType == ftAutoInc ? 4 : 5;
    const QString key = hasDocId ? QStringLiteral("DOCID") : convName(defs, QStringLiteral("Key"));
    const bool hasProtocol = convHas(defs, QStringLiteral("Protocol"));

    int documents = 0, typeCount = 0, changedColumns = 0;
    for (const TFieldDef &def : defs)
        if (def.DataType == ftBoolean || def.DataType == ftDate || def.DataType == ftTime || def.DataType == ftAutoInc)
            ++changedColumns;
    try {
        TSqlResult count = db.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
        if (count.next())
            documents = count.value(0).toInt();
        TSqlResult types = dm.DatabaseAppl.execute(QStringLiteral("SELECT COUNT(*) FROM APPL"));
        if (types.next())
            typeCount = types.value(0).toInt();
    } catch (const Exception &) {
        // the bar's length only
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = onScopeExit([] { QApplication::restoreOverrideCursor(); });
    TConversionProgress progress(parent, QStringLiteral("konvertiere Datenbank..."),
                                 documents + 20 + (hasProtocol ? 20 : 0) + 20 * changedColumns + 15 + typeCount + 40);
    progress.SetTopFileName(file);
    const QString longTime = QStringLiteral("Hinweis: Lange Konvertierungszeit möglich");
    progress.SetBottom(longTime);

    QHash<QString, QString> docTypes;   // type name (upper case) -> DOCTYPE
    QStringList errors;
    try {
        TSqlResult q = dm.DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME, DOCTYPE FROM APPL"));
        while (q.next()) {
            docTypes.insert(q.value(0).toString().trimmed().toUpper(), q.value(1).toString().trimmed());
            progress.Step();
        }
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Fehler bei Lesen der Anwendungsdatenbank\n") + e.message());
    }

    bool withoutType = false;
    TTransactionScope transaction(db);
    // Each step's error is listed and the next step runs, unless the engine
    // gave the whole transaction up.
    const auto step = [&](const QString &what, const std::function<void()> &work, int steps = 1) {
        progress.SetTop(what);
        try {
            work();
        } catch (const Exception &e) {
            if (db.transactionLost())
                throw;
            errors << QStringLiteral("Fehler während: ") + what + QStringLiteral(": ") + e.message();
        }
        progress.Step(steps);
    };
    if (db.TableExists(QStringLiteral("TODO"))) {
        const TFieldDefs todo = db.fieldDefsOf(QStringLiteral("TODO"));
        TFieldType t = ftUnknown;
        step(QStringLiteral("TODO: Feld ToDoID konvertieren"), [&] {
            if (convHas(todo, QStringLiteral("TODOID"), &t) && t == ftAutoInc)
                db.ChangeField(QStringLiteral("TODO"), QStringLiteral("TODOID"), {QString(), ftInteger, 0, false});
        });
        step(QStringLiteral("TODO: Feld Privat konvertieren"), [&] {
            if (convHas(todo, QStringLiteral("PRIVAT"), &t) && t == ftBoolean)
                db.ChangeField(QStringLiteral("TODO"), QStringLiteral("PRIVAT"), {QString(), ftString, 1, false});
        });
        step(QStringLiteral("TODO: Feld HintDate konvertieren"), [&] {
            if (convHas(todo, QStringLiteral("HINTDATE"), &t) && t == ftDate)
                db.ChangeField(QStringLiteral("TODO"), QStringLiteral("HINTDATE"), {QString(), ftDateTime, 0, false});
            if (convHas(todo, QStringLiteral("HINTTIME")))
                mergeHintTimes(db);
        });
    } else {
        step(QStringLiteral("Tabelle TODO erzeugen"), [&] { CreateToDoTable(db); }, 2);
    }
    if (!db.TableExists(QStringLiteral("DOCVERS")))
        step(QStringLiteral("Tabelle DOCVERS erzeugen"), [&] { CreateDocVersTable(db); });
    if (!db.TableExists(QStringLiteral("DOCPRTCL")))
        step(QStringLiteral("DOCPRTCL Tabelle erzeugen"), [&] { CreateDocPrtclTable(db); });

    if (level < 5) {
        for (const TFieldDef &def : defs) {
            const bool time = def.DataType == ftTime && def.Name.compare(QLatin1String("CreateTime"), Qt::CaseInsensitive) != 0
                              && def.Name.compare(QLatin1String("EditTime"), Qt::CaseInsensitive) != 0;
            if (def.DataType == ftDate || time)
                step(QStringLiteral("konvertiere Feld: ") + def.Name,
                     [&] { db.ChangeField(QStringLiteral("DOCUMENT"), def.Name, {QString(), ftDateTime, 0, false}); }, 20);
        }
        if (!convHas(defs, QStringLiteral("DOCTYPE")))
            step(QStringLiteral("Feld DocType hinzufügen"), [&] { db.AddField(QStringLiteral("DOCUMENT"), {QStringLiteral("DOCTYPE"), ftString, 2, false}); }, 20);
        if (!convHas(defs, QStringLiteral("FTIUPDATE")))
            step(QStringLiteral("Feld FTIUPDATE hinzufügen"), [&] { db.AddField(QStringLiteral("DOCUMENT"), {QStringLiteral("FTIUPDATE"), ftDateTime, 0, false}); }, 20);
    }
    if (!db.TableExists(QStringLiteral("DOCBLOBS")))
        step(QStringLiteral("Tabelle DOCBLOBS erzeugen"), [&] { CreateDocBlobsTable(db); });

    defs = db.fieldDefsOf(QStringLiteral("DOCUMENT"));
    TFieldType createDateType = ftUnknown;
    const bool merge = convHas(defs, QStringLiteral("CreateTime")) && convHas(defs, QStringLiteral("CreateDate"), &createDateType)
            && createDateType == ftDateTime;
    step(QStringLiteral("Daten werden kopiert"), [&] {
        if (level == 5)
            return;   // the current key layout: no row is edited
        QStringList columns{key, QStringLiteral("APPLNAME"), QStringLiteral("FILENAME"), QStringLiteral("RTFTEXT")};
        if (merge)
            columns << QStringLiteral("CreateDate") << QStringLiteral("CreateTime") << QStringLiteral("EditDate") << QStringLiteral("EditTime");
        if (hasProtocol)
            columns << QStringLiteral("Protocol");
        QList<QVariantList> rows;
        {
            TSqlResult q = db.execute(QStringLiteral("SELECT ") + columns.join(u',') + QStringLiteral(" FROM DOCUMENT"));
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < columns.size(); ++i)
                    row << q.value(i).toQVariant();
                rows << row;
            }
        }
        progress.SetTop(QStringLiteral("Daten werden kopiert"));
        const int total = int(rows.size());
        const int start = progress.Position();
        int n = 0;
        for (const QVariantList &row : rows) {
            // The bottom line and the bar every hundred rows: painting each
            // row would take longer than the row.
            if (++n % 100 == 1 || n == total) {
                progress.SetBottom(QStringLiteral("Datensatz %1 von %2").arg(n).arg(total));
                progress.SetPosition(start + n);
            }
            const QVariant id = row[0];
            if (level < 5) {
                QString type = docTypes.value(row[1].toString().trimmed().toUpper());
                const QString fileName = row[2].toString().trimmed();
                if (type.isEmpty()) {
                    if (!fileName.isEmpty() && FileExists(fileName))
                        type = QStringLiteral("D");
                    else if (fileName.contains(QLatin1String("http://"), Qt::CaseInsensitive))
                        type = QStringLiteral("W");
                    else if (!row[3].toString().isEmpty())
                        type = QStringLiteral("O");
                    else {
                        type = QStringLiteral("-");
                        withoutType = true;
                    }
                }
                TSqlParams params{{QStringLiteral("ID"), id}, {QStringLiteral("T"), type}};
                QString sql = QStringLiteral("UPDATE DOCUMENT SET DOCTYPE = :T");
                if (merge) {
                    const QDate created = convDate(row[4]);
                    const QDate edited = convDate(row[6]);
                    if (created.isValid()) {
                        sql += QStringLiteral(", CreateDate = :C");
                        params.append({QStringLiteral("C"), convStored(created, convTime(row[5]))});
                    }
                    if (edited.isValid()) {
                        sql += QStringLiteral(", EditDate = :E");
                        params.append({QStringLiteral("E"), convStored(edited, convTime(row[7]))});
                    }
                }
                db.execute(sql + QStringLiteral(" WHERE ") + key + QStringLiteral(" = :ID"), params);
            }
            if (hasProtocol) {
                for (const QString &line : row.last().toString().split(u'\n')) {
                    QString when, user, text;
                    if (!SplitProtocolLine(line.trimmed(), when, user, text))
                        continue;
                    const QDateTime at = QDateTime::fromString(when, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
                    try {
                        db.execute(QStringLiteral("INSERT INTO DOCPRTCL (DocID, CreateDate, UserName, Protocol) VALUES (:ID, :AT, :U, :P)"),
                                   {{QStringLiteral("ID"), id},
                                    {QStringLiteral("AT"), at.isValid() ? convStored(at.date(), at.time()) : QVariant()},
                                    {QStringLiteral("U"), user},
                                    {QStringLiteral("P"), text}});
                    } catch (const Exception &) {
                        if (db.transactionLost())
                            throw;
                        errors << QStringLiteral("Fehler beim Konvertieren des Protokolls, SQL=INSERT INTO DOCPRTCL ... ") + line;
                    }
                }
            }
        }
    });
    progress.SetBottom(longTime);
    if (merge) {
        step(QStringLiteral("lösche Feld CreateTime"), [&] { db.DropField(QStringLiteral("DOCUMENT"), QStringLiteral("CreateTime")); }, 20);
        step(QStringLiteral("lösche Feld EditTime"), [&] { db.DropField(QStringLiteral("DOCUMENT"), QStringLiteral("EditTime")); }, 20);
    } else {
        progress.Step(40);
    }
    if (hasProtocol && level < 5)
        step(QStringLiteral("lösche altes Protokoll-Datenfeld"), [&] { db.DropField(QStringLiteral("DOCUMENT"), QStringLiteral("Protocol")); }, 20);
    if (level == 4 && db.TableExists(QStringLiteral("TODO")) && convHas(db.fieldDefsOf(QStringLiteral("TODO")), QStringLiteral("HINTTIME")))
        step(QStringLiteral("TODO: lösche Feld HintTime"), [&] { db.DropField(QStringLiteral("TODO"), QStringLiteral("HINTTIME")); });
    if (level == 3)
        step(QStringLiteral("Primärindex umbenennen"), [&] { db.RenameField(QStringLiteral("DOCUMENT"), key, QStringLiteral("DOCID")); });
    if (level < 5) {
        defs = db.fieldDefsOf(QStringLiteral("DOCUMENT"));
        for (const TFieldDef &def : defs) {
            if (def.DataType == ftAutoInc)
                step(QStringLiteral("konvertiere Feld: ") + def.Name,
                     [&] { db.ChangeField(QStringLiteral("DOCUMENT"), def.Name, {QString(), ftInteger, 0, false}); });
            else if (def.DataType == ftBoolean)
                step(QStringLiteral("konvertiere Feld: ") + def.Name,
                     [&] { db.ChangeField(QStringLiteral("DOCUMENT"), def.Name, {QString(), ftString, 1, false}); }, 20);
        }
        step(QStringLiteral("Tabelle IDENTNO erzeugen"), [&] {
            if (db.TableExists(QStringLiteral("IDENTNO")))
                RepairIdentTable(db);
            else
                CreateIdentTable(db);
        });
    }
    step(QStringLiteral("lösche Datenfeld DOCIMAGE"), [&] { db.DropField(QStringLiteral("DOCUMENT"), QStringLiteral("DocImage")); }, 20);

    // The files beside the old ones, then the commit, then the files in place.
    step(QStringLiteral("Feld-Beschreibungsdatei"), [&] { writeDescriptionsBeside(dm, db, errors); });
    step(QStringLiteral("Layout-Datei"), [&] { writeLayoutBeside(dm, db, errors); });
    transaction.Commit();
    PlaceConvertedFiles(db.folder());

    if (withoutType || !errors.isEmpty()) {
        QStringList report{QStringLiteral("Die Konvertierung ist erfolgreich abgeschlossen. Folgende Meldungen liegen vor:"),
                           QString(58, u'=')};
        if (withoutType)
            report << QStringLiteral("Es sind Dokumente ohne zugeordnete Anwendung oder Dokumentdatei vorhanden !");
        report << errors;
        const QString folder = CommonFilesPath() + QStringLiteral("Logs/");
        QDir().mkpath(folder);
        QString log = folder + QStringLiteral("DB_Update.log");
        for (int n = 1; FileExists(log); ++n)
            log = folder + QStringLiteral("DB_Update%1.log").arg(n);
        try {
            WriteTextFile(log, report.join(QStringLiteral("\r\n")));
        } catch (const Exception &) {
        }
        writeErrorLogQuietly(QStringLiteral("Datenbank-Update \"%1\", Logdatei: \"%2\"").arg(file, log));
        showConversionMessages(parent, report);
    }
    return level;
}

bool OpenExclusiveForConversion(TDatabase &db, const QString &table)
{
    for (;;) {
        try {
            db.acquireExclusive();
            return true;
        } catch (const EDBEngineError &e) {
            if (MessageDlg(QStringLiteral("Tabelle \"") + table + QStringLiteral("\" konnte nicht exklusiv geöffnet werden:\n") + e.message()
                               + QStringLiteral("\nBeenden Sie alle %1-Sitzungen und andere Programme, die auf die "
                                                "Datenbank zugreifen!\n")
                                     .arg(ProductName)
                               + AdminCfg.ErrorMessage,
                           mtError, TMsgDlgButtons{mbOK, mbCancel}, 0)
                == mrOk)
                continue;
            if (MessageDlg(QStringLiteral("Der %1 muss die Daten konvertieren!\nMöchten Sie trotzdem abbrechen?\n").arg(ProductTitle)
                               + AdminCfg.ErrorMessage,
                           mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0)
                == mrYes)
                return false;
        }
    }
}
